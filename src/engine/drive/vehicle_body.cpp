/*
 * Turns a list of shaped parts into one mesh with two sub-meshes and gives it to the MeshFilter
 * beside the component. Awake asks Build, which reuses a living mesh with the same key or else
 * runs Box, Cylinder or Sphere for each part that passes CheckPart. Those functions work in the
 * part's own space, centred on its origin, and PartBuilder tapers, turns and places what they add.
 * The list of made meshes is shared by all callers behind a mutex.
 */
#include "engine/drive/vehicle_body.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/render/material.h"
#include "platform/game_object.h"
#include "platform/render.h"

namespace ym {

namespace {

constexpr int kCylinderSides = 16;
constexpr int kSphereSegments = 12, kSphereRings = 8;

// Collects one part's triangles into the body's mesh.
class PartBuilder {
public:
    // place_ must stay declared before turn_, which is cut from it. indices_ refers into
    // mesh.submeshes, so both entries must exist already and the list must not be resized while
    // the builder lives.
    PartBuilder(Mesh& mesh, const BodyPart& part, const Vec4& colour)
        : mesh_(mesh), part_(part), colour_(colour),
          place_(Pose(part)),
          turn_(glm::mat3(place_)),
          indices_(mesh.submeshes[part.lamp ? 1 : 0]) {}

    // A vertex of the part before its taper and pose.
    uint32_t Vertex(Vec3 p, Vec3 n) {
        // The taper goes first because it depends on the height in the part's own space. The pose
        // only turns and moves, so turn_ is enough for the normal.
        Taper(p, n);
        mesh_.vertices.push_back(Vec3(place_ * Vec4(p, 1.0f)));
        mesh_.normals.push_back(glm::normalize(turn_ * n));
        mesh_.colors.push_back(colour_);
        return static_cast<uint32_t>(mesh_.vertices.size() - 1);
    }
    // Wound so that cross(b - a, c - a) points along `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, const Vec3& outward) {
        const auto& v = mesh_.vertices;
        // Corners (0,0,0), (1,0,0) and (0,1,0) give a face of (0,0,1); with `outward` at (0,0,-1)
        // the dot product is -1, so b and c change places.
        const Vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        if (glm::dot(face, outward) < 0.0f) std::swap(b, c);
        indices_.insert(indices_.end(), {a, b, c});
    }
    // A quad of four vertices in order round it, facing the way of their normals.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        const auto& n = mesh_.normals;
        // The normals are read back as stored, after taper and pose, so they match the stored
        // vertices that Triangle works on.
        const Vec3 out = n[a] + n[b] + n[c] + n[d];
        Triangle(a, b, c, out);
        Triangle(a, c, d, out);
    }

private:
    static Mat4 Pose(const BodyPart& part) {
        Mat4 m = glm::mat4_cast(math::Euler(part.rotation));
        m[3] = Vec4(part.position, 1.0f);
        return m;
    }
    // Narrows and shifts the top: x and z scale from 1 at the bottom to the
    // taper at the top, z moves by taper.z. Normals follow the inverse
    // transpose of the deformation's Jacobian, so slopes shade as slopes.
    void Taper(Vec3& p, Vec3& n) const {
        const Vec3 k = part_.taper;
        if (k == Vec3(1.0f, 1.0f, 0.0f)) return;
        const float height = part_.size.y;
        // t runs from 0 at the bottom to 1 at the top. With taper.x at 0.5, a point at y = 0 gets
        // t = 0.5 and sx = 0.75.
        const float t = std::clamp(p.y / height + 0.5f, 0.0f, 1.0f);
        const float sx = 1.0f + (k.x - 1.0f) * t, sz = 1.0f + (k.y - 1.0f) * t;
        glm::mat3 jacobian(1.0f);  // columns: d/dx, d/dy, d/dz
        jacobian[0] = Vec3(sx, 0.0f, 0.0f);
        jacobian[1] = Vec3(p.x * (k.x - 1.0f) / height, 1.0f, (p.z * (k.y - 1.0f) + k.z) / height);
        jacobian[2] = Vec3(0.0f, 0.0f, sz);
        // The determinant is sx * sz, above 0 because CheckPart demands factors above 0, so the
        // inverse exists. p is overwritten only afterwards, since the Jacobian needs the untapered
        // point.
        n = glm::normalize(glm::transpose(glm::inverse(jacobian)) * n);
        p = Vec3(p.x * sx, p.y, p.z * sz + k.z * t);
    }

    Mesh& mesh_;
    const BodyPart& part_;
    Vec4 colour_;
    Mat4 place_;
    glm::mat3 turn_;
    std::vector<uint32_t>& indices_;
};

