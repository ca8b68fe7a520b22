#pragma once
// Components with button-callable methods, for the UI tests.
#include <string>
#include <vector>

#include "platform/component.h"

namespace ym::test {

// A component with button-callable methods, as the game's handlers have.
class UiCallProbe : public Component {
public:
    YM_COMPONENT(UiCallProbe)
    void StartTimer() { log.push_back("StartTimer"); }
    void SelectControlScheme(int32_t index) { log.push_back("SelectControlScheme " + std::to_string(index)); }
    void SetVolume(float v) { log.push_back("SetVolume " + std::to_string(v)); }
    void OpenScene(std::string name) { log.push_back("OpenScene " + name); }
    std::vector<std::string> log;
};

// Not registered: buttons cannot call into it.
class UiUnregisteredProbe : public Component {
public:
    YM_COMPONENT(UiUnregisteredProbe)
    void StartTimer() {}
};

}  // namespace ym::test
