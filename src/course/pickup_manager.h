#pragma once
// A stop: holds the player's vehicle while the stop's passengers walk to the
// door, and releases it once the vehicle has stood inside for longer than
// busStopDuaration seconds in all. Works like the parking bay's front zone,
// except that a served stop releases the vehicle instead of ending the level,
// and leaving the zone brakes the vehicle.
#include <vector>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ym {

class pickupManager : public Component {
public:
    YM_COMPONENT(pickupManager)

    Ref<GameObject> player;  // the vehicle tagged "Player", from LateCall on
    std::vector<Ref<GameObject>> PickUpObjects;  // passengers waiting here
    int32_t busStopDuaration = 8;  // seconds of stay the stop asks for
    Ref<GameObject> doorPoint;     // where every passenger walks to

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void LateCall();
    Sequence PlayerVisibility();

    float stay_time() const { return staytime; }

private:
    std::vector<Ref<Animator>> animatorList;
    float staytime = 0.0f;
    Ref<Rigidbody> player_body_;  // player's body, kept between steps
    Ref<Renderer> marking_;
};

}  // namespace ym
