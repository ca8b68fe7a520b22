#pragma once
// A traffic car's body trigger (tagged "AITrigger"): touching an object tagged
// "AICollider" removes the whole car for the rest of the level.
#include "platform/engine.h"

namespace ym {

class CarBodyCollisionCheck : public Component {
public:
    YM_COMPONENT(CarBodyCollisionCheck)

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace ym
