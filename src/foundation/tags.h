#pragma once
// Tags, object names and animator parameters that the game logic tests for or
// sets. Scenes must carry them exactly as written here (case-sensitive).
namespace ym::tags {

inline constexpr const char* Player = "Player";                    // the player's vehicle (its chassis collider)
inline constexpr const char* AICar = "AICar";                      // traffic cars
inline constexpr const char* Obstacle = "Obstacle";                // solid obstacles: hitting one is a crash
inline constexpr const char* FallingObj = "FallingObj";            // objects that fall when hit
inline constexpr const char* GameOverTrigger = "GameOverTrigger";  // zones that fail the level
inline constexpr const char* PetrolPump = "PetrolPump";
inline constexpr const char* BusStop = "BusStop";
inline constexpr const char* CarFront = "CarFront";  // markers at the two ends of the player's vehicle
inline constexpr const char* CarBack = "CarBack";
inline constexpr const char* AITrigger = "AITrigger";
inline constexpr const char* AICollider = "AICollider";
inline constexpr const char* MainCamera = "MainCamera";

}  // namespace ym::tags

namespace ym::object_names {

inline constexpr const char* Front = "Front";
inline constexpr const char* In = "In";
inline constexpr const char* Out = "Out";
inline constexpr const char* PumpFill = "PumpFill";
inline constexpr const char* CarPosAfterPuzzle = "CarPosAfterPuzzle";
inline constexpr const char* SFXSources = "SFXSources";
inline constexpr const char* MusicSources = "MusicSources";

}  // namespace ym::object_names

namespace ym::anim_params {

inline constexpr const char* isWalk = "isWalk";    // bool
inline constexpr const char* IsDead = "IsDead";    // bool
inline constexpr const char* isOpen = "isOpen";    // trigger
inline constexpr const char* isClose = "isClose";  // trigger

}  // namespace ym::anim_params
