#pragma once
// Scene and prefab files.
//
// Scenes live in content/scenes/, prefabs in content/prefabs/; both are JSON:
//
//   {
//     "format": 1,                               optional; the only version so far
//     "objects": [                               root objects, in order (a prefab has exactly one)
//       {
//         "id": 1,                               optional, an integer unique in the file; needed to be referenced
//         "name": "LevelManager",                default "GameObject"
//         "tag": "Player",                       default "Untagged"
//         "active": false,                       default true
//         "transform": {                         all optional; local to the parent
//           "position": [0, 1.5, 0],
//           "rotation": [0, 90, 0],              Euler degrees (Z, then X, then Y)
//           "scale": [1, 1, 1]
//         },
//         "components": [
//           { "type": "LevelManager",            a registered component type
//             "enabled": true,                   default true
//             "fields": {                        registered fields; missing ones keep the type's default
//               "timeLeft": 90,
//               "TimerText": {"object": 7, "component": "Text"},
//               "MissionPanel": {"object": 3}
//             } }
//         ],
//         "children": [ ...objects... ]
//       }
//     ]
//   }
//
// Field values by type: bool, int and float as JSON numbers and booleans;
// strings; Vec2/Vec3/Vec4 as arrays of 2/3/4 numbers; rotations as Euler
// degrees [x, y, z]; colours as [r, g, b] or [r, g, b, a] in 0..1; enums as
// their integer; arrays as JSON arrays; structs as objects of their fields.
// References: an object `{"object": ID}`; a component `{"object": ID,
// "component": "Type"}`, with `"index": N` for the N-th (from 0) component of
// that type on the object; both `null` for none, and only to objects of the
// same file. Prefabs and assets by their path relative to the content folder
// ("prefabs/Truck1.json", "audio/horn.wav"; "builtin:..." for engine assets),
// scene names by name; "" for none. Unknown keys are errors, so typos do not
// pass silently. A prefab's file must exist when the scene loads; its content
// is read and checked when it is first used, and `check-scenes` checks it with
// every file that names it.
//
// The build list, content/build.json: the scenes in build order, the first is
// the first scene of the game. A bare name means "scenes/<name>.json".
//
//   { "scenes": [ "Title", {"name": "Level1", "file": "scenes/levels/Level1.json"} ] }
//
// Errors name the file, the JSON pointer of the offending value and the reason:
//   scenes/Level3.json: /objects/3/components/1/fields/timeLeft: expected a float, got a string
//
// Saving writes every registered field, ids numbered depth first from 1,
// rotations rounded to 0.001 degree, floats in their shortest exact form, so a
// saved file loads and saves again to the same text.

namespace ym::scene_format {

inline constexpr int kVersion = 1;
inline constexpr const char* kBuildListFile = "build.json";
inline constexpr const char* kBuiltinPrefix = "builtin:";

}  // namespace ym::scene_format
