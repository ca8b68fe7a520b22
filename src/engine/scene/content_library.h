#pragma once
// One content folder: its build list, its scene files and a cache of the
// prefabs its scenes refer to. Scene builders made from it load the JSON
// files, so World::LoadSceneNow and SceneManager::LoadScene load from disk.
// A library holds content only, never state of a run: runs one after another
// (the autopilot sweep) may share one, and a file is resolved and a prefab
// read and checked once for all of them.
//
// A prefab that a scene names is only found when the scene loads (a missing
// file fails the load there); it is read and checked when it is first used,
// so a level naming six tractors reads the one it spawns. A prefab that does
// not load is refused where it is used, with the file, the reason and the
// place that named it. The checker's library checks every prefab as it is named.
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// A prefab file of the library. Once it has loaded (its document read and
// checked), instantiating it cannot fail.
class PrefabTemplate {
public:
    std::string path;  // relative to the content folder
    // Checked, shared with the library's cache; empty until first use for a prefab only named so far.
    mutable std::shared_ptr<const nlohmann::json> document;
    std::shared_ptr<ContentLibrary> library;  // for the prefabs and assets it names

    // Reads and checks the file on first use. False with the reason, the same
    // every time; `first_failure` is set the first time only, so it is told once.
    bool Load(std::string& reason, bool* first_failure = nullptr) const;
    const nlohmann::json& root() const { return document->at("objects").at(0); }

private:
    friend class ContentLibrary;
    mutable bool failure_told_ = false;
    mutable std::string failure_;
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
    bool ReadDocument(const std::string& relative, nlohmann::json& doc, Diagnostics& diag, size_t* bytes = nullptr) const;
    // Fills `scene` from a scene file. False with the first problem's message.
    bool BuildScene(World& world, Scene& scene, const std::string& relative, std::string& error);

    // An asset path: "builtin:..." or an existing file of the folder (its path in `full`).
    bool ResolveAsset(const std::string& relative, std::string& full, std::string& reason) const;
    // A checked prefab. Its document is read and checked once per library.
    std::shared_ptr<const PrefabTemplate> GetPrefab(const std::string& relative, std::string& reason);
    // A prefab as a scene names it: the file found, read and checked on first
    // use (PrefabTemplate::Load), unless the library checks named prefabs.
    std::shared_ptr<const PrefabTemplate> NamePrefab(const std::string& relative, std::string& reason);
    // The checker's way: every prefab read and checked as a scene names it.
    void set_check_named_prefabs(bool check) { check_named_prefabs_ = check; }

    // Builds a scene or prefab file into a world of its own, waking nothing:
    // the checker's test, and how prefabs are checked before first use.
    void Validate(const nlohmann::json& doc, bool prefab, Diagnostics& diag);

private:
    friend class PrefabTemplate;
    explicit ContentLibrary(std::string dir) : dir_(std::move(dir)) {}

    // `relative` under the folder, through the cache of files already found.
    bool ResolveFile(const std::string& relative, std::string& full, std::string& reason) const;
    std::shared_ptr<const PrefabTemplate> InUse(const std::string& relative) const;
    // The template in use, or a new one made and kept for the file.
    std::shared_ptr<const PrefabTemplate> Template(const std::string& relative);
    // Reads and checks a template's file; false with the reason.
    bool LoadPrefab(const PrefabTemplate& t, std::string& reason);

    std::string dir_;
    bool has_build_list_ = false;
    bool check_named_prefabs_ = false;
    std::vector<BuildListEntry> scenes_;
    // Templates in use, loaded or only named (also the one being checked, so a prefab may name itself).
    std::map<std::string, std::weak_ptr<const PrefabTemplate>> prefabs_;
    // Documents of the prefabs that passed their check.
    std::map<std::string, std::shared_ptr<const nlohmann::json>> checked_prefabs_;
    // Scenes built without a problem, and the documents of a few small ones
    // or ones built more than once (the menus and end screens), the least
    // recently built dropped first.
    static constexpr size_t kKeptScenes = 6;
    static constexpr size_t kSmallSceneBytes = 64 * 1024;  // kept from the first build
    struct KeptScene {
        std::string relative;
        std::shared_ptr<const nlohmann::json> document;
    };
    std::set<std::string> built_scenes_;
    std::vector<KeptScene> kept_scenes_;  // most recently built last
    // The canonical folder once found, and the files found under it: a name
    // is checked against the folder (inside it, a regular file) once.
    mutable std::string root_;
    mutable std::map<std::string, std::string> found_;
};

// A content folder with its build list read; nullptr with the message when
// the build list is missing or bad.
std::shared_ptr<ContentLibrary> LoadContentLibrary(const std::string& content_dir, std::string& error);

// The build list of a content folder, as the world wants it; nullopt with
// the message when the build list is missing or bad.
std::optional<std::vector<BuildEntry>> MakeBuildList(const std::string& content_dir, std::string& error);

}  // namespace ym
