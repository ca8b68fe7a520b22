#pragma once
// The moving parts of a vehicle's look: wheels that turn with the speed and
// steer with the front axle, brake lights that brighten while braking and
// reversing lights while reversing. Sits beside the DriveController and reads
// it after the physics step; it never changes how the vehicle drives.
//
// `wheels` holds one child object per wheel of the tuning, in the same order;
// each is placed where its wheel is (suspension travel, steering and spin), so
// its mesh children should sit around its origin with the axle along x. The
// lights are renderers whose first material is switched between the "off" and
// "on" materials.
#include <vector>

#include "platform/component.h"
#include "platform/registry.h"

namespace ym {

class DriveController;
class Renderer;

class VehicleVisuals : public Component {
public:
    YM_COMPONENT(VehicleVisuals)

    std::vector<Ref<GameObject>> wheels;
    std::vector<Ref<Renderer>> brakeLights;
    std::vector<Ref<Renderer>> reverseLights;
    MaterialRef brakeLightOff, brakeLightOn;
    MaterialRef reverseLightOff, reverseLightOn;

    // What the lights show since the last frame.
    bool braking() const { return braking_; }
    bool reversing() const { return reversing_; }

    void Start() override;
    void LateUpdate() override;

private:
    void PlaceWheels(const DriveController& drive);
    void UpdateLights(const DriveController& drive);
    static void SetLights(const std::vector<Ref<Renderer>>& lights, const MaterialRef& material);

    Ref<DriveController> drive_;
    bool braking_ = false;
    bool reversing_ = false;
};

}  // namespace ym
