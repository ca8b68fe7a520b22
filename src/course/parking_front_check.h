#pragma once
// The parking bay proper. While the player's vehicle is inside, the bay brakes
// it, hides the level's driving buttons and walks its passengers to their drop
// points; every physics step of the stay starts a check that wakes
// finalStopTime seconds later and, once the accumulated stay is longer than
// finalStopTime, hides the bay's marking and reports the park. Stays add up
// over visits; nothing resets them while the level runs.
#include <vector>

#include "course/zone_support.h"
#include "level/course_links.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace ym {

class ParkingFrontCheck : public Component, public InstanceAccessor<ParkingFrontCheck>, public WrongParkFlag {
public:
    YM_COMPONENT(ParkingFrontCheck)

    bool isWrongParkFront = false;  // only the display's WallHitImageHide writes it
    Ref<GameObject> player;         // the vehicle tagged "Player", from LateCall on
    std::vector<Ref<GameObject>> DropUpObjects;  // passengers getting off here
    std::vector<Ref<GameObject>> Droppoint;      // each passenger's goal, by index
    float finalStopTime = 1.5f;     // seconds of stay the bay asks for

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

    void LateCall();
    Sequence PlayerVisibility();
    void ClearWrongPark() override { isWrongParkFront = false; }

    float stay_time() const { return staytime; }

private:
    float staytime = 0.0f;
    std::vector<Ref<Animator>> animatorList;
    Ref<Rigidbody> player_body_;  // player's body, kept between steps
    Ref<Renderer> marking_;
};

}  // namespace ym
