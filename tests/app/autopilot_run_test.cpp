// The autopilot and replays, run in the game binary on the autopilot fixture:
// Level1 holds at a bus stop on the way and parks in a bay in front of a
// wall; Level2 drives past its bay and backs into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "run_game.h"
#include "support/temp_dir.h"

namespace ym::test {

using ym::app::RunGame;
using ym::app::Pose;
using ym::app::RunResult;
using ym::app::WithPrefix;
namespace {

const std::string kContent = YM_FIXTURES_DIR "/autopilot";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AutopilotRun, EveryFixtureLevelIsCompletedWithEveryTractor) {
    const std::regex complete(R"(Level[12]: complete, [0-9]+\.[0-9] s left, [123] stars?)");
    for (int level : {1, 2})
        for (int vehicle : {0, 1, 2}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", vehicle " + std::to_string(vehicle));
            RunResult r = RunGame({"--autopilot", "--content", kContent, "--level", std::to_string(level), "--vehicle",
                                   std::to_string(vehicle), "--dump-pose"});
            EXPECT_EQ(r.exit_code, 0);
            ASSERT_EQ(r.lines.size(), 2u);  // the outcome and the pose; the game's log stays out
            EXPECT_TRUE(std::regex_match(r.lines[0], complete)) << r.lines[0];
            std::vector<float> pose = Pose(r.lines[1]);
            ASSERT_EQ(pose.size(), 7u) << r.lines[1];
            if (level == 2) {
                // Backed in: past the turning point at z 40 and back in the bay (x 4..10, z 17..27), still facing +z.
                EXPECT_GT(pose[0], 3.0f);
                EXPECT_LT(pose[2], 30.0f);
                EXPECT_LT(std::fabs(pose[4]), 0.3f);  // less than about 35 degrees off the heading
            }
        }
}

