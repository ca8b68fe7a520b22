// The game binary, run headless the way a person or the CI would.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/run_game.h"
#include "support/temp_dir.h"
#include "engine/prefs/sqlite_prefs_store.h"
#include "run_game.h"
#include "support/temp_dir.h"

namespace {

using ym::app::RunGame;
using ym::app::RunResult;

// The run lasts 22 s, so with the start at 0.5 s and a 20 s countdown it goes on for about 1.5 s
// past time up. That tail matters: it is where a failure reported more than once, or a timer that
// kept printing, would show.
TEST(HeadlessRun, FixtureLevelShowsTheCountdownEveryFrameAndFailsAtTimeUp) {
    const ym::test::TempDir data_folder("ym-run-data");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/scripts/start_level.txt", "--seconds", "22"});
    ASSERT_EQ(r.exit_code, 0);
    std::vector<std::string> timer;
    // The prefix "timer: " is 7 characters long, so substr(7) leaves just the clock text. The
    // lines keep their order of output, which lets the checks below treat an index as a frame
    // number of the countdown.
    for (auto& l : r.lines)
        if (l.rfind("timer: ", 0) == 0) timer.push_back(l.substr(7));
    // Started at 0.5 s: one line per frame of the 20 s countdown.
    ASSERT_EQ(timer.size(), 1200u);
    EXPECT_EQ(timer.front(), "0:19");
    EXPECT_EQ(timer[60], "0:18");
    EXPECT_EQ(timer.back(), "0:00");
    auto fail = std::find(r.lines.begin(), r.lines.end(), "Level Fail.. Time Up!!");
    ASSERT_NE(fail, r.lines.end());
    // The find above proves that the message is there; the count proves that it is printed once
    // and not again on the frames after time up.
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "Level Fail.. Time Up!!"), 1);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "five seconds in"), r.lines.end());
}

// The test writes the store itself, in the file prefs.sqlite of the folder it then passes as
// --data-dir, and reads the values back through the game's output. The name and place of that file
// are therefore part of what is tested.
TEST(HeadlessRun, DumpPrefsPrintsWhatTheStoreHolds) {
    const ym::test::TempDir data_folder("ym-run-prefs");
    const std::string data = data_folder.str();
    {
        std::filesystem::create_directories(data);
        // The store lives in its own block, so this process has let go of it before the game opens
        // the same file in the run below.
        auto store = ym::SqlitePrefsStore::Open(std::filesystem::path(data) / "prefs.sqlite");
        ASSERT_TRUE(store);
        store->SetInt("TotalCoins", 1500);
        store->SetString("YouTubeLink", "https://video.example.com/@Yard");
    }
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--frames", "5",
                           "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    // std::find compares whole lines, so a value with quotes, padding or a type mark around it
    // would fail. An integer and a string are both expected as plain key=value.
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "TotalCoins=1500"), r.lines.end());
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "YouTubeLink=https://video.example.com/@Yard"), r.lines.end());
}

// A table of command lines, each with the exit code and a piece of the message it must produce. A
// command line that cannot be used gives 2; an unknown scene, or a content check that finds
// problems, gives 1.
TEST(HeadlessRun, BadInputIsRefusedWithAClearMessage) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string needle;
    };
    const ym::test::TempDir data_folder("ym-run-bad");
    const std::string data = data_folder.str();
    // Each entry needs at least two arguments, because args[1] labels the failure messages below.
    // An empty needle means that just the exit code is checked.
    for (const Case& c : {Case{{"--headless", "--scene", "NoSuchScene", "--data-dir", data, "--frames", "1"}, 1,
                               "not in the build list"},
                          Case{{"--headless", "--frames", "x"}, 2, "--frames needs a whole number, not 'x'"},
                          Case{{"--headless", "--script", "/nonexistent/script.txt", "--data-dir", data}, 2,
                               "cannot open the input script"},
                          Case{{"check-scenes", YM_FIXTURES_DIR "/ui"}, 1, ""}}) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.args[1];
        bool found = c.needle.empty();
        // The needle may stand anywhere in a line, so a message can carry a path or a prefix
        // around it without breaking the test.
        for (auto& l : r.lines) found = found || l.find(c.needle) != std::string::npos;
        EXPECT_TRUE(found) << "expected '" << c.needle << "' in the output of " << c.args[1];
    }
}

