/*
 * Latches two flags from the markers that enter the trigger. The handler only raises them, so
 * isParkingBackDone stays set after the marker has left, while isWrongParkBack holds until
 * ClearWrongPark is called.
 */
#include "course/parking_back_check.h"

#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void ParkingBackCheck::OnTriggerEnter(Collider& other) {
    const GameObject& o = other.gameObject();
    if (o.CompareTag(tags::CarBack)) {
        Debug::Log("BackCollided");
        isParkingBackDone = true;
    }
    if (o.CompareTag(tags::CarFront)) {
        Debug::Log("WrongPark");
        isWrongParkBack = true;
    }
}

}  // namespace ym

YM_REGISTER(ym::ParkingBackCheck, [](auto& t) {
    t.Field("isParkingBackDone", &ym::ParkingBackCheck::isParkingBackDone);
    t.Field("isWrongParkBack", &ym::ParkingBackCheck::isWrongParkBack);
});
