#pragma once
// One run of the game: set-up of the services, the scene list, the loop.
#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/core/world.h"

namespace ym::app {

// Runs the game headless as the options say; returns the process exit code.
int RunHeadless(const Options& options);

// Entry point after parsing: dispatches commands and modes.
int Run(const Options& options);

}  // namespace ym::app