// A content folder holding the fixture level with a settings file of our choice.
ym::test::TempDir LevelContentWithSettings(const char* name, const std::string& settings) {
    // The folder's object is returned to the caller, and the callers hold it in a named variable
    // for the length of the test while passing on its path as a string.
    ym::test::TempDir dir(name);
    std::filesystem::copy(YM_FIXTURES_DIR "/level", dir.path(), std::filesystem::copy_options::recursive);
    // Opening the stream truncates, so a settings.json that came with the copy is replaced and not
    // appended to. The stream is a temporary: it is flushed and closed at the end of this
    // statement, before the caller can start a run on the folder.
    std::ofstream(dir / "settings.json") << settings;
    return dir;
}

// Matches a part of a line, unlike the std::find checks elsewhere, which need the whole line. An
// empty needle matches the first line there is, but gives false when the run printed nothing.
bool HasLine(const RunResult& r, const std::string& needle) {
    for (auto& l : r.lines)
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

// Four content folders are prepared, differing in their settings.json: a good one, one with a
// number too large, a FIFO and a link to another folder. Each goes through a normal run and then
// through check-scenes, so that both ways of reading the settings are held to the same rules.
TEST(HeadlessRun, SettingsAndContentProblemsAreNamedAndNothingHangs) {
    const ym::test::TempDir data_folder("ym-run-settings-data");
    const std::string data = data_folder.str();
    const ym::test::TempDir good_folder = LevelContentWithSettings("ym-run-settings-good", R"({"MoreGamesUrl": "https://a.example", "AdsGameId": "x"})");
    // 1e400 is valid JSON but beyond the largest double, about 1.8e308. The expected column
    // follows from this text: the brace is column 1, the quoted key takes 2 to 12, the colon 13
    // and the space 14, so the number starts at column 15.
    const ym::test::TempDir huge_folder = LevelContentWithSettings("ym-run-settings-huge", R"({"AdsGameId": 1e400})");
    const ym::test::TempDir fifo_folder = LevelContentWithSettings("ym-run-settings-fifo", "");
    const std::string good = good_folder.str(), huge = huge_folder.str(), fifo = fifo_folder.str();
    // The helper has already written a regular file under this name, and mkfifo fails when the
    // name exists, so the file has to go first.
    std::filesystem::remove(std::filesystem::path(fifo) / "settings.json");
    // A plain open of a FIFO for reading waits until someone opens it for writing, and nobody does
    // here. A reader that does not look at the kind of file first would hang instead of reporting
    // it.
    ASSERT_EQ(mkfifo((std::filesystem::path(fifo) / "settings.json").c_str(), 0644), 0);
    // A link out of the folder to a file that would read as settings.
    const ym::test::TempDir outside_folder = LevelContentWithSettings("ym-run-settings-outside", "");
    const std::string outside = outside_folder.str();
    const ym::test::TempDir secret_folder("ym-run-settings-secret");
    const std::string secret = (secret_folder / "settings.json").string();
    // The target holds well-formed settings with a key the game knows, so a refusal can come from
    // where the link leads and not from what the file says.
    std::ofstream(secret) << R"({"AdsGameId": "read from outside"})";
    // As with the FIFO, the regular file is removed first because create_symlink does not replace
    // an existing entry.
    std::filesystem::remove(std::filesystem::path(outside) / "settings.json");
    std::filesystem::create_symlink(secret, std::filesystem::path(outside) / "settings.json");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string needle;
    };
    // These are the arguments added to a common start. The first case misspells MoreGamesUrl by
    // one letter, and its message lists the known keys in alphabetical order although the file has
    // them the other way round; the second spells it right and must run. /dev/zero never reaches
    // an end, so a script reader that tried to take it in whole would not finish.
    const Case cases[] = {
        {{"--content", good, "--set", "MoreGameUrl=https://b.example"}, 2,
         "--set MoreGameUrl: no such setting; " + good + "/settings.json defines AdsGameId, MoreGamesUrl"},
        {{"--content", good, "--set", "MoreGamesUrl=https://b.example"}, 0, ""},
        {{"--content", huge}, 2, huge + "/settings.json: /AdsGameId: number '1e400' is out of range (line 1, column 15)"},
        {{"--content", fifo}, 2, fifo + "/settings.json: (document): 'settings.json' is a FIFO, not a regular file"},
        {{"--content", outside}, 2,
         outside + "/settings.json: (document): 'settings.json' leads outside the content folder"},
        {{"--content", good + "/build.json"}, 2, "is a file, not a folder"},
        {{"--script", "/dev/zero"}, 2, "/dev/zero: cannot open the input script: is a device, not a regular file"},
        {{"--script", YM_FIXTURES_DIR}, 2, "cannot open the input script: is a directory, not a file"},
        {{"--seconds", "inf"}, 2, "--seconds needs a finite number of seconds above 0, not 'inf'"},
        {{"--scene", ""}, 2, "--scene needs a scene name"},
    };
    for (const Case& c : cases) {
        // One frame is enough, since the refusals concern the start of the run. The case's own
        // arguments come last, after the shared ones.
        std::vector<std::string> args = {"--headless", "--data-dir", data, "--frames", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = RunGame(args);
        EXPECT_EQ(r.exit_code, c.code) << c.args.back();
        // The empty needle is tested first because HasLine would give false for it if a successful
        // run printed no lines.
        EXPECT_TRUE(c.needle.empty() || HasLine(r, c.needle)) << "expected '" << c.needle << "' in:\n"
                                                              << (r.lines.empty() ? "" : r.lines.front());
    }
    // check-scenes refuses the same settings files as a run does.
    const Case checks[] = {
        {{"check-scenes", good}, 0, "check-scenes: 13 files, 0 problems"},
        {{"check-scenes", huge}, 1, "settings.json: /AdsGameId: number '1e400' is out of range (line 1, column 15)"},
        {{"check-scenes", fifo}, 1, "settings.json: (document): 'settings.json' is a FIFO, not a regular file"},
        {{"check-scenes", outside}, 1, "settings.json: (document): 'settings.json' leads outside the content folder"},
    };
    // The needles here start at settings.json, without the folder that the runs above print before
    // it. The good folder's line holds a file count, so adding a checked file to the level
    // fixture, or taking one away, changes the 13.
    for (const Case& c : checks) {
        RunResult r = RunGame(c.args, {.timeout_seconds = 60});
        EXPECT_EQ(r.exit_code, c.code) << c.args.back();
        EXPECT_TRUE(HasLine(r, c.needle)) << "expected '" << c.needle << "' in the check of " << c.args.back();
    }
}

// The dump is one key=value per line, so a newline in a value or an equals sign in a key would
// make it ambiguous. The test stores such bytes and expects each pair to come out as a single
// readable line.
TEST(HeadlessRun, DumpPrefsEscapesEveryByteThatCouldMislead) {
    const ym::test::TempDir data_folder("ym-run-dump-escape");
    const std::string data = data_folder.str();
    {
        std::filesystem::create_directories(data);
        auto store = ym::SqlitePrefsStore::Open(std::filesystem::path(data) / "prefs.sqlite");
        ASSERT_TRUE(store);
        // The key contains an equals sign and so does the value. Only the one in the key is
        // escaped, giving a\=b=c=d, so the first unescaped sign is the separator and the rest is
        // the value as it stands.
        store->SetString("a=b", "c=d");
        // The length must be given because the text has a zero byte in it; without it the string
        // would end after "three". Counted out: 3 + newline + 3 + backslash + 5 + zero + 4 + the
        // last byte = 19.
        store->SetString("line", std::string("one\ntwo\\three\0four\x01", 19));
        store->SetInt("TotalCoins", 7);
    }
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--data-dir", data, "--frames", "1",
                           "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    // These are C++ literals, so each double backslash is one in the output. The newline becomes
    // \n, a backslash is doubled, and the two other control bytes appear as \x00 and \x01. The
    // integer shows that ordinary entries pass through unchanged.
    for (const char* line : {"a\\=b=c=d", "line=one\\ntwo\\\\three\\x00four\\x01", "TotalCoins=7"})
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), line), r.lines.end()) << line;
}

