#pragma once
// Turns a level description into the level scene and its environment scene,
// as live objects in a world of the generator's own (nothing wakes), ready for
// the scene writer.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/scene/content_library.h"
#include "level_description.h"

namespace ym::levelgen {

struct LevelScenes {
    std::string level_name;        // "Level1"
    std::string environment_name;  // "Level1Env"
    std::vector<GameObject*> level_roots;
    std::vector<GameObject*> environment_roots;
};

struct BuildInputs {
    ContentLibrary* library = nullptr;
    nlohmann::json level_template;       // managers, canvas, camera: tools/levelgen/level_template.json
    std::vector<std::string> fleet;      // the spawner's six vehicle prefabs, in the tractor page's order
    std::vector<std::string> trucks;     // the spawner's truck prefabs, in the truck page's order
};

// Builds both scenes into `world` (which the caller keeps in a batch so
// nothing wakes). False with the reason when a prefab or the template fails.
bool BuildLevel(World& world, const LevelDescription& level, const BuildInputs& in, LevelScenes& out,
                std::string& error);

}  // namespace ym::levelgen
