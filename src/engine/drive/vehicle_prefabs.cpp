/*
 * Loads one prefab through a content library created for that call; on failure it returns an empty
 * Prefab and puts the path before the reason in `error`.
 */
#include "engine/drive/vehicle_prefabs.h"

#include "engine/scene/content_library.h"

namespace ym {

Prefab LoadPrefab(const std::string& content_dir, const std::string& path, std::string& error) {
    auto library = ContentLibrary::Create(content_dir);
    auto t = library->GetPrefab(path, error);
    if (!t) {
        error = path + ": " + error;
        return Prefab();
    }
    return Prefab(path, std::move(t));
}

}  // namespace ym