// The order of the zone's messages is checked by counting in one pass, without fixing how many
// colliders the truck has, so a change to its shape need not change the test.
TEST(HeadlessRun, DriveDemoTakesTheTruckThroughTheZone) {
    const ym::test::TempDir data_folder("ym-run-drive");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--scene", "DriveDemo", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/scripts/drive_demo.txt", "--seconds", "12"});
    ASSERT_EQ(r.exit_code, 0);
    // Every collider of the truck enters once, stays a number of steps and leaves once, in that order.
    int enters = 0, exits = 0, stays = 0;
    // Stays true while the lines keep the expected order. An enter after the first exit clears it,
    // so a truck that left in part and came back would fail even if the totals matched.
    bool order_ok = true;
    for (auto& l : r.lines) {
        if (l.rfind("enter ", 0) == 0) {
            ++enters;
            order_ok = order_ok && exits == 0;
        } else if (l.rfind("stay count ", 0) == 0) {
            ++stays;
            // "stay count " is 11 characters, so the rest of the line is the number. std::stoi
            // throws when no number follows, which also fails the test.
            order_ok = order_ok && std::stoi(l.substr(11)) > 0;
        } else if (l.rfind("exit ", 0) == 0) {
            ++exits;
        }
    }
    // Without this the two equalities below would hold for a run in which the truck never reached
    // the zone, as 0 == 0.
    EXPECT_GE(enters, 1);
    EXPECT_EQ(enters, exits);
    EXPECT_EQ(stays, exits);
    EXPECT_TRUE(order_ok);
    // The same script gives the same run, line for line.
    RunResult again = RunGame({"--headless", "--scene", "DriveDemo", "--data-dir", data, "--script",
                               YM_FIXTURES_DIR "/scripts/drive_demo.txt", "--seconds", "12"});
    // The second run uses the data folder the first one left behind, so the equality also requires
    // that nothing saved by the first run alters the output of the second.
    EXPECT_EQ(again.lines, r.lines);
}

