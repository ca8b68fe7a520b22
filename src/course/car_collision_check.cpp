/*
 * Drives a path follower's speed from trigger contacts. The handlers only set the two direction
 * flags and restart lerp; Update turns these into a speed each frame, scaling the full speed that
 * Start read once. The flags exclude each other, and neither is cleared when a change is complete,
 * so Update goes on writing the end speed.
 */
#include "course/car_collision_check.h"

#include <cmath>

#include "course/zone_support.h"
#include "foundation/tags.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "presentation/move_on_editor_path.h"

namespace ym {

void CarCollisionCheck::Start() {
    GameObject* carrier = course::CarrierOf(*this);
    follower_.Reset(carrier ? carrier->GetComponent<MoveOnEditorPath>() : nullptr);
    if (MoveOnEditorPath* f = follower_.get()) prevSpeedVal = f->speed;
}

bool CarCollisionCheck::Qualifies(const Collider& other) const {
    if (gameObject().name() != object_names::Front) return false;
    const GameObject& o = other.gameObject();
    return o.CompareTag(tags::AICar) || o.CompareTag(tags::Player);
}

void CarCollisionCheck::OnTriggerEnter(Collider& other) {
    if (!Qualifies(other)) return;
    Debug::Log("Collided");
    lerp = 0.0f;
    isLerpToZero = true;
    isLerpToMax = false;
}

void CarCollisionCheck::OnTriggerStay(Collider& other) {
    if (isOnce || !Qualifies(other)) return;
    Debug::Log("ColliderIn");
    lerp = 0.0f;
    isLerpToZero = true;
    isLerpToMax = false;
    isOnce = true;
}

void CarCollisionCheck::OnTriggerExit(Collider& other) {
    // Cleared before the filter, so any collider that leaves re-arms the stay handler.
    isOnce = false;
    if (!Qualifies(other)) return;
    Debug::Log("ColliderExit");
    Invoke(&CarCollisionCheck::ChangeSpeed, 0.1f);
}

void CarCollisionCheck::ChangeSpeed() {
    lerp = 0.0f;
    isLerpToZero = false;
    isLerpToMax = true;
}

void CarCollisionCheck::Update() {
    if (!isLerpToZero && !isLerpToMax) return;
    MoveOnEditorPath* f = follower_.get();
    if (!f) return;
    lerp += Time::delta_time() * kChangeRate;
    const float t = math::Clamp01(lerp);
    const float value = isLerpToZero ? prevSpeedVal + (0.0f - prevSpeedVal) * t : prevSpeedVal * t;
    // With prevSpeedVal 7.5, after 0.5 s of slowing t is 0.45, value is 4.125 and the speed
    // becomes 4; speeding up ends at 7.
    f->speed = std::trunc(value);
}

}  // namespace ym

YM_REGISTER(ym::CarCollisionCheck, [](auto&) {});
