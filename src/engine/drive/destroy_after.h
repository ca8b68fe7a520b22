#pragma once
// Removes its object after `seconds` of game time: one-shot sounds that clean up after themselves.
#include "platform/component.h"

namespace ym {

class DestroyAfter : public Component {
public:
    YM_COMPONENT(DestroyAfter)
    explicit DestroyAfter(float after = 0.0f) : seconds(after) {}
    float seconds;
    void Awake() override;

private:
    void Remove();
};

}  // namespace ym