TEST(HeadlessRun, DemoStartsFromTheContentFolder) {
    const ym::test::TempDir data_folder("ym-run-demo");
    const std::string data = data_folder.str();
    // No --content is passed, so the game has to find its content folder by itself, as does
    // check-scenes below. At 60 frames a second 2.1 s is 126 frames, which leaves room for the
    // line expected at frame 121.
    RunResult r = RunGame({"--headless", "--scene", "Demo", "--data-dir", data, "--seconds", "2.1"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), "demo: 2 s of game time, frame 121"), r.lines.end());
    RunResult check = RunGame({"check-scenes"});
    EXPECT_EQ(check.exit_code, 0);
}

// Both levels run the same script of inputs; the level alone decides whether it ends in a crash or
// in completion.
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
        // A new folder for each level keeps the coins and progress saved by the first case out of
        // the second.
        const ym::test::TempDir data_folder("ym-run-play");
        const std::string data = data_folder.str();
        {
            std::filesystem::create_directories(data);
            auto store = ym::SqlitePrefsStore::Open(std::filesystem::path(data) / "prefs.sqlite");
            ASSERT_TRUE(store);
            // Coins start from zero so that the final balance is the level's own payment: still 0
            // after the crash, 1000 after the completed level.
            store->SetInt("TotalCoins", 0);
        }
        RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/level", "--scene", c.level, "--data-dir",
                               data, "--script", YM_FIXTURES_DIR "/scripts/level_drive_ahead.txt", "--seconds", "14",
                               "--dump-prefs"});
        ASSERT_EQ(r.exit_code, 0);
        // The search for each line starts where the last one was found, which is what enforces the
        // order. The position stays on the found line, so an entry repeated in a list would be met
        // by the same line; the entries within each list differ.
        auto at = r.lines.begin();
        for (const std::string& line : c.in_order) {
            at = std::find(at, r.lines.end(), line);
            ASSERT_NE(at, r.lines.end()) << "missing, or out of order: " << line;
        }
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.prefs_line), r.lines.end());
        // The chosen tractor replaced the scene's truck one second after the start.
        auto driving = std::find(r.lines.begin(), r.lines.end(), "driving");
        // The search begins at "driving", whose presence the loop above has asserted. If it were
        // missing, the range would be empty and this check would pass without testing anything.
        EXPECT_EQ(std::find(driving, r.lines.end(), "vehicle: Truck"), r.lines.end());
    }
}

