/*
 * Turns the names in a content folder into scene builders and prefab templates, reading their JSON
 * through ResolveFile and ReadDocument. SetBuildList fills scenes_, MakeBuildEntries wraps each
 * entry in a closure, and the closure runs BuildScene, which hands the document to a SceneLoader
 * together with this library. Prefabs pass through three caches: found_ for resolved paths,
 * prefabs_ for templates in use, and checked_prefabs_ for documents that passed Validate. The
 * build list has to be set before MakeBuildEntries or HasScene find anything.
 */
#include "engine/scene/content_library.h"

#include <algorithm>

#include "engine/scene/content_path.h"
#include "engine/scene/json_reader.h"
#include "engine/scene/regular_file.h"
#include "engine/scene/scene_format.h"
#include "engine/scene/scene_loader.h"

namespace ym {

namespace {

bool IsSceneNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ' ' || c == '.';
}

// The name is pasted into "scenes/NAME.json" when an entry gives no file, so '/' must stay out of
// it. A dot or space is fine inside the name but not in front.
bool IsValidSceneName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == ' ' || name.front() == '.') return false;
    for (char c : name)
        if (!IsSceneNameChar(c)) return false;
    return true;
}

}  // namespace

std::shared_ptr<ContentLibrary> ContentLibrary::Create(std::string dir) {
    return std::shared_ptr<ContentLibrary>(new ContentLibrary(std::move(dir)));
}

bool ContentLibrary::ResolveFile(const std::string& relative, std::string& full, std::string& reason) const {
    // Only successes are cached: a hit skips the checks below, while a missing file is looked for
    // again on the next call.
    if (auto it = found_.find(relative); it != found_.end()) {
        full = it->second;
        return true;
    }
    if (!IsSafeRelativePath(relative, reason)) return false;
    // root_ is written only on success, so a folder that could not be found is tried again next
    // time.
    if (root_.empty() && !CanonicalContentDir(dir_, root_, reason)) return false;
    if (!ResolveUnderContentRoot(root_, relative, full, reason)) return false;
    found_.emplace(relative, full);
    return true;
}

bool ContentLibrary::ReadDocument(const std::string& relative, nlohmann::json& doc, Diagnostics& diag, size_t* bytes) const {
    std::string full, reason;
    if (!ResolveFile(relative, full, reason)) {
        diag.AddAt("", reason);
        return false;
    }
    return ReadJsonFile(full, kMaxContentFileBytes, doc, diag, kMaxJsonDepth, bytes);
}

bool ContentLibrary::LoadBuildList(Diagnostics& diag, const std::string& relative) {
    nlohmann::json doc;
    if (!ReadDocument(relative, doc, diag)) return false;
    return SetBuildList(doc, diag);
}

bool ContentLibrary::SetBuildList(const nlohmann::json& doc, Diagnostics& diag) {
    JsonPath root;
    if (!doc.is_object()) {
        diag.Add(root, "the build list must be an object with \"scenes\"");
        return false;
    }
    // An unknown key does not end the walk, so later problems are still gathered, but it makes the
    // ok() test at the end refuse the list.
    for (auto& [key, value] : doc.items())
        if (key != "scenes") diag.Add(JsonPath(root, key), "unknown key '" + key + "'");
    auto it = doc.find("scenes");
    JsonPath scenes_path(root, "scenes");
    if (it == doc.end() || !it->is_array() || it->empty()) {
        diag.Add(scenes_path, "expected a non-empty array of scenes");
        return false;
    }
    std::vector<BuildListEntry> scenes;
    for (size_t i = 0; i < it->size(); ++i) {
        const nlohmann::json& e = (*it)[i];
        JsonPath p(scenes_path, i);
        BuildListEntry s;
        if (e.is_string()) {
            s.name = e.get<std::string>();
            s.file = "scenes/" + s.name + ".json";
        } else if (e.is_object()) {
            for (auto& [key, value] : e.items())
                if (key != "name" && key != "file") diag.Add(JsonPath(p, key), "unknown key '" + key + "'");
            auto n = e.find("name");
            auto f = e.find("file");
            if (n == e.end() || !n->is_string()) {
                diag.Add(JsonPath(p, "name"), "expected the scene's name");
                continue;
            }
            s.name = n->get<std::string>();
            if (f == e.end()) {
                s.file = "scenes/" + s.name + ".json";
            } else if (f->is_string()) {
                s.file = f->get<std::string>();
            } else {
                diag.Add(JsonPath(p, "file"), "expected a file path");
                continue;
            }
        } else {
            diag.Add(p, "expected a scene name or {\"name\", \"file\"}");
            continue;
        }
        std::string reason;
        if (!IsValidSceneName(s.name)) {
            diag.Add(p, "'" + s.name + "' is not a valid scene name (letters, digits, space, '_', '-', '.')");
            continue;
        }
        if (!IsSafeRelativePath(s.file, reason)) {
            diag.Add(p, reason);
            continue;
        }
        bool duplicate = false;
        // Names must be unique because scenes are looked up by name; two names may share one file.
        for (auto& other : scenes) duplicate |= other.name == s.name;
        if (duplicate) {
            diag.Add(p, "scene '" + s.name + "' is listed twice");
            continue;
        }
        scenes.push_back(std::move(s));
    }
    // Nothing is stored before this point, so a refused list leaves the previous scenes_ and
    // has_build_list_ as they were. A problem already in diag on entry refuses the list too.
    if (!diag.ok()) return false;
    scenes_ = std::move(scenes);
    has_build_list_ = true;
    return true;
}

