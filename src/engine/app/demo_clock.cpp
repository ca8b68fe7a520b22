/*
 * Each tick logs and then schedules the next one a second later, so a single call at start keeps
 * the count going without any per-frame work.
 */
#include "engine/app/demo_clock.h"

#include <string>

#include "platform/debug.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace ym {

void DemoClock::Start() {
    Debug::Log("Demo scene started: the engine runs headless on a virtual clock");
    Invoke(&DemoClock::Tick, 1.0f);
}

void DemoClock::Tick() {
    ++seconds_;
    Debug::Log("demo: " + std::to_string(seconds_) + " s of game time, frame " + std::to_string(Time::frame_count()));
    Invoke(&DemoClock::Tick, 1.0f);
}

}  // namespace ym

YM_REGISTER(ym::DemoClock, [](auto&) {});