TEST(HeadlessRun, FrontEndFromAFreshDeviceIntoTheFirstLevel) {
    const ym::test::TempDir data_folder("ym-run-frontend");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/frontend", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/scripts/frontend_flow.txt", "--seconds", "8", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    // Compares whole lines, so "Current Level1" is not satisfied by a longer line that merely
    // contains it.
    auto has = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end(); };
    // The tractor page opened on tractor 0; level 1 was chosen; the loading screen counted up in whole
    // percentages and handed over to the level.
    EXPECT_TRUE(has("countBoat0"));
    EXPECT_TRUE(has("CheckLevelUnlock1"));
    EXPECT_TRUE(has("Current Level1"));
    // The loading text may be printed for several frames in a row, so a line equal to the last one
    // kept is dropped: 0%, 0%, 30%, 30% becomes 0%, 30%. A percentage that came back later would
    // be kept and break the comparison.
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
    // Lines with an equals sign printed during play are not preferences, so collecting starts at
    // "run ends". If that line is absent the list stays empty and the comparison fails.
    for (auto it = std::find(r.lines.begin(), r.lines.end(), "run ends"); it != r.lines.end(); ++it)
        if (it->find('=') != std::string::npos) prefs.push_back(*it);
    // The whole list is compared, so an extra saved key fails the test just as a missing one does.
    // The dump is in byte order, with capitals before small letters, which is why levelselection
    // comes after YouTubeLink.
    EXPECT_EQ(prefs, (std::vector<std::string>{
                         "Car0=0", "Car1=0", "Car2=0", "Car3=6", "Car4=7", "Car5=8", "CarIndex=2", "CurrentLevel=1",
                         "MusicOnCount=0", "NewPlayerPref=0", "PrivacyPolicy=1", "RateUs=0", "SerPlayerPref=1",
                         "SetNewPlayerPref=1", "SetPlayerPref=0", "SetVideoCounter=1", "TotalCoins=200",
                         "TotalUnlockLevels=1", "WatchVideoAndGetCar=0", "YouTube=0",
                         "YouTubeLink=https://video.example.com/@YardmasterStudio", "levelselection=1",
                         "setPrivacyPolicy=0"}));
}

TEST(HeadlessRun, ShippedFrontEndFromAFreshDeviceToTheLoadingScreen) {
    const ym::test::TempDir data_folder("ym-run-shipped");
    const std::string data = data_folder.str();
    // No --scene: the game opens on the first scene of the build list, the title.
    RunResult r = RunGame({"--headless", "--data-dir", data, "--script", YM_FIXTURES_DIR "/scripts/shipped_chain.txt",
                           "--seconds", "10", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    auto has = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end(); };
    // Every scripted click found its button, active and interactable, on the screen it was meant for.
    for (auto& l : r.lines) EXPECT_EQ(l.find("cannot click"), std::string::npos) << l;
    // The ad manager of the title showed its banner; the main menu asked about rating; both garage pages
    // opened on their first vehicle; level 1 went to the loading screen.
    for (const char* line : {"Banner Top", "Rate Us Count 0", "countBoat0", "vehicleCount0", "Car Index 0", "CarIndex 0",
                             "CheckLevelUnlock1", "Current Level1"})
        EXPECT_TRUE(has(line)) << line;
    std::vector<std::string> prefs;
    // The same reading of the dump as in the fixture's front-end test: the part after "run ends",
    // lines with an equals sign.
    for (auto it = std::find(r.lines.begin(), r.lines.end(), "run ends"); it != r.lines.end(); ++it)
        if (it->find('=') != std::string::npos) prefs.push_back(*it);
    // Consent given, the menu's and both pages' seeds written, tractor 2 bought for 800 of the
    // 1000 starting coins and chosen, level 1 current; the truck page's counters are its own.
    EXPECT_EQ(prefs, (std::vector<std::string>{
                         "Car0=0", "Car1=0", "Car2=0", "Car3=6", "Car4=7", "Car5=8", "CarIndex=2", "CurrentLevel=1",
                         "MusicOnCount=0", "NewPlayerPref=0", "PrivacyPolicy=1", "RateUs=0", "SerPlayerPref=1",
                         "SetNewPlayerPref=1", "SetPlayerPref=0", "SetVideoCounter=1", "TotalCoins=200",
                         "TotalUnlockLevels=1", "Vehicle0=0", "Vehicle1=0", "Vehicle2=5", "Vehicle3=6", "Vehicle4=7",
                         "Vehicle5=8", "Vehicle6=9", "Vehicle7=10", "Vehicle8=11", "Vehicle9=12", "VehicleIndex=0",
                         "WatchVideoAndGetCar=0", "YouTube=0",
                         "YouTubeLink=https://video.example.com/@YardmasterStudio", "levelselection=1",
                         "setPrivacyPolicy=0"}));
    // A second start goes past the consent: the title routes straight to the main menu.
    RunResult again = RunGame({"--headless", "--data-dir", data, "--seconds", "1"});
    // This run has the first one's data folder and no script. The main menu's rating line within
    // one second therefore shows that the saved consent was enough to get there without a click.
    ASSERT_EQ(again.exit_code, 0);
    EXPECT_NE(std::find(again.lines.begin(), again.lines.end(), "Rate Us Count 0"), again.lines.end());
}

TEST(HeadlessRun, ShippedScreensPayTheirRewardedVideos) {
    const ym::test::TempDir data_folder("ym-run-rewards");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--data-dir", data, "--script", YM_FIXTURES_DIR "/scripts/shipped_rewards.txt",
                           "--seconds", "23", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    // Checked before the effects of the clicks, so a button that was missed is reported by its own
    // line and not just as a wrong balance further down.
    for (auto& l : r.lines) EXPECT_EQ(l.find("cannot click"), std::string::npos) << l;
    // An exact count, so a reward paid twice for one video fails as well as one not paid. The 1500
    // coins below also show that the videos for the two tractors neither cost nor paid coins.
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "Video RewardSuccess here"), 3);
    auto has = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end(); };
    // 500 free coins on top of the first-run 1000; tractor 2 one video nearer; tractor 3 ridden
    // locked, its counter untouched, and the level selection reached.
    for (const char* line : {"TotalCoins=1500", "Car2=4", "Car3=6", "CarIndex=3", "WatchVideoAndGetCar=1",
                             "CheckLevelUnlock1"})
        EXPECT_TRUE(has(line)) << line;
}

