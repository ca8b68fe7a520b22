/*
 * Prepares the sound of a level that is opened without its title scene. AddTitleAudio sets both
 * volumes first, so they hold even when there is no scene to read, then goes through the root
 * objects of the first listed scene. Each one that CarriesTheFacade accepts is wrapped as a
 * prefab, validated and instantiated.
 */
#include "game/title_audio.h"

#include <memory>

#include "engine/scene/content_library.h"
#include "engine/scene/diagnostics.h"
#include "foundation/audio_manager.h"
#include "foundation/saved_keys.h"
#include "platform/prefab.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "platform/volume_manager.h"

namespace ym::app {

namespace {

// Compares each component's "type" with the short name of the AudioManager class, worked out once.
// An object without a component array, or a component without a type, does not match.
bool CarriesTheFacade(const nlohmann::json& object) {
    static const std::string facade = detail::ShortTypeName(detail::CppTypeName(typeid(AudioManager)).c_str());
    if (const auto components = object.find("components"); components != object.end() && components->is_array())
        for (const nlohmann::json& c : *components)
            if (c.is_object() && c.value("type", std::string()) == facade) return true;
    return false;
}

}  // namespace

bool AddTitleAudio(World& world, ContentLibrary& library, std::string& error) {
    // The sound switch: "MusicOnCount" 0 is sound and music on, anything else both off.
    const float volume = PrefsStore::Of(world).GetInt(keys::MusicOnCount) == 0 ? 1.0f : 0.0f;
    VolumeManager::Of(world).SetSoundVolume(volume);
    VolumeManager::Of(world).SetMusicVolume(volume);

    // Content without scenes is no error: the volumes are set and there is no facade to copy.
    if (library.scenes().empty()) return true;
    const std::string& title = library.scenes().front().file;
    nlohmann::json doc;
    Diagnostics read(title);
    if (!library.ReadDocument(title, doc, read)) {
        error = read.first_message();
        return false;
    }
    const auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return true;
    for (const nlohmann::json& object : *objects) {
        if (!object.is_object() || !CarriesTheFacade(object)) continue;
        // The facade's object with its sources, checked as a prefab of one root.
        auto facade = std::make_shared<PrefabTemplate>();
        facade->path = title;
        // The object is copied into a document of its own, which the template shares, so it does
        // not depend on the local `doc`.
        facade->document = std::make_shared<const nlohmann::json>(nlohmann::json{{"objects", nlohmann::json::array({object})}});
        // Needs a library that is already owned by a shared_ptr; shared_from_this throws
        // otherwise.
        facade->library = library.shared_from_this();
        Diagnostics check(title);
        library.Validate(*facade->document, true, check);
        if (!check.ok()) {
            error = check.first_message();
            return false;
        }
        Instantiate(Prefab(title, facade));
    }
    return true;
}

}  // namespace ym::app
