#pragma once
// Animators: parameters the game sets ("isWalk", "IsDead", "isOpen",
// "isClose") and a small state machine from scene data that plays clips of
// keyframed child transforms (a gate arm swinging open, a walk cycle).
//
// Parameters are bools, ints, floats and triggers. A trigger stays set until
// a transition consumes it or ResetTrigger clears it. Setting a parameter the
// controller does not declare adds it, so game code never fails on a name.
#include <map>
#include <string>

#include "platform/component.h"

namespace ym {

class Animator : public Component {
public:
    YM_COMPONENT(Animator)

    void SetBool(const std::string& name, bool value) { bools_[name] = value; }
    bool GetBool(const std::string& name) const { return Read(bools_, name, false); }
    void SetInteger(const std::string& name, int value) { ints_[name] = value; }
    int GetInteger(const std::string& name) const { return Read(ints_, name, 0); }
    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const { return Read(floats_, name, 0.0f); }
    void SetTrigger(const std::string& name) { triggers_[name] = true; }
    void ResetTrigger(const std::string& name) { triggers_[name] = false; }
    bool IsTriggerSet(const std::string& name) const { return Read(triggers_, name, false); }

    // Playback speed of the state machine; 0 holds the pose.
    float speed = 1.0f;

protected:
    // For the state machine: takes a set trigger, returns whether it was set.
    bool ConsumeTrigger(const std::string& name) {
        auto it = triggers_.find(name);
        if (it == triggers_.end() || !it->second) return false;
        it->second = false;
        return true;
    }

private:
    template <class Map, class V>
    static V Read(const Map& map, const std::string& name, V fallback) {
        auto it = map.find(name);
        return it == map.end() ? fallback : it->second;
    }

    std::map<std::string, bool> bools_;
    std::map<std::string, int> ints_;
    std::map<std::string, float> floats_;
    std::map<std::string, bool> triggers_;
};

}  // namespace ym
