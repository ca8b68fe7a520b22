#pragma once
// Tags and object names by which the course zones recognise what touched them,
// and the values the zones use to hold and release the player's vehicle.
// Case-sensitive, exactly as the scenes carry them.
namespace ym::course {

inline constexpr const char* PlayerTag = "Player";        // the player's vehicle
inline constexpr const char* AICarTag = "AICar";          // traffic cars
inline constexpr const char* CarFrontTag = "CarFront";    // marker at the vehicle's front end
inline constexpr const char* CarBackTag = "CarBack";      // marker at the vehicle's back end
inline constexpr const char* AITriggerTag = "AITrigger";  // a traffic car's body trigger
inline constexpr const char* AIColliderTag = "AICollider";  // removes traffic cars on contact

inline constexpr const char* FrontName = "Front";          // a traffic car's front sensor
inline constexpr const char* PuzzleInName = "In";
inline constexpr const char* PuzzleOutName = "Out";
inline constexpr const char* CarPosAfterPuzzleName = "CarPosAfterPuzzle";
inline constexpr const char* PumpFillName = "PumpFill";

// Animator parameters the course sets.
inline constexpr const char* IsWalk = "isWalk";
inline constexpr const char* IsDead = "IsDead";
inline constexpr const char* IsOpen = "isOpen";
inline constexpr const char* IsClose = "isClose";

// Linear drag of the vehicle's body while a zone holds it, and once released.
inline constexpr float kHoldDrag = 8.0f;
inline constexpr float kReleaseDrag = 0.05f;

}  // namespace ym::course
