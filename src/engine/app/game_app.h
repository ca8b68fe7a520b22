#pragma once
// One run of the game: set-up of the services, the scene list, the loop.
#include <functional>
#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/core/world.h"

namespace ym::app {

class ScriptPlayer;

inline constexpr int kHeadlessWidth = 1920;
inline constexpr int kHeadlessHeight = 1080;

// Drives the frames of a set-up world; returns the process exit code.
using FrameLoop = std::function<int(World& world, ScriptPlayer& player)>;
// Sets up the services, the settings and the first scene, then runs `loop`.
int RunWorld(const Options& options, const FrameLoop& loop);
// The headless loop on the virtual clock: --frames, else --seconds (or the default).
int RunHeadlessFrames(const Options& options, World& world, ScriptPlayer& player, double default_seconds);

// Runs the game headless as the options say; returns the process exit code.
int RunHeadless(const Options& options);
// Headless for --seconds, then one frame drawn offscreen into --screenshot (screenshot.cpp).
int RunScreenshot(const Options& options);
// In a window (window_loop.cpp); kNoWindow when none could open.
inline constexpr int kNoWindow = -1;
int RunWindowed(const Options& options);

// Entry point after parsing: dispatches commands and modes.
int Run(const Options& options);

}  // namespace ym::app
