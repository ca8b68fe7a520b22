/*
 * Turns the command line into an Options value, or into an error text when an argument is wrong.
 * ParseOptions walks the arguments once, each option taking its value from the next argument, and
 * leaves what it does not know to an optional extension. Numbers go through ParseNumber, which
 * accepts a text only as a whole. A last check ties run length and frame time together, and
 * HeadlessFrameCount relies on it when it turns the same two values into a count.
 */
#include "engine/app/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/app/content_location.h"

namespace ym::app {
namespace {

// Floating types must be 0 or more, but a signed integer may come out negative, so callers check
// its range. The integer branch takes no leading blank or plus sign and fails on overflow instead
// of wrapping. On failure out keeps its old value, which may be none at all.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // Finite, and within the type: "1e39" is no float, "inf" and "nan" no time.
        if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || !(v >= 0) ||
            v > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
        out = static_cast<T>(v);
        return true;
    } else {
        auto res = std::from_chars(text.data(), text.data() + text.size(), out);
        return res.ec == std::errc() && res.ptr == text.data() + text.size();
    }
}

// Splits at the first 'x': "1280x720" gives 1280 and 720, while "x720" and "1280x720x2" fail
// because one part is not a number. The outputs are written only when both sides pass.
bool ParseSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
    if (w < 16 || h < 16 || w > 8192 || h > 8192) return false;
    width = w;
    height = h;
    return true;
}

// Six significant digits, for messages only: a frame time of 1/60 shows as 0.0166667.
std::string FormatSeconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

}  // namespace

