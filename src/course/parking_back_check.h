#pragma once
// The back of a parking bay: records which end of the vehicle reached it. No
// rule of the game reads these flags; whether the bay completes is the front
// zone's business alone.
#include "level/course_links.h"
#include "platform/engine.h"

namespace ym {

class ParkingBackCheck : public Component, public InstanceAccessor<ParkingBackCheck>, public WrongParkFlag {
public:
    YM_COMPONENT(ParkingBackCheck)

    bool isParkingBackDone = false;  // a "CarBack" marker entered
    bool isWrongParkBack = false;    // a "CarFront" marker entered; the display's WallHitImageHide clears it

    void OnTriggerEnter(Collider& other) override;
    void ClearWrongPark() override { isWrongParkBack = false; }
};

}  // namespace ym
