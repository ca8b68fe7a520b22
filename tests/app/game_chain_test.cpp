// The shipped game played as a whole, headless: the scene chain from a fresh
// data directory through one level and back, and a recorded level run that
// replays to the same end in another process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/math.h"
#include "run_game.h"
#include "support/temp_dir.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::Pose;
using ym::app::RunResult;
using ym::app::WithPrefix;
namespace fs = std::filesystem;

long IndexOf(const RunResult& r, const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) - r.lines.begin();
}

// A first start, as a new player goes: accept the privacy policy, Play on the
// main menu and on the tractor page, try the locked Level2, choose Level1,
// drive it from its mission panel into the bay, and from the complete screen
// back to the level selection.
constexpr const char* kFirstGame = R"(# The whole chain, on the real clock from the start.
real 1 click Canvas/Panel/AcceptButton
real 2 click Canvas/Menu/PlayButton
real 3 click Canvas/TractorPage/PlayButton
real 4 click Canvas/Levels/Level2
real 4.5 click Canvas/Levels/Level1
real 8 click Canvas/MissionPanel/StartButton
real 9.5 press Up
real 13.5 release Up
real 22 click Canvas/Panel/LevelsButton
)";

TEST(GameChain, AFirstGameCompletesLevel1AndReturnsToTheLevelSelectionWithLevel2Open) {
    const std::string content = YM_CONTENT_DIR;
    const test::TempDir dir_folder("ym-chain");
    const std::string dir = dir_folder.str();
    fs::create_directories(dir);
    const std::string script = dir + "/first_game.txt";
    std::ofstream(script) << kFirstGame;
    const std::string data = dir + "/data";  // not there yet: a fresh device

    RunResult r = RunGame({"--headless", "--content", content, "--data-dir", data, "--script", script, "--seconds", "24",
                           "--dump-prefs", "--watch", "Canvas/Levels/Level1/Lock", "--watch", "Canvas/Levels/Level2/Lock",
                           "--watch", "Canvas/Levels/Level3/Lock"});
    ASSERT_EQ(r.exit_code, 0) << (r.lines.empty() ? "" : r.lines.front());

    const std::vector<std::string> chain = {"scene: Title",         "scene: PrivacyPolicy", "scene: MainMenu",
                                            "scene: VehicleSelection", "scene: LevelSelection", "scene: Loading",
                                            "scene: Level1",        "scene: LevelComplete", "scene: LevelSelection"};
    EXPECT_EQ(WithPrefix(r, "scene: "), chain);
    // The locked level did nothing; the bay held the tractor before the complete screen.
    EXPECT_EQ(WithPrefix(r, "Current Level"), std::vector<std::string>{"Current Level1"});
    EXPECT_LT(IndexOf(r, "Parked"), IndexOf(r, "scene: LevelComplete"));
    EXPECT_EQ(IndexOf(r, "scene: LevelFail"), static_cast<long>(r.lines.size()));

    // The level selection as it stands at the end: Level1 and Level2 open, Level3 locked.
    std::map<std::string, std::string> lock;
    for (const std::string& l : WithPrefix(r, "watch Canvas/Levels/")) {
        const size_t eq = l.find(" = ");
        lock[l.substr(6, eq - 6)] = l.substr(eq + 3);
    }
    EXPECT_EQ(lock["Canvas/Levels/Level1/Lock"], "false");
    EXPECT_EQ(lock["Canvas/Levels/Level2/Lock"], "false");
    EXPECT_EQ(lock["Canvas/Levels/Level3/Lock"], "true");

    // The saved progress: the 1000 coins a new player starts with and the 1000 Level1 pays.
    for (const char* key : {"TotalUnlockLevels=2", "TotalCoins=2000", "CurrentLevel=1", "PrivacyPolicy=1", "CarIndex=0"})
        EXPECT_LT(IndexOf(r, key), static_cast<long>(r.lines.size())) << key;
}

