#pragma once
// A headless demo scene built in code: flat ground, the player's truck and a
// trigger zone 30 m ahead with a ZoneLogger. Hold the throttle (an input script
// holding "Up") and the log shows the truck's colliders entering, staying in
// and leaving the zone.
//
//   PhysicsWorld physics(world);   // the world needs one
//   world.SetBuildList({{"DriveDemo", BuildDriveDemoScene}});
#include <string>

#include "engine/core/world.h"

namespace ym {

inline constexpr const char* kDriveDemoScene = "DriveDemo";

bool BuildDriveDemoScene(World& world, Scene& scene, std::string& error);

}  // namespace ym
