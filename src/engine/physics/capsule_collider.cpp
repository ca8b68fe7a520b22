/*
 * Describes the capsule's current fields as a ShapeDesc, and compares an earlier description with
 * them to tell whether the built shape is still good. A field missing from the comparison could
 * change without the difference being seen.
 */
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

detail::ShapeDesc CapsuleCollider::shape_desc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeDesc::Type::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    d.trigger = isTrigger;
    return d;
}

// The type is compared too, so a box description does not match a capsule even if the shared
// fields agree.
bool CapsuleCollider::SameShape(const detail::ShapeDesc& built) const {
    return built.type == detail::ShapeDesc::Type::Capsule && built.trigger == isTrigger &&
           detail::SameBits(built.center, center) && detail::SameBits(built.radius, radius) &&
           detail::SameBits(built.height, height) && built.direction == direction;
}

}  // namespace ym

YM_REGISTER(ym::CapsuleCollider, [](auto& t) {
    using ym::CapsuleCollider;
    t.Field("isTrigger", &CapsuleCollider::isTrigger);
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
});
