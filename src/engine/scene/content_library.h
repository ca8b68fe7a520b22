#pragma once
// One content folder: its build list, its scene files and a cache of the
// prefabs its scenes refer to. Scene builders made from it load the JSON
// files, so World::LoadSceneNow and SceneManager::LoadScene load from disk.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/diagnostics.h"
#include "platform/prefab.h"

namespace ym {

class ContentLibrary;

struct BuildListEntry {
    std::string name;
    std::string file;  // relative to the content folder
};

// A prefab file that has been checked: instantiating it cannot fail.
class PrefabTemplate {
public:
    std::string path;  // relative to the content folder
    nlohmann::json document;
    std::shared_ptr<ContentLibrary> library;  // for the prefabs and assets it names

    const nlohmann::json& root() const { return document.at("objects").at(0); }
};

class ContentLibrary : public std::enable_shared_from_this<ContentLibrary> {
public:
    // A folder without a build list yet.
    static std::shared_ptr<ContentLibrary> Create(std::string dir);

    // Reads the build list (relative to the folder). Problems go to `diag`.
    bool LoadBuildList(Diagnostics& diag, const std::string& relative = "build.json");
    // The same from a parsed document.
    bool SetBuildList(const nlohmann::json& doc, Diagnostics& diag);

    const std::string& dir() const { return dir_; }
    bool has_build_list() const { return has_build_list_; }
    const std::vector<BuildListEntry>& scenes() const { return scenes_; }
    bool HasScene(const std::string& name) const;
    // One builder per scene of the build list.
    std::vector<BuildEntry> MakeBuildEntries();

    // Reads and parses a file of the folder.
    bool ReadDocument(const std::string& relative, nlohmann::json& doc, Diagnostics& diag) const;
    // Fills `scene` from a scene file. False with the first problem's message.
    bool BuildScene(World& world, Scene& scene, const std::string& relative, std::string& error);

    // An asset path: "builtin:..." or an existing file of the folder (its path in `full`).
    bool ResolveAsset(const std::string& relative, std::string& full, std::string& reason) const;
    // A checked prefab, from the cache when another live object still uses it.
    std::shared_ptr<const PrefabTemplate> GetPrefab(const std::string& relative, std::string& reason);

    // Builds a scene or prefab file into a world of its own, waking nothing:
    // the checker's test, and how prefabs are checked before first use.
    void Validate(const nlohmann::json& doc, bool prefab, Diagnostics& diag);

private:
    explicit ContentLibrary(std::string dir) : dir_(std::move(dir)) {}

    std::string dir_;
    bool has_build_list_ = false;
    std::vector<BuildListEntry> scenes_;
    std::map<std::string, std::weak_ptr<const PrefabTemplate>> prefabs_;
};

// The build list of a content folder, as the world wants it; nullopt with
// the message when the build list is missing or bad.
std::optional<std::vector<BuildEntry>> MakeBuildList(const std::string& content_dir, std::string& error);

}  // namespace ym
