#include "course/pick_up_handler.h"

#include "platform/registry.h"

namespace ym {

void PickUpHandler::Start() { TotalPickUpStops = static_cast<int32_t>(PickupStops.size()); }

// Nothing follows from a served stop yet: stops may be served in any order and none ends the level.
void PickUpHandler::EnableStop() {}

}  // namespace ym

YM_REGISTER(ym::PickUpHandler, [](auto& t) {
    using ym::PickUpHandler;
    t.Field("PickupStops", &PickUpHandler::PickupStops);
    t.Field("TotalPickUpStops", &PickUpHandler::TotalPickUpStops);
    t.Field("EnableStopNo", &PickUpHandler::EnableStopNo);
    t.Field("proceedText", &PickUpHandler::proceedText);
});
