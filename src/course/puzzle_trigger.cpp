/*
 * Picks the zone's role from its object's name at each entry, then reparents the vehicle found by
 * tag, which need not be the object owning the collider.
 */
#include "course/puzzle_trigger.h"

#include "course/zone_support.h"
#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void PuzzleTrigger::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    const std::string& zone = gameObject().name();
    if (zone == object_names::In) {
        Debug::Log("In");
        if (GameObject* vehicle = course::FindPlayer()) vehicle->transform().SetParent(&transform());
    }
    if (zone == object_names::Out) {
        Debug::Log("Out");
        GameObject* vehicle = course::FindPlayer();
        GameObject* after = GameObject::Find(object_names::CarPosAfterPuzzle);
        // Both objects must exist; otherwise the vehicle keeps its present parent.
        if (vehicle && after) vehicle->transform().SetParent(&after->transform());
    }
}

}  // namespace ym

YM_REGISTER(ym::PuzzleTrigger, [](auto&) {});
