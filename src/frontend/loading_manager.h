#pragma once
// The loading screen: waits its two-second minimum, loads the level named in
// the class-wide SceneName in the background, shows the progress on the bar
// and lets the switch happen once the load stands at 0.85 or more.
#include <memory>
#include <string>

#include "frontend/loading_progress_bar.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "platform/world_state.h"

namespace ym {

class LoadingManager : public Component {
public:
    YM_COMPONENT(LoadingManager)
    static constexpr float kMinimumSeconds = 2.0f;
    static constexpr float kSwitchProgress = 0.85f;

    // The scene to load, such as "Level5": written by the level selection
    // before the switch to this screen, empty at the start of a run and kept
    // across scene loads. It belongs to the run: a system of its world.
    static std::string& SceneName(World& world);

    std::shared_ptr<AsyncOperation> AsyncOp;  // absent until the load starts
    bool Is_ReadyToLoad = false;
    Ref<Text> Text_Loading;
    Ref<LoadingProgressBar> ProgressBar;

    void Start() override;
    void Update() override;

    void LoadNextScene();

private:
    Sequence loadLEvelTest();
    void SetPercentage(float percentage);
};

}  // namespace ym