TEST(AutopilotRun, ARecordedRunReplaysToTheSameEndBitForBitAndIsKeptAsTheLastRun) {
    const test::TempDir dir_folder("ym-autopilot-replay");
    const std::string dir = dir_folder.str();
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/run.txt";
    for (int level : {1, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string n = std::to_string(level);
        RunResult drove = RunGame({"--autopilot", "--content", kContent, "--level", n, "--vehicle", "1", "--record",
                                   record, "--dump-pose"});
        ASSERT_EQ(drove.exit_code, 0);
        const std::string script = ReadFile(record);
        EXPECT_NE(script.find("click Canvas/MissionPanel/StartButton"), std::string::npos);
        EXPECT_NE(script.find(level == 2 ? "press Down" : "press Up"), std::string::npos);

        const std::string data = dir + "/data" + n;
        RunResult replayed = RunGame({"--headless", "--content", kContent, "--level", n, "--vehicle", "1", "--script",
                                      record, "--dump-pose", "--data-dir", data});
        ASSERT_EQ(replayed.exit_code, 0);
        std::vector<std::string> outcome = WithPrefix(replayed, "Level" + n + ":");
        std::vector<std::string> pose = WithPrefix(replayed, "pose: ");
        ASSERT_EQ(outcome.size(), 1u);
        ASSERT_EQ(pose.size(), 1u);
        EXPECT_EQ(outcome[0], drove.lines[0]);
        EXPECT_EQ(pose[0], drove.lines[1]);

        // The replay's level run, kept for watching again: timed from the level's load.
        const std::string last = ReadFile(data + "/last_run.txt");
        EXPECT_EQ(last.rfind("# scene: Level" + n + "\n# CarIndex: 1\n", 0), 0u) << last.substr(0, 80);
        EXPECT_NE(last.find("click Canvas/MissionPanel/StartButton"), std::string::npos);
    }
}

// The sweep keeps one store of the data folder open for all its levels: what
// each level saves is in the file when the sweep ends, and the folder is free
// for the next game.
TEST(AutopilotRun, TheSweepSavesEveryLevelInTheDataFolder) {
    const test::TempDir data_folder("ym-autopilot-sweep-saves");
    const std::string data = data_folder.str();
    RunResult swept = RunGame({"--autopilot", "--all-levels", "--content", kContent, "--vehicle", "2", "--data-dir", data});
    ASSERT_EQ(swept.exit_code, 0);
    RunResult read = RunGame({"--headless", "--frames", "1", "--content", kContent, "--data-dir", data, "--dump-prefs"});
    ASSERT_EQ(read.exit_code, 0);
    for (const char* line : {"BestStars1=3", "BestStars2=3", "CurrentLevel=2", "CarIndex=2"})
        EXPECT_NE(std::find(read.lines.begin(), read.lines.end(), line), read.lines.end()) << line;
    for (const std::string& line : read.lines) EXPECT_EQ(line.rfind("Prefs: ", 0), std::string::npos) << line;
    EXPECT_EQ(ReadFile(data + "/last_run.txt").rfind("# scene: Level2\n", 0), 0u);
}

TEST(AutopilotRun, TheLastRunIsWatchedAgainFromTheEndScreen) {
    const test::TempDir data_folder("ym-autopilot-watch");
    const std::string data = data_folder.str();
    RunResult drove = RunGame({"--autopilot", "--content", kContent, "--level", "2", "--vehicle", "1", "--data-dir", data});
    ASSERT_EQ(drove.exit_code, 0);
    const std::string watch = data + "/watch.txt";
    std::ofstream(watch) << "real 0.1 click Canvas/WatchAgain\n";
    // From the complete screen: the button loads Level2 with its vehicle and plays the kept run to its end again.
    RunResult again = RunGame({"--headless", "--content", kContent, "--scene", "LevelComplete", "--data-dir", data,
                               "--script", watch, "--seconds", "40"});
    ASSERT_EQ(again.exit_code, 0);
    auto started = std::find(again.lines.begin(), again.lines.end(), "WatchLastRun: Level2");
    ASSERT_NE(started, again.lines.end());
    auto parked = std::find(started, again.lines.end(), "Parked");
    ASSERT_NE(parked, again.lines.end());
    EXPECT_NE(std::find(parked, again.lines.end(), "screen: LevelComplete"), again.lines.end());

    // Without a kept run the button says so and nothing changes.
    std::filesystem::remove(data + "/last_run.txt");
    RunResult none = RunGame({"--headless", "--content", kContent, "--scene", "LevelComplete", "--data-dir", data,
                              "--script", watch, "--seconds", "1"});
    EXPECT_NE(std::find(none.lines.begin(), none.lines.end(),
                        "WatchLastRun: " + data + "/last_run.txt: no run kept yet"),
              none.lines.end());
}

// The stop's zone takes hold of the tractor a little before the stop point
// (z 30, zone z 25 to 35, a 3 s stay): the autopilot stays in the zone until
// it lets go, and counts the point's 3 s wait from the hold, so it does not
// stand a second stay at the point.
TEST(AutopilotRun, TheStopOnTheWayIsServedOnceForItsStay) {
    const test::TempDir dir_folder("ym-autopilot-stop");
    const std::string dir = dir_folder.str();
    std::filesystem::create_directories(dir);
    const std::string record = dir + "/run.txt";
    RunResult r = RunGame({"--autopilot", "--content", kContent, "--level", "1", "--vehicle", "0", "--record", record});
    ASSERT_EQ(r.exit_code, 0);

    // The replay shows when the zone held the tractor (drag 8) and let it go, and where it was then.
    RunResult watched = RunGame({"--headless", "--content", kContent, "--level", "1", "--vehicle", "0", "--script", record,
                                 "--log-times", "--watch", "Tractor0:Rigidbody.drag", "--watch", "Tractor0:transform.position"});
    ASSERT_EQ(watched.exit_code, 0);
    const std::regex watch_line(R"(\[g ([0-9.]+) .*\] watch Tractor0:(Rigidbody.drag|transform.position) = (.*))");
    double held = -1, released = -1;
    float z_at_release = 0, z = 0;
    for (const std::string& line : watched.lines) {
        std::smatch m;
        if (!std::regex_match(line, m, watch_line)) continue;
        if (m[2] == "transform.position") {
            if (m[3] != "(none)") z = nlohmann::json::parse(m[3].str()).at(2).get<float>();
        } else if (m[3] == "8.0" && held < 0) {
            held = std::stod(m[1]);
        } else if (m[3] == "0.05" && held >= 0 && released < 0) {
            released = std::stod(m[1]);
            z_at_release = z;
        }
    }
    ASSERT_GE(held, 0.0) << "the stop never held the tractor";
    ASSERT_GE(released, 0.0) << "the stop never let the tractor go";
    EXPECT_GE(released - held, 3.0);
    EXPECT_LT(released - held, 4.0);
    EXPECT_GT(z_at_release, 20.0);
    EXPECT_LT(z_at_release, 35.0) << "left the stop before it was served";

    // The longest time without the throttle between two presses: shorter than a second stay.
    std::istringstream lines(ReadFile(record));
    std::string line;
    double released_at = -1, longest = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string clock, action, key;
        double at;
        if (!(in >> clock >> at >> action >> key) || key != "Up") continue;
        if (action == "release") released_at = at;
        if (action == "press" && released_at >= 0) longest = std::max(longest, at - released_at);
    }
    EXPECT_LT(longest, 3.0);
}

