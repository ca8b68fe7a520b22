// The generated levels played by the game binary, headless, from a copy of
// the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;
using ym::app::TempDir;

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
std::string ContentCopy(const char* name) {
    const fs::path dir = TempDir(name);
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
    return dir.string();
}

// Levels driven by input scripts as a player would, from the mission panel:
// forward into a bay, into a walled bay, in reverse, past traffic, through
// stops, the petrol station and a gate; and one rushed into the crossing
// traffic, which fails.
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
        {"Level5", "level5_reverse.txt", "34"},
        {"Level6", "level6_wait.txt", "26"},
        {"Level6", "level6_rush.txt", "12", "LevelFail"},
        {"Level7", "level7_followed.txt", "20"},
        {"Level9", "level9_stop.txt", "34"},
        {"Level10", "level10_stops.txt", "50"},
        {"Level11", "level11_stops.txt", "50"},
        {"Level12", "level12_pump.txt", "20"},
        {"Level13", "level13_gate.txt", "30"},
    };
    const std::string content = ContentCopy("ym_levelgen_content");
    for (const Case& c : cases) {
        const std::string data = TempDir("ym_levelgen_data");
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
        fs::remove_all(data);
    }
    if (!HasFailure()) fs::remove_all(content);
}

}  // namespace
}  // namespace ym::test
