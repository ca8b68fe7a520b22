// The built-in shapes. Triangles are wound so that cross(b - a, c - a) points
// out of the shape (clockwise seen from outside in our left-handed space).
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render.h"

namespace ym {
namespace {

struct Builder {
    Mesh mesh;
    uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(uv);
        return static_cast<uint32_t>(mesh.vertices.size() - 1);
    }
    // Adds a triangle, flipping it if needed so that it faces `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
        const auto& v = mesh.vertices;
        if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), outward) < 0.0f) std::swap(b, c);
        auto& idx = mesh.submeshes[0];
        idx.insert(idx.end(), {a, b, c});
    }
    // A grid of (cols + 1) x (rows + 1) vertices from `at(u, v)`, u and v in 0..1.
    void Grid(int cols, int rows, const std::function<void(float, float, Vec3&, Vec3&)>& at) {
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                const float u = static_cast<float>(c) / cols, v = static_cast<float>(r) / rows;
                Vec3 p, n;
                at(u, v, p, n);
                Vertex(p, n, {u, v});
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const uint32_t i0 = base + r * (cols + 1) + c, i1 = i0 + 1, i2 = i0 + cols + 1, i3 = i2 + 1;
                const Vec3 out = mesh.normals[i0] + mesh.normals[i1] + mesh.normals[i2] + mesh.normals[i3];
                Triangle(i0, i1, i3, out);
                Triangle(i0, i3, i2, out);
            }
    }
    Builder() { mesh.submeshes.resize(1); }
};

// The six faces of a cube: normal, then the two in-face axes.
const Vec3 kFaces[6][3] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
};

Mesh Box() {
    Builder b;
    for (const auto& f : kFaces)
        b.Grid(1, 1, [&](float u, float v, Vec3& p, Vec3& n) {
            n = f[0];
            p = 0.5f * f[0] + (u - 0.5f) * f[1] + (v - 0.5f) * f[2];
        });
    return std::move(b.mesh);
}

// A 1 m cube whose edges are rounded with a radius of 0.12 m: each face's grid
// is pushed out from the inner box by the radius.
Mesh RoundedBox() {
    constexpr float kRadius = 0.12f, kInner = 0.5f - kRadius;
    constexpr int kBand = 3;  // grid steps across each rounded edge
    // Grid coordinates across a face: dense in the bands, one step across the flat middle.
    std::vector<float> coords;
    for (int i = 0; i <= kBand; ++i) coords.push_back(-0.5f + kRadius * static_cast<float>(i) / kBand);
    for (int i = kBand - 1; i >= 0; --i) coords.push_back(0.5f - kRadius * static_cast<float>(i) / kBand);
    const int steps = static_cast<int>(coords.size()) - 1;
    Builder b;
    for (const auto& f : kFaces)
        b.Grid(steps, steps, [&](float u, float v, Vec3& p, Vec3& n) {
            const float cu = coords[static_cast<size_t>(std::lround(u * steps))];
            const float cv = coords[static_cast<size_t>(std::lround(v * steps))];
            const Vec3 onCube = 0.5f * f[0] + cu * f[1] + cv * f[2];
            const Vec3 inner = glm::clamp(onCube, Vec3(-kInner), Vec3(kInner));
            n = glm::normalize(onCube - inner);
            p = inner + n * kRadius;
        });
    return std::move(b.mesh);
}

Mesh Plane() {
    Builder b;
    b.Grid(1, 1, [](float u, float v, Vec3& p, Vec3& n) {
        n = {0, 1, 0};
        p = {(u - 0.5f) * 10.0f, 0.0f, (v - 0.5f) * 10.0f};
    });
    return std::move(b.mesh);
}

// Radius 0.5 m, in `segments` round and `rings` from pole to pole.
Mesh Sphere(int segments = 24, int rings = 16) {
    Builder b;
    b.Grid(segments, rings, [](float u, float v, Vec3& p, Vec3& n) {
        const float lon = u * 2.0f * math::kPi, lat = (v - 0.5f) * math::kPi;
        n = {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
        p = 0.5f * n;
    });
    return std::move(b.mesh);
}

// Radius 0.5 m, 2 m tall, centred; the side is smooth, the caps flat (or left off).
Mesh Cylinder(int sides = 20, bool caps = true) {
    Builder b;
    b.Grid(sides, 1, [](float u, float v, Vec3& p, Vec3& n) {
        const float a = u * 2.0f * math::kPi;
        n = {std::sin(a), 0, std::cos(a)};
        p = {0.5f * n.x, v * 2.0f - 1.0f, 0.5f * n.z};
    });
    for (float y : {1.0f, -1.0f}) {
        if (!caps) break;
        const Vec3 n(0, y, 0);
        const uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i < sides; ++i) {
            const float a0 = static_cast<float>(i) / static_cast<float>(sides) * 2.0f * math::kPi;
            const float a1 = static_cast<float>(i + 1) / static_cast<float>(sides) * 2.0f * math::kPi;
            const uint32_t v0 = b.Vertex({0.5f * std::sin(a0), y, 0.5f * std::cos(a0)}, n,
                                         {0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)});
            const uint32_t v1 = b.Vertex({0.5f * std::sin(a1), y, 0.5f * std::cos(a1)}, n,
                                         {0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)});
            b.Triangle(centre, v0, v1, n);
        }
    }
    return std::move(b.mesh);
}

