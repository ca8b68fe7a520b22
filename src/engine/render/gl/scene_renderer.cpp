/*
 * Turns the world's objects into a sorted list of draws, then renders that list from the light
 * into a depth map, where shadows are on, and through each enabled camera. Draw runs the frame:
 * Collect fills items_ with pointers into the mesh and material caches, the light and settings go
 * into an Environment, and both passes read the two. Init must succeed before the first Draw, with
 * the GL context current. Stale meshes are dropped before Collect, since the items point at cache
 * entries.
 */
#include "engine/render/gl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/debug.h"
#include "platform/game_object.h"

namespace ym::gl {
namespace {

// The attribute locations must match the order in which Upload lays out its four attributes. The
// world position is computed once and feeds the fog, the light-space position and the clip
// position.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_light_vp;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_light;
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = u_normal_matrix * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    v_light = u_light_vp * w;
    gl_Position = u_view_proj * w;
}
)";

const char* kLitFragment = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_light;
out vec4 o_color;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform bool u_use_vertex_color;
uniform bool u_use_texture;
uniform sampler2D u_texture;
uniform sampler2DShadow u_shadow_map;
uniform bool u_shadows;
uniform float u_shadow_strength;
uniform float u_shadow_texel;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform vec3 u_camera_pos;

float Lit(vec3 n) {
    if (!u_shadows) return 1.0;
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - clamp(dot(n, -u_light_dir), 0.0, 1.0));
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(u_shadow_map, vec3(p.xy + vec2(float(x), float(y)) * u_shadow_texel, p.z - bias));
    return mix(1.0, sum / 9.0, u_shadow_strength);
}

void main() {
    vec4 base = u_color;
    if (u_use_vertex_color) base *= v_color;
    if (u_use_texture) base *= texture(u_texture, v_uv);
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
    float facing = max(dot(n, -u_light_dir), 0.0);
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 c = base.rgb * (ambient + u_light_color * facing * Lit(n)) + u_emission;
    float d = length(v_world - u_camera_pos) * u_fog_density;
    c = mix(c, u_fog_color, clamp(1.0 - exp(-d * d), 0.0, 1.0));
    o_color = vec4(pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)), base.a);
}
)";

const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
uniform mat4 u_model;
uniform mat4 u_light_vp;
void main() { gl_Position = u_light_vp * u_model * vec4(a_pos, 1.0); }
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// One triangle over the whole screen; each pixel looks up its view ray.
const char* kSkyVertex = R"(#version 300 es
out vec2 v_ndc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    v_ndc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Unprojects the pixel at the near and far ends of the clip volume; the difference is the view
// ray, so no camera position is needed. At dir.y = 0.5 the blend towards the zenith is already 1 -
// 0.5^4 = 0.94. Below the horizon the colour darkens, reaching 70% at dir.y = -1/3.
const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_inverse_view_proj;
uniform vec3 u_zenith;
uniform vec3 u_horizon;
void main() {
    vec4 a = u_inverse_view_proj * vec4(v_ndc, -1.0, 1.0);
    vec4 b = u_inverse_view_proj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    // Blue comes in quickly above the horizon, so a chase view looking slightly
    // down still shows a blue sky, without a pale band at the horizon.
    vec3 c = dir.y >= 0.0 ? mix(u_horizon, u_zenith, 1.0 - pow(1.0 - dir.y, 4.0)) : u_horizon * (1.0 - 0.3 * clamp(-dir.y * 3.0, 0.0, 1.0));
    o_color = vec4(pow(c, vec3(1.0 / 2.2)), 1.0);
}
)";

// The six planes of a view-projection's clip volume (GL clip space), each
// (normal, distance) with the inside positive.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        const glm::mat4 t = glm::transpose(vp);  // rows of vp as columns
        for (int i = 0; i < 3; ++i) {
            // Inside means -w <= x <= w in clip space, and likewise for y and z. Row 3 plus row i
            // gives the plane of the lower bound, row 3 minus row i that of the upper.
            planes[2 * i] = t[3] + t[i];
            planes[2 * i + 1] = t[3] - t[i];
        }
        // Unit normals make dot + w a distance in world units, which Overlaps can compare with a
        // radius.
        for (Vec4& p : planes) p /= glm::length(Vec3(p));
    }
    // Rejects a sphere that lies wholly behind one plane: 3 units outside with radius 2 gives -3 <
    // -2 and is dropped, with radius 4 it stays. Near a corner a sphere out of view can still
    // pass, which only costs a draw.
    bool Overlaps(const Vec3& centre, float radius) const {
        for (const Vec4& p : planes)
            if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
};

}  // namespace

