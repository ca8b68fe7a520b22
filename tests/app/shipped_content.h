#pragma once
// The shipped content as the game tests play it. Every vehicle the spawner
// can place must carry the crash and finish detection (GameOverCollider);
// while one of the fleet's prefabs lacks it, no level can end in
// LevelComplete, so the tests play a copy in which those prefabs get it and
// the fleet test in tests/levelgen reports the gap. Once every prefab carries
// it, the tests play the shipped folder itself.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/run_game.h"

namespace ym::app {

inline nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

inline bool HasComponentType(const nlohmann::json& object, const std::string& type) {
    for (const auto& c : object.value("components", nlohmann::json::array()))
        if (c.value("type", "") == type) return true;
    return false;
}

// The shipped content folder, or a fresh copy under `name` whose fleet
// prefabs all carry GameOverCollider. `copied` says which it is.
inline std::string ShippedContent(const char* name, bool& copied) {
    namespace fs = std::filesystem;
    const fs::path shipped = YM_CONTENT_DIR;
    std::vector<std::string> lacking;
    const nlohmann::json fleet = ReadJsonFile(shipped / "levels/fleet.json");
    for (const std::string prefab : fleet.at("vehicles"))
        if (!HasComponentType(ReadJsonFile(shipped / prefab).at("objects").at(0), "GameOverCollider") &&
            std::find(lacking.begin(), lacking.end(), prefab) == lacking.end())
            lacking.push_back(prefab);
    copied = !lacking.empty();
    if (!copied) return shipped.string();
    const fs::path dir = TempDir(name);
    fs::copy(shipped, dir, fs::copy_options::recursive);
    for (const std::string& prefab : lacking) {
        nlohmann::json doc = ReadJsonFile(dir / prefab);
        doc["objects"][0]["components"].push_back({{"type", "GameOverCollider"}});
        std::ofstream(dir / prefab, std::ios::trunc) << doc.dump(1);
    }
    return dir.string();
}

// The level numbers of a content folder's build list, in the order the sweep plays them.
inline std::vector<int> BuildListLevels(const std::string& content) {
    std::vector<int> levels;
    const std::regex level(R"(Level([0-9]+))");
    const nlohmann::json build = ReadJsonFile(std::filesystem::path(content) / "build.json");
    for (const std::string scene : build.at("scenes")) {
        std::smatch m;
        if (std::regex_match(scene, m, level)) levels.push_back(std::stoi(m[1]));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

}  // namespace ym::app
