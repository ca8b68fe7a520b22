#pragma once
// Scenes by name. Only names in the build list load; any other name is refused
// with a logged error and nothing changes.
#include <memory>
#include <string>
#include <vector>

namespace ym {

// A background load. Progress runs from 0 to 1; while scene activation is not
// allowed it holds at 0.9.
class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation() const { return allow_activation_; }
    void set_allowSceneActivation(bool allow) { allow_activation_ = allow; }
    const std::string& scene_name() const { return scene_name_; }
    // Done without switching: the scene file turned out broken (the message is in the log).
    bool failed() const { return failed_; }

private:
    friend class World;
    std::string scene_name_;
    bool additive_ = false;
    float progress_ = 0.0f;
    bool done_ = false;
    bool allow_activation_ = true;
    bool failed_ = false;
};

namespace SceneManager {

// Replaces all loaded scenes at the end of the frame, except objects that survive loads.
bool LoadScene(const std::string& name);
// Adds a scene at the end of the frame; the active scene stays as it is.
bool LoadSceneAdditive(const std::string& name);
// Background load; empty when the name is refused.
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, bool additive = false);

std::string GetActiveSceneName();
int GetActiveSceneBuildIndex();
std::vector<std::string> LoadedSceneNames();  // in load order
bool IsInBuildList(const std::string& name);

}  // namespace SceneManager
}  // namespace ym
