#pragma once
// What is drawn: meshes on objects, with materials, under renderers that the
// game switches on and off (a bay's marking, far props). The drawing itself
// is the renderer's; everything here works headless.
#include <cstdint>
#include <memory>
#include <string>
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

// Holds the mesh an object shows. `mesh` names it in scene files (a
// "builtin:" shape: box, cylinder, sphere, plane, capsule, roundedbox); code
// may set a mesh it built itself, which then wins over the name.
class MeshFilter : public Component {
public:
    YM_COMPONENT(MeshFilter)

    MeshRef mesh;

    // The mesh that draws: the one set from code, else the named shape
    // (made on first use); nullptr when the name is unknown.
    const std::shared_ptr<const Mesh>& shared_mesh() const;
    void set_shared_mesh(std::shared_ptr<const Mesh> m) { shared_mesh_ = std::move(m); from_ref_.clear(); }

private:
    mutable std::shared_ptr<const Mesh> shared_mesh_;
    mutable std::string from_ref_;  // the name shared_mesh_ was made from; empty when set from code
};

// A built-in shape by name ("box", "cylinder", ...; the "builtin:" prefix is
// optional), or nullptr. Unit sized: a 1 m box, a 1 m wide and 2 m tall
// capsule and cylinder, a 10 m plane facing up.
std::shared_ptr<const Mesh> BuiltinMesh(const std::string& name);
// Whether BuiltinMesh knows the name, without making the shape.
bool IsBuiltinMesh(const std::string& name);

// One part of a mesh merge: a mesh and the matrix that places it.
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    Mat4 transform{1.0f};
};
// Merges meshes. With `merge_submeshes` all triangles go to one sub-mesh;
// otherwise each instance becomes one sub-mesh (its own sub-meshes merged),
// in order, so an instance without triangles leaves an empty sub-mesh.
std::shared_ptr<Mesh> CombineMeshes(const std::vector<CombineInstance>& parts, bool merge_submeshes);

// Base of everything that draws. A disabled renderer draws nothing; its
// object and the rest of its components go on as before.
class Renderer : public Component {
public:
    YM_COMPONENT(Renderer)

    // One material per sub-mesh; the last one repeats for extra sub-meshes.
    std::vector<MaterialRef> materials;
    bool castShadows = true;
    // Off for what lies far and wide (the land to the horizon): it is lit
    // without shadow lookups and leaves the shadow map fitted to the rest.
    bool receiveShadows = true;

    // The name of the material drawn on sub-mesh `index`, as the renderer
    // hands it out: its file's stem (or the built-in's name) with the suffix
    // " (Instance)", since each renderer draws its own copy. Empty when it has
    // no material.
    std::string MaterialName(size_t index = 0) const;
};

// Draws the MeshFilter of its object.
class MeshRenderer : public Renderer {
public:
    YM_COMPONENT(MeshRenderer)
};

// The sun: a directional light shining along its object's forward axis.
// The first enabled one lights the scene and casts the shadows.
class Light : public Component {
public:
    YM_COMPONENT(Light)

    Vec4 color{1.0f, 0.93f, 0.82f, 1.0f};  // linear RGB
    float intensity = 1.1f;
    bool shadows = true;
    float shadowStrength = 0.75f;  // 0 no shadow, 1 black shadow
    float shadowDistance = 60.0f;  // metres around the camera's view that cast shadows
};

// The scene's sky, ambient fill and fog. Without one the defaults below hold.
class RenderSettings : public Component {
public:
    YM_COMPONENT(RenderSettings)

    Vec4 skyZenith{0.16f, 0.38f, 0.78f, 1.0f};   // linear RGB
    Vec4 skyHorizon{0.72f, 0.82f, 0.90f, 1.0f};
    Vec4 ambientSky{0.34f, 0.40f, 0.52f, 1.0f};  // fill from above, cool
    Vec4 ambientGround{0.20f, 0.19f, 0.16f, 1.0f};
    Vec4 fogColor{0.72f, 0.82f, 0.90f, 1.0f};    // matches the horizon
    float fogDensity = 0.004f;                    // per metre, squared exponential
};

}  // namespace ym
