#include "engine/render/gl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/debug.h"
#include "platform/game_object.h"
#include "platform/time.h"

namespace ym::gl {
namespace {

// The lit shader, built per quality level with these switches:
// SHADOW_TAPS (1, 4 or 9 depth comparisons, each filtered 2x2 by the sampler),
// PIXEL_AMBIENT (the sky/ground fill per pixel rather than per vertex, where
// it is linear in the normal anyway) and EXACT_GAMMA (the exact 1/2.2 power;
// otherwise a blend of two square roots within 1% of it); and per draw, one
// program for each set of what the draw needs: TEXTURED, SHADOWED (looks up
// the shadow map), PIXEL_FOG (fog per pixel, for draws whose triangles are too
// long for per-vertex fog to match it) and WATER (a surface of water: a moving
// sheen of ripples). What a draw does not need is left out of its program
// rather than switched off by a uniform: the software rasteriser runs both
// sides of a branch on every pixel.
const char* kLitVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform mat4 u_view_proj;
uniform mat4 u_light_vp;
uniform vec3 u_camera_pos;
uniform float u_fog_density;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
#if VERTEX_LIGHT
uniform vec4 u_color;
uniform float u_vertex_color;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec2 u_shadow_bias;
out vec3 v_fill;  // the surface's colour in the ambient fill
out vec3 v_sun;   // and in the sun, where no shadow falls
out float v_alpha;
#else
out vec3 v_normal;
out vec4 v_color;
#endif
#if PIXEL_FOG || WATER
out vec3 v_world;
#else
out float v_fog;
#endif
#if TEXTURED
out vec2 v_uv;
#endif
#if SHADOWED
out vec4 v_light;
#endif
#if !PIXEL_AMBIENT && !VERTEX_LIGHT
out vec3 v_ambient;
#endif
void main() {
    vec4 w = u_model * vec4(a_pos, 1.0);
#if VERTEX_LIGHT
    vec3 n = normalize(u_normal_matrix * a_normal);
    vec4 base = u_color * mix(vec4(1.0), a_color, u_vertex_color);
    float facing = max(dot(n, -u_light_dir), 0.0);
    v_fill = base.rgb * mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    v_sun = base.rgb * u_light_color * facing;
    v_alpha = base.a;
#else
    v_normal = u_normal_matrix * a_normal;
    v_color = a_color;
#endif
#if !PIXEL_AMBIENT && !VERTEX_LIGHT
    v_ambient = mix(u_ambient_ground, u_ambient_sky, normalize(v_normal).y * 0.5 + 0.5);
#endif
#if PIXEL_FOG || WATER
    v_world = w.xyz;
#else
    float d = length(w.xyz - u_camera_pos) * u_fog_density;
    v_fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
#endif
#if TEXTURED
    v_uv = a_uv;
#endif
#if SHADOWED
    v_light = u_light_vp * w;
#if VERTEX_LIGHT
    // The depth bias per corner: more on faces at a grazing angle to the sun.
    v_light.z -= (u_shadow_bias.x + u_shadow_bias.y * (1.0 - facing)) * 2.0 * v_light.w;
#endif
#endif
    gl_Position = u_view_proj * w;
}
)";

const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
#if VERTEX_LIGHT
in vec3 v_fill;
in vec3 v_sun;
in float v_alpha;
#else
in vec3 v_normal;
in vec4 v_color;
#endif
#if PIXEL_FOG || WATER
in vec3 v_world;
#else
in float v_fog;
#endif
#if TEXTURED
in vec2 v_uv;
uniform sampler2D u_texture;
#endif
#if SHADOWED
in vec4 v_light;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_strength;
uniform vec2 u_shadow_texel;
uniform vec2 u_shadow_bias;
#endif
#if !PIXEL_AMBIENT && !VERTEX_LIGHT
in vec3 v_ambient;
#endif
out vec4 o_color;
uniform vec4 u_color;
uniform vec3 u_emission;
uniform float u_vertex_color;  // 1: times the vertex colours, 0: not
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform vec3 u_camera_pos;
#if WATER
uniform float u_time;  // game seconds, wrapped
#endif

#if SHADOWED
float Lit(vec3 n) {
    vec3 p = v_light.xyz / v_light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if VERTEX_LIGHT
    float z = p.z;  // biased per corner
#else
    float bias = u_shadow_bias.x + u_shadow_bias.y * (1.0 - clamp(dot(n, -u_light_dir), 0.0, 1.0));
    float z = p.z - bias;
#endif
#if SHADOW_TAPS == 1
    float sum = texture(u_shadow_map, vec3(p.xy, z));
#elif SHADOW_TAPS == 4
    vec2 o = 0.75 * u_shadow_texel;
    float sum = 0.25 * (texture(u_shadow_map, vec3(p.xy + vec2(-o.x, -o.y), z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(o.x, -o.y), z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(-o.x, o.y), z)) +
                        texture(u_shadow_map, vec3(p.xy + vec2(o.x, o.y), z)));
#else
    float sum = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            sum += texture(u_shadow_map, vec3(p.xy + vec2(float(x), float(y)) * u_shadow_texel, z));
    sum /= 9.0;
#endif
    return mix(1.0, sum, u_shadow_strength);
}
#endif

void main() {
#if VERTEX_LIGHT
    // Lit per corner: the same on flat faces, which almost every mesh has.
#if SHADOWED
    float shade = Lit(vec3(0.0));
#else
    float shade = 1.0;
#endif
    vec3 c = v_fill + v_sun * shade;
    float alpha = v_alpha;
#if TEXTURED
    vec4 t = texture(u_texture, v_uv);
    c *= t.rgb;
    alpha *= t.a;
#endif
    c += u_emission;
#else
    vec4 base = u_color * mix(vec4(1.0), v_color, u_vertex_color);
#if TEXTURED
    base *= texture(u_texture, v_uv);
#endif
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
#if WATER
    // Faces looking up are open water: three trains of ripples, each moving
    // its own way, tilt the normal; the sky shows in it at a grazing view and
    // the sun glints off the crests.
    vec3 to_eye = normalize(u_camera_pos - v_world);
    float open = smoothstep(0.7, 0.95, n.y);
    vec2 q = v_world.xz;
    vec2 slope = 0.06 * cos(dot(q, vec2(0.61, 0.23)) + u_time * 1.7) * vec2(0.61, 0.23) +
                 0.05 * cos(dot(q, vec2(-0.29, 0.73)) + u_time * 1.3) * vec2(-0.29, 0.73) +
                 0.03 * cos(dot(q, vec2(1.37, -0.91)) + u_time * 2.9) * vec2(1.37, -0.91);
    n = normalize(n + open * vec3(-slope.x, 0.0, -slope.y) * 2.5);
    float grazing = 1.0 - max(dot(n, to_eye), 0.0);
    float sky = open * (0.15 + 0.55 * grazing * grazing * grazing);
    base.rgb = mix(base.rgb, u_ambient_sky * 1.4, sky);
    float glint = open * pow(max(dot(reflect(u_light_dir, n), to_eye), 0.0), 48.0);
#endif
    float facing = max(dot(n, -u_light_dir), 0.0);
#if SHADOWED
    float shade = Lit(n);
#else
    float shade = 1.0;
#endif
    float sun = facing * shade;
#if PIXEL_AMBIENT
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
#else
    vec3 ambient = v_ambient;
#endif
    vec3 c = base.rgb * (ambient + u_light_color * sun) + u_emission;
#if WATER
    c += u_light_color * (1.6 * glint * shade);
#endif
    float alpha = base.a;
#endif
#if PIXEL_FOG || WATER
    float d = length(v_world - u_camera_pos) * u_fog_density;
    float fog = clamp(1.0 - exp(-d * d), 0.0, 1.0);
#else
    float fog = v_fog;
#endif
    c = max(mix(c, u_fog_color, fog), vec3(0.0));
#if EXACT_GAMMA
    c = pow(c, vec3(1.0 / 2.2));
#else
    vec3 r = sqrt(c);
    c = 0.82 * r + 0.18 * sqrt(r);
#endif
    o_color = vec4(c, alpha);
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

// The yardstick: a surface lit by the sun and an ambient fill, per pixel.
const char* kFillVertex = R"(#version 300 es
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
out vec3 v_normal;
void main() {
    v_normal = a_normal;
    gl_Position = vec4(a_pos, 1.0);
}
)";

const char* kFillFragment = R"(#version 300 es
precision highp float;
in vec3 v_normal;
out vec4 o_color;
uniform vec4 u_color;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
void main() {
    vec3 n = normalize(v_normal);
    o_color = vec4(u_color.rgb * (u_ambient + u_light_color * max(dot(n, -u_light_dir), 0.0)), u_color.a);
}
)";

