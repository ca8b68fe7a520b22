#include "platform/physics.h"
#include "platform/registry.h"

namespace ym {

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ++version_;  // the next step rebuilds the shape
    detail::ShapeWritten(*this);
}

detail::ShapeDesc MeshCollider::shape_desc() const {
    detail::ShapeDesc d;
    d.type = detail::ShapeDesc::Type::Mesh;
    d.center = center;
    d.mesh_version = version_;
    d.trigger = isTrigger;
    return d;
}

bool MeshCollider::SameShape(const detail::ShapeDesc& built) const {
    return built.type == detail::ShapeDesc::Type::Mesh && built.trigger == isTrigger &&
           detail::SameBits(built.center, center) && built.mesh_version == version_;
}

}  // namespace ym

// The triangles come from code for now; a mesh asset field joins them when meshes load.
YM_REGISTER(ym::MeshCollider, [](auto& t) {
    using ym::MeshCollider;
    t.Field("isTrigger", &MeshCollider::isTrigger);
    t.Field("center", &MeshCollider::center);
});
