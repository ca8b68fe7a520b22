#pragma once
// What a headless run prints besides the components' own lines: "scene: NAME"
// when the active scene changes, "scene+: NAME" for an additive load, and with
// --log-times a "[g GAME_TIME r REAL_TIME f FRAME] " prefix on every line.
#include <string>

#include "engine/core/world.h"
#include "platform/debug.h"

namespace ym::app {

class SceneLog : public WorldSystem {
public:
    void OnSceneLoaded(World& world, Scene& scene) override;
    // Active scene changes that come without a load.
    void OnRender(World& world) override { Check(world); }

private:
    void Check(World& world);
    const Scene* active_ = nullptr;
};

// "[g 1.250 r 1.250 f 75] ": game time, real (virtual wall clock) time, frame.
std::string TimePrefix(const World* world);

// What a quiet run (the autopilot's) still says, on standard error: the
// saved-progress store's reports ("Prefs: ...") and a kept last run that could
// not be written, so that progress that is not saved never goes unsaid.
Debug::Sink SavingReportsSink();
inline constexpr const char* kLastRunNotKept = "last run not kept: ";
bool IsSavingReport(const std::string& line);

// Standard output, each line prefixed by TimePrefix(*world) when `world` is set.
Debug::Sink TimedStdoutSink(const World* const* world);

}  // namespace ym::app
