#include "platform/registry.h"
#include "platform/ui.h"

// A bare Graphic draws nothing and still takes hits: an invisible hit area.
YM_REGISTER(ym::Graphic, [](auto& t) {
    t.Field("color", &ym::Graphic::color_);
    t.Field("raycastTarget", &ym::Graphic::raycast_target_);
})
