// The game binary, run headless the way a person or the CI would.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/run_game.h"
#include "engine/prefs/sqlite_prefs_store.h"

namespace {

using ym::test::RunGame;
using ym::test::RunResult;
using ym::test::TempDir;

TEST(HeadlessRun, FixtureLevelShowsTheCountdownEveryFrameAndFailsAtTimeUp) {
    std::string data = TempDir("ym_run_data");
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/scripts/start_level.txt", "--seconds", "22"});
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> timer;
    for (auto& l : r.lines)
        if (l.rfind("timer: ", 0) == 0) timer.push_back(l.substr(7));
    // Started at 0.5 s: one line per frame of the 20 s countdown.
    ASSERT_EQ(timer.size(), 1200u);
    EXPECT_EQ(timer.front(), "0:19");
    EXPECT_EQ(timer[60], "0:18");
    EXPECT_EQ(timer.back(), "0:00");
    auto fail = std::find(r.lines.begin(), r.lines.end(), "Level Fail.. Time Up!!");
    ASSERT_NE(fail, r.lines.end());
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "Level Fail.. Time Up!!"), 1);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "five seconds in"), r.lines.end());
    std::filesystem::remove_all(data);
}

TEST(HeadlessRun, DumpPrefsPrintsWhatTheStoreHolds) {
    std::string data = TempDir("ym_run_prefs");
    {
        std::filesystem::create_directories(data);
        auto store = ym::SqlitePrefsStore::Open(std::filesystem::path(data) / "prefs.sqlite");
        ASSERT_TRUE(store);
        store->SetInt("TotalCoins", 1500);
        store->SetString("YouTubeLink", "https://video.example.com/@Yard");
    }
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--frames", "5",
                           "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "TotalCoins=1500"), r.lines.end());
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "YouTubeLink=https://video.example.com/@Yard"), r.lines.end());
    std::filesystem::remove_all(data);
}

TEST(HeadlessRun, BadInputIsRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string needle;
    };
    std::string data = TempDir("ym_run_bad");
    for (const Case& c : {Case{{"--headless", "--scene", "NoSuchScene", "--data-dir", data, "--frames", "1"}, 1,
                               "not in the build list"},
                          Case{{"--headless", "--frames", "x"}, 2, "--frames needs a whole number, not 'x'"},
                          Case{{"--headless", "--script", "/nonexistent/script.txt", "--data-dir", data}, 2,
                               "cannot open the input script"},
                          Case{{"check-scenes", YM_FIXTURES_DIR "/ui"}, 1, ""}}) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.args[1];
        bool found = c.needle.empty();
        for (auto& l : r.lines) found = found || l.find(c.needle) != std::string::npos;
        EXPECT_TRUE(found) << "expected '" << c.needle << "' in the output of " << c.args[1];
    }
    std::filesystem::remove_all(data);
}

TEST(HeadlessRun, DriveDemoTakesTheTruckThroughTheZone) {
    std::string data = TempDir("ym_run_drive");
    RunResult r = RunGame({"--headless", "--scene", "DriveDemo", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/scripts/drive_demo.txt", "--seconds", "12"});
    ASSERT_EQ(r.exit_code, 0);
    // Every collider of the truck enters once, stays a number of steps and leaves once, in that order.
    int enters = 0, exits = 0, stays = 0;
    bool order_ok = true;
    for (auto& l : r.lines) {
        if (l.rfind("enter ", 0) == 0) {
            ++enters;
            order_ok = order_ok && exits == 0;
        } else if (l.rfind("stay count ", 0) == 0) {
            ++stays;
            order_ok = order_ok && std::stoi(l.substr(11)) > 0;
        } else if (l.rfind("exit ", 0) == 0) {
            ++exits;
        }
    }
    EXPECT_GE(enters, 1);
    EXPECT_EQ(enters, exits);
    EXPECT_EQ(stays, exits);
    EXPECT_TRUE(order_ok);
    // The same script gives the same run, line for line.
    RunResult again = RunGame({"--headless", "--scene", "DriveDemo", "--data-dir", data, "--script",
                               YM_FIXTURES_DIR "/scripts/drive_demo.txt", "--seconds", "12"});
    EXPECT_EQ(again.lines, r.lines);
    std::filesystem::remove_all(data);
}

TEST(HeadlessRun, DemoStartsFromTheContentFolder) {
    std::string data = TempDir("ym_run_demo");
    RunResult r = RunGame({"--headless", "--data-dir", data, "--seconds", "2.1"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "demo: 2 s of game time, frame 121"), r.lines.end());
    RunResult check = RunGame({"check-scenes"});
    EXPECT_EQ(check.exit_code, 0);
    std::filesystem::remove_all(data);
}

TEST(HeadlessRun, FixtureLevelsPlayFromTheMissionPanelToTheirEndScreens) {
    struct Case {
        const char* level;
        std::vector<std::string> in_order;  // lines that must appear, in this order (vehicles echo their names)
        const char* prefs_line;
    };
    for (const Case& c : {Case{"Level2", {"vehicle: Truck", "vehicle: Tractor0", "driving", "YOU  JUST  CRASHED!", "Level Failed", "fail reason: YOU  JUST  CRASHED!"},
                               "TotalCoins=0"},
                          Case{"Level3", {"vehicle: Truck", "vehicle: Tractor0", "driving", "complete: Level complete"}, "TotalCoins=1000"}}) {
        SCOPED_TRACE(c.level);
        std::string data = TempDir("ym_run_play");
        {
            std::filesystem::create_directories(data);
            auto store = ym::SqlitePrefsStore::Open(std::filesystem::path(data) / "prefs.sqlite");
            ASSERT_TRUE(store);
            store->SetInt("TotalCoins", 0);
        }
        RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--scene", c.level, "--data-dir",
                               data, "--script", YM_FIXTURES_DIR "/scripts/level_drive_ahead.txt", "--seconds", "14",
                               "--dump-prefs"});
        ASSERT_EQ(r.exit_code, 0);
        auto at = r.lines.begin();
        for (const std::string& line : c.in_order) {
            at = std::find(at, r.lines.end(), line);
            ASSERT_NE(at, r.lines.end()) << "missing, or out of order: " << line;
        }
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.prefs_line), r.lines.end());
        // The chosen tractor replaced the scene's truck one second after the start.
        auto driving = std::find(r.lines.begin(), r.lines.end(), "driving");
        EXPECT_EQ(std::find(driving, r.lines.end(), "vehicle: Truck"), r.lines.end());
        std::filesystem::remove_all(data);
    }
}

