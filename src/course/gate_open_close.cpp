/*
 * Turns the vehicle's entry and exit into animator triggers, the opening delayed through Invoke
 * and the closing immediate. Contacts without the Player tag are ignored.
 */
#include "course/gate_open_close.h"

#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void GateOpenClose::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    Debug::Log("Cartrggered");
    Invoke(&GateOpenClose::LateCall, static_cast<float>(Delay));
}

void GateOpenClose::LateCall() {
    // The animator is fetched when the delay ends, not at entry; if there is none, nothing opens.
    if (Animator* a = anim.get()) a->SetTrigger(anim_params::isOpen);
}

void GateOpenClose::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    if (Animator* a = anim.get()) a->SetTrigger(anim_params::isClose);
    Debug::Log("InTrigggerExit");
}

}  // namespace ym

YM_REGISTER(ym::GateOpenClose, [](auto& t) {
    t.Field("anim", &ym::GateOpenClose::anim);
    t.Field("Delay", &ym::GateOpenClose::Delay);
});
