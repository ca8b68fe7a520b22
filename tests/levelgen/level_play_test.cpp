// The generated levels played by the game binary, headless, from a copy of
// the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/run_game.h"
#include "support/temp_dir.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;

namespace fs = std::filesystem;
using json = nlohmann::json;

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}
void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(1); }

bool HasComponent(const json& object, const std::string& type) {
    for (const auto& c : object.value("components", json::array()))
        if (c.value("type", "") == type) return true;
    return false;
}

// The spawner's vehicles, from the fleet list the generator writes into every level.
std::vector<std::string> Fleet() {
    const json fleet = ReadJson(fs::path(YM_CONTENT_DIR) / "levels/fleet.json");
    return fleet.at("vehicles").get<std::vector<std::string>>();
}

// Crashes, parking and the final point all report to the GameOverCollider on
// the player's vehicle: a spawned vehicle without one can finish no level.
TEST(LevelPlay, EverySpawnableVehicleCarriesTheCrashAndFinishDetection) {
    ASSERT_EQ(Fleet().size(), 6u) << "the tractor page offers six";
    for (const std::string& prefab : Fleet()) {
        const json root = ReadJson(fs::path(YM_CONTENT_DIR) / prefab)["objects"][0];
        EXPECT_EQ(root.value("tag", ""), "Player") << prefab;
        EXPECT_TRUE(HasComponent(root, "GameOverCollider")) << prefab << " has no GameOverCollider";
    }
}

// A copy of the content whose end screens only name themselves, so a run
// shows which one it reached; vehicles that lack the finish detection get it,
// so the level is tested even while the fleet test above fails.
test::TempDir ContentCopy(const char* name) {
    test::TempDir folder(name);
    const fs::path& dir = folder.path();
    fs::copy(YM_CONTENT_DIR, dir, fs::copy_options::recursive);
    json build = ReadJson(dir / "build.json");
    for (const char* screen : {"LevelComplete", "LevelFail"}) {
        WriteJson(dir / "scenes" / (std::string(screen) + ".json"),
                  json::parse(R"({"objects": [{"name": "Screen", "components": [
                      {"type": "Text", "fields": {"text": ")" + std::string(screen) + R"("}},
                      {"type": "TextEcho", "fields": {"label": "screen"}}]}]})"));
        auto& scenes = build["scenes"];
        if (std::find(scenes.begin(), scenes.end(), json(screen)) == scenes.end()) scenes.push_back(screen);
    }
    WriteJson(dir / "build.json", build);
    for (const std::string& prefab : Fleet()) {
        json doc = ReadJson(dir / prefab);
        auto& root = doc["objects"][0];
        if (!HasComponent(root, "GameOverCollider")) root["components"].push_back({{"type", "GameOverCollider"}});
        WriteJson(dir / prefab, doc);
    }
    return folder;
}

