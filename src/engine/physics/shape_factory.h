#pragma once
// Bullet shapes from collider descriptions, with the object's scale baked in.
#include <memory>
#include <string>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics.h"

namespace ym {

// A shape and whatever it points into (a triangle mesh keeps its arrays here).
struct ShapeHolder {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> mesh_vertices;
    std::vector<int> mesh_indices;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_array;
};

class ShapeFactory {
public:
    // nullptr with a reason when the description cannot be built.
    static std::unique_ptr<ShapeHolder> Build(const detail::ShapeDesc& desc, const Vec3& scale, const Collider& collider,
                                              std::string& error);
    // The collider's centre, scaled, in its object's space.
    static Vec3 ScaledCenter(const detail::ShapeDesc& desc, const Vec3& scale) { return desc.center * scale; }
};

}  // namespace ym