bool ContentLibrary::HasScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.name == name) return true;
    return false;
}

std::vector<BuildEntry> ContentLibrary::MakeBuildEntries() {
    std::vector<BuildEntry> out;
    // Each builder holds a shared_ptr to the library, so the library lives as long as any builder
    // does. shared_from_this needs an existing owner, which Create provides; the constructor is
    // private for that reason.
    auto self = shared_from_this();
    for (auto& s : scenes_) {
        out.push_back({s.name, [self, file = s.file](World& world, Scene& scene, std::string& error) {
                           return self->BuildScene(world, scene, file, error);
                       }});
    }
    return out;
}

bool ContentLibrary::BuildScene(World& world, Scene& scene, const std::string& relative, std::string& error) {
    Diagnostics diag(relative);
    // A small scene (a menu, the end screen after every level) is kept parsed
    // once built; a large one (a level) only once it is built a second time,
    // so that a level played once is not held.
    std::shared_ptr<const nlohmann::json> doc;
    bool small = true;
    auto kept = std::find_if(kept_scenes_.begin(), kept_scenes_.end(), [&](const KeptScene& k) { return k.relative == relative; });
    if (kept != kept_scenes_.end()) {
        doc = kept->document;
        // Taken out here and put back at the end after a good build, which moves it to the most
        // recent place. If the build fails, the document is dropped and the next build reads the
        // file again.
        kept_scenes_.erase(kept);
    } else {
        auto read = std::make_shared<nlohmann::json>();
        size_t bytes = 0;
        if (ReadDocument(relative, *read, diag, &bytes)) doc = std::move(read);
        small = bytes <= kSmallSceneBytes;
    }
    if (doc) {
        SceneLoader loader(world, this, diag);
        loader.Build(*doc, &scene, nullptr, false);
    }
    if (diag.ok()) {
        // insert().second is false when the scene was built before. A 200 KB level is thus just
        // recorded on its first build, read again and kept on its second, and taken from
        // kept_scenes_ on its third, unless six other scenes have pushed it out by then.
        if (!built_scenes_.insert(relative).second || small) {
            if (kept_scenes_.size() == kKeptScenes) kept_scenes_.erase(kept_scenes_.begin());
            kept_scenes_.push_back({relative, doc});
        }
        return true;
    }
    error = diag.first_message();
    return false;
}

// A built-in succeeds with an empty `full`, which is how a caller tells it from a file. The name
// after the prefix must not be empty, but whether such an asset exists is not checked here.
bool ContentLibrary::ResolveAsset(const std::string& relative, std::string& full, std::string& reason) const {
    if (relative.rfind(scene_format::kBuiltinPrefix, 0) == 0) {
        if (relative.size() == std::string(scene_format::kBuiltinPrefix).size()) {
            reason = "'builtin:' needs the name of a built-in asset";
            return false;
        }
        full.clear();
        return true;
    }
    return ResolveFile(relative, full, reason);
}

std::shared_ptr<const PrefabTemplate> ContentLibrary::InUse(const std::string& relative) const {
    auto it = prefabs_.find(relative);
    return it == prefabs_.end() ? nullptr : it->second.lock();
}

