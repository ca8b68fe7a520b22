/*
 * Toggles one referenced object from a trigger zone. Start hides it whatever its state in the
 * scene; afterwards each Player-tagged contact sets the state outright, without counting contacts.
 * An unset reference makes every handler a no-op.
 */
#include "course/object_on.h"

#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void ObjectOn::Start() {
    if (GameObject* o = ObjectYouWantToShow.get()) o->SetActive(false);
}

void ObjectOn::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    if (GameObject* o = ObjectYouWantToShow.get()) o->SetActive(true);
}

void ObjectOn::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    Debug::Log("SetActiveFalse");
    if (GameObject* o = ObjectYouWantToShow.get()) o->SetActive(false);
}

}  // namespace ym

YM_REGISTER(ym::ObjectOn, [](auto& t) { t.Field("ObjectYouWantToShow", &ym::ObjectOn::ObjectYouWantToShow); });
