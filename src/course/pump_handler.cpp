#include "course/pump_handler.h"

#include "course/course_names.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void PumpHandler::Start() {
    Pump.Reset(GameObject::Find(course::PumpFillName));
    MoveNozzle(kRaised);
}

void PumpHandler::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(course::AICarTag)) return;
    Debug::Log("Petrol Pump");
    MoveNozzle(kFilling);
    Invoke(&PumpHandler::LateCall, 7.0f);
}

void PumpHandler::LateCall() { MoveNozzle(kRaised); }

void PumpHandler::MoveNozzle(const Vec3& local) {
    if (GameObject* nozzle = Pump.get()) nozzle->transform().set_local_position(local);
}

}  // namespace ym

YM_REGISTER(ym::PumpHandler, [](auto& t) { t.Field("Pump", &ym::PumpHandler::Pump); });
