#include <gtest/gtest.h>

#include "engine/app/input_script.h"
#include "engine/app/options.h"
#include "engine/core/world.h"

using namespace ym;
using namespace ym::app;

namespace {

TEST(InputScript, BadLinesNameFileLineAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c : {Case{"real 1 press Up\nsoon 2 press Up", "s.txt:2: unknown clock 'soon' (real, game or frame)"},
                   Case{"real x press Up", "s.txt:1: expected a time (a number, 0 or more) after 'real'"},
                   Case{"real -1 press Up", "s.txt:1: expected a time (a number, 0 or more) after 'real'"},
                   Case{"game 1 press Jump", "s.txt:1: unknown key 'Jump'"},
                   Case{"real 1 hold W", "s.txt:1: hold needs a duration in seconds after the key"},
                   Case{"real 1 click", "s.txt:1: click needs an object path"},
                   Case{"real 1 pointer 3 4 sideways", "s.txt:1: pointer action must be down, up or move, not 'sideways'"},
                   Case{"real 1 dance", "s.txt:1: unknown action 'dance'"},
                   Case{"real 1 press Up Down", "s.txt:1: unexpected text after the press event"}}) {
        std::string error;
        EXPECT_FALSE(ParseInputScript(c.text, "s.txt", error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(InputScript, EventsFireOnTheirClocksAndHoldsRelease) {
    std::string error;
    auto script = ParseInputScript("# comment\n\nreal 0 press Up\nreal 0.5 hold Space 0.25\ngame 1 release Up\n"
                                   "frame 3 tap W\n",
                                   "s.txt", error);
    ASSERT_TRUE(script) << error;
    World world;
    world.NewScene("S");
    ScriptPlayer player(*script, nullptr);
    std::vector<std::string> seen;
    auto frame = [&] {
        player.BeforeFrame(world);
        world.Frame(0.125f);
        std::string s;
        for (Key k : {Key::Up, Key::Space, Key::W}) s += world.input().key(k) ? Input::KeyName(k) : "-";
        seen.push_back(s);
    };
    world.set_time_scale(0.5f);  // game time runs at half the real clock
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_EQ(seen[0], "Up--");                // real 0, before the first frame
    EXPECT_EQ(seen[2], "Up-W");                  // frame 3 taps W...
    EXPECT_EQ(seen[3], "Up--");                 // ...for one frame
    EXPECT_EQ(seen[4], "UpSpace-");             // real 0.5 holds Space
    EXPECT_EQ(seen[6], "Up--");                 // released after 0.25 s
    EXPECT_EQ(seen[15], "Up--");                // game time 1 is real time 2: frame 17
    EXPECT_EQ(seen[16], "---");
    EXPECT_TRUE(player.finished());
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
    EXPECT_EQ(o->settings.at(0).second, "https://a.example/b=c");
    EXPECT_FALSE(ParseOptions({"--frames", "ten"}, error));
    EXPECT_EQ(error, "--frames needs a whole number, not 'ten'");
    EXPECT_FALSE(ParseOptions({"--scene"}, error));
    EXPECT_FALSE(ParseOptions({"--bogus"}, error));
    auto check = ParseOptions({"check-scenes", "content"}, error);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->command, "check-scenes");
    EXPECT_EQ(check->command_args, std::vector<std::string>{"content"});
}

}  // namespace
