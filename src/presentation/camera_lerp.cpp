#include "presentation/camera_lerp.h"

#include <algorithm>

#include "platform/registry.h"

namespace ym {

void CameraLerp::Start() {
    if (!Boat_CamPos.empty()) camPos = Boat_CamPos.front();
}

void CameraLerp::Update() {
    GameObject* target = camPos.get();
    if (!target) return;
    // The remaining way shrinks by 1 - 2 dt per frame; a frame of half a
    // second or more lands exactly on the viewpoint.
    const float f = std::min(2.0f * Time::delta_time(), 1.0f);
    Transform& cam = transform();
    const Transform& to = target->transform();
    if (f >= 1.0f) {
        cam.SetPositionAndRotation(to.position(), to.rotation());
        return;
    }
    cam.SetPositionAndRotation(math::Lerp(cam.position(), to.position(), f), math::Lerp(cam.rotation(), to.rotation(), f));
}

void CameraLerp::At_FirstTruck(int32_t pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= Boat_CamPos.size()) return;
    camPos = Boat_CamPos[static_cast<size_t>(pos)];
}

}  // namespace ym

YM_REGISTER(ym::CameraLerp, [](auto& t) {
    t.Field("Boat_CamPos", &ym::CameraLerp::Boat_CamPos);
    t.Field("camPos", &ym::CameraLerp::camPos);
    t.Method("At_FirstTruck", &ym::CameraLerp::At_FirstTruck);
})