// One triangle over the whole screen. The view ray is exact when interpolated
// (the far point minus the near point is affine across the screen); each pixel
// looks its height up in the sky's gradient, made once per sky on the CPU.
const char* kSkyVertex = R"(#version 300 es
uniform mat4 u_inverse_view_proj;
out vec3 v_ray;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vec4 a = u_inverse_view_proj * vec4(p, -1.0, 1.0);
    vec4 b = u_inverse_view_proj * vec4(p, 1.0, 1.0);
    v_ray = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);  // at the far plane: only where nothing was drawn
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 v_ray;
out vec4 o_color;
uniform sampler2D u_gradient;  // by the ray's height, -1 (straight down) to 1
void main() {
    float y = v_ray.y * inversesqrt(dot(v_ray, v_ray));
    o_color = vec4(texture(u_gradient, vec2(y * 0.5 + 0.5, 0.5)).rgb, 1.0);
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
    Vec2 shadow_texel{1.0f / 2048.0f};
    Vec2 shadow_bias{0.0008f, 0.002f};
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
    if (fill_vao_) glDeleteVertexArrays(1, &fill_vao_);
    if (fill_vbo_) glDeleteBuffers(1, &fill_vbo_);
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
    if (sky_gradient_) glDeleteTextures(1, &sky_gradient_);
}