// Levels driven by input scripts as a player would, from the mission panel:
// forward into a bay, into a walled bay, in reverse, past traffic, through
// stops, the petrol station and a gate, each round its corner into its bay
// (the scripts of Level 5 on are the autopilot's keys, recorded); and one
// rushed into the crossing traffic, which fails.
TEST(LevelPlay, LevelsAreParkedFromTheMissionPanelToLevelComplete) {
    struct Case {
        const char* scene;
        const char* script;
        const char* seconds;
        const char* screen = "LevelComplete";
    };
    const Case cases[] = {
        {"Level1", "level1_park.txt", "14"},
        {"Level3", "level3_park.txt", "14"},
        {"Level4", "level4_reverse.txt", "20"},
        {"Level5", "level5_reverse.txt", "58"},
        {"Level6", "level6_wait.txt", "42"},
        {"Level6", "level6_rush.txt", "12", "LevelFail"},
        {"Level7", "level7_followed.txt", "38"},
        {"Level9", "level9_stop.txt", "50"},
        {"Level10", "level10_stops.txt", "68"},
        {"Level11", "level11_stops.txt", "96"},
        {"Level12", "level12_pump.txt", "46"},
        {"Level13", "level13_gate.txt", "46"},
    };
    const test::TempDir content_folder = ContentCopy("ym_levelgen_content");
    const std::string content = content_folder.str();
    for (const Case& c : cases) {
        const test::TempDir data_folder("ym-levelgen-data");
        const std::string data = data_folder.str();
        RunResult r = RunGame({"--headless", "--content", content, "--scene", c.scene, "--data-dir", data, "--script",
                               std::string(YM_FIXTURES_DIR "/levelgen/") + c.script, "--seconds", c.seconds, "--dump-prefs"});
        ASSERT_EQ(r.exit_code, 0) << c.scene << ": " << (r.lines.empty() ? "" : r.lines.front());
        auto at = [&](const std::string& line) { return std::find(r.lines.begin(), r.lines.end(), line) - r.lines.begin(); };
        const auto end = static_cast<long>(r.lines.size());
        const std::string reached = std::string("screen: ") + c.screen;
        EXPECT_LT(at(reached), end) << c.scene << " " << c.script;
        if (std::string(c.screen) == "LevelComplete") {
            EXPECT_LT(at("Parked"), at(reached)) << c.scene;
            EXPECT_EQ(at("screen: LevelFail"), end) << c.scene;
            EXPECT_LT(at("TotalCoins=1000"), end) << c.scene;
        } else {
            EXPECT_LT(at("YOU  JUST  CRASHED!"), at(reached)) << c.scene;
            EXPECT_EQ(at("screen: LevelComplete"), end) << c.scene;
        }
    }
}

// The index of the first line at or after `from` that starts with `prefix`, or the end.
long FindLine(const RunResult& r, const std::string& prefix, long from = 0) {
    for (long i = from; i < static_cast<long>(r.lines.size()); ++i)
        if (r.lines[static_cast<size_t>(i)].rfind(prefix, 0) == 0) return i;
    return static_cast<long>(r.lines.size());
}

// A level run's last word: how the level ended.
std::string LastLine(const RunResult& r) {
    for (auto it = r.lines.rbegin(); it != r.lines.rend(); ++it)
        if (!it->empty()) return *it;
    return "";
}

// Level runs driven by input scripts that end as the course makes them end,
// each with its own line (the fail text, or the level still running): a
// platform ride over the pit, a rush off the platform's far end into the
// pit, a walker run over, and crates that fall away when bumped. The log
// lines each case names must come in that order before the last line.
TEST(LevelPlay, CourseMechanicsEndTheLevelAsTheyShould) {
    struct Case {
        const char* level;
        const char* script;
        const char* seconds;
        const char* ends;                       // the run's last line starts with this
        std::vector<const char*> in_order;      // log lines, in this order
        const char* never = "YOU  JUST  CRASHED!";
    };
    const Case cases[] = {
        {"16", "level16_ride.txt", "76", "Level16: complete", {"In", "Cartrggered", "Out", "InTrigggerExit", "Parked"}},
        {"16", "level16_rush.txt", "30", "Level16: DRIVE  CAREFULLY!", {"YOU  JUST  CRASHED!", "Level Failed"}, "Parked"},
        {"21", "level21_hit.txt", "30", "Level21: YOU KILLED AN INNOCENT!", {"Playing dead anim", "Level Failed"}},
        {"24", "level24_bump.txt", "25", "Level24: no end after", {"watch Falling1:active = false", "watch Falling2:active = false"}},
    };
    const test::TempDir content_folder = ContentCopy("ym_levelgen_mechanics");
    const std::string content = content_folder.str();
    for (const Case& c : cases) {
        const test::TempDir data_folder("ym-levelgen-data");
        const std::string data = data_folder.str();
        RunResult r = RunGame({"--headless", "--content", content, "--level", c.level, "--data-dir", data, "--script",
                               std::string(YM_FIXTURES_DIR "/levelgen/") + c.script, "--seconds", c.seconds,
                               "--watch", "Falling1:active", "--watch", "Falling2:active"});
        const std::string last = LastLine(r);
        EXPECT_EQ(last.rfind(c.ends, 0), 0u) << c.script << " ended with: " << last;
        long at = 0;
        for (const char* line : c.in_order) {
            at = FindLine(r, line, at);
            EXPECT_LT(at, static_cast<long>(r.lines.size())) << c.script << ": no '" << line << "' in its place";
        }
        EXPECT_EQ(FindLine(r, c.never), static_cast<long>(r.lines.size())) << c.script << ": " << c.never;
    }
}