std::shared_ptr<const PrefabTemplate> ContentLibrary::Template(const std::string& relative) {
    if (auto t = InUse(relative)) return t;  // also a prefab that is being checked right now
    auto made = std::make_shared<PrefabTemplate>();
    made->path = relative;
    made->library = shared_from_this();
    // The map holds a weak_ptr because the template owns the library through `library`; a strong
    // one would make a cycle that keeps both alive for good. Once the last user lets go, InUse
    // returns null and a new template replaces the entry.
    prefabs_[relative] = made;
    return made;
}

// A call for the same path while its check is still running gets the same template back with
// `document` already set, so Load returns at once and prefabs that name each other do not recurse
// without end.
std::shared_ptr<const PrefabTemplate> ContentLibrary::GetPrefab(const std::string& relative, std::string& reason) {
    std::shared_ptr<const PrefabTemplate> t = Template(relative);
    if (!t->Load(reason)) {
        // Forgetting the template lets the next call read the file afresh; whoever still holds the
        // old one keeps its recorded failure.
        prefabs_.erase(relative);
        return nullptr;
    }
    return t;
}

std::shared_ptr<const PrefabTemplate> ContentLibrary::NamePrefab(const std::string& relative, std::string& reason) {
    if (check_named_prefabs_) return GetPrefab(relative, reason);
    if (auto t = InUse(relative)) return t;
    std::string full, why;
    // Finding the file is all that is done here, so bad JSON or a failed check shows up later, in
    // Load. The Diagnostics object gives the message the same form as LoadPrefab's.
    if (!ResolveFile(relative, full, why)) {
        Diagnostics diag(relative);
        diag.AddAt("", why);
        reason = "prefab '" + relative + "' does not load: " + diag.first_message();
        return nullptr;
    }
    return Template(relative);
}

bool ContentLibrary::LoadPrefab(const PrefabTemplate& t, std::string& reason) {
    const std::string& relative = t.path;
    // These documents stay for the library's lifetime, so a template made again after its last
    // user left needs no second read or check.
    if (auto checked = checked_prefabs_.find(relative); checked != checked_prefabs_.end()) {
        t.document = checked->second;
        return true;
    }
    Diagnostics diag(relative);
    auto document = std::make_shared<nlohmann::json>();
    if (ReadDocument(relative, *document, diag)) {
        t.document = document;  // before the check, so a prefab may name itself
        Validate(*document, true, diag);
    }
    if (!diag.ok()) {
        // A set document means "loaded" to PrefabTemplate::Load, so one that failed its check must
        // not stay.
        t.document.reset();
        reason = "prefab '" + relative + "' does not load: " + diag.first_message();
        return false;
    }
    checked_prefabs_[relative] = document;
    return true;
}

bool PrefabTemplate::Load(std::string& reason, bool* first_failure) const {
    if (first_failure) *first_failure = false;
    if (document) return true;
    // An empty failure_ means not tried yet. Both texts stored below are non-empty, so after one
    // failure the file is not read again for this template.
    if (failure_.empty()) {
        if (library && library->LoadPrefab(*this, reason)) return true;
        failure_ = library ? reason : "prefab '" + path + "' has no content folder";
    }
    reason = failure_;
    // A caller that passes no first_failure leaves failure_told_ unset, so the next caller that
    // does ask still gets true.
    if (first_failure && !failure_told_) *first_failure = failure_told_ = true;
    return false;
}

void ContentLibrary::Validate(const nlohmann::json& doc, bool prefab, Diagnostics& diag) {
    // A world of its own, never awakened: no game code runs beyond constructors.
    ym::Scene scratch_scene("check", -1);
    // Declared after scratch_scene, so the world is destroyed first and the scene outlives it.
    World scratch;
    scratch.BeginBatch();
    // Passing this library makes prefabs named inside the document go through the same caches and
    // the same check_named_prefabs_ setting.
    SceneLoader loader(scratch, this, diag);
    loader.Build(doc, &scratch_scene, nullptr, prefab);
}

std::shared_ptr<ContentLibrary> LoadContentLibrary(const std::string& content_dir, std::string& error) {
    auto library = ContentLibrary::Create(content_dir);
    Diagnostics diag(scene_format::kBuildListFile);
    if (!library->LoadBuildList(diag)) {
        error = diag.first_message();
        return nullptr;
    }
    return library;
}

std::optional<std::vector<BuildEntry>> MakeBuildList(const std::string& content_dir, std::string& error) {
    auto library = LoadContentLibrary(content_dir, error);
    if (!library) return std::nullopt;
    // The local pointer ends here, but a list that loaded has at least one scene, and its builder
    // keeps the library alive.
    return library->MakeBuildEntries();
}

}  // namespace ym
