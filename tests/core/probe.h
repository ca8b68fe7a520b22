#pragma once
// A component that records every lifecycle call as "<object>.<Call>" into a shared log.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/engine.h"

namespace ym::test {

inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

class Probe : public Component {
public:
    YM_COMPONENT(Probe)
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    void Note(const std::string& call) { CallLog().push_back(gameObject().name() + "." + call); }
};

// Only Update; counts it.
class Counter : public Component {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

// Calls of one object, in order, from the shared log.
inline std::vector<std::string> CallsOf(const std::string& object) {
    std::vector<std::string> out;
    for (auto& e : CallLog())
        if (e.rfind(object + ".", 0) == 0) out.push_back(e.substr(object.size() + 1));
    return out;
}

inline int IndexOf(const std::string& entry) {
    auto& log = CallLog();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i] == entry) return static_cast<int>(i);
    return -1;
}

}  // namespace ym::test