// The autopilot's run of shipped Level1, recorded, replays in a new process
// to the same outcome and the same final pose, bit for bit, at the bay.
TEST(GameChain, ARecordedLevel1ReplaysToTheSamePoseInAnotherRun) {
    const std::string content = YM_CONTENT_DIR;
    const test::TempDir dir_folder("ym-replay");
    const std::string dir = dir_folder.str();
    fs::create_directories(dir);
    struct Case {
        const char* option;  // the page's choice: a tractor or a truck
        const char* index;
        const char* spawned;  // the vehicle that replaces the scene's one
        float reach;          // m from the vehicle's centre to its far end
    };
    for (const Case& c : {Case{"--vehicle", "0", "Tractor0", 1.8f}, Case{"--vehicle", "5", "Tractor5", 2.2f},
                          Case{"--truck", "7", "Truck7", 3.9f}}) {
        SCOPED_TRACE(std::string(c.option) + " " + c.index);
        const std::string record = dir + "/level1_" + c.option + c.index + ".txt";
        RunResult drove = RunGame({"--autopilot", "--content", content, "--level", "1", c.option, c.index, "--record",
                                   record, "--dump-pose"});
        ASSERT_EQ(drove.exit_code, 0);
        ASSERT_EQ(drove.lines.size(), 2u);
        EXPECT_EQ(drove.lines[0].rfind("Level1: complete, ", 0), 0u) << drove.lines[0];

        RunResult replayed = RunGame({"--headless", "--content", content, "--level", "1", c.option, c.index, "--script",
                                      record, "--dump-pose", "--data-dir", dir + "/data", "--watch", c.spawned});
        ASSERT_EQ(replayed.exit_code, 0);
        EXPECT_EQ(WithPrefix(replayed, std::string("watch ") + c.spawned + " = true").size(), 1u);
        EXPECT_EQ(WithPrefix(replayed, "Level1:"), std::vector<std::string>{drove.lines[0]});
        EXPECT_EQ(WithPrefix(replayed, "pose: "), std::vector<std::string>{drove.lines[1]});

        // The pose touches the bay (z 40.7 to 49.3, room for the longest truck), on the road's centre line.
        std::istringstream pose(drove.lines[1].substr(6));
        std::string x, y, z;
        pose >> x >> y >> z;
        EXPECT_LT(std::fabs(std::strtof(x.c_str(), nullptr)), 1.0f) << drove.lines[1];
        EXPECT_NEAR(std::strtof(z.c_str(), nullptr), 45.0f, 4.3f + c.reach) << drove.lines[1];
    }
}

// A level opened directly on a fresh data folder counts as chosen on the level
// selection, first-run seeds included: that page's first visit afterwards
// keeps the unlock the level earned.
TEST(GameChain, ALevelRunOnAFreshDeviceKeepsItsUnlockThroughTheFirstLevelSelection) {
    const std::string content = YM_CONTENT_DIR;
    test::TempDir dir("ym-level-seeds");
    const std::string data = (dir / "data").string();
    RunResult drove = RunGame({"--autopilot", "--content", content, "--level", "1", "--vehicle", "0", "--data-dir", data});
    ASSERT_EQ(drove.exit_code, 0);
    ASSERT_FALSE(drove.lines.empty());
    EXPECT_EQ(drove.lines.back().rfind("Level1: complete, ", 0), 0u) << drove.lines.back();

    RunResult menu = RunGame({"--headless", "--content", content, "--scene", "LevelSelection", "--seconds", "1",
                              "--data-dir", data, "--dump-prefs"});
    ASSERT_EQ(menu.exit_code, 0);
    for (const char* key : {"TotalUnlockLevels=2", "levelselection=1", "CurrentLevel=1", "CheckLevelUnlock2"})
        EXPECT_LT(IndexOf(menu, key), static_cast<long>(menu.lines.size())) << key;
}

// The last value of a `--watch` line of `what` before the object went, as floats.
std::vector<float> LastWatched(const RunResult& r, const std::string& what) {
    std::vector<float> last;
    const std::string prefix = "watch " + what + " = [";
    for (const std::string& l : r.lines) {
        if (l.rfind(prefix, 0) != 0) continue;
        std::string values = l.substr(prefix.size());
        std::replace(values.begin(), values.end(), ',', ' ');
        std::istringstream in(values);
        last.clear();
        for (std::string word; in >> word;) last.push_back(std::strtof(word.c_str(), nullptr));
    }
    return last;
}