bool SceneRenderer::Init(std::string& error) {
    if (!BuildLitPrograms(error)) return false;
    if (!depth_.Build(kDepthVertex, kDepthFragment, error) ||
        !sky_.Build(kSkyVertex, kSkyFragment, error) || !fill_.Build(kFillVertex, kFillFragment, error))
        return false;
    glGenVertexArrays(1, &empty_vao_);

    if (!MakeShadowMap(DetailOf(quality_).shadow_map_size, error)) return false;
    default_material_.material = std::shared_ptr<const Material>(&DefaultMaterial(), [](const Material*) {});
    default_material_.id = 0;
    auto colours = std::make_shared<Material>();
    colours->name = "merged colours";
    colours->vertex_color = true;
    colours_material_.material = colours;
    return true;
}

ShaderProgram* SceneRenderer::Lit(int features, std::string& error) {
    auto& slot = lit_[static_cast<int>(quality_)][features];
    if (slot) return slot.get();
    const QualityDetail& detail = DetailOf(quality_);
    auto flag = [&](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
    const std::string head = "#version 300 es\n#define SHADOW_TAPS " + std::to_string(detail.shadow_taps) + "\n" +
                             flag("PIXEL_AMBIENT", detail.pixel_ambient) + flag("EXACT_GAMMA", detail.exact_gamma) +
                             flag("TEXTURED", features & kTextured) + flag("SHADOWED", features & kShadowed) +
                             flag("PIXEL_FOG", features & kPixelFog) + flag("WATER", features & kWater) +
                             flag("VERTEX_LIGHT", detail.vertex_light && !(features & kWater));
    auto program = std::make_unique<ShaderProgram>();
    if (!program->Build((head + kLitVertex).c_str(), (head + kLitFragment).c_str(), error)) return nullptr;
    glUseProgram(program->id());
    glUniform1i(program->Uniform("u_texture"), 0);
    glUniform1i(program->Uniform("u_shadow_map"), 1);
    slot = std::move(program);
    return slot.get();
}

bool SceneRenderer::BuildLitPrograms(std::string& error) {
    // Textured programs wait for their first draw: the shipped scenes have no
    // textured materials, and every program costs memory for its code.
    for (int f = 0; f < kLitVariants; ++f)
        if (!(f & kTextured) && !Lit(f, error)) return false;
    return true;
}

void SceneRenderer::set_quality(RenderQuality quality) {
    quality_ = quality;
    std::string error;
    if (!BuildLitPrograms(error)) Debug::Log("shaders: " + error);
    if (DetailOf(quality).shadow_map_size != shadow_size_ && !MakeShadowMap(DetailOf(quality).shadow_map_size, error))
        Debug::Log("shadows: " + error);
}

bool SceneRenderer::MakeShadowMap(int size, std::string& error) {
    if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
    if (shadow_tex_) glDeleteTextures(1, &shadow_tex_);
    shadow_size_ = size;
    glGenTextures(1, &shadow_tex_);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    // 16 bits: over the map's fitted depth range (tens of metres) a step is a few millimetres.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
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
    return true;
}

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
        g.half_size = (hi - lo) * 0.5f;
        for (const Vec3& v : m.vertices) g.radius = std::max(g.radius, glm::distance(v, g.centre));
    }
    for (const auto& sub : m.submeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3)
            for (int e = 0; e < 3; ++e) {
                const uint32_t a = sub[i + e], b = sub[i + (e + 1) % 3];
                if (a < m.vertices.size() && b < m.vertices.size())
                    g.longest_edge = std::max(g.longest_edge, glm::distance(m.vertices[a], m.vertices[b]));
            }
    for (const auto& sub : m.submeshes) {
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

void SceneRenderer::AddItem(const void* owner, const std::shared_ptr<const Mesh>& mesh, const Mat4& model,
                            const std::vector<MaterialRef>* materials, const MaterialSlot* only, bool casts_shadow,
                            bool receives_shadow) {
    GpuMesh* gpu = Upload(mesh);
    const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const Vec3 centre = Vec3(model * Vec4(gpu->centre, 1.0f));
    const float radius = gpu->radius * scale;
    // The world height the mesh's box spans.
    const float half_height = std::fabs(model[0][1]) * gpu->half_size.x + std::fabs(model[1][1]) * gpu->half_size.y +
                              std::fabs(model[2][1]) * gpu->half_size.z;
    for (uint32_t s = 0; s < gpu->submeshes.size(); ++s) {
        if (gpu->submeshes[s].second == 0) continue;
        const MaterialSlot* slot = only;
        if (!slot) {
            const auto& mats = *materials;
            slot = MaterialFor(mats.empty() ? MaterialRef{} : mats[std::min<size_t>(s, mats.size() - 1)]);
        }
        items_.push_back({slot, gpu, s, model, centre, radius, gpu->longest_edge * scale, centre.y - half_height,
                          centre.y + half_height, casts_shadow, slot->material->color.a < 1.0f, receives_shadow, slot->material->water});
        owners_.push_back(owner);
        sources_.push_back(mesh);
    }
}

void SceneRenderer::Collect(World& world) {
    items_.clear();
    owners_.clear();
    sources_.clear();
    world.ForEachObject(false, [this](GameObject& o) {
        auto* renderer = o.GetComponent<MeshRenderer>();
        if (!renderer || !renderer->enabled()) return true;
        auto* filter = o.GetComponent<MeshFilter>();
        if (!filter) return true;
        const auto& mesh = filter->shared_mesh();
        if (!mesh || mesh->vertices.empty()) return true;
        AddItem(&o, mesh, o.transform().local_to_world(), &renderer->materials, nullptr, renderer->castShadows,
                renderer->receiveShadows);
        return true;
    });
    // Still, opaque draws merged by patch and material (plain colours together).
    parts_.clear();
    std::vector<size_t> candidates;
    for (size_t i = 0; i < items_.size(); ++i) {
        const DrawItem& d = items_[i];
        if (d.transparent || !d.receives_shadow) continue;  // a batch receives shadows throughout
        const auto* owner = static_cast<const GameObject*>(owners_[i]);
        const Transform& root = const_cast<GameObject*>(owner)->transform().root();
        // A plain colour (no texture, no glow, no water) joins the patch's one
        // draw of plain colours, its colour baked into the merged mesh.
        const Material& m = *d.material->material;
        const bool plain = !d.material->texture && m.emission == Vec3(0.0f) && !m.water;
        parts_.push_back({owner, &root.gameObject(), sources_[i], d.model, root.local_to_world(),
                          plain ? &colours_material_ : d.material, d.casts_shadow, d.radius,
                          plain ? std::optional<Vec4>(m.color) : std::nullopt, m.vertex_color});
        candidates.push_back(i);
    }
    std::vector<bool> merged;
    std::vector<const StillBatcher::Batch*> batches;
    batcher_.Update(parts_, merged, batches);
    std::vector<bool> drop(items_.size(), false);
    for (size_t k = 0; k < candidates.size(); ++k) drop[candidates[k]] = merged[k];
    size_t kept = 0;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!drop[i]) items_[kept++] = items_[i];
    items_.resize(kept);
    for (const StillBatcher::Batch* b : batches) {
        AddItem(nullptr, b->mesh, b->model, nullptr, static_cast<const MaterialSlot*>(b->material), b->casts_shadow);
        if (!b->far_mesh) continue;
        DrawItem& d = items_.back();
        d.far_empty = b->far_mesh->vertices.empty();
        if (!d.far_empty) d.far_mesh = Upload(b->far_mesh);
    }
}

