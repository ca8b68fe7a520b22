// --watch, --log-times and the scene lines, on the fixture level and on code-built scenes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/app/run_log.h"
#include "engine/app/watch_list.h"
#include "engine/core/world.h"
#include "platform/debug.h"
#include "run_game.h"
#include "support/temp_dir.h"

namespace {

using ym::app::RunGame;

// Gives what follows the prefix on each matching line, in log order. With the prefix "watch
// LevelFailScreen = ", the line "watch LevelFailScreen = true" yields "true". Lines without the
// prefix are dropped, so no match gives an empty vector.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
}

// Position of the first line equal to the whole text, or lines.size() when there is none. Callers
// test for presence by comparing with size(), and in an order check a missing line counts as later
// than every real one.
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line) return i;
    return lines.size();
}

TEST(Watch, PrintsFieldsTransformsAndObjectsWhenTheyChangeAcrossScenes) {
    const ym::test::TempDir data_folder("ym-watch-data");
    const std::string data = data_folder.str();
    auto r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--script",
                      YM_FIXTURES_DIR "/scripts/start_level.txt", "--seconds", "22",
                      "--watch", "LevelManager:LevelManager.timeLeft",
                      "--watch", "Canvas/InGameUI:active",
                      "--watch", "Canvas/InGameUI/Timer:transform.localPosition",
                      "--watch", "LevelManager:LevelManager.MissionPanel",
                      "--watch", "LevelFailScreen",
                      "--watch", "Nowhere/Object"});
    ASSERT_EQ(r.exit_code, 0);
    struct Case {
        const char* target;
        std::vector<std::string> values;  // every line, in order; empty: checked below
    };
    const Case cases[] = {
        // A game component's field: shown, then hidden with the level when it fails.
        {"Canvas/InGameUI:active", {"false", "true", "(none)"}},
        {"Canvas/InGameUI/Timer:transform.localPosition", {"[0.0,0.0,0.0]", "(none)"}},
        // A reference prints the path of the object it names.
        {"LevelManager:LevelManager.MissionPanel", {"\"Canvas/MissionPanel\"", "(none)"}},
        // An object of the next scene: missing until it is loaded.
        {"LevelFailScreen", {"(none)", "true"}},
        {"Nowhere/Object", {"(none)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Starting(r.lines, std::string("watch ") + c.target + " = "), c.values) << c.target;

    // A value that changes every frame of the countdown, printed only on change.
    auto time_left = Starting(r.lines, "watch LevelManager:LevelManager.timeLeft = ");
    ASSERT_GT(time_left.size(), 1000u);
    EXPECT_EQ(time_left.front(), "20.0");
    for (size_t i = 1; i < time_left.size(); ++i) ASSERT_NE(time_left[i], time_left[i - 1]) << i;
    EXPECT_EQ(time_left.back(), "(none)");

    // The next scene's object appears after the line that names the scene.
    EXPECT_LT(IndexOf(r.lines, "scene: LevelFail"), IndexOf(r.lines, "watch LevelFailScreen = true"));
    EXPECT_EQ(IndexOf(r.lines, "scene: Level7"), 0u);
}

TEST(Watch, UnknownNamesAreRefusedBeforeTheRunWithWhatExists) {
    struct Case {
        const char* target;
        const char* error;
    };
    const Case cases[] = {
        {"LevelManager:LevelManager.timeLft",
         "yardmaster: --watch LevelManager:LevelManager.timeLft: LevelManager has no field 'timeLft'; its fields: "
         "enabled, timeLeft, TimerText, MissionPanel"},
        {"Truck:Rigidbody.speed", "Rigidbody has no field 'speed'; its fields: enabled, mass, drag"},
        {"LevelManager:Levelmanager.timeLeft", "--watch LevelManager:Levelmanager.timeLeft: no component type 'Levelmanager'"},
        {"Truck:transform.scale", "transform has no 'scale'; it has position, rotation, localPosition"},
        {"Truck:visible", "expected active, activeInHierarchy, tag, parent, transform.FIELD or Component.field"},
    };
    const ym::test::TempDir data("ym-watch-bad");
    for (const Case& c : cases) {
        auto r = RunGame({"--headless", "--frames", "1", "--data-dir", data.str(), "--watch", c.target});
        EXPECT_EQ(r.exit_code, 2) << c.target;
        ASSERT_FALSE(r.lines.empty());
        EXPECT_NE(r.lines.front().find(c.error), std::string::npos) << r.lines.front();
    }
}

TEST(Watch, LogTimesPrefixesEveryLineWithGameTimeRealTimeAndFrame) {
    const ym::test::TempDir data_folder("ym-watch-times");
    const std::string data = data_folder.str();
    auto r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--script",
                      YM_FIXTURES_DIR "/scripts/start_level.txt", "--seconds", "22", "--log-times", "--watch",
                      "Canvas/InGameUI:active"});
    ASSERT_EQ(r.exit_code, 0);
    const std::regex format(R"(\[g \d+\.\d{3} r \d+\.\d{3} f \d+\] .+)");
    for (auto& l : r.lines) ASSERT_TRUE(std::regex_match(l, format)) << l;
    EXPECT_EQ(r.lines.front(), "[g 0.000 r 0.000 f 0] scene: Level7");
    // The start button is clicked before frame 31 (real 0.5 s at 60 frames a second).
    EXPECT_NE(IndexOf(r.lines, "[g 0.517 r 0.517 f 31] watch Canvas/InGameUI:active = true"), r.lines.size());
    EXPECT_NE(IndexOf(r.lines, "[g 5.000 r 5.000 f 300] five seconds in"), r.lines.size());
}

