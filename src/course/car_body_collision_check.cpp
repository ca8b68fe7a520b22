/*
 * Deactivates the carrier found by CarrierOf when this trigger and the object it touches both bear
 * the expected tags; without a carrier nothing changes.
 */
#include "course/car_body_collision_check.h"

#include "course/zone_support.h"
#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void CarBodyCollisionCheck::OnTriggerEnter(Collider& other) {
    if (!gameObject().CompareTag(tags::AITrigger) || !other.gameObject().CompareTag(tags::AICollider)) return;
    if (GameObject* car = course::CarrierOf(*this)) car->SetActive(false);
}

}  // namespace ym

YM_REGISTER(ym::CarBodyCollisionCheck, [](auto&) {});
