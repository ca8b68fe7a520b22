#include "course/car_body_collision_check.h"

#include "course/course_names.h"
#include "course/zone_support.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void CarBodyCollisionCheck::OnTriggerEnter(Collider& other) {
    if (!gameObject().CompareTag(course::AITriggerTag) || !other.gameObject().CompareTag(course::AIColliderTag)) return;
    if (GameObject* car = course::CarrierOf(*this)) car->SetActive(false);
}

}  // namespace ym

YM_REGISTER(ym::CarBodyCollisionCheck, [](auto&) {});
