#pragma once
// Command line of the yardmaster binary.
#include <optional>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace ym::app {

struct Options {
    bool headless = false;
    bool help = false;
    std::string command;       // empty: play; "check-scenes"
    std::vector<std::string> command_args;
    std::string scene;         // first scene; default: the first of the build list
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string content_dir;   // default: the content folder next to the build
    std::string data_dir;      // default: the user's data directory
    std::string script;        // input script for headless runs
    bool dump_prefs = false;
    std::optional<unsigned> seed;
    float frame_time = 1.0f / 60.0f;
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE
    std::string screenshot;    // --screenshot OUT.png: run headless, then draw one frame offscreen
    int width = 0, height = 0; // --size WxH; 0: the default (1920x1080 headless, the remembered window size)
    bool stats = false;        // --stats: draw calls, triangles and frame time on screen
    std::vector<std::string> watches;  // --watch OBJECT_PATH[:Component.field]
    bool watch_steps = false;          // also print watched values after every fixed step
    bool log_times = false;            // prefix output lines with game time, real time and frame
    // Level runs, the autopilot and replays (run_options.cpp).
    std::optional<int> level;    // --level N: open "Level<N>" as the level selection would
    std::optional<int> vehicle;  // --vehicle N: the "CarIndex" the level spawns
    bool autopilot = false;
    bool all_levels = false;
    std::string controls;        // --controls buttons|tilt|wheel|joystick: the autopilot drives by fingers on these
    std::string record;          // --record FILE: the run's input as an input script
    bool dump_pose = false;
};

// The most frames one headless run may last, and its length without --seconds or --frames.
// (A long has 32 bits in the browser.)
inline constexpr long kMaxFrames = static_cast<long>(std::min<long long>(1LL << 40, std::numeric_limits<long>::max()));
inline constexpr double kDefaultSeconds = 10.0;

// Frames a headless run lasts: --frames, else --seconds (default 10) over the frame time.
long HeadlessFrameCount(const Options& options);


// The level-run options; returns 1 when args[i] was one (i moved past its value),
// 0 when it is not, -1 with `error` filled when it is malformed.
int ParseRunOption(const std::vector<std::string>& args, size_t& i, Options& o, std::string& error);
std::string RunOptionsUsage();

// Parses argv; on a bad argument returns nullopt and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace ym::app
