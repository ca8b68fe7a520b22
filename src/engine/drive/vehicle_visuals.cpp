#include "engine/drive/vehicle_visuals.h"

#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/render.h"

namespace ym {

namespace {

// The controller's own thresholds in km/h: below 1 m/s forward a held brake
// pedal reverses, and below 1 m/s backwards the throttle drives again.
constexpr float kStandstillKmh = 3.6f;
// Rolling backwards faster than this with no throttle counts as reversing.
constexpr float kRollingBackKmh = 1.0f;

}  // namespace

void VehicleVisuals::Start() {
    drive_.Reset(GetComponent<DriveController>());
    SetLights(brakeLights, brakeLightOff);
    SetLights(reverseLights, reverseLightOff);
}

void VehicleVisuals::LateUpdate() {
    const DriveController* drive = drive_.get();
    if (!drive) return;
    PlaceWheels(*drive);
    UpdateLights(*drive);
}

void VehicleVisuals::PlaceWheels(const DriveController& drive) {
    const Transform& root = transform();
    const Quat to_local = glm::inverse(root.rotation());
    const int n = std::min(drive.wheel_count(), static_cast<int>(wheels.size()));
    for (int i = 0; i < n; ++i) {
        GameObject* wheel = wheels[i].get();
        Vec3 position;
        Quat rotation;
        // Before the first physics step the wheels keep the pose the prefab gave them.
        if (!wheel || !drive.WheelPose(i, position, rotation)) continue;
        Transform& t = wheel->transform();
        if (t.parent() == &root) {
            // Relative to the vehicle, so the wheels follow the body however it is drawn.
            t.set_local_position(root.InverseTransformPoint(position));
            t.set_local_rotation(to_local * rotation);
        } else {
            t.SetPositionAndRotation(position, rotation);
        }
    }
}

void VehicleVisuals::UpdateLights(const DriveController& drive) {
    const VehicleControls& c = drive.controls();
    const float along = drive.forward_speed();
    // The controller turns a held brake pedal into reverse once the vehicle stands.
    const bool reverse_pedal = c.brake > 0.0f && along < kStandstillKmh;
    const bool braking = (c.brake > 0.0f && !reverse_pedal) || (c.throttle > 0.0f && along < -kStandstillKmh) ||
                         c.handbrake;
    const bool reversing = reverse_pedal || (c.throttle <= 0.0f && along < -kRollingBackKmh);
    if (braking != braking_) SetLights(brakeLights, braking ? brakeLightOn : brakeLightOff);
    if (reversing != reversing_) SetLights(reverseLights, reversing ? reverseLightOn : reverseLightOff);
    braking_ = braking;
    reversing_ = reversing;
}

void VehicleVisuals::SetLights(const std::vector<Ref<Renderer>>& lights, const MaterialRef& material) {
    if (material.empty()) return;
    for (const Ref<Renderer>& ref : lights) {
        Renderer* r = ref.get();
        if (!r) continue;
        if (r->materials.empty())
            r->materials.push_back(material);
        else
            r->materials[0] = material;
    }
}

}  // namespace ym

YM_REGISTER(ym::VehicleVisuals, [](auto& t) {
    using ym::VehicleVisuals;
    t.Field("wheels", &VehicleVisuals::wheels);
    t.Field("brakeLights", &VehicleVisuals::brakeLights);
    t.Field("reverseLights", &VehicleVisuals::reverseLights);
    t.Field("brakeLightOff", &VehicleVisuals::brakeLightOff);
    t.Field("brakeLightOn", &VehicleVisuals::brakeLightOn);
    t.Field("reverseLightOff", &VehicleVisuals::reverseLightOff);
    t.Field("reverseLightOn", &VehicleVisuals::reverseLightOn);
});