TEST(HeadlessRun, ShippedMenusAnswerTheirButtons) {
    const ym::test::TempDir data_folder("ym-run-menus");
    const std::string data = data_folder.str();
    {
        std::filesystem::create_directories(data);
        auto store = ym::SqlitePrefsStore::Open(std::filesystem::path(data) / "prefs.sqlite");
        ASSERT_TRUE(store);
        // The first three values are those a finished first start leaves behind, so the run opens
        // past the consent; RateUs=3 stands for three finished levels. The first element names
        // std::pair so that the list's type can be deduced, and the others can then be bare
        // braces.
        for (auto [key, value] : {std::pair{"setPrivacyPolicy", 0}, {"PrivacyPolicy", 1}, {"SerPlayerPref", 1},
                                  {"RateUs", 3}})
            store->SetInt(key, value);
    }
    RunResult r = RunGame({"--headless", "--data-dir", data, "--script", YM_FIXTURES_DIR "/scripts/shipped_menus.txt",
                           "--seconds", "7", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    for (auto& l : r.lines) EXPECT_EQ(l.find("cannot click"), std::string::npos) << l;
    auto has = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end(); };
    // The rate-us panel asked at three finished levels and, answered, never asks again; the sound
    // switch is off; the channel released tractor 1, which Play chose; locked level 2 went nowhere.
    for (const char* line : {"Rate Us Count 3", "Rate Us Count 50", "RateUs=50", "MusicOnCount=1", "YouTube=1", "Car1=0",
                             "CarIndex=1", "Youtube Link : https://video.example.com/@YardmasterStudio"})
        EXPECT_TRUE(has(line)) << line;
    // Absence of the line is the evidence that the locked level was not chosen; the clicked button
    // itself was found, as the "cannot click" check above has shown.
    EXPECT_FALSE(has("Current Level2"));
}

TEST(HeadlessRun, CourseFixtureIsParkedFromTheMissionPanelToLevelComplete) {
    const ym::test::TempDir data_folder("ym-run-park");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--content", YM_FIXTURES_DIR "/course", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/course/park.txt", "--seconds", "16", "--dump-prefs"});
    ASSERT_EQ(r.exit_code, 0);
    // Gives the index of the first equal line, or the number of lines when there is none. Compared
    // with end below, smaller means present and equal means absent.
    auto at = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) - r.lines.begin(); };
    const auto end = static_cast<long>(r.lines.size());
    // The truck reached the bay (its passenger got off), stood long enough, and the level completed.
    ASSERT_LT(at("Finding Player"), end);
    // Presence is asserted before the order is compared. A missing line has the index end, which
    // is greater than any found one, so "Finding Player" before a missing "Parked" would otherwise
    // pass.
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
    // 40 units shown as 200m means 5 m to the unit. The last reading is tested for its minus sign
    // alone, because how far inside the bay the truck stops is not fixed here.
    EXPECT_EQ(distance.front(), "200m");
    EXPECT_EQ(distance.back().front(), '-');
    EXPECT_LT(at("TotalCoins=1000"), end);
}

}  // namespace
