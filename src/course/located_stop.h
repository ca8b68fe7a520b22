#pragma once
// The objective indicator: a distance label for the current target, an icon
// over the target while it is on screen, or an arrow at the screen's edge
// pointing towards it while it is not. It moves on to the next target when the
// object that carries it (which moves with the player's vehicle) comes within
// 20 units of the current one; the last target is never left.
#include <vector>

#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LocatedStop : public Component {
public:
    YM_COMPONENT(LocatedStop)

    std::vector<Ref<GameObject>> target;  // guided to in order
    Ref<GameObject> offScreenIcon;        // the edge arrow
    Ref<GameObject> onScreenIcon;         // the icon over the target
    float dist = 0.0f;                    // last distance to the current target (not scene data)
    Ref<Text> distOnScreen;
    int32_t count = 0;                    // index of the current target (not scene data)

    void Update() override;

    GameObject* objective_icon() const { return objectiveIcon.get(); }

private:
    Ref<GameObject> objectiveIcon;  // whichever icon is in use
    bool isOnce = false;            // moved on; not yet back between 20 and 35 units
    Ref<Camera> camera_;            // the main camera, kept while it stays the main one
};

// Where the edge arrow goes for a projected point `p` (pixels, z the depth)
// that is off a screen of the given size: the point on the box of 90 % of the
// half-width and half-height around the centre, in the direction of p from the
// centre (of -p when p is behind the camera), and the arrow's turn in degrees.
struct EdgePoint {
    Vec2 position;
    float degrees;
};
EdgePoint OffScreenEdgePoint(Vec3 p, float screen_width, float screen_height);

}  // namespace ym
