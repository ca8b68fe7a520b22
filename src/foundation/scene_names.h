#pragma once
// Every scene the game logic opens by name, in one place. The title scene is
// the first scene of the build list and is never opened by name.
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

}  // namespace ym::scenes
