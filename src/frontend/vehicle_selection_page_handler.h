#pragma once
// The truck page of "VehicleSelection": ten trucks, arrows that stop at both
// ends (each hidden there), no sounds of its own. "VehicleIndex" is the truck
// the page opens at; the vehicle a level spawns is the tractor page's.
#include "foundation/saved_keys.h"
#include "frontend/garage_page.h"

namespace ym {

class VehicleSelectionPageHandler : public GaragePage, public InstanceAccessor<VehicleSelectionPageHandler> {
public:
    YM_COMPONENT(VehicleSelectionPageHandler)
    static constexpr int kVehicles = keys::kTruckCount;
    static constexpr GarageRow kRow = {
        .count = kVehicles,
        .videos_left_key = keys::TruckVideosLeftKey,
        .videos_left_seeds = keys::kTruckVideosLeftSeeds.data(),
        .index_key = keys::VehicleIndex,
        .index_log = "vehicleCount",
        .wraps = false,
        .rides = false,
        .sounds = false,
        .logs_play = false,
        .prices_field = "VehiclePrice",
        .models_field = "VehiclesInGarage",
    };

    VehicleSelectionPageHandler() : GaragePage(kRow) {}
};

}  // namespace ym
