// The command line of level runs: --level, --vehicle, --truck, --autopilot, --all-levels,
// --record, --dump-pose. Kept apart from the general options.
#include <charconv>
#include <limits>

#include "game/autopilot/autopilot_hands.h"
#include "foundation/saved_keys.h"
#include "game/run_options.h"

namespace ym::app {

namespace {

// The range check for --vehicle follows keys::kTractorCount, but its message and the usage text
// spell out "0 to 5" by hand. Changing the number of tractors stops the build here until both
// texts are changed too.
static_assert(keys::kTractorCount == 6, "the --vehicle message names the tractors 0 to 5");

// Accepts a text only if from_chars uses all of it and the number is not negative: "12" gives 12,
// "12x" stops at the x and fails, "-1" parses but fails the sign test, and an empty or overflowing
// text fails with an error code. `out` may already hold a number on failure ("12x" leaves 12), so
// the result must be checked first.
bool ParseIndex(const std::string& text, int& out) {
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && out >= 0;
}

// Returns 1 when the argument was taken, 0 when it is not one of these options, and -1 with
// `error` set when its value is missing or wrong. On success `i` rests on the last argument used:
// the value if the option has one, else the option itself.
int ParseRunOption(const std::vector<std::string>& args, size_t& i, Options& app, LevelRunOptions& o,
                   std::string& error) {
    const std::string& a = args[i];
    // Stores into `out` only after the range check, so a bad value leaves the option unset. One
    // message serves both failures: "--vehicle 7" ends in ", not '7'", while a --vehicle at the
    // end of the line drops that part.
    auto number = [&](std::optional<int>& out, int minimum, int maximum, const char* what) {
        int n = 0;
        if (i + 1 >= args.size() || !ParseIndex(args[i + 1], n) || n < minimum || n > maximum) {
            error = a + " needs " + what + (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string());
            return -1;
        }
        ++i;
        out = n;
        return 1;
    };
    if (a == "--level") return number(o.level, 1, std::numeric_limits<int>::max(), "a level number from 1");
    // The tractor page's order: the index is stored as "CarIndex" and must name a tractor.
    if ((a == "--vehicle" && o.truck) || (a == "--truck" && o.vehicle)) {
        // Caught in either order, because each option looks for the other one already stored. The
        // optionals are tested for presence, so index 0 counts as a choice.
        error = "--vehicle and --truck each choose the vehicle; give one of them";
        return -1;
    }
    if (a == "--vehicle") return number(o.vehicle, 0, keys::kTractorCount - 1, "a tractor index from 0 to 5");
    if (a == "--truck") return number(o.truck, 0, keys::kTruckCount - 1, "a truck index from 0 to 9");
    if (a == "--autopilot") {
        // Also switches the app itself to headless, so --autopilot needs no second option.
        o.autopilot = app.headless = true;
        return 1;
    }
    if (a == "--all-levels") {
        o.all_levels = true;
        return 1;
    }
    if (a == "--controls") {
        if (i + 1 >= args.size() || !ControlTypeFromName(args[i + 1])) {
            error = "--controls needs buttons, tilt, wheel or joystick" +
                    (i + 1 < args.size() ? ", not '" + args[i + 1] + "'" : std::string());
            return -1;
        }
        // Kept as text; the check above guarantees that ControlTypeFromName knows the name.
        o.controls = args[++i];
        return 1;
    }
    if (a == "--dump-pose") {
        o.dump_pose = true;
        return 1;
    }
    if (a == "--record") {
        if (i + 1 >= args.size()) {
            error = "--record needs a file";
            return -1;
        }
        // Only the path is kept here. GameRunHooks::AfterFrames writes the file after the run and
        // takes an empty path as no recording.
        o.record = args[++i];
        return 1;
    }
    // Nothing was consumed or changed, neither `i` nor the options nor `error`.
    return 0;
}

std::string RunOptionsUsage() {
    return "level runs:\n"
           "  --level N           open Level<N> directly, as the level selection would, and print how it ended\n"
           "  --vehicle N         the tractor the level spawns, 0 to 5 (the saved \"CarIndex\", the tractor page's order)\n"
           "  --truck N           the truck the level spawns (0-9, the truck page's order), as that page chose it\n"
           "  --autopilot         headless: drive the level along its route (default level 1)\n"
           "  --all-levels        with --autopilot: every level of the build list, then the sweep's speed\n"
           "  --controls SCHEME   with --autopilot: drive by fingers on the on-screen controls (buttons, tilt, wheel,\n"
           "                      joystick) instead of the keys\n"
           "  --record FILE       write the run's input (keys, pointer, fingers, clicks, on the real clock) as an input script\n"
           "  --dump-pose         print the player's vehicle's final pose, exactly, after the run\n";
}

}  // namespace

// The callback holds a reference to `out` and fills it while the arguments are parsed; the usage
// text is built right away.
OptionExtension RunOptionsExtension(LevelRunOptions& out) {
    return {[&out](const std::vector<std::string>& args, size_t& i, Options& o, std::string& error) {
                return ParseRunOption(args, i, o, out, error);
            },
            RunOptionsUsage()};
}

}  // namespace ym::app
