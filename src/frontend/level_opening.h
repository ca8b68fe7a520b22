#pragma once
// Opens a level as the level selection does: the ride permission ends (when
// asked), and an unlocked level becomes the saved "CurrentLevel" and is loaded
// through the loading screen. The level selection's buttons and the complete
// screen's Next go through here.
#include <cstdint>

#include "platform/engine.h"

namespace ym {

inline constexpr int32_t kLastLevel = 30;

// False, with nothing loaded, when `level` is not unlocked.
bool OpenLevel(World& world, int32_t level, bool ends_ride);

}  // namespace ym