namespace {

constexpr float kLargeSlab = 20.0f;  // metres of bounding radius
constexpr float kThinSlab = 0.25f;   // metres from its lowest point to its highest

// How many pixels tall a sphere of `radius` at `depth` in front of the camera is.
float PixelsTall(float radius, float depth, float pixels_per_unit_at_one) {
    return 2.0f * radius * pixels_per_unit_at_one / std::max(depth, 0.1f);
}

}  // namespace

void SceneRenderer::FitShadowMap(const Camera& view, Environment& env) {
    // The light's frame: +z the way the light travels.
    const Quat light_rotation =
        math::LookRotation(env.light_dir, std::fabs(env.light_dir.y) > 0.99f ? math::kForward : math::kUp);
    const Mat4 to_light = glm::mat4_cast(glm::inverse(light_rotation));
    // The receivers: what the camera sees within the shadow distance, and the
    // height band they fill.
    const Mat4 view_proj = view.projection() * view.world_to_camera();
    const float far = std::min(env.shadow_distance, view.farClipPlane);
    const float near = view.nearClipPlane;
    const Frustum sight(view_proj);
    const Vec3 eye = view.transform().position();
    const Vec3 forward = view.transform().forward();
    float ylo = 1e30f, yhi = -1e30f;
    // The two lowest tops of the receivers, and whose the lowest is: a caster
    // can shade only what lies below its own top.
    float low_tops[2] = {1e30f, 1e30f};
    const DrawItem* lowest_top = nullptr;
    for (const DrawItem& d : items_) {
        if (d.transparent || !d.receives_shadow || !sight.Overlaps(d.centre, d.radius)) continue;
        if (glm::dot(d.centre - eye, forward) - d.radius > far) continue;
        ylo = std::min(ylo, d.lowest);
        yhi = std::max(yhi, d.highest);
        if (d.highest < low_tops[0]) {
            low_tops[1] = low_tops[0];
            low_tops[0] = d.highest;
            lowest_top = &d;
        } else {
            low_tops[1] = std::min(low_tops[1], d.highest);
        }
    }
    if (!(yhi >= ylo)) {
        env.shadows = false;
        return;
    }
    // The view's slice up to the shadow distance, cut to that band: its corners
    // inside the band and where its edges cross the band's planes.
    const Mat4 inverse = glm::inverse(view_proj);
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vec4 p = inverse * Vec4((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, -1.0f, 1.0f);
        const Vec3 dir = Vec3(p) / p.w - eye;
        const float along = glm::dot(dir, forward);
        corners[i] = eye + dir * (((i & 4) ? far : near) / std::max(along, 1e-4f));
    }
    Vec3 lo(1e30f), hi(-1e30f);
    auto take = [&](const Vec3& w) {
        const Vec3 l = Vec3(to_light * Vec4(w, 1.0f));
        lo = glm::min(lo, l);
        hi = glm::max(hi, l);
    };
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit <= 4; bit <<= 1) {
            if (i & bit) continue;  // each edge once, from its lower corner
            Vec3 a = corners[i], b = corners[i | bit];
            // Clip the edge to ylo <= y <= yhi.
            float t0 = 0.0f, t1 = 1.0f;
            const float dy = b.y - a.y;
            for (const auto& [plane, below] : {std::pair{ylo, true}, std::pair{yhi, false}}) {
                if (std::fabs(dy) < 1e-6f) {
                    if (below ? a.y < plane : a.y > plane) t0 = 2.0f;
                    continue;
                }
                const float t = (plane - a.y) / dy;
                if ((dy > 0) == below) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
            }
            if (t0 > t1) continue;
            take(a + (b - a) * t0);
            take(a + (b - a) * t1);
        }
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        env.shadows = false;
        return;
    }
    // Sizes in steps of 4 m and corners on whole texels, so that edges do not crawl as the view moves.
    const int size = shadow_size_;
    Vec2 half = 0.5f * Vec2(hi.x - lo.x, hi.y - lo.y);
    half = glm::ceil(half / 4.0f) * 4.0f;
    const Vec2 texel = 2.0f * half / static_cast<float>(size);
    Vec2 centre = 0.5f * Vec2(lo.x + hi.x, lo.y + hi.y);
    centre = glm::floor(centre / texel) * texel;
    // Casters: whatever stands over that rectangle, wherever it is along the light.
    float zlo = 1e30f, zhi = -1e30f;
    casters_.clear();
    const float min_caster = 1.5f * std::max(texel.x, texel.y);
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const DrawItem& d = items_[i];
        if (!d.casts_shadow || d.transparent || d.radius < min_caster * 0.5f) continue;
        // A large, thin slab (a road, a kerb line, water) shades only a strip
        // along its edges no wider than its thickness: below high, it casts none.
        if (!DetailOf(quality_).slab_shadows && d.radius > kLargeSlab && d.highest - d.lowest < kThinSlab) continue;
        // The ground: nothing else in view lies below its top.
        if (d.highest <= (&d == lowest_top ? low_tops[1] : low_tops[0]) + 0.01f) continue;
        const Vec3 l = Vec3(to_light * Vec4(d.centre, 1.0f));
        if (std::fabs(l.x - centre.x) > half.x + d.radius || std::fabs(l.y - centre.y) > half.y + d.radius) continue;
        casters_.push_back(i);
        zlo = std::min(zlo, l.z - d.radius);
        zhi = std::max(zhi, l.z + d.radius);
    }
    zlo = std::min(zlo, lo.z);
    zhi = hi.z;  // beyond the farthest receiver no depth is looked up
    if (casters_.empty() || !(zhi > zlo)) {
        env.shadows = false;
        return;
    }
    const float depth = zhi - zlo + 1.0f;
    const Mat4 view_m = glm::translate(Mat4(1.0f), -Vec3(centre.x, centre.y, zlo - 0.5f)) * to_light;
    const Mat4 proj = glm::ortho(-half.x, half.x, -half.y, half.y, 0.0f, depth) * glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
    env.light_vp = proj * view_m;
    env.shadow_texel = Vec2(1.0f / static_cast<float>(size));
    // The depth bias in metres along the light (constant, and more on faces at
    // a grazing angle to it), in the map's depth units.
    env.shadow_bias = Vec2(0.25f, 0.6f) / depth;
}

