#pragma once
// Draws the 3D part of a frame: the sky, then every enabled MeshRenderer of
// the world through each enabled camera (in depth order), lit by the sun with
// its shadow map, ambient fill and fog. Draws are sorted by material, then by
// mesh; each mesh's sub-mesh is one draw call.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/gl/frame_report.h"
#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/material.h"
#include "platform/render.h"

namespace ym {
class World;
class Camera;
}

namespace ym::gl {

class SceneRenderer {
public:
    static constexpr int kShadowMapSize = 2048;

    explicit SceneRenderer(TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // False with the reason when the shaders did not build.
    bool Init(std::string& error);
    // Into the bound framebuffer, `width` x `height` pixels.
    void Draw(World& world, int width, int height, GLuint framebuffer, FrameReport& report);

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<std::pair<uint32_t, uint32_t>> submeshes;  // first index, index count
        Vec3 centre{0.0f};  // bounding sphere in the mesh's space
        float radius = 0.0f;
    };
    struct MaterialSlot {
        std::shared_ptr<const Material> material;
        uint32_t id = 0;
        GLuint texture = 0;
    };
    struct DrawItem {
        const MaterialSlot* material;
        GpuMesh* mesh;
        uint32_t submesh;
        Mat4 model;
        Vec3 centre;   // bounding sphere in world space
        float radius;
        bool casts_shadow;
        bool transparent;
    };
    struct Environment;

    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    const MaterialSlot* MaterialFor(const MaterialRef& ref);
    void Collect(World& world);
    void DrawShadowMap(const Environment& env, FrameReport& report);
    void DrawCamera(Camera& camera, const Environment& env, bool clear_colour, FrameReport& report);
    void DropUnusedMeshes();

    TextureCache* textures_;
    ShaderProgram lit_, depth_, sky_;
    GLuint empty_vao_ = 0;
    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::string, MaterialSlot> materials_;
    MaterialSlot default_material_;
    std::vector<DrawItem> items_;
    long frames_ = 0;
};

}  // namespace ym::gl
