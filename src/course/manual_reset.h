#pragma once
// The on-screen reset button: puts the player's vehicle back on its wheels
// through the vehicle package's manual reset. It finds the vehicle 2 seconds
// after it starts and does nothing before. It plays no click sound.
#include "platform/drive.h"
#include "platform/engine.h"

namespace ym {

class ManualReset : public Component {
public:
    YM_COMPONENT(ManualReset)

    Ref<DriveController> carController;
    Ref<GameObject> Bus;  // the vehicle tagged "Player"

    void Start() override;
    void LateCall();
    void BtnManualReset();
};

}  // namespace ym
