#pragma once
// Puts the vehicle the player chose into the level: one second of game time
// after the countdown starts, the vehicle the scene was built with is replaced
// by the template at the saved "CarIndex", at the same place and heading. When
// the truck page chose last ("GaragePick"), the chosen truck comes instead.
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
    // Truck templates, in the truck page's order.
    std::vector<Prefab> selectableTrucks;

    void Start() override;
    void Spawn();
    void RestartScene();

    static constexpr float kSpawnDelay = 1.0f;  // game seconds

    int32_t car_count() const { return Carcount; }
    // The truck to spawn instead of the tractor, or -1.
    int truck() const { return truck_; }

private:
    // Puts `chosen` where the scene's vehicle stands, upright, in its place.
    void Replace(const Prefab& chosen);

    int32_t Carcount = 0;
    int truck_ = -1;
};

}  // namespace ym
