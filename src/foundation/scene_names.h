#pragma once
// Every scene the game logic opens by name, in one place. The title scene is
// the first scene of the build list and is never opened by name.
#include <charconv>
#include <optional>
#include <string>

namespace ym::scenes {

inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";  // also the consent key's name
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* VehicleSelection = "VehicleSelection";  // the tractor page and the truck page
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* Loading = "Loading";
inline constexpr const char* LevelComplete = "LevelComplete";
inline constexpr const char* LevelFail = "LevelFail";
inline constexpr const char* LevelPrefix = "Level";

// "Level" followed by the level number in decimal: Level(5) is "Level5".
inline std::string Level(int number) { return LevelPrefix + std::to_string(number); }

// The number of a level scene ("Level7" gives 7): "Level" followed by decimal
// digits only. Nullopt for any other scene name.
inline std::optional<int> LevelNumber(const std::string& scene) {
    const std::string prefix = LevelPrefix;
    if (scene.size() <= prefix.size() || scene.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const char* first = scene.data() + prefix.size();
    const char* last = scene.data() + scene.size();
    if (*first < '0' || *first > '9') return std::nullopt;  // from_chars would take a sign
    int number = 0;
    auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last) return std::nullopt;
    return number;
}

}  // namespace ym::scenes
