/*
 * Forwards a button press to the vehicle's drive controller, which LateCall looks up once. If no
 * vehicle or controller is found at that moment, the reference is left null and presses are
 * ignored.
 */
#include "course/manual_reset.h"

#include "course/zone_support.h"
#include "platform/registry.h"

namespace ym {

void ManualReset::Start() { Invoke(&ManualReset::LateCall, 2.0f); }

void ManualReset::LateCall() {
    GameObject* vehicle = course::FindPlayer();
    Bus.Reset(vehicle);
    carController.Reset(vehicle ? vehicle->GetComponent<DriveController>() : nullptr);
}

void ManualReset::BtnManualReset() {
    if (DriveController* controller = carController.get()) controller->ManualReset();
}

}  // namespace ym

YM_REGISTER(ym::ManualReset, [](auto& t) {
    t.Field("carController", &ym::ManualReset::carController);
    t.Field("Bus", &ym::ManualReset::Bus);
    t.Method("BtnManualReset", &ym::ManualReset::BtnManualReset);
});