// Level1 driven by the autopilot with a truck, then its complete screen's
// WATCH button pressed in a later run: the replay loads Level1 with that truck
// and ends it where the drive ended, at the same position to the bit and the
// same heading (the watch prints angles to about 0.001 degrees).
TEST(GameChain, TheCompleteScreensWatchButtonReplaysTheLastRunToTheSamePose) {
    const std::string content = YM_CONTENT_DIR;
    test::TempDir dir("ym-watch-button");
    const std::string data = (dir / "data").string();
    RunResult drove = RunGame({"--autopilot", "--content", content, "--level", "1", "--truck", "2", "--data-dir", data,
                               "--dump-pose"});
    ASSERT_EQ(drove.exit_code, 0);
    ASSERT_EQ(drove.lines.size(), 2u);
    std::vector<float> pose = Pose(drove.lines[1]);
    ASSERT_EQ(pose.size(), 7u) << drove.lines[1];

    const std::string script = (dir / "watch.txt").string();
    std::ofstream(script) << "real 0.5 click Canvas/Panel/WatchButton\n";
    RunResult again = RunGame({"--headless", "--content", content, "--scene", "LevelComplete", "--data-dir", data,
                               "--script", script, "--seconds", "60", "--watch", "Truck2:transform.position",
                               "--watch", "Truck2:transform.rotation"});
    ASSERT_EQ(again.exit_code, 0);
    const long started = IndexOf(again, "WatchLastRun: Level1");
    ASSERT_LT(started, static_cast<long>(again.lines.size()));
    EXPECT_LT(started, IndexOf(again, "scene: Level1"));
    EXPECT_LT(IndexOf(again, "scene: Level1"), IndexOf(again, "Parked"));
    EXPECT_EQ(WithPrefix(again, "scene: LevelComplete").size(), 2u);  // the screen, then the replay's own end

    const std::vector<float> at = LastWatched(again, "Truck2:transform.position");
    ASSERT_EQ(at.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(at[i], pose[i]) << "axis " << i;
    const std::vector<float> angles = LastWatched(again, "Truck2:transform.rotation");
    ASSERT_EQ(angles.size(), 3u);
    const Vec3 kept = math::EulerAngles(Quat(pose[6], pose[3], pose[4], pose[5]));
    for (int i = 0; i < 3; ++i) {
        const float off = std::fmod(std::fabs(angles[i] - kept[i]), 360.0f);
        EXPECT_LT(std::min(off, 360.0f - off), 0.01f) << "angle " << i;
    }
}

// The truck page all the way into a level: a new player buys truck 2 on the
// truck page, starts with that page's Play, picks Level1 on the level
// selection, and after the loading screen and the mission panel the level's
// vehicle is that truck, driven by the player's keys.
TEST(GameChain, TheTruckChosenOnTheTruckPageIsTheVehicleOfTheLevel) {
    const std::string content = YM_CONTENT_DIR;
    test::TempDir dir("ym-truck-page");
    const std::string script = (dir / "truck.txt").string();
    std::ofstream(script) << R"(real 0.5 click Canvas/TutorialBG1
real 0.8 click Canvas/TutorialBG2
real 1.1 click Canvas/Panel/AcceptButton
real 1.5 click Canvas/Menu/PlayButton
real 2.0 click Canvas/TruckTab
real 2.3 click Canvas/TruckPage/RightArrow
real 2.6 click Canvas/TruckPage/RightArrow
real 3.0 click Canvas/TruckPage/BuyButton
real 3.4 click Canvas/TruckPage/PlayButton
real 3.9 click Canvas/Levels/Level1
real 7.0 click Canvas/MissionPanel/StartButton
real 8.5 log driving
real 8.5 press Up
)";
    RunResult r = RunGame({"--headless", "--content", content, "--data-dir", (dir / "data").string(), "--script",
                           script, "--seconds", "10", "--dump-prefs", "--watch", "Truck2", "--watch", "Tractor0",
                           "--watch", "Truck2:tag", "--watch", "Truck2:transform.position"});
    ASSERT_EQ(r.exit_code, 0) << (r.lines.empty() ? "" : r.lines.front());
    const std::vector<std::string> chain = {"scene: Title", "scene: PrivacyPolicy", "scene: MainMenu",
                                            "scene: VehicleSelection", "scene: LevelSelection", "scene: Loading",
                                            "scene: Level1"};
    EXPECT_EQ(WithPrefix(r, "scene: "), chain);
    for (const char* key : {"GaragePick=3", "VehicleIndex=2", "TotalCoins=500", "CarIndex=0"})
        EXPECT_LT(IndexOf(r, key), static_cast<long>(r.lines.size())) << key;
    // The scene's own tractor stands until the spawner swaps in the truck.
    const long level = IndexOf(r, "scene: Level1");
    const long tractor = IndexOf(r, "watch Tractor0 = true");
    const long truck = IndexOf(r, "watch Truck2 = true");
    EXPECT_LT(level, tractor);
    EXPECT_LT(tractor, truck);
    ASSERT_LT(truck, static_cast<long>(r.lines.size()));
    const auto gone = std::find(r.lines.begin() + tractor, r.lines.end(), "watch Tractor0 = (none)");
    EXPECT_EQ(gone - r.lines.begin(), truck + 1);  // swapped within the frame
    EXPECT_LT(IndexOf(r, "watch Truck2:tag = \"Player\""), static_cast<long>(r.lines.size()));
    // The keys drive it: it moves after the press, along the yard road.
    const long driving = IndexOf(r, "driving");
    ASSERT_LT(driving, static_cast<long>(r.lines.size()));
    std::vector<std::string> moves;
    for (long i = driving; i < static_cast<long>(r.lines.size()); ++i)
        if (r.lines[i].rfind("watch Truck2:transform.position = ", 0) == 0) moves.push_back(r.lines[i]);
    EXPECT_GT(moves.size(), 30u);
}

