#pragma once
// The way through a level for the autopilot: the points a driver passes, in
// order, each with the speed to approach it at, the direction to drive and how
// long to hold still once there. The level generator writes one into every
// level scene; the last point is the parking bay.
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace ym {

struct AutopilotPoint {
    Vec3 position{0, 0, 0};  // world position, metres
    float speed = 20.0f;     // km/h, the target speed while approaching this point
    bool reverse = false;    // drive backwards to this point (reverse parking)
    float wait = 0.0f;       // seconds to stand still after reaching it (a stop's stay)
};

class AutopilotRoute : public Component {
public:
    YM_COMPONENT(AutopilotRoute)

    std::vector<AutopilotPoint> points;

    // The route of the loaded scenes, if any (the first one found).
    static AutopilotRoute* Find();
};

}  // namespace ym
