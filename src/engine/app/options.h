#pragma once
// Command line of the yardmaster binary.
#include <functional>
#include <optional>
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace ym::app {

class RunHooks;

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
    std::string audio_out;             // --audio-out FILE.wav: the run's mixed sound as a WAV file
    // What the program running on this app adds to each run; set by it, not by the command line.
    const RunHooks* hooks = nullptr;
};

// Options a program adds to the general ones (the game's level runs): `parse`
// returns 1 when args[i] was one of its own (i moved past its value), 0 when it
// is not, -1 with `error` filled when it is malformed. `usage` is its part of
// the usage text.
struct OptionExtension {
    std::function<int(const std::vector<std::string>& args, size_t& i, Options& o, std::string& error)> parse;
    std::string usage;
};

// The most frames one headless run may last, and its length without --seconds or --frames.
// (A long has 32 bits in the browser.)
inline constexpr long kMaxFrames = static_cast<long>(std::min<long long>(1LL << 40, std::numeric_limits<long>::max()));
inline constexpr double kDefaultSeconds = 10.0;

// Frames a headless run lasts: --frames, else --seconds (default 10) over the frame time.
long HeadlessFrameCount(const Options& options);

// Parses argv with the program's own options, if any; on a bad argument
// returns nullopt and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    const OptionExtension* extension = nullptr);
std::string UsageText(const OptionExtension* extension = nullptr);

}  // namespace ym::app
