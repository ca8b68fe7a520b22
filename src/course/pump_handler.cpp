/*
 * Finds the nozzle once at start, then moves it between two local positions: a traffic car's entry
 * lowers it and schedules LateCall, which raises it.
 */
#include "course/pump_handler.h"

#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void PumpHandler::Start() {
    Pump.Reset(GameObject::Find(object_names::PumpFill));
    MoveNozzle(kRaised);
}

void PumpHandler::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::AICar)) return;
    Debug::Log("Petrol Pump");
    MoveNozzle(kFilling);
    Invoke(&PumpHandler::LateCall, 7.0f);
}

void PumpHandler::LateCall() { MoveNozzle(kRaised); }

void PumpHandler::MoveNozzle(const Vec3& local) {
    // Without a nozzle object the move is skipped.
    if (GameObject* nozzle = Pump.get()) nozzle->transform().set_local_position(local);
}

}  // namespace ym

YM_REGISTER(ym::PumpHandler, [](auto& t) { t.Field("Pump", &ym::PumpHandler::Pump); });
