#pragma once
// What the ground under a collider is made of, for the look of driving on
// it: sits on a ground's collider object. Loose ground (dirt) throws up dust
// under the driving wheels, except on the paved strips laid over it (roads,
// which are drawn on the ground and have no collider of their own).
#include <vector>

#include "platform/engine.h"

namespace ym {

// A paved rectangle on the ground: its centre, half its width and length, and
// its heading (degrees about the vertical, 0 along +Z).
struct PavedArea {
    Vec2 at{0.0f, 0.0f};
    Vec2 halfSize{0.0f, 0.0f};
    float heading = 0.0f;
    bool operator==(const PavedArea&) const = default;
};

class GroundSurface : public Component, public InstanceAccessor<GroundSurface> {
public:
    YM_COMPONENT(GroundSurface)

    bool loose = false;  // throws up dust
    float top = 0.0f;    // world height of the surface
    Vec2 halfSize{0.0f, 0.0f};  // of its footprint round the object, along the world's x and z; 0: no bound
    std::vector<PavedArea> paved;

    // Whether a wheel touching the ground at this world point (its x and z) stands on loose ground.
    bool LooseAt(const Vec3& point) const;
};

}  // namespace ym