// The shipped settings panel's Rear View button: off on a new device's first
// press, saved, shown as saved when the game starts again, and on again.
TEST(GameChain, TheSettingsPanelsRearViewSwitchIsSavedAndReadBackNextTime) {
    const std::string content = YM_CONTENT_DIR;
    test::TempDir dir("ym-rear-view");
    const std::string data = (dir / "data").string();
    const std::string caption = "Canvas/Setting/Card/RearViewButton/RearViewText:Text.text";
    const std::string first = (dir / "first.txt").string();
    std::ofstream(first) << R"(real 0.5 click Canvas/TutorialBG1
real 0.8 click Canvas/TutorialBG2
real 1.1 click Canvas/Panel/AcceptButton
real 1.6 click Canvas/Menu/SettingsButton
real 2.0 click Canvas/Setting/Card/RearViewButton
)";
    RunResult off = RunGame({"--headless", "--content", content, "--data-dir", data, "--script", first, "--seconds",
                             "2.5", "--dump-prefs", "--watch", caption});
    ASSERT_EQ(off.exit_code, 0);
    EXPECT_EQ(WithPrefix(off, "watch " + caption),
              (std::vector<std::string>{"watch " + caption + " = (none)", "watch " + caption + " = \"Rear View: On\"",
                                        "watch " + caption + " = \"Rear View: Off\""}));
    EXPECT_EQ(WithPrefix(off, "RearViewOff="), std::vector<std::string>{"RearViewOff=1"});

    const std::string again = (dir / "again.txt").string();
    std::ofstream(again) << "real 0.5 click Canvas/Menu/SettingsButton\nreal 1.0 click Canvas/Setting/Card/RearViewButton\n";
    RunResult on = RunGame({"--headless", "--content", content, "--scene", "MainMenu", "--data-dir", data, "--script",
                            again, "--seconds", "1.5", "--dump-prefs", "--watch", caption});
    ASSERT_EQ(on.exit_code, 0);
    EXPECT_EQ(WithPrefix(on, "watch " + caption),
              (std::vector<std::string>{"watch " + caption + " = \"Rear View: Off\"",
                                        "watch " + caption + " = \"Rear View: On\""}));
    EXPECT_EQ(WithPrefix(on, "RearViewOff="), std::vector<std::string>{"RearViewOff=0"});
}

}  // namespace
}  // namespace ym::test
