#pragma once
// Glides the camera it sits on to one of several fixed viewpoints (the
// vehicles on show in the garage); a button picks the viewpoint by index.
#include <vector>

#include "platform/engine.h"

namespace ym {

class CameraLerp : public Component, public InstanceAccessor<CameraLerp> {
public:
    YM_COMPONENT(CameraLerp)

    std::vector<Ref<GameObject>> Boat_CamPos;  // the viewpoints, each a position and a rotation
    Ref<GameObject> camPos;                    // the viewpoint being moved to

    void Start() override;
    void Update() override;

    // Button: make viewpoint `pos` the target; an index outside the list changes nothing.
    void At_FirstTruck(int32_t pos);
};

}  // namespace ym
