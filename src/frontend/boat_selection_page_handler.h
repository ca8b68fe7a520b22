#pragma once
// The tractor page of "VehicleSelection": six tractors, arrows that wrap
// around, the menu music and click sounds, and the ride flag of the ride
// video. The tractor it stores under "CarIndex" is the vehicle the levels
// spawn; the ad manager's unlock and ride hand-outs call into it.
#include "foundation/saved_keys.h"
#include "frontend/garage_page.h"

namespace ym {

class BoatSelectionPageHandler : public GaragePage, public InstanceAccessor<BoatSelectionPageHandler> {
public:
    YM_COMPONENT(BoatSelectionPageHandler)
    static constexpr int kTractors = keys::kTractorCount;
    static constexpr GarageRow kRow = {
        .count = kTractors,
        .videos_left_key = keys::TractorVideosLeftKey,
        .videos_left_seeds = keys::kTractorVideosLeftSeeds.data(),
        .index_key = keys::CarIndex,
        .index_log = "countBoat",
        .wraps = true,
        .rides = true,
        .sounds = true,
        .logs_play = true,
        .prices_field = "CarPrice",
        .models_field = "CarsInGarage",
    };

    BoatSelectionPageHandler() : GaragePage(kRow) {}

    // The tractor on show: the page index modulo six.
    int tractor_on_show() const { return vehicle_on_show(); }
};

}  // namespace ym
