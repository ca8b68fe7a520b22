/*
 * Describes a box collider to the physics code and tells whether a shape built earlier still
 * matches its fields.
 */
#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

detail::ShapeDesc BoxCollider::shape_desc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeDesc::Type::Box;
    d.center = center;
    d.size = size;
    d.trigger = isTrigger;
    return d;
}

// Compares the same four values that shape_desc fills in; a field added there has to be compared
// here too.
bool BoxCollider::SameShape(const detail::ShapeDesc& built) const {
    return built.type == detail::ShapeDesc::Type::Box && built.trigger == isTrigger &&
           detail::SameBits(built.center, center) && detail::SameBits(built.size, size);
}

}  // namespace ym

YM_REGISTER(ym::BoxCollider, [](auto& t) {
    using ym::BoxCollider;
    t.Field("isTrigger", &BoxCollider::isTrigger);
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
});
