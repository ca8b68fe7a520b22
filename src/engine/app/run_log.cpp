/*
 * Turns scene changes and log messages into output lines. SceneLog writes its lines through
 * Debug::Log, while the two sinks decide what reaches standard error or standard output.
 */
#include "engine/app/run_log.h"

#include <cstdio>

namespace ym::app {

void SceneLog::OnSceneLoaded(World& world, Scene& scene) {
    if (world.active_scene() != &scene) {
        Debug::Log("scene+: " + scene.name());
        return;
    }
    // Said for every load, even when the new scene sits where the old one was freed.
    active_ = &scene;
    Debug::Log("scene: " + scene.name());
}

// Compares with the pointer last remembered, which OnSceneLoaded also sets, so a load is not
// announced twice. A change to no scene is remembered without a line.
void SceneLog::Check(World& world) {
    const Scene* active = world.active_scene();
    if (active == active_) return;
    active_ = active;
    if (active) Debug::Log("scene: " + active->name());
}

std::string TimePrefix(const World* world) {
    char text[96];
    std::snprintf(text, sizeof text, "[g %.3f r %.3f f %ld] ", world ? world->time() : 0.0,
                  world ? world->unscaled_time() : 0.0, world ? world->frame_count() : 0L);
    return text;
}

bool IsSavingReport(const std::string& line) {
    return line.rfind("Prefs: ", 0) == 0 || line.rfind(kLastRunNotKept, 0) == 0;
}

Debug::Sink SavingReportsSink() {
    return [](const std::string& line) {
        if (!IsSavingReport(line)) return;
        std::fputs(line.c_str(), stderr);
        std::fputc('\n', stderr);
    };
}

// Reads the outer pointer for each line: the world may be set later, but the variable holding it
// must outlive the sink.
Debug::Sink TimedStdoutSink(const World* const* world) {
    return [world](const std::string& line) {
        const std::string out = TimePrefix(*world) + line + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    };
}

}  // namespace ym::app