// A frame longer than the engine's cap of 1/3 s: the real clock still advances
// by the whole frame time, game time by the cap.
TEST(Watch, ALongFrameTimeAdvancesTheRealClockByItsWholeLength) {
    const ym::test::TempDir data_folder("ym-watch-long-frames");
    auto r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data_folder.str(), "--script",
                      YM_FIXTURES_DIR "/scripts/start_level.txt", "--frame-time", "0.5", "--seconds", "6",
                      "--log-times"});
    ASSERT_EQ(r.exit_code, 0);
    // Ten frames: 5 s of real time, 10/3 s of game time; the run ends after 12.
    EXPECT_NE(IndexOf(r.lines, "[g 3.333 r 5.000 f 10] five seconds in"), r.lines.size());
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back().rfind("[g 4.000 r 6.000 f 12] ", 0), 0u) << r.lines.back();
}

// Scene lines for loads made in code: a switch, an additive load, a switch back.
TEST(Watch, SceneLinesNameEverySwitchAndAdditiveLoad) {
    std::vector<std::string> lines;
    // The sink holds a reference to `lines`, so it is removed before the test returns.
    int sink = ym::Debug::AddSink([&](const std::string& l) { lines.push_back(l); });
    {
        ym::app::SceneLog log;
        ym::World world;
        // A scene loader that builds nothing and reports success; only the scene names matter
        // here.
        auto empty = [](ym::World&, ym::Scene&, std::string&) { return true; };
        world.SetBuildList({{"A", empty}, {"B", empty}, {"Env", empty}});
        world.AddSystem(&log);
        ASSERT_TRUE(world.LoadSceneNow("A"));
        ASSERT_TRUE(world.LoadSceneNow("Env", true));
        // Frames without a load must add no scene line.
        world.RunFrames(2);
        ASSERT_TRUE(world.LoadSceneNow("B"));
        ASSERT_TRUE(world.LoadSceneNow("A"));
        // The world is handed a plain pointer to `log`, so the system is taken out while both
        // still exist.
        world.RemoveSystem(&log);
    }
    ym::Debug::RemoveSink(sink);
    EXPECT_EQ(lines, (std::vector<std::string>{"scene: A", "scene+: Env", "scene: B", "scene: A"}));
}

TEST(Watch, TimePrefixFormat) {
    EXPECT_EQ(ym::app::TimePrefix(nullptr), "[g 0.000 r 0.000 f 0] ");
    ym::World world;
    world.NewScene("S");
    world.set_time_scale(0.5f);
    // Three frames of 0.25 s make 0.750 s of real time, and the time scale of 0.5 halves that to
    // 0.375 s of game time. The two differ, so swapped fields would show.
    world.RunFrames(3, 0.25f);
    EXPECT_EQ(ym::app::TimePrefix(&world), "[g 0.375 r 0.750 f 3] ");
}

}  // namespace
