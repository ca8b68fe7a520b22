// The built-in shapes. Triangles are wound so that cross(b - a, c - a) points
// out of the shape (clockwise seen from outside in our left-handed space).
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "engine/render/material.h"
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
    // A flat quad or triangle in one colour, facing `n` (a unit normal).
    void Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n, const Vec4& c) {
        const uint32_t a = Vertex(p0, n, {0, 0}), b = Vertex(p1, n, {1, 0}), cc = Vertex(p2, n, {1, 1}), d = Vertex(p3, n, {0, 1});
        mesh.colors.insert(mesh.colors.end(), 4, c);
        Triangle(a, b, cc, n);
        Triangle(a, cc, d, n);
    }
    void Tri(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& n, const Vec4& c) {
        const uint32_t a = Vertex(p0, n, {0, 0}), b = Vertex(p1, n, {1, 0}), cc = Vertex(p2, n, {1, 1});
        mesh.colors.insert(mesh.colors.end(), 3, c);
        Triangle(a, b, cc, n);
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


// A wheel of radius 0.5 m and 2 m wide along y, as the cylinder is, so that a
// tyre's transform places either: a tread of `lugs` raised blocks (in two
// staggered rows for a tractor's drive wheel), dark sidewalls, a light rim
// with spokes and a hub cap on both sides. Flat faces in vertex colours, so
// the whole wheel is one draw and its turning shows.
Mesh Wheel(int lugs, bool staggered, float depth, float rim) {
    Builder b;
    const Vec4 tyre = SrgbToLinear(Vec4(0.165f, 0.169f, 0.180f, 1)), wall = SrgbToLinear(Vec4(0.22f, 0.225f, 0.24f, 1));
    const Vec4 light = SrgbToLinear(Vec4(0.85f, 0.85f, 0.82f, 1)), hub = SrgbToLinear(Vec4(0.45f, 0.47f, 0.50f, 1));
    auto quad = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, const Vec4& c) { b.Quad(p0, p1, p2, p3, n, c); };
    auto at = [](float a, float r, float y) { return Vec3(r * std::sin(a), y, r * std::cos(a)); };
    auto radial = [](float a) { return Vec3(std::sin(a), 0, std::cos(a)); };
    auto tangent = [](float a) { return Vec3(std::cos(a), 0, -std::sin(a)); };
    const float R = 0.5f, Rg = R - depth, pitch = 2.0f * math::kPi / static_cast<float>(lugs), share = 0.55f;
    // The tread: per row, each lug's top, the groove after it, the two walls between and its ends.
    const int rows = staggered ? 2 : 1;
    for (int row = 0; row < rows; ++row) {
        const float y0 = rows == 1 ? -1.0f : (row == 0 ? -1.0f : 0.0f), y1 = rows == 1 ? 1.0f : y0 + 1.0f;
        const float phase = row == 1 ? pitch / 2 : 0.0f;
        for (int k = 0; k < lugs; ++k) {
            const float a0 = phase + static_cast<float>(k) * pitch, a1 = a0 + share * pitch, a2 = a0 + pitch;
            quad(at(a0, R, y0), at(a1, R, y0), at(a1, R, y1), at(a0, R, y1), radial((a0 + a1) / 2), tyre);
            quad(at(a1, Rg, y0), at(a2, Rg, y0), at(a2, Rg, y1), at(a1, Rg, y1), radial((a1 + a2) / 2), tyre);
            quad(at(a1, Rg, y0), at(a1, R, y0), at(a1, R, y1), at(a1, Rg, y1), tangent(a1), tyre);
            quad(at(a2, Rg, y0), at(a2, R, y0), at(a2, R, y1), at(a2, Rg, y1), -tangent(a2), tyre);
            for (float y : {y0, y1})
                quad(at(a0, Rg, y), at(a1, Rg, y), at(a1, R, y), at(a0, R, y), Vec3(0, y > (y0 + y1) / 2 ? 1.0f : -1.0f, 0),
                     tyre);
        }
    }
    // Both faces: the sidewall, the rim's outer band, spokes between dark gaps, the hub.
    const int ring = 16, spokes = 4;
    for (float y : {-1.0f, 1.0f}) {
        const Vec3 n(0, y, 0);
        for (int i = 0; i < ring; ++i) {
            const float a0 = static_cast<float>(i) * 2.0f * math::kPi / ring, a1 = a0 + 2.0f * math::kPi / ring;
            quad(at(a0, rim, y), at(a1, rim, y), at(a1, Rg, y), at(a0, Rg, y), n, wall);
            quad(at(a0, rim * 0.72f, y), at(a1, rim * 0.72f, y), at(a1, rim, y), at(a0, rim, y), n, light);
            quad(at(a0, rim * 0.3f, y), at(a1, rim * 0.3f, y), at(a1, rim * 0.72f, y), at(a0, rim * 0.72f, y), n,
                 (i * spokes * 2 / ring) % 2 == 0 ? light : hub);
            b.Tri(Vec3(0, y, 0), at(a0, rim * 0.3f, y), at(a1, rim * 0.3f, y), n, hub);
        }
    }
    return std::move(b.mesh);
}