// The faces of a box: outward normal, then the two axes across the face.
constexpr int kFaceAxes[6][3] = {{0, 2, 1}, {0, 2, 1}, {1, 0, 2}, {1, 0, 2}, {2, 0, 1}, {2, 0, 1}};

// A box whose edges and corners are rounded by `bevel`: each face a grid
// that is flat in the middle and bends over the edge bands.
void Box(PartBuilder& b, const BodyPart& part) {
    const Vec3 half = part.size * 0.5f;
    const float r = part.bevel;
    const Vec3 inner = half - Vec3(r);
    for (int f = 0; f < 6; ++f) {
        const int axis = kFaceAxes[f][0], ua = kFaceAxes[f][1], va = kFaceAxes[f][2];
        // The rows come in pairs: f = 2 is the +y face and f = 3 the -y face.
        const float sign = f % 2 == 0 ? 1.0f : -1.0f;
        // Grid lines along one axis: size 2 with bevel 0.2 gives -1, -0.8, 0.8 and 1, so 3 by 3
        // quads a face; without a bevel a face is one quad.
        auto coords = [&](int a) {
            std::vector<float> c = {-half[a]};
            if (r > 0.0f) c.insert(c.end(), {-inner[a], inner[a]});
            c.push_back(half[a]);
            return c;
        };
        const std::vector<float> us = coords(ua), vs = coords(va);
        std::vector<uint32_t> grid;
        for (float v : vs)
            for (float u : us) {
                Vec3 on(0.0f);
                on[axis] = sign * half[axis];
                on[ua] = u;
                on[va] = v;
                Vec3 n(0.0f);
                n[axis] = sign;
                Vec3 p = on;
                if (r > 0.0f) {
                    // core is the nearest point of the box shrunk by r, and the surface lies r
                    // away from it. With size 2 and bevel 0.2 the corner (1, 1, 1) moves in to
                    // about 0.915 each way, while (0.8, 1, 0.8) stays put. Two faces compute the
                    // same point and normal along their shared edge, so the shading runs on across
                    // it.
                    const Vec3 core = glm::clamp(on, -inner, inner);
                    n = glm::normalize(on - core);
                    p = core + n * r;
                }
                grid.push_back(b.Vertex(p, n));
            }
        const size_t cols = us.size();
        for (size_t j = 0; j + 1 < vs.size(); ++j)
            for (size_t i = 0; i + 1 < cols; ++i) {
                const size_t at = j * cols + i;
                b.Quad(grid[at], grid[at + 1], grid[at + cols + 1], grid[at + cols]);
            }
    }
}

// Round across x and z (an ellipse when they differ), along y, with flat caps.
void Cylinder(PartBuilder& b, const BodyPart& part) {
    const float rx = part.size.x * 0.5f, rz = part.size.z * 0.5f, hy = part.size.y * 0.5f;
    auto ring = [&](float y, bool side) {
        std::vector<uint32_t> out;
        for (int i = 0; i <= kCylinderSides; ++i) {
            const float a = static_cast<float>(i) / kCylinderSides * 2.0f * math::kPi;
            const Vec3 p(rx * std::sin(a), y, rz * std::cos(a));
            // Dividing by the radii gives the ellipse's true normal: at 45 degrees with rx = 1 and
            // rz = 2 it is about (0.89, 0, 0.45), not (0.71, 0, 0.71).
            const Vec3 n = side ? glm::normalize(Vec3(std::sin(a) / rx, 0.0f, std::cos(a) / rz)) : Vec3(0, y > 0 ? 1 : -1, 0);
            out.push_back(b.Vertex(p, n));
        }
        return out;
    };
    const std::vector<uint32_t> low = ring(-hy, true), high = ring(hy, true);
    for (int i = 0; i < kCylinderSides; ++i) b.Quad(low[i], low[i + 1], high[i + 1], high[i]);
    for (float y : {hy, -hy}) {
        // The caps get rim vertices of their own, because the side's vertices carry sideways
        // normals that would shade the edge as if it were round.
        const std::vector<uint32_t> rim = ring(y, false);
        const uint32_t centre = b.Vertex(Vec3(0.0f, y, 0.0f), Vec3(0, y > 0 ? 1 : -1, 0));
        for (int i = 0; i < kCylinderSides; ++i) b.Triangle(centre, rim[i], rim[i + 1], Vec3(0, y, 0));
    }
}