// The frame's light, sky and fog, read from the scene once per frame.
struct SceneRenderer::Environment {
    Vec3 light_dir{0.0f, -1.0f, 0.0f};  // the way the light travels
    Vec3 light_color{1.0f};
    bool shadows = true;
    float shadow_strength = 0.75f;
    float shadow_distance = 60.0f;
    Mat4 light_vp{1.0f};
    // The scene's RenderSettings, or their defaults.
    struct {
        Vec4 skyZenith, skyHorizon, ambientSky, ambientGround, fogColor;
        float fogDensity;
    } settings;
    void Read(const RenderSettings& s) {
        settings = {s.skyZenith, s.skyHorizon, s.ambientSky, s.ambientGround, s.fogColor, s.fogDensity};
    }
};

SceneRenderer::SceneRenderer(TextureCache& textures) : textures_(&textures) {}

SceneRenderer::~SceneRenderer() {
    for (auto& [key, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
}

bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Build(kLitVertex, kLitFragment, error) || !depth_.Build(kDepthVertex, kDepthFragment, error) ||
        !sky_.Build(kSkyVertex, kSkyFragment, error))
        return false;
    // Bound for the sky triangle, which makes its corners from gl_VertexID and reads no
    // attributes.
    glGenVertexArrays(1, &empty_vao_);

    glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The shader's sampler2DShadow needs comparison mode. A lookup gives 1, lit, where the pixel's
    // depth is less than or equal to the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadow_fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map's framebuffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    default_material_.material = std::shared_ptr<const Material>(&DefaultMaterial(), [](const Material*) {});
    default_material_.id = 0;
    return true;
}

// Returns the cached buffers of a mesh, filling them on first use; a mesh's contents are taken as
// fixed from then on. The key is an address, so the weak owner tells whether the entry still
// belongs to this very mesh. Later insertions leave the returned pointer valid, because an
// unordered_map does not move its elements.
SceneRenderer::GpuMesh* SceneRenderer::Upload(const std::shared_ptr<const Mesh>& mesh) {
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        if (it->second.owner.lock() == mesh) return &it->second;
        // A new mesh where a freed one lived: upload again.
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        meshes_.erase(it);
    }
    const Mesh& m = *mesh;
    std::vector<float> data;
    data.reserve(m.vertices.size() * 12);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < m.uv.size() ? m.uv[i] : Vec2(0);
        const Vec4 c = i < m.colors.size() ? m.colors[i] : Vec4(1);
        data.insert(data.end(), {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z, n.x, n.y, n.z, uv.x, uv.y, c.r,
                                 c.g, c.b, c.a});
    }
    std::vector<uint32_t> indices;
    GpuMesh g;
    g.owner = mesh;
    if (!m.vertices.empty()) {
        Vec3 lo = m.vertices[0], hi = m.vertices[0];
        for (const Vec3& v : m.vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        g.centre = (lo + hi) * 0.5f;
        for (const Vec3& v : m.vertices) g.radius = std::max(g.radius, glm::distance(v, g.centre));
    }
    for (const auto& sub : m.submeshes) {
        // Taken before the indices are added, so the size is this sub-mesh's first index:
        // sub-meshes of 6 and 3 indices become (0, 6) and (6, 3). Bad indices are replaced rather
        // than dropped, which keeps the counts right.
        g.submeshes.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(sub.size()));
        for (uint32_t index : sub)
            if (index < m.vertices.size()) indices.push_back(index);
            else indices.push_back(0);  // a bad index draws a degenerate corner, never reads past the buffer
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        // The offsets come out as 0, 12, 24 and 32 bytes within a stride of 48.
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<size_t>(sizes[a]) * sizeof(float);
    }
    glBindVertexArray(0);
    return &meshes_.emplace(mesh.get(), std::move(g)).first->second;
}

