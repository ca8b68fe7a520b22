#pragma once
// Animators: parameters the game sets ("isWalk", "IsDead", "isOpen",
// "isClose") and a small state machine from scene data that plays clips of
// keyframed child transforms (a gate arm swinging open, a walk cycle).
//
// Parameters are bools, ints, floats and triggers. A trigger stays set until
// a transition consumes it or ResetTrigger clears it. Setting a parameter the
// controller does not declare adds it, so game code never fails on a name.
//
// The state machine comes from the controller file named by `controller`
// (content/anim/*.json): its states, transitions and clips. It runs after
// Update (in LateUpdate) on scaled game time, so it stands still at time
// scale 0; the entry state's first pose is set when the animator starts.
#include <map>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/registry.h"

namespace ym {

struct AnimatorController;  // the parsed controller file (engine/anim)
struct AnimatorPlayback;    // where the state machine stands

class Animator : public Component {
public:
    YM_COMPONENT(Animator)

    Animator();
    ~Animator() override;

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const { return Read(bools_, name, false); }
    void SetInteger(const std::string& name, int value) { ints_[name] = value; }
    int GetInteger(const std::string& name) const { return Read(ints_, name, 0); }
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const { return Read(floats_, name, 0.0f); }
    void SetTrigger(const std::string& name) { triggers_[name] = true; }
    void ResetTrigger(const std::string& name) { triggers_[name] = false; }
    bool IsTriggerSet(const std::string& name) const { return Read(triggers_, name, false); }

    // The state playing now; empty without a controller.
    std::string current_state() const;
    bool IsInState(const std::string& name) const { return !name.empty() && current_state() == name; }
    // Seconds of (speed-scaled) game time spent in the current state.
    float state_time() const;

    // Playback speed of the state machine; 0 holds the pose.
    float speed = 1.0f;
    // The controller file: states, transitions and clips.
    AnimationRef controller;

    void Start() override;
    void LateUpdate() override;

protected:
    // For the state machine: takes a set trigger, returns whether it was set.
    bool ConsumeTrigger(const std::string& name) {
        auto it = triggers_.find(name);
        if (it == triggers_.end() || !it->second) return false;
        it->second = false;
        return true;
    }

private:
    friend struct AnimatorAccess;  // engine/anim: loads the controller, runs the states

    template <class Map, class V>
    static V Read(const Map& map, const std::string& name, V fallback) {
        auto it = map.find(name);
        return it == map.end() ? fallback : it->second;
    }

    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    std::map<std::string, bool> triggers_;
    std::shared_ptr<const AnimatorController> definition_;
    std::unique_ptr<AnimatorPlayback> playback_;
};

}  // namespace ym