// The extension may be null. Its usage text goes in as it is, ahead of the --help line, so it must
// bring its own indentation and line ends.
std::string UsageText(const OptionExtension* extension) {
    return "usage: yardmaster [options]\n"
           "       yardmaster check-scenes [DIR]\n"
           "options:\n"
           "  --headless          run without a window on a virtual clock\n"
           "  --scene NAME        start on this scene of the build list\n"
           "  --seconds S         headless: stop after S seconds of real (virtual) time\n"
           "  --frames N          headless: stop after N frames\n"
           "  --frame-time T      headless: seconds per frame (default 1/60); the real clock\n"
           "                      advances by T, game time by at most 1/3 s a frame\n"
           "  --content DIR       content folder (scenes, prefabs, settings.json)\n"
           "                      (default: " + DefaultContentDir() + ")\n"
           "  --data-dir DIR      where saved progress lives (default: the user's data directory)\n"
           "  --script FILE       headless: scripted input (see docs/input-script.md)\n"
           "  --dump-prefs        print every saved key as key=value after the run (escaped: see README)\n"
           "  --seed N            seed of the random generator\n"
           "  --set KEY=VALUE     override a setting that content/settings.json defines\n"
           "  --screenshot OUT    run headless for --seconds (default 1), then draw the frame\n"
           "                      offscreen (no display needed) and write it to OUT as PNG\n"
           "  --size WxH          screen size (headless default 1920x1080; the window's size)\n"
           "  --stats             show draw calls, triangles and frame time\n"
           "  --watch TARGET      headless: print a value whenever it changed after a frame;\n"
           "                      TARGET is OBJECT_PATH or OBJECT_PATH:Component.field (repeatable)\n"
           "  --watch-steps       headless: also print watched values after every fixed step\n"
           "  --log-times         start every output line with [g GAME_TIME r REAL_TIME f FRAME]\n"
           "  --audio-out FILE    write the run's mixed sound to FILE as a WAV file (48 kHz, stereo,\n"
           "                      16-bit; headless: on the virtual clock, the same bytes for the same run)\n" +
           (extension ? extension->usage : std::string()) +
           "  --help              show this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error,
                                    const OptionExtension* extension) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Gives the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. It does not look at what it takes: "--scene --headless" names a
        // scene "--headless". At the end of the list it sets error and returns null, and the
        // callers below must then leave error alone.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--dump-prefs") {
            o.dump_prefs = true;
        } else if (a == "--scene") {
            auto* v = value("a scene name");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--scene needs a scene name, not an empty one";
                return std::nullopt;
            }
            o.scene = *v;
        } else if (a == "--seconds") {
            auto* v = value("a number of seconds");
            double s;
            if (!v || !ParseNumber(*v, s) || s <= 0) {
                if (v) error = "--seconds needs a finite number of seconds above 0, not '" + *v + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            auto* v = value("a number of frames");
            long n;
            // Zero frames is allowed, unlike zero seconds.
            if (!v || !ParseNumber(*v, n) || n < 0 || n > kMaxFrames) {
                // The text is parsed again to choose the message, because n has no value if the
                // first parse failed.
                if (v)
                    error = ParseNumber(*v, n) && n > 0 ? "--frames allows at most " + std::to_string(kMaxFrames) + " frames, not " + *v
                                                        : "--frames needs a whole number, not '" + *v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--frame-time") {
            auto* v = value("seconds per frame");
            float t;
            // The test is on the value after narrowing to float: "1e-50" is above 0 as a double
            // but becomes 0 here, and the run length is later divided by it.
            if (!v || !ParseNumber(*v, t) || t <= 0) {
                if (v) error = "--frame-time needs a finite number of seconds above 0, not '" + *v + "'";
                return std::nullopt;
            }
            o.frame_time = t;
        } else if (a == "--content") {
            auto* v = value("a folder");
            if (!v) return std::nullopt;
            o.content_dir = *v;
        } else if (a == "--data-dir") {
            auto* v = value("a folder");
            if (!v) return std::nullopt;
            o.data_dir = *v;
        } else if (a == "--script") {
            auto* v = value("a file");
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--seed") {
            auto* v = value("a number");
            unsigned s;
            // With an unsigned type "-1" is refused, not wrapped to a huge seed.
            if (!v || !ParseNumber(*v, s)) {
                if (v) error = "--seed needs a whole number, not '" + *v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--set") {
            auto* v = value("KEY=VALUE");
            if (!v) return std::nullopt;
            // Only the first '=' splits, so "a=b=c" sets a to "b=c", and "a=" gives an empty
            // value. An empty key is refused. Repeated settings are kept in the order given.
            size_t eq = v->find('=');
            if (eq == std::string::npos || eq == 0) {
                error = "--set needs KEY=VALUE, not '" + *v + "'";
                return std::nullopt;
            }
            o.settings.emplace_back(v->substr(0, eq), v->substr(eq + 1));
        } else if (a == "--screenshot") {
            auto* v = value("a PNG file to write");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--size") {
            auto* v = value("WxH");
            if (!v) return std::nullopt;
            if (!ParseSize(*v, o.width, o.height)) {
                error = "--size needs WxH with each side from 16 to 8192, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--watch") {
            auto* v = value("OBJECT_PATH or OBJECT_PATH:Component.field");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--watch needs OBJECT_PATH or OBJECT_PATH:Component.field, not an empty one";
                return std::nullopt;
            }
            o.watches.push_back(*v);
        } else if (a == "--watch-steps") {
            o.watch_steps = true;
        } else if (a == "--log-times") {
            o.log_times = true;
        } else if (a == "--audio-out") {
            auto* v = value("a WAV file to write");
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--audio-out needs a WAV file to write, not an empty name";
                return std::nullopt;
            }
            // Asked only after the built-in options, so an extension cannot redefine one of them.
            // Zero means the argument is not its own and the search goes on; below zero means it
            // failed, and error is then expected to hold its reason.
            o.audio_out = *v;
        } else if (int used = extension && extension->parse ? extension->parse(args, i, o, error) : 0; used != 0) {
            if (used < 0) return std::nullopt;
        } else if (!a.empty() && a[0] != '-' && o.command.empty() && i == 0) {
            o.command = a;
            // A command counts only as the very first argument. Everything after it is handed over
            // unread, even words that look like options, and the inner loop uses up the list so
            // that the outer one ends.
            for (++i; i < args.size(); ++i) o.command_args.push_back(args[i]);
        } else {
            error = "unknown argument '" + a + "'";
            return std::nullopt;
        }
    }
    // Checked once both are known: the run must last a number of frames we can count.
    const double seconds = o.seconds.value_or(kDefaultSeconds);
    // Made after the loop because --seconds and --frame-time may come in either order. An explicit
    // --frames has had its own limit checked and makes the seconds irrelevant. The bound also
    // keeps the quotient within what HeadlessFrameCount can round to a long.
    if (!o.frames && seconds / o.frame_time > static_cast<double>(kMaxFrames)) {
        error = "--seconds " + FormatSeconds(seconds) + " at a frame time of " + FormatSeconds(o.frame_time) +
                " is more than " + std::to_string(kMaxFrames) + " frames";
        return std::nullopt;
    }
    return o;
}

long HeadlessFrameCount(const Options& options) {
    // Tests whether a count was given, not its value, so "--frames 0" does mean no frames.
    if (options.frames) return *options.frames;
    // Rounded, not cut off: 1/60 as a float is slightly too large, so one second divided by it is
    // about 59.999997, which must count as 60 frames. A time under half a frame gives 0.
    return std::lround(options.seconds.value_or(kDefaultSeconds) / options.frame_time);
}

}  // namespace ym::app
