/*
 * Exposes the route and its points to loading by field name, and checks each point once its fields
 * are filled in.
 */
#include "game/autopilot/autopilot_route.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/registry.h"

namespace ym {

AutopilotRoute* AutopilotRoute::Find() { return FindObjectOfType<AutopilotRoute>(); }

}  // namespace ym

YM_REGISTER_STRUCT(ym::AutopilotPoint, [](auto& s) {
    using ym::AutopilotPoint;
    s.Field("position", &AutopilotPoint::position);
    s.Field("speed", &AutopilotPoint::speed);
    s.Field("reverse", &AutopilotPoint::reverse);
    s.Field("wait", &AutopilotPoint::wait);
    s.AfterLoad([](AutopilotPoint& p, std::string& error) {
        // Negated so that NaN, for which every comparison is false, is refused along with zero and
        // negatives; isfinite then refuses infinity, which would pass the comparison.
        if (!(p.speed > 0.0f) || !std::isfinite(p.speed)) {
            error = "speed must be above 0 km/h";
            return false;
        }
        if (!(p.wait >= 0.0f) || !std::isfinite(p.wait)) {
            error = "wait must be 0 seconds or more";
            return false;
        }
        return true;
    });
});

YM_REGISTER(ym::AutopilotRoute, [](auto& t) { t.Field("points", &ym::AutopilotRoute::points); });
