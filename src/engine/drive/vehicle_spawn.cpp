/*
 * When the component starts, it hands the prefab, this object's pose and the three flags to
 * Drive::Spawn and keeps the resulting controller in a Ref for spawned(). With no prefab set it
 * logs a line and spawns nothing.
 */
#include "engine/drive/vehicle_spawn.h"

#include "platform/debug.h"
#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/registry.h"

namespace ym {

void VehicleSpawn::Start() {
    if (!vehicle) {
        Debug::Log("VehicleSpawn on '" + name() + "' has no vehicle prefab");
        return;
    }
    const Transform& t = transform();
    spawned_.Reset(Drive::Spawn(vehicle, t.position(), t.rotation(), registerAsPlayer, controllable, engineRunning));
}

}  // namespace ym

YM_REGISTER(ym::VehicleSpawn, [](auto& t) {
    using ym::VehicleSpawn;
    t.Field("vehicle", &VehicleSpawn::vehicle);
    t.Field("registerAsPlayer", &VehicleSpawn::registerAsPlayer);
    t.Field("controllable", &VehicleSpawn::controllable);
    t.Field("engineRunning", &VehicleSpawn::engineRunning);
});
