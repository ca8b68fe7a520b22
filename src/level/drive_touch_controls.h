#pragma once
// The vehicle package's on-screen controls with the game's additions: the
// choice of control scheme (which also closes the pause panel for the touch
// buttons and the steering wheel) and the camera button.
//
// It belongs under the level's ControlPanel, which is inactive until the
// countdown starts: its first start resumes the game.
#include <vector>

#include "platform/drive.h"
#include "platform/engine.h"

namespace ym {

class DriveTouchControls : public TouchControls {
public:
    YM_COMPONENT(DriveTouchControls)

    // Element 0 shows with the touch buttons, element 1 with the steering wheel.
    std::vector<Ref<GameObject>> controllerBtn;

    void Start() override;
    // 0 touch buttons, 1 tilt, 2 steering wheel, 3 joystick; any other index does nothing.
    void SelectControlScheme(int32_t index);
    void ChangeCameraView();

private:
    void ShowButtons(bool touch_buttons);
};

}  // namespace ym
