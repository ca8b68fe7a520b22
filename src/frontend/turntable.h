#pragma once
// The garage's turntable: turns its object slowly about the up axis, on the
// real clock, so the vehicle on it shows every side.
#include "platform/engine.h"

namespace ym {

class Turntable : public Component {
public:
    YM_COMPONENT(Turntable)

    float degreesPerSecond = 12.0f;

    void Update() override;
};

}  // namespace ym