// A copy of the content in which test levels of our own (descriptions in
// the fixtures) stand in for shipped ones, generated as the build would, so a
// test does not hang on how a shipped level is laid out.
test::TempDir ContentWithTestLevels(const char* name, const std::vector<std::pair<int, const char*>>& levels) {
    test::TempDir folder = ContentCopy(name);
    const std::string content = folder.str();
    for (const auto& [number, fixture] : levels)
        fs::copy_file(std::string(YM_FIXTURES_DIR "/levelgen/") + fixture,
                      fs::path(content) / ("levels/Level" + std::to_string(number) + ".json"),
                      fs::copy_options::overwrite_existing);
    const std::string regenerate = std::string("'") + YM_LEVELGEN_BINARY + "' '" + content + "' '" + content + "/scenes' >/dev/null";
    EXPECT_EQ(std::system(regenerate.c_str()), 0) << regenerate;
    return folder;
}

// A crash after a save point: the resume panel's go-on button puts the
// vehicle back at the flag, facing on, and the level can still be parked.
TEST(LevelPlay, ACrashAfterASavePointGoesOnFromThePanelAndTheLevelIsStillParked) {
    const test::TempDir content_folder = ContentWithTestLevels("ym_levelgen_resume", {{30, "resume_level.json"}});
    const std::string content = content_folder.str();
    const test::TempDir data_folder("ym-levelgen-data");
    const std::string data = data_folder.str();
    RunResult r = RunGame({"--headless", "--content", content, "--level", "30", "--data-dir", data, "--script",
                           YM_FIXTURES_DIR "/levelgen/resume_water.txt", "--seconds", "40"});
    const long end = static_cast<long>(r.lines.size());
    const long saved = FindLine(r, "---- SavePoint Setting");
    const long crashed = FindLine(r, "YOU  JUST  CRASHED!", saved);
    const long resumed = FindLine(r, "IN(0.00, 0.40, 20.00)", crashed);  // the flag's pose
    EXPECT_LT(saved, end);
    EXPECT_LT(crashed, end) << "the water did not end the drive";
    EXPECT_LT(resumed, end) << "the vehicle was not put back at the flag";
    EXPECT_LT(FindLine(r, "Parked", resumed), end);
    EXPECT_EQ(FindLine(r, "Level Failed"), end) << "the crash failed the level although a flag was passed";
    EXPECT_EQ(LastLine(r).rfind("Level30: complete", 0), 0u) << LastLine(r);
}

// What the autopilot must do beyond following its route: give way to a car
// coming out of a side street and to a walker stepping onto the road before
// either is in front (each timed to hit a driver that only looks ahead, with
// every tractor), and push through crates that fall away when bumped instead
// of standing before them as before a wall.
TEST(LevelPlay, TheAutopilotGivesWayToACarAndAWalkerFromTheSideAndPushesThroughCrates) {
    const test::TempDir content_folder = ContentWithTestLevels(
        "ym_levelgen_autopilot",
        {{28, "autopilot_walker.json"}, {29, "autopilot_side_car.json"}, {30, "autopilot_crates.json"}});
    const std::string content = content_folder.str();
    for (const char* level : {"28", "29", "30"}) {
        RunResult r = RunGame({"--content", content, "--autopilot", "--level", level, "--vehicle", "0"});
        EXPECT_EQ(r.exit_code, 0) << level;
        EXPECT_EQ(LastLine(r).rfind("Level" + std::string(level) + ": complete", 0), 0u) << LastLine(r);
    }
}

}  // namespace
}  // namespace ym::test
