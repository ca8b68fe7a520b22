/*
 * Decides whether a world point is on loose ground by ruling out, in turn, ground not marked
 * loose, points beyond the footprint and points on a paved rectangle. The height of the point
 * plays no part here.
 */
#include "presentation/ground_surface.h"

#include <cmath>

#include "platform/registry.h"

namespace ym {

bool GroundSurface::LooseAt(const Vec3& point) const {
    if (!loose) return false;
    const Vec3 centre = transform().position();
    // A half size of 0 leaves its axis unbounded, and a point exactly on the edge still counts as
    // inside.
    if (halfSize.x > 0.0f && std::fabs(point.x - centre.x) > halfSize.x) return false;
    if (halfSize.y > 0.0f && std::fabs(point.z - centre.z) > halfSize.y) return false;
    for (const PavedArea& a : paved) {
        const float r = glm::radians(a.heading);
        // `at` is a flat pair, so its y holds a world z.
        const Vec2 d(point.x - a.at.x, point.z - a.at.y);
        // Into the area's own axes: across (x) and along (z) its heading.
        const float across = d.x * std::cos(r) - d.y * std::sin(r);
        // With a heading of 90 degrees, a point 3 metres towards +X from the centre comes out as
        // along 3, across 0.
        const float along = d.x * std::sin(r) + d.y * std::cos(r);
        if (std::fabs(across) <= a.halfSize.x && std::fabs(along) <= a.halfSize.y) return false;
    }
    return true;
}

}  // namespace ym

YM_REGISTER_STRUCT(ym::PavedArea, [](auto& s) {
    s.Field("at", &ym::PavedArea::at);
    s.Field("halfSize", &ym::PavedArea::halfSize);
    s.Field("heading", &ym::PavedArea::heading);
})

YM_REGISTER(ym::GroundSurface, [](auto& t) {
    t.Field("loose", &ym::GroundSurface::loose);
    t.Field("top", &ym::GroundSurface::top);
    t.Field("halfSize", &ym::GroundSurface::halfSize);
    t.Field("paved", &ym::GroundSurface::paved);
})