// Loads a material on the first use of its path. A failed load is cached as well, with the
// default's look, so its message is logged once and not every frame.
const SceneRenderer::MaterialSlot* SceneRenderer::MaterialFor(const MaterialRef& ref) {
    if (ref.empty()) return &default_material_;
    auto it = materials_.find(ref.path);
    if (it == materials_.end()) {
        MaterialSlot slot;
        std::string error;
        slot.material = LoadMaterial(ref.path, ref.file, error);
        if (!slot.material) {
            Debug::Log("material: " + error + "; drawing it plain grey");
            slot.material = default_material_.material;
        }
        slot.id = static_cast<uint32_t>(materials_.size() + 1);
        slot.texture = textures_->Get(slot.material->texture_file);
        it = materials_.emplace(ref.path, std::move(slot)).first;
    }
    return &it->second;
}

// Rebuilds items_ with one entry per non-empty sub-mesh. Nothing is culled by position here,
// because the light and each camera see different parts of the list.
void SceneRenderer::Collect(World& world) {
    items_.clear();
    world.ForEachObject(false, [this](GameObject& o) {
        auto* renderer = o.GetComponent<MeshRenderer>();
        if (!renderer || !renderer->enabled()) return true;
        auto* filter = o.GetComponent<MeshFilter>();
        if (!filter) return true;
        const auto& mesh = filter->shared_mesh();
        if (!mesh || mesh->vertices.empty()) return true;
        GpuMesh* gpu = Upload(mesh);
        const Mat4 model = o.transform().local_to_world();
        // The columns' lengths are the axis scales, and the largest keeps the sphere around an
        // unevenly stretched mesh: a scale of (1, 3, 2) turns radius 2 into 6.
        const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const Vec3 centre = Vec3(model * Vec4(gpu->centre, 1.0f));
        const float radius = gpu->radius * scale;
        for (uint32_t s = 0; s < gpu->submeshes.size(); ++s) {
            if (gpu->submeshes[s].second == 0) continue;
            const auto& mats = renderer->materials;
            // Sub-meshes beyond the material list reuse its last entry: with two materials,
            // sub-meshes 0, 1 and 2 take materials 0, 1 and 1.
            const MaterialSlot* slot =
                MaterialFor(mats.empty() ? MaterialRef{} : mats[std::min<size_t>(s, mats.size() - 1)]);
            items_.push_back({slot, gpu, s, model, centre, radius, renderer->castShadows, slot->material->color.a < 1.0f});
        }
        return true;
    });
    // Opaque first, then by material and mesh, so state changes stay few.
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.material->id != b.material->id) return a.material->id < b.material->id;
        return a.mesh < b.mesh;
    });
}

// Fills the depth map from the light's side; env.light_vp must be set first. It leaves its own
// framebuffer and viewport in place, which Draw replaces before the camera passes.
void SceneRenderer::DrawShadowMap(const Environment& env, FrameReport& report) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // Back faces into the map, which keeps acne off lit faces.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glUseProgram(depth_.id());
    glUniformMatrix4fv(depth_.Uniform("u_light_vp"), 1, GL_FALSE, glm::value_ptr(env.light_vp));
    const GLint model_loc = depth_.Uniform("u_model");
    const GpuMesh* bound = nullptr;
    const Frustum box(env.light_vp);
    for (const DrawItem& d : items_) {
        // The list is culled against the light's box, not the camera's view, so objects out of
        // sight can still throw shadows into it.
        if (!d.casts_shadow || d.transparent || !box.Overlaps(d.centre, d.radius)) continue;
        if (d.mesh != bound) {
            glBindVertexArray(d.mesh->vao);
            bound = d.mesh;
        }
        glUniformMatrix4fv(model_loc, 1, GL_FALSE, glm::value_ptr(d.model));
        const auto [first, count] = d.mesh->submeshes[d.submesh];
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
        ++report.shadow_draw_calls;
    }
    glCullFace(GL_BACK);
}

