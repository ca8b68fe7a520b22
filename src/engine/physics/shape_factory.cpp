/*
 * Turns a collider's shape description and scale into a Bullet shape inside a ShapeHolder. The
 * scale is baked into sizes and vertices, so a new scale needs a new Build. Box, sphere and
 * capsule clamp degenerate sizes, while a bad mesh returns null with the reason in error. For a
 * mesh the holder also owns the arrays that the Bullet shape reads in place, so it must live as
 * long as the shape is in use.
 */
#include "engine/physics/shape_factory.h"

#include <algorithm>
#include <cmath>

namespace ym {

namespace {

// Degenerate sizes would give Bullet shapes with no volume.
float Extent(float v) { return std::max(std::fabs(v), 1e-4f); }

float MaxOf(float a, float b) { return std::max(Extent(a), Extent(b)); }

}  // namespace

std::unique_ptr<ShapeHolder> ShapeFactory::Build(const detail::ShapeDesc& desc, const Vec3& scale,
                                                 const Collider& collider, std::string& error) {
    auto holder = std::make_unique<ShapeHolder>();
    using Type = detail::ShapeDesc::Type;
    switch (desc.type) {
        case Type::Box: {
            // The sign is dropped after multiplying, so size 1 at scale -2 gives a half extent of
            // 1.
            btVector3 half(Extent(desc.size.x * scale.x) * 0.5f, Extent(desc.size.y * scale.y) * 0.5f,
                           Extent(desc.size.z * scale.z) * 0.5f);
            auto box = std::make_unique<btBoxShape>(half);
            // The margin lives inside a box; keep it smaller than thin boxes.
            float smallest = std::min({half.x(), half.y(), half.z()});
            // A smallest half extent of 0.1 gives a margin of 0.025; from 0.16 up the cap of 0.04
            // holds.
            box->setMargin(std::min(0.04f, smallest * 0.25f));
            holder->shape = std::move(box);
            break;
        }
        case Type::Sphere: {
            // A sphere can't be stretched, so the largest axis wins: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            float s = std::max({Extent(scale.x), Extent(scale.y), Extent(scale.z)});
            holder->shape = std::make_unique<btSphereShape>(Extent(desc.radius) * s);
            break;
        }
        case Type::Capsule: {
            int axis = std::clamp(desc.direction, 0, 2);
            float along = Extent(scale[axis]);
            float across = axis == 0 ? MaxOf(scale.y, scale.z) : axis == 1 ? MaxOf(scale.x, scale.z) : MaxOf(scale.x, scale.y);
            float radius = Extent(desc.radius) * across;
            // The height includes both caps, but Bullet wants only the part between them: height 2
            // and radius 0.5 leave 1. A height below the diameter leaves 0, which is a sphere.
            float cylinder = std::max(0.0f, Extent(desc.height) * along - 2.0f * radius);
            if (axis == 0)
                holder->shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 1)
                holder->shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            else
                holder->shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        }
        case Type::Mesh: {
            const auto* mesh = dynamic_cast<const MeshCollider*>(&collider);
            if (!mesh || mesh->indices().size() < 3 || mesh->indices().size() % 3 != 0) {
                error = "has no triangles";
                return nullptr;
            }
            // Checked before anything is copied, as Bullet would follow a bad index past the end
            // of the vertex array.
            for (uint32_t i : mesh->indices())
                if (i >= mesh->vertices().size()) {
                    error = "has a triangle index past its vertices";
                    return nullptr;
                }
            for (const Vec3& v : mesh->vertices()) {
                Vec3 p = v * scale;
                holder->mesh_vertices.insert(holder->mesh_vertices.end(), {p.x, p.y, p.z});
            }
            for (uint32_t i : mesh->indices()) holder->mesh_indices.push_back(static_cast<int>(i));
            // Bullet keeps these pointers and copies nothing, so both vectors must be complete by
            // now and must not grow afterwards.
            holder->mesh_array = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(holder->mesh_indices.size() / 3), holder->mesh_indices.data(), 3 * sizeof(int),
                static_cast<int>(mesh->vertices().size()), holder->mesh_vertices.data(), 3 * sizeof(btScalar));
            holder->shape = std::make_unique<btBvhTriangleMeshShape>(holder->mesh_array.get(), true);
            break;
        }
    }
    return holder;
}

}  // namespace ym
