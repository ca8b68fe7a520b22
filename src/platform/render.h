#pragma once
// What is drawn: meshes on objects, with materials, under renderers that the
// game switches on and off (a bay's marking, far props). The drawing itself
// is the renderer's; everything here works headless.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/registry.h"

namespace ym {

// Triangle mesh data in the owning object's local space. Each sub-mesh is a
// list of triangle indices drawn with the material of the same index.
struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;  // empty or one per vertex
    std::vector<Vec2> uv;       // empty or one per vertex
    std::vector<Vec4> colors;   // empty or one per vertex (linear RGBA)
    std::vector<std::vector<uint32_t>> submeshes;

    size_t triangle_count() const {
        size_t n = 0;
        for (const auto& s : submeshes) n += s.size() / 3;
        return n;
    }
};

// Holds the mesh an object shows. `mesh` names it in scene files (a content
// file or a "builtin:" shape); code may set a mesh it built itself.
class MeshFilter : public Component {
public:
    YM_COMPONENT(MeshFilter)

    MeshRef mesh;

    const std::shared_ptr<const Mesh>& shared_mesh() const { return shared_mesh_; }
    void set_shared_mesh(std::shared_ptr<const Mesh> m) { shared_mesh_ = std::move(m); }

private:
    std::shared_ptr<const Mesh> shared_mesh_;
};

// Base of everything that draws. A disabled renderer draws nothing; its
// object and the rest of its components go on as before.
class Renderer : public Component {
public:
    YM_COMPONENT(Renderer)

    // One material per sub-mesh; the last one repeats for extra sub-meshes.
    std::vector<MaterialRef> materials;
    bool castShadows = true;
};

// Draws the MeshFilter of its object.
class MeshRenderer : public Renderer {
public:
    YM_COMPONENT(MeshRenderer)
};

}  // namespace ym