// A number in 0..1 from two integers, the same on every run.
float Hash(int a, int b) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

// The land round a level, in metres, 1.6 km across with its centre on the
// level's ground: a patchwork of fields with hedges and hedgerow trees that
// thin out with distance, and low hills in a ring far off, all flat faces in
// vertex colours so that the whole horizon is one draw. Nothing stands within
// kCountryClear of the centre, where the level's own ground lies over it.
constexpr float kCountryClear = 170.0f;
Mesh Countryside() {
    Builder b;
    constexpr float kHalf = 800.0f, kCell = 100.0f, kField = 100.0f;
    const Vec3 up(0, 1, 0);
    auto rgb = [](float r, float g, float bl) { return SrgbToLinear(Vec4(r / 255, g / 255, bl / 255, 1)); };
    const Vec4 crops[] = {rgb(111, 165, 90), rgb(125, 176, 97), rgb(92, 148, 72), rgb(205, 181, 106),
                          rgb(191, 168, 112), rgb(140, 106, 72), rgb(141, 184, 112)};
    const Vec4 hedge = rgb(70, 112, 55), leaf = rgb(78, 128, 58), wood = rgb(110, 80, 52);
    auto field_of = [&](float x) { return static_cast<int>(std::floor(x / kField)); };
    auto clear = [&](float x, float z, float margin) {
        return std::fabs(x) < kCountryClear + margin && std::fabs(z) < kCountryClear + margin;
    };
    // The fields: cells coloured by the field they lie in, the middle plain grass.
    const int cells = static_cast<int>(2 * kHalf / kCell);
    for (int i = 0; i < cells; ++i)
        for (int k = 0; k < cells; ++k) {
            const float x0 = -kHalf + i * kCell, z0 = -kHalf + k * kCell, x1 = x0 + kCell, z1 = z0 + kCell;
            const int fx = field_of(x0), fz = field_of(z0);
            const bool middle = clear(x0, z0, 0) && clear(x1, z1, 0) && clear(x0, z1, 0) && clear(x1, z0, 0);
            const Vec4& c = middle ? crops[0] : crops[static_cast<int>(Hash(fx, fz) * 6.999f)];
            b.Quad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, up, c);
        }
    // A hedge along one side of a field (x along `along_x`), with a tree now and then.
    auto hedge_box = [&](Vec3 from, Vec3 to, float width, float height, const Vec4& c) {
        const Vec3 d = glm::normalize(to - from), side = glm::normalize(glm::cross(up, d)) * (width / 2);
        const Vec3 h(0, height, 0);
        b.Quad(from + side + h, to + side + h, to - side + h, from - side + h, up, c);
        b.Quad(from + side, to + side, to + side + h, from + side + h, glm::normalize(side), c);
        b.Quad(from - side, to - side, to - side + h, from - side + h, -glm::normalize(side), c);
        b.Quad(from - side, from + side, from + side + h, from - side + h, -d, c);
        b.Quad(to - side, to + side, to + side + h, to - side + h, d, c);
    };
    auto tree = [&](Vec3 at, float height) {
        const float r = height * 0.32f, base = height * 0.3f;
        hedge_box(at - Vec3(0, 0, 0.2f), at + Vec3(0, 0, 0.2f), 0.4f, base + 0.5f, wood);
        const Vec3 top = at + Vec3(0, height, 0), mid = at + Vec3(0, base + (height - base) * 0.4f, 0);
        const Vec3 low = at + Vec3(0, base, 0);
        for (int q = 0; q < 4; ++q) {
            const float a0 = q * math::kPi / 2 + 0.4f, a1 = a0 + math::kPi / 2;
            const Vec3 e0 = mid + Vec3(r * std::sin(a0), 0, r * std::cos(a0)), e1 = mid + Vec3(r * std::sin(a1), 0, r * std::cos(a1));
            Vec3 n = glm::normalize(glm::cross(e1 - top, e0 - top));
            if (n.y < 0) n = -n;
            b.Tri(top, e0, e1, n, leaf);
            Vec3 m = glm::normalize(glm::cross(e1 - low, e0 - low));
            if (m.y > 0) m = -m;
            b.Tri(low, e0, e1, m, leaf);
        }
    };
    // How likely a hedge or tree is this far out: the land thins towards the horizon.
    auto density = [&](float x, float z) {
        const float d = std::max(std::fabs(x), std::fabs(z)) - kCountryClear;
        return std::clamp(1.0f - d / 450.0f, 0.0f, 1.0f);
    };
    const int fields = static_cast<int>(2 * kHalf / kField);
    for (int i = 0; i <= fields; ++i)
        for (int k = 0; k < fields; ++k)
            for (int dir = 0; dir < 2; ++dir) {
                // The edge from (a, c0) to (a, c1), across x (dir 0) or z (dir 1).
                const float a = -kHalf + i * kField, c0 = -kHalf + k * kField, c1 = c0 + kField;
                const Vec3 from = dir == 0 ? Vec3(a, 0, c0) : Vec3(c0, 0, a), to = dir == 0 ? Vec3(a, 0, c1) : Vec3(c1, 0, a);
                const Vec3 mid = (from + to) * 0.5f;
                if (clear(from.x, from.z, 10) || clear(to.x, to.z, 10)) continue;
                const float p = density(mid.x, mid.z);
                if (Hash(i * 2 + dir, k + 1000) > p * 0.9f) continue;
                hedge_box(from, to, 1.4f, 1.6f + Hash(k, i) * 0.8f, hedge);
                for (int t = 0; t < 4; ++t)
                    if (Hash(i * 7 + t, k * 3 + dir) < p * 0.6f) tree(from + (to - from) * (0.12f + 0.25f * t), 7.0f + 4.0f * Hash(t, i + k));
            }
    // Hills in a ring beyond the fields, green under the fog.
    const Vec4 hills[] = {rgb(88, 138, 70), rgb(100, 148, 78), rgb(80, 126, 66)};
    for (int h = 0; h < 18; ++h) {
        const float a = h * 2.0f * math::kPi / 18 + Hash(h, 7) * 0.3f;
        const float dist = 480.0f + Hash(h, 3) * 220.0f, radius = 110.0f + Hash(h, 5) * 90.0f, height = 25.0f + Hash(h, 9) * 35.0f;
        const Vec3 c(dist * std::sin(a), 0, dist * std::cos(a));
        const Vec3 top = c + Vec3(0, height, 0);
        constexpr int kSides = 8;
        for (int q = 0; q < kSides; ++q) {
            const float a0 = q * 2.0f * math::kPi / kSides, a1 = a0 + 2.0f * math::kPi / kSides;
            auto ring = [&](float ang, float f, float y) { return c + Vec3(radius * f * std::sin(ang), y, radius * f * std::cos(ang)); };
            const Vec3 i0 = ring(a0, 0.5f, height * 0.8f), i1 = ring(a1, 0.5f, height * 0.8f);
            const Vec3 o0 = ring(a0, 1.0f, -1.0f), o1 = ring(a1, 1.0f, -1.0f);
            const Vec4& col = hills[(h + q) % 3];
            Vec3 n = glm::normalize(glm::cross(i1 - top, i0 - top));
            if (n.y < 0) n = -n;
            b.Tri(top, i0, i1, n, col);
            Vec3 m = glm::normalize(glm::cross(o1 - i0, o0 - i0));
            if (m.y < 0) m = -m;
            b.Quad(i0, o0, o1, i1, m, col);
        }
    }
    return std::move(b.mesh);
}

