#pragma once
// Animator controller files (content/anim/*.json): parameters, clips of
// keyframed local transforms of child objects, states and transitions.
//
//   {
//     "parameters": [ { "name": "isOpen", "type": "trigger" },
//                     { "name": "speed", "type": "float", "default": 0 } ],
//     "clips": {
//       "Open": { "curves": [ { "path": "Arm", "property": "rotation",
//                               "keys": [[0, 0, 0, 0], [1.5, 0, -90, 0]] } ] }
//     },
//     "states": [ { "name": "Closed" },
//                 { "name": "Opening", "clip": "Open", "loop": false } ],
//     "entry": "Closed",
//     "transitions": [ { "from": "Closed", "to": "Opening",
//                        "conditions": [ { "parameter": "isOpen" } ] } ]
//   }
//
// Curves: "path" names a child by relative path ("" is the animator's own
// object), "property" is "position", "rotation" (Euler degrees) or "scale";
// keys are [time, x, y, z] in rising time, linearly interpolated (rotations
// along the shorter arc, so keep neighbouring keys under 180 degrees apart).
// A clip lasts until its last key unless it gives "length".
//
// States: "clip" (none holds the pose), "loop" (default false: hold the last
// pose), "speed" (default 1).
//
// Transitions: "from" a state or "*" (any state other than the target),
// "to" a state; every condition must hold: a trigger {"parameter"}, a bool
// {"parameter", "is": true}, an int or float {"parameter", "greater"/"less": N}
// or an int {"parameter", "equals"/"notEquals": N}. "exitTime" (a fraction of
// the source state's clip, may exceed 1 on loops) holds the transition until
// then; a transition without conditions needs one. "duration" blends from the
// pose at the switch over that many seconds. Triggers of a transition that
// fires are consumed. Transitions are tried any-state first, then in file
// order, one per frame.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/diagnostics.h"
#include "engine/scene/scene_check.h"
#include "platform/math.h"

namespace ym {

class ContentLibrary;

enum class AnimProperty { Position, Rotation, Scale };
enum class AnimParameterType { Bool, Int, Float, Trigger };
enum class AnimConditionMode { Trigger, Is, Greater, Less, Equals, NotEquals };

struct AnimKey {
    float time = 0.0f;
    Vec3 value{0.0f};  // position or scale; Euler degrees for rotations
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // rotations only
};

struct AnimCurve {
    std::string path;
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;  // at least one, in rising time

    Vec3 SampleVector(float t) const;
    Quat SampleRotation(float t) const;
};

struct AnimClip {
    std::string name;
    float length = 0.0f;
    std::vector<AnimCurve> curves;
};

struct AnimParameter {
    std::string name;
    AnimParameterType type = AnimParameterType::Bool;
    float default_value = 0.0f;  // bools as 0 or 1
};

struct AnimCondition {
    std::string parameter;
    AnimParameterType type = AnimParameterType::Bool;
    AnimConditionMode mode = AnimConditionMode::Trigger;
    float threshold = 0.0f;  // the bool as 0 or 1, or the number
};

struct AnimState {
    std::string name;
    int clip = -1;  // index into clips, -1 for none
    bool loop = false;
    float speed = 1.0f;
};

struct AnimTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool has_exit_time = false;
    float exit_time = 0.0f;
    float duration = 0.0f;
};

struct AnimatorController {
    std::string file;  // relative to the content folder, for messages
    std::vector<AnimParameter> parameters;
    std::vector<AnimClip> clips;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    int entry = 0;

    int FindState(const std::string& name) const;
    int FindClip(const std::string& name) const;
};

// Builds a controller from a parsed document; problems go to `diag` as
// "file: /json/pointer: reason". Null when there was any.
std::shared_ptr<const AnimatorController> ParseAnimatorController(const nlohmann::json& doc, Diagnostics& diag);

// Reads and parses `relative` (e.g. "anim/gate.json") of a content folder.
std::shared_ptr<const AnimatorController> LoadAnimatorController(const ContentLibrary& library,
                                                                 const std::string& relative, Diagnostics& diag);

// check-scenes over content/anim/*.json.
ContentCheck AnimatorControllerCheck();

}  // namespace ym

namespace ym {

class Animator;

// The engine's side of an Animator: its controller and its state machine.
struct AnimatorAccess {
    // Gives the animator a controller (tests, code-built objects); a started
    // animator begins again at the entry state.
    static void SetController(Animator& animator, std::shared_ptr<const AnimatorController> controller);
    static const AnimatorController* Controller(const Animator& animator);
    // Loads the animator's controller file; false with "file: /pointer: reason"
    // or the child path a clip names that is missing under the animator.
    static bool LoadFromField(Animator& animator, std::string& error);
};

}  // namespace ym
