#pragma once
// Draws the 3D part of a frame: every enabled MeshRenderer of the world that
// an enabled camera sees (cameras in depth order), nearest first, then the sky
// behind them, then the transparent draws farthest first; lit by the sun with
// a shadow map fitted to the view, ambient fill and fog, in the detail of the
// quality level. Each mesh's sub-mesh is one draw call.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl_api.h"

#include "engine/render/gl/frame_report.h"
#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/still_batcher.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/material.h"
#include "engine/render/render_quality.h"
#include "platform/render.h"

namespace ym {
class World;
class Camera;
}

namespace ym::gl {

class SceneRenderer {
public:
    explicit SceneRenderer(TextureCache& textures);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // False with the reason when the shaders did not build.
    bool Init(std::string& error);
    void set_quality(RenderQuality quality);
    // Readies the current quality's shaders for drawing into `framebuffer`
    // (of the frame's sample count), so that no frame pays for it later.
    void Prewarm(GLuint framebuffer);
    // Into the bound framebuffer, `width` x `height` pixels.
    void Draw(World& world, int width, int height, GLuint framebuffer, FrameReport& report);
    // One triangle over the whole bound framebuffer, each pixel lit by the sun
    // and an ambient fill: the yardstick frame times are divided by.
    void DrawLitFill();

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> owner;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::vector<std::pair<uint32_t, uint32_t>> submeshes;  // first index, index count
        Vec3 centre{0.0f};  // bounding sphere in the mesh's space
        float radius = 0.0f;
        Vec3 half_size{0.0f};       // of the mesh's box, round `centre`
        float longest_edge = 0.0f;  // of any triangle, in the mesh's space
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
        float longest_edge;  // in world units
        float lowest, highest;  // the world heights its box spans
        bool casts_shadow;
        bool transparent;
        bool receives_shadow;
        bool water;
        // A batch's far mesh (without its small parts), or none; `far_empty`
        // when beyond the far distance it draws nothing at all.
        GpuMesh* far_mesh = nullptr;
        bool far_empty = false;
        bool draw_far = false;  // this camera's choice
    };
    struct Environment;
    // What a draw's program does beyond lighting (bits of a variant number).
    enum LitFeature : int { kTextured = 1, kShadowed = 2, kPixelFog = 4, kWater = 8, kLitVariants = 16 };

    // The lit program of the current quality for these features, built at its first use.
    ShaderProgram* Lit(int features, std::string& error);
    // Builds (and readies for drawing) every program of the current quality.
    bool BuildLitPrograms(std::string& error);

    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    const MaterialSlot* MaterialFor(const MaterialRef& ref);
    void Collect(World& world);
    // The draws of one mesh: one per sub-mesh, with `materials` or else `only` for all.
    void AddItem(const void* owner, const std::shared_ptr<const Mesh>& mesh, const Mat4& model,
                 const std::vector<MaterialRef>* materials, const MaterialSlot* only, bool casts_shadow,
                 bool receives_shadow = true);
    bool MakeShadowMap(int size, std::string& error);
    // The light's view over what `view` sees within the shadow distance, and the casters over it.
    void FitShadowMap(const Camera& view, Environment& env);
    void DrawShadowMap(const Environment& env, FrameReport& report);
    void DrawSky(const Mat4& view_proj, const Environment& env, FrameReport& report);
    void DrawCamera(Camera& camera, const Environment& env, bool with_sky, FrameReport& report);
    void DropUnusedMeshes();

    TextureCache* textures_;
    std::unique_ptr<ShaderProgram> lit_[3][kLitVariants];  // by quality and features
    ShaderProgram depth_, sky_, fill_;
    RenderQuality quality_ = RenderQuality::High;
    int shadow_size_ = 0;
    int viewport_height_ = 1;
    GLuint empty_vao_ = 0;
    GLuint fill_vao_ = 0, fill_vbo_ = 0;
    GLuint shadow_fbo_ = 0, shadow_tex_ = 0;
    GLuint sky_gradient_ = 0;  // the sky's colour by the view ray's height, for these two colours
    Vec3 sky_zenith_{0.0f}, sky_horizon_{0.0f};
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::string, MaterialSlot> materials_;
    MaterialSlot default_material_;
    MaterialSlot colours_material_;  // the merged draws of plain colours: their vertex colours
    std::vector<DrawItem> items_;
    // By item as collected, read only while choosing what merges (the merge
    // then drops items without these two following).
    std::vector<const void*> owners_;                   // the object, or none for a batch
    std::vector<std::shared_ptr<const Mesh>> sources_;
    std::vector<StillBatcher::Part> parts_;
    StillBatcher batcher_;
    std::vector<uint32_t> casters_;                     // into items_, this frame's shadow map
    std::vector<std::pair<float, uint32_t>> visible_;  // view depth, index into items_
    long frames_ = 0;
};

}  // namespace ym::gl