// Draws the list through one camera. The first camera paints the sky, which covers the whole
// viewport and so stands in for a colour clear; later ones clear depth only and draw over what is
// there.
void SceneRenderer::DrawCamera(Camera& camera, const Environment& env, bool clear_colour, FrameReport& report) {
    const Mat4 view_proj = camera.projection() * camera.world_to_camera();
    const auto& s = env.settings;
    if (clear_colour) {
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(sky_.id());
        const Mat4 inverse = glm::inverse(view_proj);
        glUniformMatrix4fv(sky_.Uniform("u_inverse_view_proj"), 1, GL_FALSE, glm::value_ptr(inverse));
        glUniform3fv(sky_.Uniform("u_zenith"), 1, glm::value_ptr(Vec3(s.skyZenith)));
        glUniform3fv(sky_.Uniform("u_horizon"), 1, glm::value_ptr(Vec3(s.skyHorizon)));
        glBindVertexArray(empty_vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++report.scene_draw_calls;
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles are clockwise seen from outside (a left-handed space).
    glFrontFace(GL_CW);

    glUseProgram(lit_.id());
    glUniformMatrix4fv(lit_.Uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniformMatrix4fv(lit_.Uniform("u_light_vp"), 1, GL_FALSE, glm::value_ptr(env.light_vp));
    glUniform3fv(lit_.Uniform("u_light_dir"), 1, glm::value_ptr(env.light_dir));
    glUniform3fv(lit_.Uniform("u_light_color"), 1, glm::value_ptr(env.light_color));
    glUniform1i(lit_.Uniform("u_shadows"), env.shadows ? 1 : 0);
    glUniform1f(lit_.Uniform("u_shadow_strength"), env.shadow_strength);
    glUniform1f(lit_.Uniform("u_shadow_texel"), 1.0f / kShadowMapSize);
    glUniform3fv(lit_.Uniform("u_ambient_sky"), 1, glm::value_ptr(Vec3(s.ambientSky)));
    glUniform3fv(lit_.Uniform("u_ambient_ground"), 1, glm::value_ptr(Vec3(s.ambientGround)));
    glUniform3fv(lit_.Uniform("u_fog_color"), 1, glm::value_ptr(Vec3(s.fogColor)));
    glUniform1f(lit_.Uniform("u_fog_density"), s.fogDensity);
    glUniform3fv(lit_.Uniform("u_camera_pos"), 1, glm::value_ptr(camera.transform().position()));
    // The two samplers have different types, so GL requires separate texture units: 0 for the
    // material's texture, 1 for the shadow map.
    glUniform1i(lit_.Uniform("u_texture"), 0);
    glUniform1i(lit_.Uniform("u_shadow_map"), 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glActiveTexture(GL_TEXTURE0);

    const GLint model_loc = lit_.Uniform("u_model"), normal_loc = lit_.Uniform("u_normal_matrix");
    const GLint color_loc = lit_.Uniform("u_color"), emission_loc = lit_.Uniform("u_emission");
    const GLint vc_loc = lit_.Uniform("u_use_vertex_color"), tex_loc = lit_.Uniform("u_use_texture");
    const MaterialSlot* bound_material = nullptr;
    const GpuMesh* bound_mesh = nullptr;
    bool blending = false;
    const Frustum view(view_proj);
    for (const DrawItem& d : items_) {
        if (!view.Overlaps(d.centre, d.radius)) continue;
        // Collect put opaque items first, so blending is switched on at most once here.
        // Transparent surfaces are still tested against depth but do not write it, so one cannot
        // hide another drawn after it.
        if (d.transparent != blending) {
            blending = d.transparent;
            if (blending) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
        }
        if (d.material != bound_material) {
            const Material& m = *d.material->material;
            glUniform4fv(color_loc, 1, glm::value_ptr(m.color));
            glUniform3fv(emission_loc, 1, glm::value_ptr(m.emission));
            glUniform1i(vc_loc, m.vertex_color ? 1 : 0);
            glUniform1i(tex_loc, d.material->texture ? 1 : 0);
            if (d.material->texture) glBindTexture(GL_TEXTURE_2D, d.material->texture);
            bound_material = d.material;
        }
        if (d.mesh != bound_mesh) {
            glBindVertexArray(d.mesh->vao);
            bound_mesh = d.mesh;
        }
        glUniformMatrix4fv(model_loc, 1, GL_FALSE, glm::value_ptr(d.model));
        // The inverse transpose keeps normals at right angles to a stretched surface. With scale
        // (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) and the tangent (1, -1, 0) becomes
        // (2, -1, 0): their dot product is 1 - 1 = 0.
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(normal_loc, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        const auto [first, count] = d.mesh->submeshes[d.submesh];
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
        ++report.scene_draw_calls;
        report.triangles += count / 3;
    }
    glDisable(GL_BLEND);
    // glClear obeys the depth mask, so leaving it off would keep the next camera's depth clear
    // from doing anything.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Frees the buffers of meshes that nobody owns any more. erase returns the next entry, so the loop
// advances by itself only when nothing was removed.
void SceneRenderer::DropUnusedMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void SceneRenderer::Draw(World& world, int width, int height, GLuint framebuffer, FrameReport& report) {
    // Runs every 120th frame and before Collect, so no item drawn this frame can point at an entry
    // dropped here.
    if (++frames_ % 120 == 0) DropUnusedMeshes();
    Collect(world);

    std::vector<Camera*> cameras;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->enabled()) cameras.push_back(c);
    // Lower depth draws first, and cameras of equal depth keep the order they were found in.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    Environment env;
    if (auto* s = FindObjectOfType<RenderSettings>()) env.Read(*s);
    else env.Read(RenderSettings{});
    Light* light = nullptr;
    for (Light* l : FindObjectsOfType<Light>())
        if (l->enabled()) {
            light = l;
            break;
        }
    if (light) {
        env.light_dir = light->transform().forward();
        env.light_color = Vec3(light->color) * light->intensity;
        env.shadows = light->shadows;
        env.shadow_strength = light->shadowStrength;
        env.shadow_distance = light->shadowDistance;
    } else {
        // A warm sun 45 degrees up when the scene has none.
        env.light_dir = math::Euler(45.0f, 30.0f, 0.0f) * math::kForward;
        env.light_color = Vec3(1.0f, 0.93f, 0.82f) * 1.1f;
    }

    // The map is fitted to a single camera, the main one if there is one, else the lowest in
    // depth; all cameras then share it.
    Camera* view = Camera::main();
    if (!view && !cameras.empty()) view = cameras.front();
    if (env.shadows && view) {
        // The shadow map covers a square around the part of the view nearest
        // the camera, snapped to whole texels so that edges do not crawl.
        const float radius = env.shadow_distance * 0.6f;
        const Vec3 focus = view->transform().position() + view->transform().forward() * (env.shadow_distance * 0.4f);
        // A light travelling almost straight up or down is parallel to the usual up vector, which
        // would leave the rotation undefined, so forward takes its place.
        const Quat light_rotation = math::LookRotation(env.light_dir, std::fabs(env.light_dir.y) > 0.99f ? math::kForward : math::kUp);
        const Mat4 to_light = glm::mat4_cast(glm::inverse(light_rotation));
        Vec3 centre = Vec3(to_light * Vec4(focus, 1.0f));
        // At radius 36 a texel is 72 / 2048 = 0.0352 units wide; a centre at x = 1.0 is 28.4
        // texels and snaps to 28, or 0.984.
        const float texel = 2.0f * radius / kShadowMapSize;
        centre.x = std::floor(centre.x / texel) * texel;
        centre.y = std::floor(centre.y / texel) * texel;
        const float depth = 400.0f;
        // Moves the origin 200 units back towards the light, so the focus lies halfway into the
        // 400-unit depth range and casters between it and the sun are caught.
        const Mat4 view_m = glm::translate(Mat4(1.0f), -(centre - Vec3(0, 0, depth * 0.5f))) * to_light;
        // The ortho matrix looks along negative z, while in light space the light travels along
        // positive z, so the scale flips it. The focus at z = 200 becomes -200 and lands on clip
        // depth 0.
        const Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.0f, depth) * glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
        env.light_vp = proj * view_m;
        DrawShadowMap(env, report);
    } else {
        // Without a map drawn this frame the lit shader must not sample one, so a missing camera
        // turns shadows off as well.
        env.shadows = false;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // With no camera the target still gets a defined picture: the horizon colour, with the same
    // gamma the shaders apply, since a clear bypasses them.
    if (cameras.empty()) {
        const Vec3 c = glm::pow(Vec3(env.settings.skyHorizon), Vec3(1.0f / 2.2f));
        glClearColor(c.r, c.g, c.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    bool first = true;
    for (Camera* c : cameras) {
        DrawCamera(*c, env, first, report);
        first = false;
    }
}

}  // namespace ym::gl
