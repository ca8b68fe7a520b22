/*
 * Keeps a capped list of puffs in order of age, moves and thins it, and turns it into triangles.
 * Emit appends at the back, Step advances every puff and drops those past their life, and
 * BuildMesh reads the pool without changing it. Size and fading are worked out from age over life
 * while the mesh is built, so Step has no need to keep them.
 */
#include "presentation/dust_particles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ym {
namespace {

// A well-spread number in [-1, 1] from a counter and a channel.
float Spread(uint32_t n, uint32_t channel) {
    uint32_t h = n * 0x9E3779B1u ^ (channel + 1u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low 16 bits run from 0 to 65535; divided by 32767.5 they span 0 to 2, so the result
    // reaches both -1 and 1.
    return static_cast<float>(h & 0xFFFFu) / 32767.5f - 1.0f;
}

}  // namespace

void DustParticles::Emit(const Vec3& at, const Vec3& velocity) {
    // Removal keeps the order of the rest, so the front is always the puff thrown first.
    if (puffs_.size() >= kCapacity) puffs_.erase(puffs_.begin());
    const uint32_t n = emitted_++;
    Puff p;
    p.position = at + Vec3(Spread(n, 0), 0.0f, Spread(n, 1)) * 0.15f;
    p.velocity = velocity + Vec3(Spread(n, 2) * 0.8f, 0.8f + 0.3f * Spread(n, 3), Spread(n, 4) * 0.8f);
    // Between 0.6 and 1.0 of the set life: 0.54 to 0.9 seconds for a life of 0.9.
    p.life = life * (0.8f + 0.2f * Spread(n, 5));
    puffs_.push_back(p);
}

void DustParticles::Step(float dt) {
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!(dt > 0.0f)) return;
    const float slow = std::exp(-drag * dt);
    for (Puff& p : puffs_) {
        p.age += dt;
        // The velocity closes in on straight up at `rise`; because the decay is exponential, two
        // half steps give the same velocity as one whole step.
        p.velocity = p.velocity * slow + Vec3(0.0f, rise * (1.0f - slow), 0.0f);
        p.position += p.velocity * dt;
    }
    puffs_.erase(std::remove_if(puffs_.begin(), puffs_.end(), [](const Puff& p) { return p.age >= p.life; }),
                 puffs_.end());
}

std::shared_ptr<Mesh> DustParticles::BuildMesh() const {
    auto mesh = std::make_shared<Mesh>();
    mesh->submeshes.resize(1);
    // An octahedron: six corners, eight faces, each face flat-shaded.
    static const Vec3 kCorner[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const int kFace[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
    static const auto kNormal = [] {
        std::array<Vec3, 8> n;
        for (size_t f = 0; f < 8; ++f) n[f] = glm::normalize(kCorner[kFace[f][0]] + kCorner[kFace[f][1]] + kCorner[kFace[f][2]]);
        return n;
    }();
    // Eight faces of three corners each; corners are not shared between faces, as each face
    // carries its own normal.
    const size_t corners = puffs_.size() * 24;
    mesh->submeshes[0].reserve(corners);
    mesh->vertices.reserve(corners);
    mesh->normals.reserve(corners);
    mesh->colors.reserve(corners);
    for (const Puff& p : puffs_) {
        const float k = std::clamp(p.age / p.life, 0.0f, 1.0f);
        // The square root makes a puff swell early: at a quarter of its life it is halfway from
        // 0.35 to 1.5, so 0.925 across.
        const float half = (startSize + (endSize - startSize) * std::sqrt(k)) * 0.5f;
        Vec4 c = color;
        c.a *= 1.0f - k;
        for (size_t face = 0; face < 8; ++face) {
            const int* f = kFace[face];
            const Vec3 a = kCorner[f[0]], b = kCorner[f[1]], d = kCorner[f[2]];
            const Vec3& n = kNormal[face];
            for (const Vec3& v : {a, b, d}) {
                // The index is taken before the vertex is pushed, so it names the slot that vertex
                // is about to fill.
                mesh->submeshes[0].push_back(static_cast<uint32_t>(mesh->vertices.size()));
                mesh->vertices.push_back(p.position + v * half);
                mesh->normals.push_back(n);
                mesh->colors.push_back(c);
            }
        }
    }
    return mesh;
}

}  // namespace ym