// Radius 0.5 m, 2 m tall overall: a sphere split at its equator and stretched apart.
Mesh Capsule() {
    Builder b;
    b.Grid(24, 17, [](float u, float v, Vec3& p, Vec3& n) {
        const float lon = u * 2.0f * math::kPi;
        // Rows 0..8 are the lower half-sphere, 9..17 the upper one; the band
        // between rows 8 and 9 is the straight side.
        const int row = static_cast<int>(std::lround(v * 17.0f));
        const bool upper = row >= 9;
        const float lat = (upper ? static_cast<float>(row - 9) / 8.0f : static_cast<float>(row) / 8.0f - 1.0f) * 0.5f * math::kPi;
        n = {std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
        p = 0.5f * n + Vec3(0, upper ? 0.5f : -0.5f, 0);
    });
    return std::move(b.mesh);
}

}  // namespace

std::shared_ptr<const Mesh> BuiltinMesh(const std::string& name) {
    std::string key = name.rfind("builtin:", 0) == 0 ? name.substr(8) : name;
    if (key == "cube") key = "box";
    // The shapes are constant data, made once and shared by every filter (and
    // so uploaded once); nothing of a run is kept here.
    static std::vector<std::pair<std::string, std::shared_ptr<const Mesh>>> made;
    for (const auto& [k, mesh] : made)
        if (k == key) return mesh;
    Mesh m;
    if (key == "box") m = Box();
    else if (key == "roundedbox") m = RoundedBox();
    else if (key == "plane") m = Plane();
    else if (key == "sphere") m = Sphere();
    else if (key == "cylinder") m = Cylinder();
    else if (key == "capsule") m = Capsule();
    // A tree's parts, low-poly since levels stand hundreds of trees: the crown
    // a sphere in 96 triangles (its shading keeps it round), the trunk six
    // sides without caps (the crown and the ground hide its ends).
    else if (key == "crown") m = Sphere(8, 6);
    else if (key == "trunk") m = Cylinder(6, false);
    else return nullptr;
    made.emplace_back(key, std::make_shared<const Mesh>(std::move(m)));
    return made.back().second;
}

std::shared_ptr<Mesh> CombineMeshes(const std::vector<CombineInstance>& parts, bool merge_submeshes) {
    auto out = std::make_shared<Mesh>();
    size_t vertex_total = 0;
    bool any_uv = false, any_color = false;
    for (const auto& p : parts)
        if (p.mesh) {
            vertex_total += p.mesh->vertices.size();
            any_uv |= !p.mesh->uv.empty();
            any_color |= !p.mesh->colors.empty();
        }
    out->vertices.reserve(vertex_total);
    out->normals.reserve(vertex_total);
    if (any_uv) out->uv.reserve(vertex_total);
    if (any_color) out->colors.reserve(vertex_total);
    out->submeshes.resize(merge_submeshes ? 1 : parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const Mesh* m = parts[i].mesh.get();
        if (!m) continue;
        const Mat4& t = parts[i].transform;
        const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(t)));
        const uint32_t base = static_cast<uint32_t>(out->vertices.size());
        for (size_t v = 0; v < m->vertices.size(); ++v) {
            out->vertices.push_back(Vec3(t * Vec4(m->vertices[v], 1.0f)));
            const Vec3 n = v < m->normals.size() ? normal_matrix * m->normals[v] : Vec3(0, 1, 0);
            out->normals.push_back(glm::length(n) > 0.0f ? glm::normalize(n) : n);
            if (any_uv) out->uv.push_back(v < m->uv.size() ? m->uv[v] : Vec2(0));
            if (any_color) out->colors.push_back(v < m->colors.size() ? m->colors[v] : Vec4(1));
        }
        auto& dst = out->submeshes[merge_submeshes ? 0 : i];
        for (const auto& sub : m->submeshes)
            for (uint32_t index : sub) dst.push_back(base + index);
    }
    return out;
}

}  // namespace ym
