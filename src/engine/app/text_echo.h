#pragma once
// A development aid for headless runs: logs the text of the Text component on
// its object every frame, as "<label>: <text>", so a run's output shows what
// the screen showed.
#include <string>

#include "platform/component.h"

namespace ym {

class TextEcho : public Component {
public:
    YM_COMPONENT(TextEcho)
    std::string label = "text";
    void LateUpdate() override;
};

}  // namespace ym
