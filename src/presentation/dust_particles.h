#pragma once
// A small pool of dust puffs: each is thrown out with a velocity, drifts up,
// slows, grows and fades, and is gone after its life. The whole pool is drawn
// as one mesh of small eight-sided puffs in vertex colours (alpha fading),
// built in world space. The spread of each puff comes from a fixed sequence
// (no random draws), so the same run throws the same dust.
#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/render.h"

namespace ym {

class DustParticles {
public:
    struct Puff {
        Vec3 position{0.0f};
        Vec3 velocity{0.0f};
        float age = 0.0f;
        float life = 1.0f;
    };

    static constexpr size_t kCapacity = 64;  // the oldest puff makes room for a new one
    float life = 0.9f;        // seconds
    float startSize = 0.35f;  // metres across
    float endSize = 1.5f;
    float drag = 2.5f;        // per second
    float rise = 1.0f;        // metres per second of updraught
    Vec4 color{0.62f, 0.50f, 0.34f, 0.75f};  // linear RGBA at birth: paler than the dirt it rises from

    // A new puff at `at`, moving with `velocity` plus a little spread.
    void Emit(const Vec3& at, const Vec3& velocity);
    void Step(float dt);
    void Clear() { puffs_.clear(); }

    const std::vector<Puff>& puffs() const { return puffs_; }
    bool empty() const { return puffs_.empty(); }
    // Every puff, at its size and fade of now; no triangles when there is none.
    std::shared_ptr<Mesh> BuildMesh() const;

private:
    std::vector<Puff> puffs_;
    uint32_t emitted_ = 0;
};

}  // namespace ym
