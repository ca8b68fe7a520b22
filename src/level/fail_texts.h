#pragma once
// Why a level failed, as the fail screen shows it (the double spaces belong to the texts).
namespace ym::fail_texts {

inline constexpr const char* TimeUp = "Level Fail.. Time Up!!";
inline constexpr const char* Crashed = "YOU  JUST  CRASHED!";
inline constexpr const char* DriveCarefully = "DRIVE  CAREFULLY!";
inline constexpr const char* KilledInnocent = "YOU KILLED AN INNOCENT!";

}  // namespace ym::fail_texts
