#pragma once
// The truck page of "VehicleSelection": ten trucks, arrows that stop at both
// ends (each hidden there), no sounds of its own. "VehicleIndex" is the truck
// the page opens at; the vehicle a level spawns is the tractor page's.
#include "frontend/garage_page.h"

namespace ym {

class VehicleSelectionPageHandler : public GaragePage, public InstanceAccessor<VehicleSelectionPageHandler> {
public:
    YM_COMPONENT(VehicleSelectionPageHandler)
    static const GarageRow kRow;
    static constexpr int kVehicles = 10;

    VehicleSelectionPageHandler() : GaragePage(kRow) {}
};

}  // namespace ym