// Lays 9 rows of 13 vertices from latitude -90 to 90 degrees, the last column repeating the first
// so that i + 1 needs no wrapping. The normal is divided by the half sizes for the same reason as
// in Cylinder.
void Sphere(PartBuilder& b, const BodyPart& part) {
    const Vec3 half = part.size * 0.5f;
    std::vector<uint32_t> grid;
    for (int j = 0; j <= kSphereRings; ++j)
        for (int i = 0; i <= kSphereSegments; ++i) {
            const float lon = static_cast<float>(i) / kSphereSegments * 2.0f * math::kPi;
            const float lat = (static_cast<float>(j) / kSphereRings - 0.5f) * math::kPi;
            const Vec3 unit(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
            grid.push_back(b.Vertex(unit * half, glm::normalize(unit / half)));
        }
    const int cols = kSphereSegments + 1;
    for (int j = 0; j < kSphereRings; ++j)
        for (int i = 0; i < kSphereSegments; ++i) {
            const int at = j * cols + i;
            b.Quad(grid[at], grid[at + 1], grid[at + cols + 1], grid[at + cols]);
        }
}

std::string Key(const std::vector<BodyPart>& parts) {
    std::string key;
    char buffer[256];
    for (const BodyPart& p : parts) {
        // %a writes each float exactly, in hexadecimal, so values that differ in their last bit
        // give different keys. The same parts in another order also make another key.
        std::snprintf(buffer, sizeof buffer, "%s %s %a %a %a %a %a %a %a %a %a %a %a %a %a %d;", p.shape.c_str(),
                      p.color.c_str(), p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y,
                      p.rotation.z, p.size.x, p.size.y, p.size.z, p.bevel, p.taper.x, p.taper.y, p.taper.z, p.lamp ? 1 : 0);
        key += buffer;
    }
    return key;
}

}  // namespace

// `error` must be empty on entry, since the result is read from it. The comparisons are negated so
// that NaN is refused too. The bevel test is strict: a smallest size of 0.5 allows 0.24 but not
// 0.25, which would leave Box no flat middle.
bool VehicleBody::CheckPart(const BodyPart& part, std::string& error) {
    if (part.shape != "box" && part.shape != "cylinder" && part.shape != "sphere")
        error = "unknown shape '" + part.shape + "' (box, cylinder or sphere)";
    else if (!ParseHexColor(part.color))
        error = "color '" + part.color + "' is not #RRGGBB";
    else if (!(part.size.x > 0.0f && part.size.y > 0.0f && part.size.z > 0.0f))
        error = "size must be above 0 each way";
    else if (!(part.bevel >= 0.0f && part.bevel * 2.0f < std::min({part.size.x, part.size.y, part.size.z})))
        error = "bevel must be at least 0 and less than half the smallest size";
    else if (!(part.taper.x > 0.0f && part.taper.y > 0.0f && std::isfinite(part.taper.z)))
        error = "taper's width and length factors must be above 0";
    return error.empty();
}

std::shared_ptr<const Mesh> VehicleBody::Build(const std::vector<BodyPart>& parts) {
    static std::mutex mutex;
    // Weak pointers, so the list itself keeps no mesh alive.
    static std::vector<std::pair<std::string, std::weak_ptr<const Mesh>>> made;
    const std::string key = Key(parts);
    // Held until the new mesh is listed, so two threads asking for the same parts can't both build
    // it.
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(made, [](const auto& entry) { return entry.second.expired(); });
    for (const auto& [k, mesh] : made)
        if (k == key) return mesh.lock();

    auto mesh = std::make_shared<Mesh>();
    mesh->submeshes.resize(2);
    for (const BodyPart& part : parts) {
        std::string error;
        if (!CheckPart(part, error)) continue;  // refused when the file loaded
        PartBuilder b(*mesh, part, *ParseHexColor(part.color));
        if (part.shape == "box") Box(b, part);
        else if (part.shape == "cylinder") Cylinder(b, part);
        else Sphere(b, part);
    }
    made.emplace_back(key, mesh);
    return mesh;
}

void VehicleBody::Awake() {
    if (MeshFilter* filter = GetComponent<MeshFilter>()) filter->set_shared_mesh(Build(parts));
}

}  // namespace ym

YM_REGISTER_STRUCT(ym::BodyPart, [](auto& s) {
    using ym::BodyPart;
    s.Field("shape", &BodyPart::shape);
    s.Field("color", &BodyPart::color);
    s.Field("position", &BodyPart::position);
    s.Field("rotation", &BodyPart::rotation);
    s.Field("size", &BodyPart::size);
    s.Field("bevel", &BodyPart::bevel);
    s.Field("taper", &BodyPart::taper);
    s.Field("lamp", &BodyPart::lamp);
    // The same check as in Build, so loading and building agree on which parts are valid.
    s.AfterLoad([](BodyPart& part, std::string& error) { return ym::VehicleBody::CheckPart(part, error); });
});

YM_REGISTER(ym::VehicleBody, [](auto& t) { t.Field("parts", &ym::VehicleBody::parts); });