// With --controls the autopilot's hands are fingers on the drawn controls:
// its recording holds touches (and the tilt), never a driving key.
TEST(AutopilotRun, WithControlsItDrivesByFingersAndNeverByTheKeys) {
    const test::TempDir dir_folder("ym-autopilot-touch");
    const std::string dir = dir_folder.path().string();
    for (const char* scheme : {"buttons", "tilt", "wheel", "joystick"}) {
        SCOPED_TRACE(scheme);
        const std::string record = dir + "/" + scheme + ".txt";
        RunResult r = RunGame({"--autopilot", "--level", "1", "--content", YM_CONTENT_DIR, "--controls", scheme, "--record", record});
        EXPECT_EQ(r.exit_code, 0);
        ASSERT_FALSE(r.lines.empty());
        EXPECT_EQ(r.lines[0].rfind("Level1: complete, ", 0), 0u) << r.lines[0];
        const std::string script = ReadFile(record);
        EXPECT_NE(script.find(" touch "), std::string::npos) << "fingers";
        EXPECT_NE(script.find(std::string(" click Canvas/PausePanel/Scheme")), std::string::npos) << "the scheme chosen";
        EXPECT_EQ(script.find(" press "), std::string::npos) << "no key";
        // Played back as a script, the fingers finish the level the same way.
        RunResult replay = RunGame({"--headless", "--level", "1", "--content", YM_CONTENT_DIR, "--script", record});
        ASSERT_FALSE(replay.lines.empty());
        EXPECT_EQ(replay.lines.back(), r.lines[0]);
    }
    RunResult bad = RunGame({"--autopilot", "--level", "1", "--content", YM_CONTENT_DIR, "--controls", "mouse"});
    EXPECT_EQ(bad.exit_code, 2);
}

TEST(AutopilotRun, TheSweepPlaysEveryLevelAndFailsWhenOneDoes) {
    RunResult good = RunGame({"--autopilot", "--all-levels", "--content", kContent, "--vehicle", "2"});
    EXPECT_EQ(good.exit_code, 0);
    ASSERT_EQ(good.lines.size(), 4u);
    EXPECT_EQ(good.lines[0].rfind("Level1: complete, ", 0), 0u);
    EXPECT_EQ(good.lines[1].rfind("Level2: complete, ", 0), 0u);
    EXPECT_TRUE(std::regex_match(good.lines[2], std::regex(R"(autopilot_sweep: [0-9]+ \(target 1000\))"))) << good.lines[2];
    EXPECT_TRUE(std::regex_match(good.lines[3], std::regex(R"(autopilot_sweep slowest: Level[12] [0-9]+, [0-9]\.[0-9]{2} of the median level's [0-9]+)"))) << good.lines[3];

    // Level1 without its route; Level2's last point far off the bay, slower than its time allows.
    const test::TempDir dir_folder("ym-autopilot-bad");
    const std::string dir = dir_folder.str();
    std::filesystem::copy(kContent, dir, std::filesystem::copy_options::recursive);
    for (int level : {1, 2}) {
        const std::string file = dir + "/scenes/Level" + std::to_string(level) + ".json";
        nlohmann::json doc = nlohmann::json::parse(ReadFile(file));
        auto& objects = doc["objects"];
        for (auto it = objects.begin(); it != objects.end(); ++it) {
            if ((*it)["name"] != "AutopilotRoute") continue;
            if (level == 1) {
                objects.erase(it);
            } else {
                auto& points = (*it)["components"][0]["fields"]["points"];
                points[2]["position"] = {0, 0, 31};  // straight back, clear of the bay
                points[3]["position"] = {0, 0, -45};
            }
            break;
        }
        std::ofstream(file, std::ios::trunc) << doc.dump();
    }
    RunResult bad = RunGame({"--autopilot", "--all-levels", "--content", dir, "--vehicle", "0"});
    EXPECT_EQ(bad.exit_code, 1);
    ASSERT_GE(bad.lines.size(), 2u);
    EXPECT_EQ(bad.lines[0], "Level1: autopilot: the level has no AutopilotRoute with points");
    EXPECT_EQ(bad.lines[1], "Level2: Level Fail.. Time Up!!");
}

}  // namespace
}  // namespace ym::test
