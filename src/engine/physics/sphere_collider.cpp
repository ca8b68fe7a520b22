/*
 * Describes a sphere collider as a ShapeDesc, checks whether an earlier description still matches
 * it, and registers its fields by name.
 */
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

detail::ShapeDesc SphereCollider::shape_desc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeDesc::Type::Sphere;
    d.center = center;
    d.radius = radius;
    d.trigger = isTrigger;
    return d;
}

// Compares each field that shape_desc() fills; one added there but not here would let its changes
// go unnoticed.
bool SphereCollider::SameShape(const detail::ShapeDesc& built) const {
    return built.type == detail::ShapeDesc::Type::Sphere && built.trigger == isTrigger &&
           detail::SameBits(built.center, center) && detail::SameBits(built.radius, radius);
}

}  // namespace ym

YM_REGISTER(ym::SphereCollider, [](auto& t) {
    using ym::SphereCollider;
    t.Field("isTrigger", &SphereCollider::isTrigger);
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
});
