#pragma once
// A wall of a parking bay: shows the wall-hit warning in every physics step in
// which the player's vehicle touches it, and the level's run loses a star. It
// neither fails the level nor stops the bay's checks.
#include "platform/engine.h"

namespace ym {

class ParkingWallCheckCollider : public Component {
public:
    YM_COMPONENT(ParkingWallCheckCollider)

    void OnTriggerStay(Collider& other) override;
};

}  // namespace ym