void SceneRenderer::DrawShadowMap(const Environment& env, FrameReport& report) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Back faces into the map, which keeps acne off lit faces.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glUseProgram(depth_.id());
    glUniformMatrix4fv(depth_.Uniform("u_light_vp"), 1, GL_FALSE, glm::value_ptr(env.light_vp));
    const GLint model_loc = depth_.Uniform("u_model");
    const GpuMesh* bound = nullptr;
    for (uint32_t i : casters_) {
        const DrawItem& d = items_[i];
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

void SceneRenderer::DrawSky(const Mat4& view_proj, const Environment& env, FrameReport& report) {
    const Vec3 zenith(env.settings.skyZenith), horizon(env.settings.skyHorizon);
    if (!sky_gradient_ || zenith != sky_zenith_ || horizon != sky_horizon_) {
        // Blue comes in quickly above the horizon, so a chase view looking
        // slightly down still shows a blue sky, without a pale band at the horizon.
        constexpr int kSteps = 512;
        std::vector<uint8_t> texels(kSteps * 4);
        for (int i = 0; i < kSteps; ++i) {
            const float y = 2.0f * (static_cast<float>(i) + 0.5f) / kSteps - 1.0f;
            const Vec3 c = y >= 0.0f ? glm::mix(horizon, zenith, 1.0f - std::pow(1.0f - y, 4.0f))
                                     : horizon * (1.0f - 0.3f * std::clamp(-y * 3.0f, 0.0f, 1.0f));
            const Vec3 g = glm::pow(glm::max(c, Vec3(0.0f)), Vec3(1.0f / 2.2f));
            for (int k = 0; k < 3; ++k)
                texels[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(g[k], 0.0f, 1.0f) * 255.0f));
            texels[i * 4 + 3] = 255;
        }
        if (!sky_gradient_) glGenTextures(1, &sky_gradient_);
        glBindTexture(GL_TEXTURE_2D, sky_gradient_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSteps, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        sky_zenith_ = zenith;
        sky_horizon_ = horizon;
    }
    // Behind everything: at the far plane, where the depth buffer is still clear.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id());
    const Mat4 inverse = glm::inverse(view_proj);
    glUniformMatrix4fv(sky_.Uniform("u_inverse_view_proj"), 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform1i(sky_.Uniform("u_gradient"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sky_gradient_);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++report.scene_draw_calls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::DrawCamera(Camera& camera, const Environment& env, bool with_sky, FrameReport& report) {
    const Mat4 view_proj = camera.projection() * camera.world_to_camera();
    const auto& s = env.settings;
    const QualityDetail& detail = DetailOf(quality_);
    glClear(GL_DEPTH_BUFFER_BIT);

    // What this camera sees, nearest first (the depth test then skips the
    // shading of whatever lies behind), transparent draws last, farthest first.
    // Objects smaller than a pixel or so are left out.
    const Vec3 eye = camera.transform().position();
    const Vec3 forward = camera.transform().forward();
    const float pixels_per_unit = camera.projection()[1][1] * 0.5f * static_cast<float>(viewport_height_);
    const float smallest = 1.5f / detail.lod_scale;
    const Frustum view(view_proj);
    // A batch whose nearest point lies beyond this draws its far mesh: each
    // part left out of it would be under `smallest` pixels there.
    const float far_depth = 2.0f * StillBatcher::kFarDetail * pixels_per_unit / smallest;
    visible_.clear();
    for (uint32_t i = 0; i < items_.size(); ++i) {
        DrawItem& d = items_[i];
        if (!view.Overlaps(d.centre, d.radius)) continue;
        const float depth = glm::dot(d.centre - eye, forward);
        if (depth > d.radius && PixelsTall(d.radius, depth, pixels_per_unit) < smallest) continue;
        d.draw_far = (d.far_mesh || d.far_empty) && depth - d.radius > far_depth;
        if (d.draw_far && d.far_empty) continue;
        visible_.push_back({depth, i});
    }
    std::sort(visible_.begin(), visible_.end(), [this](const std::pair<float, uint32_t>& a, const std::pair<float, uint32_t>& b) {
        const bool ta = items_[a.second].transparent, tb = items_[b.second].transparent;
        if (ta != tb) return !ta;
        // The far land (lit without shadows) goes after the other opaque draws:
        // it lies under the level's ground and around it, so drawn first it
        // would be shaded under the whole ground before the ground hid it.
        const bool fa = !ta && !items_[a.second].receives_shadow, fb = !tb && !items_[b.second].receives_shadow;
        if (fa != fb) return fb;
        return ta ? a.first > b.first : a.first < b.first;
    });

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles are clockwise seen from outside (a left-handed space).
    glFrontFace(GL_CW);

    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glActiveTexture(GL_TEXTURE0);

    // Per-vertex fog differs from per-pixel fog by less than a colour level
    // when no edge spans more than this (the fog's curve is nearly straight
    // over it, and no edge passes the camera far from both its ends).
    const float vertex_fog_edge = detail.pixel_fog ? -1.0f : 0.3f / std::max(s.fogDensity, 1e-6f);
    // Game time for the water's ripples, wrapped where every ripple repeats
    // (each one's speed times the period is a whole number of turns, near enough).
    const float ripple_time = static_cast<float>(std::fmod(Time::time(), 20.0 * math::kPi));
    // Each program gets the frame's uniforms the first time this pass uses it,
    // and its per-draw uniforms' places are looked up then, not at every switch.
    bool primed[kLitVariants] = {};
    struct DrawUniforms {
        GLint model, normal, color, emission, vertex_color;
    };
    DrawUniforms places[kLitVariants] = {};
    ShaderProgram* lit = nullptr;
    int lit_features = -1;
    GLint model_loc = -1, normal_loc = -1, color_loc = -1, emission_loc = -1, vc_loc = -1;
    auto use = [&](int features) {
        std::string error;
        ShaderProgram* program = Lit(features, error);
        if (!program) {
            Debug::Log("shaders: " + error);
            return false;
        }
        lit = program;
        lit_features = features;
        glUseProgram(lit->id());
        if (!primed[features]) {
            primed[features] = true;
            glUniformMatrix4fv(lit->Uniform("u_view_proj"), 1, GL_FALSE, glm::value_ptr(view_proj));
            glUniform3fv(lit->Uniform("u_light_dir"), 1, glm::value_ptr(env.light_dir));
            glUniform3fv(lit->Uniform("u_light_color"), 1, glm::value_ptr(env.light_color));
            glUniform3fv(lit->Uniform("u_ambient_sky"), 1, glm::value_ptr(Vec3(s.ambientSky)));
            glUniform3fv(lit->Uniform("u_ambient_ground"), 1, glm::value_ptr(Vec3(s.ambientGround)));
            glUniform3fv(lit->Uniform("u_fog_color"), 1, glm::value_ptr(Vec3(s.fogColor)));
            glUniform1f(lit->Uniform("u_fog_density"), s.fogDensity);
            glUniform3fv(lit->Uniform("u_camera_pos"), 1, glm::value_ptr(eye));
            if (features & kShadowed) {
                glUniformMatrix4fv(lit->Uniform("u_light_vp"), 1, GL_FALSE, glm::value_ptr(env.light_vp));
                glUniform1f(lit->Uniform("u_shadow_strength"), env.shadow_strength);
                glUniform2fv(lit->Uniform("u_shadow_texel"), 1, glm::value_ptr(env.shadow_texel));
                glUniform2fv(lit->Uniform("u_shadow_bias"), 1, glm::value_ptr(env.shadow_bias));
            }
            if (features & kWater) glUniform1f(lit->Uniform("u_time"), ripple_time);
            places[features] = {lit->Uniform("u_model"), lit->Uniform("u_normal_matrix"), lit->Uniform("u_color"),
                                lit->Uniform("u_emission"), lit->Uniform("u_vertex_color")};
        }
        const DrawUniforms& u = places[features];
        model_loc = u.model;
        normal_loc = u.normal;
        color_loc = u.color;
        emission_loc = u.emission;
        vc_loc = u.vertex_color;
        return true;
    };

    const MaterialSlot* bound_material = nullptr;
    const GpuMesh* bound_mesh = nullptr;
    bool blending = false, sky_drawn = !with_sky;
    for (const auto& [depth, index] : visible_) {
        const DrawItem& d = items_[index];
        if (d.transparent != blending) {
            if (!sky_drawn) {
                DrawSky(view_proj, env, report);
                lit_features = -1;
                sky_drawn = true;
            }
            blending = d.transparent;
            glEnable(GL_BLEND);
            // The colour blends; the frame's alpha stays opaque under a translucent draw.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            bound_mesh = nullptr;
        }
        const int features = (d.material->texture ? kTextured : 0) | (env.shadows && d.receives_shadow ? kShadowed : 0) |
                             (d.longest_edge < vertex_fog_edge ? 0 : kPixelFog) |
                             (d.water && !d.material->texture ? kWater : 0);
        if (features != lit_features) {
            if (!use(features)) continue;
            bound_material = nullptr;
        }
        if (d.material != bound_material) {
            const Material& m = *d.material->material;
            glUniform4fv(color_loc, 1, glm::value_ptr(m.color));
            glUniform3fv(emission_loc, 1, glm::value_ptr(m.emission));
            glUniform1f(vc_loc, m.vertex_color ? 1.0f : 0.0f);
            if (d.material->texture) glBindTexture(GL_TEXTURE_2D, d.material->texture);
            bound_material = d.material;
        }
        const GpuMesh* mesh = d.draw_far ? d.far_mesh : d.mesh;
        if (mesh != bound_mesh) {
            glBindVertexArray(mesh->vao);
            bound_mesh = mesh;
        }
        glUniformMatrix4fv(model_loc, 1, GL_FALSE, glm::value_ptr(d.model));
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(normal_loc, 1, GL_FALSE, glm::value_ptr(normal_matrix));
        const auto [first, count] = mesh->submeshes[d.submesh];
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(first) * sizeof(uint32_t)));
        ++report.scene_draw_calls;
        report.triangles += count / 3;
    }
    if (!sky_drawn) DrawSky(view_proj, env, report);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void SceneRenderer::DrawLitFill() {
    if (!fill_vao_) {
        // Two triangles over clip space, facing up, in the lit shader's vertex layout.
        const float v[] = {-1, -1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 3, -1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1,
                           -1, 3,  0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
        glGenVertexArrays(1, &fill_vao_);
        glBindVertexArray(fill_vao_);
        glGenBuffers(1, &fill_vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, fill_vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
        const int sizes[4] = {3, 3, 2, 4};
        size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, 12 * sizeof(float), reinterpret_cast<const void*>(offset));
            offset += static_cast<size_t>(sizes[a]) * sizeof(float);
        }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(fill_.id());
    glUniform4f(fill_.Uniform("u_color"), 0.5f, 0.6f, 0.4f, 1.0f);
    glUniform3f(fill_.Uniform("u_light_dir"), 0.3f, -0.8f, 0.5f);
    glUniform3f(fill_.Uniform("u_light_color"), 1.0f, 0.95f, 0.85f);
    glUniform3f(fill_.Uniform("u_ambient"), 0.4f, 0.45f, 0.5f);
    glBindVertexArray(fill_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void SceneRenderer::Prewarm(GLuint framebuffer) {
    // The rasteriser builds each program's code for each set of states at its
    // first draw; one pixel drawn in every state a frame uses does that now.
    DrawLitFill();  // makes the fill's buffers, which the warm-up draws reuse
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glViewport(0, 0, shadow_size_, shadow_size_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glUseProgram(depth_.id());
    glBindVertexArray(fill_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glCullFace(GL_BACK);
    glDisable(GL_CULL_FACE);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, 1, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadow_tex_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_->White());
    glBindVertexArray(fill_vao_);
    for (bool blend : {false, true}) {
        if (blend) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        for (const auto& program : lit_[static_cast<int>(quality_)]) {
            if (!program) continue;
            glUseProgram(program->id());
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    FrameReport unused;
    DrawSky(Mat4(1.0f), Environment{}, unused);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glFinish();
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
    if (++frames_ % 120 == 0) DropUnusedMeshes();
    Collect(world);

    std::vector<Camera*> cameras;
    for (Camera* c : FindObjectsOfType<Camera>())
        if (c->enabled()) cameras.push_back(c);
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

    Camera* view = Camera::main();
    if (!view && !cameras.empty()) view = cameras.front();
    viewport_height_ = height;
    if (env.shadows && view) FitShadowMap(*view, env);
    else env.shadows = false;
    if (env.shadows) DrawShadowMap(env, report);

    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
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
