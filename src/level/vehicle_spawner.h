#pragma once
// Puts the vehicle the player chose into the level: one second of game time
// after the countdown starts, the vehicle the scene was built with is replaced
// by the template at the saved "CarIndex", at the same place and heading.
#include <vector>

#include "platform/engine.h"
#include "platform/prefab.h"
#include "platform/registry.h"

namespace ym {

class VehicleSpawner : public Component {
public:
    YM_COMPONENT(VehicleSpawner)

    // Vehicle templates (each with a DriveController), in the selection page's order.
    std::vector<Prefab> selectableVehicles;

    void Start() override;
    void Spawn();
    void RestartScene();

    static constexpr float kSpawnDelay = 1.0f;  // game seconds

    int32_t car_count() const { return Carcount; }

private:
    int32_t Carcount = 0;
};

}  // namespace ym
