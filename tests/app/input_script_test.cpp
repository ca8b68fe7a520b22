/*
 * Checks how input scripts and command line options are turned from text into data, and how a
 * script then drives a world's input. Script text is parsed into a script, a ScriptPlayer applies
 * its due events before each world frame, and the tests read keys, fingers and pad state back from
 * the world's input after that frame. A parse that fails returns an empty result and leaves its
 * message in the error string, so the tests check both. The option tests do the same for argument
 * lists, with and without the game's extension on top of the app's own options.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/app/input_script.h"
#include "engine/app/options.h"
#include "engine/core/world.h"
#include "game/run_options.h"
#include "support/temp_dir.h"

using namespace ym;
using namespace ym::app;

namespace {

TEST(InputScript, BadLinesNameFileLineAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases fix which check speaks first. A time of -1 is refused as not being 0 or more,
    // but -INF is refused as not finite, so finiteness is judged before the sign. In the late hold
    // both numbers are finite doubles, yet the release time 1e308 + 1e308 passes the largest
    // double (about 1.8e308), so the sum has to be checked as well as its parts.
    for (Case c : {Case{"real 1 press Up\nsoon 2 press Up", "s.txt:2: unknown clock 'soon' (real, game or frame)"},
                   Case{"real x press Up", "s.txt:1: expected a time (a number, 0 or more) after 'real'"},
                   Case{"real -1 press Up", "s.txt:1: expected a time (a number, 0 or more) after 'real'"},
                   Case{"game 1 press Jump", "s.txt:1: unknown key 'Jump'"},
                   Case{"real 1 hold W", "s.txt:1: hold needs a duration in seconds after the key"},
                   Case{"real 1 click", "s.txt:1: click needs an object path"},
                   Case{"real 1 pointer 3 4 sideways", "s.txt:1: pointer action must be down, up or move, not 'sideways'"},
                   Case{"real 1 dance", "s.txt:1: unknown action 'dance'"},
                   Case{"real 1 press Up Down", "s.txt:1: unexpected text after the press event"},
                   // Times no clock ever reaches.
                   Case{"real nan click A", "s.txt:1: the time 'nan' is not a finite number"},
                   Case{"\ngame inf press Up", "s.txt:2: the time 'inf' is not a finite number"},
                   Case{"frame -INF quit", "s.txt:1: the time '-INF' is not a finite number"},
                   Case{"real 1 hold W nan", "s.txt:1: the duration 'nan' is not a finite number"},
                   Case{"real 1 hold W infinity", "s.txt:1: the duration 'infinity' is not a finite number"},
                   Case{"real 1e308 hold W 1e308", "s.txt:1: the hold ends too late to be reached"},
                   Case{"real 1 pointer nan 4 down", "s.txt:1: pointer needs x, y and down, up or move"},
                   Case{"real 1 pad LeftX", "s.txt:1: pad needs an axis name and a value"},
                   Case{"real 1 pad Throttle 1", "s.txt:1: unknown controller axis 'Throttle'"},
                   Case{"real 1 pad TriggerRight 1.5", "s.txt:1: a controller axis reads from -1 to 1"},
                   Case{"real 1 padpress", "s.txt:1: padpress needs a controller button name"},
                   Case{"real 1 padrelease Turbo", "s.txt:1: unknown controller button 'Turbo'"},
                   Case{"real 1 padpress A B", "s.txt:1: unexpected text after the padpress event"},
                   Case{"real 1 touch down 3 4", "s.txt:1: touch needs a finger number (0 to 1000) and down, move or up"},
                   Case{"real 1 touch 1.5 down 3 4", "s.txt:1: touch needs a finger number (0 to 1000) and down, move or up"},
                   Case{"real 1 touch 1001 up", "s.txt:1: touch needs a finger number (0 to 1000) and down, move or up"},
                   Case{"real 1 touch 1 press", "s.txt:1: touch action must be down, move or up, not 'press'"},
                   Case{"real 1 touch 1 down", "s.txt:1: touch down needs x y or an object path"},
                   Case{"real 1 touch 1 down 3", "s.txt:1: touch down needs x y or an object path"},
                   Case{"real 1 touch 1 move Canvas/Wheel", "s.txt:1: touch move needs x y"},
                   Case{"real 1 touch 1 move 3 nan", "s.txt:1: touch move needs x y"},
                   Case{"real 1 touch 1 up 3 4", "s.txt:1: unexpected text after the touch up event"}}) {
        // The string is new for each case, so a message left by the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.txt", error)) << c.text;
        // The whole text is compared, not just its start, so rewording a parser message means
        // changing its case here.
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputScript, EventsFireOnTheirClocksAndHoldsRelease) {
    std::string error;
    // The events are not listed in the order they come due: the tap on the last line fires long
    // before the game time release above it. An event waiting on one clock must not hold back a
    // later line that waits on another.
    auto script = ParseInputScript("# comment\n\nreal 0 press Up\nreal 0.5 hold Space 0.25\ngame 1 release Up\n"
                                   "frame 3 tap W\n",
                                   "s.txt", error);
    ASSERT_TRUE(script) << error;
    World world;
    world.NewScene("S");
    ScriptPlayer player(*script, nullptr);
    std::vector<std::string> seen;
    // BeforeFrame has to run ahead of Frame, so that an event due now shows in the input of this
    // same frame. The string built afterwards has one slot per key in the order Up, Space, W, with
    // a dash for a key that is not held, as in "UpSpace-".
    auto frame = [&] {
        player.BeforeFrame(world);
        world.Frame(0.125f);
        std::string s;
        for (Key k : {Key::Up, Key::Space, Key::W}) s += world.input().key(k) ? Input::KeyName(k) : "-";
        seen.push_back(s);
    };
    world.set_time_scale(0.5f);  // game time runs at half the real clock
    // Before call i the real clock stands at i * 0.125 and the game clock at i * 0.0625. Real 0.5
    // is therefore reached at i = 4, the end of the hold at 0.75 at i = 6, and game time 1 at i =
    // 16. These steps are exact in binary, so no rounding moves an event to a neighbouring frame.
    // Twenty calls leave a few frames after the last event.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(seen[0], "Up--");                // real 0, before the first frame
    EXPECT_EQ(seen[2], "Up-W");                  // frame 3 taps W...
    EXPECT_EQ(seen[3], "Up--");                 // ...for one frame
    EXPECT_EQ(seen[4], "UpSpace-");             // real 0.5 holds Space
    EXPECT_EQ(seen[6], "Up--");                 // released after 0.25 s
    EXPECT_EQ(seen[15], "Up--");                // game time 1 is real time 2: frame 17
    EXPECT_EQ(seen[16], "---");
    // The player counts as finished once the last event, here the release of Up, has fired, with
    // frames still being played after it.
    EXPECT_TRUE(player.finished());
}

TEST(InputScript, FingersGoDownMoveAndLiftEachOnItsOwn) {
    std::string error;
    // Both fingers land at real 0, so they go down in the same frame. The frame clock counts from
    // 1: "frame 2" acts on the second call of the lambda below and "frame 3" on the third.
    auto script = ParseInputScript("real 0 touch 1 down 10 20\nreal 0 touch 2 down 30 40\nframe 2 touch 1 move 15 25\n"
                                   "frame 3 touch 1 up\nframe 3 touch 0 down 5 6\n", "s.txt", error);
    ASSERT_TRUE(script) << error;
    World world;
    ScriptPlayer player(*script, nullptr);
    auto frame = [&] {
        player.BeforeFrame(world);
        world.Frame(1 / 60.f);
    };
    frame();
    const auto& fingers = world.input().fingers();
    ASSERT_EQ(fingers.size(), 2u);
    EXPECT_EQ(fingers[0].id, 1);
    EXPECT_EQ(fingers[0].position, Vec2(10, 20));
    EXPECT_EQ(fingers[1].id, 2);
    EXPECT_TRUE(fingers[0].down && fingers[1].down);
    frame();
    EXPECT_EQ(world.input().fingers()[0].position, Vec2(15, 25));
    // The down flag marks only the frame in which a finger lands. Finger 1 is still touching here,
    // but it landed one frame earlier.
    EXPECT_FALSE(world.input().fingers()[0].down);
    frame();
    // Finger 0 is the mouse; finger 1 lifted where it was; finger 2 still down.
    ASSERT_EQ(world.input().fingers().size(), 3u);
    EXPECT_TRUE(world.input().mouse_down(0));
    EXPECT_EQ(world.input().mouse_position(), Vec2(5, 6));
    // Finger 0 landed last yet stands first in the list, which moves finger 1 from index 0 to
    // index 1.
    EXPECT_EQ(world.input().fingers()[1].id, 1);
    // A lifted finger stays in the list for the frame of its lift with the up flag set, which is
    // why the size above is 3 and not 2. The script's up event carries no position, so the finger
    // keeps the 15, 25 of its last move.
    EXPECT_TRUE(world.input().fingers()[1].up);
    EXPECT_EQ(world.input().fingers()[1].position, Vec2(15, 25));
    EXPECT_TRUE(world.input().finger_down_now(2));
    EXPECT_FALSE(world.input().finger_down_now(1));
}

// The button is pressed in frame 1, untouched in frame 2 and released in frame 3, so the checks
// tell the one-frame edges (pad_button_down, pad_button_up) from the held state (pad_button).
TEST(InputScript, ControllerEventsReachThePadState) {
    std::string error;
    auto script = ParseInputScript("real 0 pad TriggerRight 0.75\nreal 0 padpress B\nframe 2 pad LeftX -1\n"
                                   "frame 3 padrelease B\n",
                                   "s.txt", error);
    ASSERT_TRUE(script) << error;
    World world;
    world.NewScene("S");
    ScriptPlayer player(*script, nullptr);
    auto frame = [&] {
        player.BeforeFrame(world);
        world.Frame(1.0f / 60.0f);
    };
    frame();
    EXPECT_EQ(world.input().pad_axis(PadAxis::TriggerRight), 0.75f);
    EXPECT_TRUE(world.input().pad_button_down(PadButton::B));
    frame();
    EXPECT_EQ(world.input().pad_axis(PadAxis::LeftX), -1.0f);
    // No event names B in this frame: a press lasts until its padrelease.
    EXPECT_TRUE(world.input().pad_button(PadButton::B));
    frame();
    EXPECT_FALSE(world.input().pad_button(PadButton::B));
    EXPECT_TRUE(world.input().pad_button_up(PadButton::B));
}

// Only regular files of bounded size are read as scripts: a directory, a
// device or a FIFO is refused at once instead of playing nothing or hanging.
TEST(InputScript, OnlyRegularFilesOfBoundedSizeAreRead) {
    const ym::test::TempDir folder("ym-script");
    const std::filesystem::path& dir = folder.path();
    const auto fifo = dir / "fifo.txt";
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would wait forever.
    // The loader has to find out what the path is before it reads.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const auto big = dir / "big.txt";
    {
        // Each line is 1023 characters and a newline, 1024 bytes, and 17 * 1024 of them make 17
        // MiB, just over the limit of 16. Every line is a script comment, so size is the only
        // ground for refusal. The enclosing block closes the stream, which puts all the bytes in
        // the file before it is loaded.
        std::ofstream out(big);
        const std::string line(1023, '#');
        for (int i = 0; i < 17 * 1024; ++i) out << line << '\n';
    }
    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c : {Case{dir.string(), "is a directory, not a file"}, Case{"/dev/zero", "is a device"},
                          Case{fifo.string(), "is a FIFO"}, Case{big.string(), "is larger than the limit of 16 MiB"},
                          Case{(dir / "none.txt").string(), "file not found"}}) {
        std::string error;
        EXPECT_FALSE(LoadInputScript(c.path, error)) << c.path;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // may go on after the reason.
        EXPECT_EQ(error.rfind(c.path + ": cannot open the input script: " + c.reason, 0), 0u) << error;
    }
}

TEST(Options, NumbersMustBeFiniteAndTheRunCountable) {
    // The app's options with the game's level-run options on top, as the game's main parses them.
    LevelRunOptions level_options;
    // The extension writes what it parses into level_options, so that object must outlive it and
    // is where the tests below look for the results.
    const OptionExtension game = RunOptionsExtension(level_options);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The limit of 1099511627776 frames is 2 to the 40th. With no --seconds given the run is 10 s,
    // so a frame time of 1e-12 asks for 1e13 frames and is refused by count. A frame time of 1e39
    // or 1e-50 is a fine double but overflows or vanishes in a float, so it is refused as a value,
    // while 1e-30 still fits and fails only on the count.
    const Case cases[] = {
        {{"--seconds", "inf"}, "--seconds needs a finite number of seconds above 0, not 'inf'"},
        {{"--seconds", "nan"}, "--seconds needs a finite number of seconds above 0, not 'nan'"},
        {{"--seconds", "0"}, "--seconds needs a finite number of seconds above 0, not '0'"},
        {{"--seconds", "-2"}, "--seconds needs a finite number of seconds above 0, not '-2'"},
        {{"--seconds", "1e400"}, "--seconds needs a finite number of seconds above 0, not '1e400'"},
        {{"--seconds", "1e300"}, "--seconds 1e+300 at a frame time of 0.0166667 is more than 1099511627776 frames"},
        {{"--frame-time", "1e-30", "--seconds", "1"}, "--seconds 1 at a frame time of 1e-30 is more than"},
        {{"--frame-time", "1e-12"}, "--seconds 10 at a frame time of 1e-12 is more than"},
        {{"--frame-time", "1e39"}, "--frame-time needs a finite number of seconds above 0, not '1e39'"},
        {{"--frame-time", "1e-50"}, "--frame-time needs a finite number of seconds above 0, not '1e-50'"},
        {{"--frame-time", "inf"}, "--frame-time needs a finite number of seconds above 0, not 'inf'"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number, not '99999999999999999999'"},
        {{"--frames", "2199023255552"}, "--frames allows at most 1099511627776 frames, not 2199023255552"},
        {{"--scene", ""}, "--scene needs a scene name, not an empty one"},
        {{"--watch", ""}, "--watch needs OBJECT_PATH or OBJECT_PATH:Component.field, not an empty one"},
        // The index is stored as "CarIndex": it must name one of the six tractors.
        {{"--vehicle", "6"}, "--vehicle needs a tractor index from 0 to 5, not '6'"},
        {{"--vehicle", "2147483647"}, "--vehicle needs a tractor index from 0 to 5, not '2147483647'"},
        {{"--vehicle", "-1"}, "--vehicle needs a tractor index from 0 to 5, not '-1'"},
        {{"--level", "0"}, "--level needs a level number from 1, not '0'"},
        // A truck is one of the truck page's ten; one vehicle is chosen, by one page.
        {{"--truck", "10"}, "--truck needs a truck index from 0 to 9, not '10'"},
        {{"--truck", "-1"}, "--truck needs a truck index from 0 to 9, not '-1'"},
        {{"--truck", "3", "--vehicle", "1"}, "--vehicle and --truck each choose the vehicle; give one of them"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, error, &game)) << c.args[1];
        // Only the start of the message is compared, which lets some cases above stop at "is more
        // than" without spelling out the limit.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string error;
    auto o = ParseOptions({"--seconds", "1e6", "--frame-time", "0.5"}, error, &game);
    ASSERT_TRUE(o) << error;
    // 1e6 seconds at 0.5 s a frame give 2,000,000 frames, well inside the limit.
    EXPECT_EQ(HeadlessFrameCount(*o), 2000000L);
    for (const char* tractor : {"0", "5"}) {
        level_options = {};
        auto run = ParseOptions({"--level", "1", "--vehicle", tractor}, error, &game);
        ASSERT_TRUE(run) << error;
        EXPECT_EQ(level_options.vehicle, std::stoi(tractor));
    }
    EXPECT_FALSE(ParseOptions({"--vehicle", "1"}, error)) << "the app alone knows no level runs";
    EXPECT_EQ(error, "unknown argument '--vehicle'");
    for (const char* truck : {"0", "9"}) {
        // Options are parsed into the same object each time, so it is emptied first. Otherwise the
        // 5 left by the last tractor run could still be there when the check below expects no
        // vehicle.
        level_options = {};
        auto run = ParseOptions({"--level", "1", "--truck", truck}, error, &game);
        ASSERT_TRUE(run) << error;
        EXPECT_EQ(level_options.truck, std::stoi(truck));
        EXPECT_FALSE(level_options.vehicle);
    }
}

TEST(Options, ParsesRunsAndRefusesBadValues) {
    std::string error;
    auto o = ParseOptions({"--headless", "--scene", "Level3", "--seconds", "2.5", "--data-dir", "/tmp/x",
                           "--dump-prefs", "--set", "MoreGamesUrl=https://a.example/b=c"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, "Level3");
    EXPECT_DOUBLE_EQ(*o->seconds, 2.5);
    // Only the first '=' divides name from value; the second one belongs to the value and must
    // survive.
    EXPECT_EQ(o->settings.at(0).second, "https://a.example/b=c");
    EXPECT_FALSE(ParseOptions({"--frames", "ten"}, error));
    EXPECT_EQ(error, "--frames needs a whole number, not 'ten'");
    // An option that takes a value is refused when it is the last argument and nothing follows it.
    EXPECT_FALSE(ParseOptions({"--scene"}, error));
    EXPECT_FALSE(ParseOptions({"--bogus"}, error));
    auto check = ParseOptions({"check-scenes", "content"}, error);
    ASSERT_TRUE(check);
    // A leading word without dashes is taken as the command, and what follows goes to command_args
    // in place of being refused as unknown.
    EXPECT_EQ(check->command, "check-scenes");
    EXPECT_EQ(check->command_args, std::vector<std::string>{"content"});
}

}  // namespace
