#pragma once
// The level's record of its stops, and the message line on which the finish
// detection writes its stop and petrol messages.
#include <vector>

#include "level/course_links.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class PickUpHandler : public Component, public InstanceAccessor<PickUpHandler>, public ProceedTextHolder {
public:
    YM_COMPONENT(PickUpHandler)

    std::vector<Ref<GameObject>> PickupStops;
    int32_t TotalPickUpStops = 0;  // copied from PickupStops at start
    int32_t EnableStopNo = 0;      // raised by every passing stop check
    Ref<Text> proceedText;

    void Start() override;
    // Called by a stop right after it has raised EnableStopNo.
    void EnableStop();
    Text* ProceedText() const override { return proceedText.get(); }
};

}  // namespace ym
