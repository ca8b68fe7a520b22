#pragma once
// A save point: each pass of the player's vehicle raises the display's
// save-point count and records this point as the one to resume from.
#include "platform/engine.h"

namespace ym {

class SavePointSetter : public Component {
public:
    YM_COMPONENT(SavePointSetter)

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace ym