TEST(HeadlessRun, FrontEndFromAFreshDeviceIntoTheFirstLevel) {
    std::string data = TempDir("ym_run_frontend");
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/frontend", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/scripts/frontend_flow.txt", "--seconds", "8", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    auto has = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end(); };
    // The tractor page opened on tractor 0; level 1 was chosen; the loading screen counted up in whole
    // percentages and handed over to the level.
    EXPECT_TRUE(has("countBoat0"));
    EXPECT_TRUE(has("CheckLevelUnlock1"));
    EXPECT_TRUE(has("Current Level1"));
    std::vector<std::string> loading;
    for (auto& l : r.lines)
        if (l.rfind("loading: ", 0) == 0 && (loading.empty() || loading.back() != l)) loading.push_back(l);
    EXPECT_EQ(loading, (std::vector<std::string>{"loading: Loading 0%", "loading: Loading 30%", "loading: Loading 60%",
                                                 "loading: Loading 90%"}));
    EXPECT_TRUE(has("mission: Level 1: park the tractor in the bay"));
    EXPECT_TRUE(has("TractorPage coins: 200"));
    // Everything the chain saved: consent, the menu's and pages' first-run seeds, tractor 2 bought
    // for 800 of the 1000 starting coins and chosen, level 1 being played.
    std::vector<std::string> prefs;
    for (auto it = std::find(r.lines.begin(), r.lines.end(), "run ends"); it != r.lines.end(); ++it)
        if (it->find('=') != std::string::npos) prefs.push_back(*it);
    EXPECT_EQ(prefs, (std::vector<std::string>{
                         "Car0=0", "Car1=0", "Car2=0", "Car3=6", "Car4=7", "Car5=8", "CarIndex=2", "CurrentLevel=1",
                         "MusicOnCount=0", "NewPlayerPref=0", "PrivacyPolicy=1", "RateUs=0", "SerPlayerPref=1",
                         "SetNewPlayerPref=1", "SetPlayerPref=0", "SetVideoCounter=1", "TotalCoins=200",
                         "TotalUnlockLevels=1", "WatchVideoAndGetCar=0", "YouTube=0",
                         "YouTubeLink=https://video.example.com/@YardmasterStudio", "levelselection=1",
                         "setPrivacyPolicy=0"}));
    std::filesystem::remove_all(data);
}

TEST(HeadlessRun, CourseFixtureIsParkedFromTheMissionPanelToLevelComplete) {
    std::string data = TempDir("ym_run_park");
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/course", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/course/park.txt", "--seconds", "16", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    auto at = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) - r.lines.begin(); };
    const auto end = static_cast<long>(r.lines.size());
    // The truck reached the bay (its passenger got off), stood long enough, and the level completed.
    ASSERT_LT(at("Finding Player"), end);
    ASSERT_LT(at("Parked"), end);
    ASSERT_LT(at("screen: LevelComplete"), end);
    EXPECT_LT(at("Finding Player"), at("Parked"));
    EXPECT_LT(at("Parked"), at("screen: LevelComplete"));
    EXPECT_EQ(at("screen: LevelFail"), end);
    // The indicator counted the bay down from 40 units away (200m) to inside it.
    std::vector<std::string> distance;
    for (auto& l : r.lines)
        if (l.rfind("distance: ", 0) == 0) distance.push_back(l.substr(10));
    ASSERT_FALSE(distance.empty());
    EXPECT_EQ(distance.front(), "200m");
    EXPECT_EQ(distance.back().front(), '-');
    EXPECT_LT(at("TotalCoins=1000"), end);
    std::filesystem::remove_all(data);
}

}  // namespace
