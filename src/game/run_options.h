#pragma once
// The game's own command line, on top of the app's: level runs, the autopilot,
// recording a run and the vehicle's final pose.
#include <optional>
#include <string>

#include "engine/app/options.h"

namespace ym::app {

struct LevelRunOptions {
    std::optional<int> level;    // --level N: open "Level<N>" as the level selection would
    std::optional<int> vehicle;  // --vehicle N: the "CarIndex" the level spawns
    std::optional<int> truck;    // --truck N: the truck the level spawns, as the truck page chose it
    bool autopilot = false;
    bool all_levels = false;
    std::string controls;        // --controls buttons|tilt|wheel|joystick: the autopilot drives by fingers on these
    std::string record;          // --record FILE: the run's input as an input script
    bool dump_pose = false;
};

// Parses the game's options into `out` (it must outlive the extension's use).
OptionExtension RunOptionsExtension(LevelRunOptions& out);

}  // namespace ym::app
