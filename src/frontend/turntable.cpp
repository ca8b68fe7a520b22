/*
 * Scales the turn by unscaled frame time, so 12 degrees per second gives a full turn in 30
 * seconds.
 */
#include "frontend/turntable.h"

#include "platform/registry.h"

namespace ym {

void Turntable::Update() { transform().Rotate(Vec3(0.0f, degreesPerSecond * Time::unscaled_delta_time(), 0.0f)); }

}  // namespace ym

YM_REGISTER(ym::Turntable, [](auto& t) { t.Field("degreesPerSecond", &ym::Turntable::degreesPerSecond); });
