#pragma once
// One of the package's on-screen driving controls, drawn by the UI as the
// image on its object: a pedal or button held by fingers, the steering wheel
// turned by one finger, or the joystick. It drives the TouchControls above it
// in the hierarchy and is read back by whoever draws it (the wheel turns, the
// knob follows the finger).
#include <vector>

#include "platform/drive.h"
#include "platform/ui.h"

namespace ym {

class TouchDriveControl : public PointerTarget {
public:
    YM_COMPONENT(TouchDriveControl)

    enum class Role : int32_t { Accelerator = 0, Brake = 1, Left = 2, Right = 3, Handbrake = 4, Wheel = 5, Joystick = 6 };
    Role role = Role::Accelerator;
    // The joystick's knob, moved under the finger; it returns to the centre on release.
    Ref<RectTransform> knob;
    // The joystick gives full on an axis this far out (a fraction of its radius).
    static constexpr float kFullPush = 0.7f;

    void OnPointerDown(int finger, const Vec2& screen) override;
    void OnPointerMove(int finger, const Vec2& screen, bool over) override;
    void OnPointerUp(int finger) override;
    void OnDisable() override;
    void LateUpdate() override;

    // The fingers that hold it now.
    const std::vector<int>& fingers() const { return fingers_; }
    // Where it is drawn: its centre and half its width, in pixels.
    Vec2 ScreenCenter() const;
    float ScreenRadius() const;

private:
    TouchControls* Controls() const;
    void Hold(bool held);
    void Release(int finger);
    void MoveStick(const Vec2& screen);

    std::vector<int> fingers_;
};

}  // namespace ym
