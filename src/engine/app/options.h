#pragma once
// Command line of the yardmaster binary.
#include <optional>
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
};

// Parses argv; on a bad argument returns nullopt and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string UsageText();

}  // namespace ym::app
