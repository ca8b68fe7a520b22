#pragma once
// Steps the two end screens share.
#include "platform/ad_mediator.h"
#include "platform/engine.h"

namespace ym::end_screen {

// Leaves for another screen: the top banner moves to the top centre, time runs.
// `screen` is the end screen's component: its world's ad services show the banner.
void LeaveFor(Component& screen, const char* scene);
// Loads the level the player came from (kept by the persistent manager).
void RestartLevel(Component& screen);

}  // namespace ym::end_screen