// The shapes by name, each made by its function. The name alone says whether
// a shape exists, so a scene is checked without making any.
struct BuiltinShape {
    const char* name;
    Mesh (*make)();
};
constexpr BuiltinShape kBuiltinShapes[] = {
    {"box", [] { return Box(); }},
    {"roundedbox", [] { return RoundedBox(); }},
    {"plane", [] { return Plane(); }},
    {"sphere", [] { return Sphere(); }},
    {"cylinder", [] { return Cylinder(); }},
    {"capsule", [] { return Capsule(); }},
    // A tree's parts, low-poly since levels stand hundreds of trees: the crown
    // a sphere in 96 triangles (its shading keeps it round), the trunk six
    // sides without caps (the crown and the ground hide its ends).
    {"crown", [] { return Sphere(8, 6); }},
    {"trunk", [] { return Cylinder(6, false); }},
    // Wheels: a road tyre's fine tread, a tractor's deep staggered lugs.
    {"wheel", [] { return Wheel(14, false, 0.03f, 0.3f); }},
    {"tractorwheel", [] { return Wheel(12, true, 0.08f, 0.28f); }},
    {"countryside", [] { return Countryside(); }},
};

const BuiltinShape* FindBuiltinShape(const std::string& name) {
    std::string key = name.rfind("builtin:", 0) == 0 ? name.substr(8) : name;
    if (key == "cube") key = "box";
    for (const BuiltinShape& shape : kBuiltinShapes)
        if (key == shape.name) return &shape;
    return nullptr;
}

}  // namespace

bool IsBuiltinMesh(const std::string& name) { return FindBuiltinShape(name) != nullptr; }

std::shared_ptr<const Mesh> BuiltinMesh(const std::string& name) {
    const BuiltinShape* shape = FindBuiltinShape(name);
    if (!shape) return nullptr;
    // The shapes are constant data, made once and shared by every filter (and
    // so uploaded once); nothing of a run is kept here.
    static std::shared_ptr<const Mesh> made[std::size(kBuiltinShapes)];
    std::shared_ptr<const Mesh>& mesh = made[shape - kBuiltinShapes];
    if (!mesh) mesh = std::make_shared<const Mesh>(shape->make());
    return mesh;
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
