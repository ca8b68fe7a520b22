#pragma once
// An orbit camera around a target point: middle mouse with left Alt orbits,
// with left Alt and left Control zooms by dragging, alone pans; the wheel
// zooms. Without input it holds its starting distance and direction from the
// target and follows the target.
#include "platform/engine.h"

namespace ym {

class maxCamera : public Component {
public:
    YM_COMPONENT(maxCamera)

    Ref<GameObject> target;  // the point orbited; made at set-up when empty
    Vec3 targetOffset{0.0f, 0.0f, 0.0f};
    float distance = 5.0f;
    float maxDistance = 20.0f;
    float minDistance = 0.6f;
    float xSpeed = 200.0f;
    float ySpeed = 200.0f;
    int32_t yMinLimit = -80;
    int32_t yMaxLimit = 80;
    int32_t zoomRate = 40;
    float panSpeed = 0.3f;
    float zoomDampening = 5.0f;  // per second

    // Working state, from the set-up.
    float xDeg = 0.0f;
    float yDeg = 0.0f;
    float currentDistance = 0.0f;
    float desiredDistance = 0.0f;
    Quat currentRotation{1, 0, 0, 0};
    Quat desiredRotation{1, 0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0.0f, 0.0f, 0.0f};

    void OnEnable() override { Init(); }
    void Start() override { Init(); }
    void LateUpdate() override;

    void Init();
    // Wraps once into (-360, 360), then clamps.
    static float ClampAngle(float angle, float min, float max);
};

}  // namespace ym
