#pragma once
// Puts a vehicle prefab into the scene at this object's pose when the scene
// starts: how scene files place the player's truck or tractor.
#include "platform/component.h"
#include "platform/prefab.h"

namespace ym {

class DriveController;

class VehicleSpawn : public Component {
public:
    YM_COMPONENT(VehicleSpawn)

    Prefab vehicle;               // a prefab with a DriveController
    bool registerAsPlayer = true;
    bool controllable = true;
    bool engineRunning = true;

    DriveController* spawned() const { return spawned_.get(); }
    void Start() override;

private:
    Ref<DriveController> spawned_;
};

}  // namespace ym
