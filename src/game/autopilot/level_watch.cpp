/*
 * Decides how a run ended from the active scene's name, polled after each frame: the level's own
 * scene means it goes on, the completion scene means success, and another named scene means a
 * fail.
 */
#include "game/autopilot/level_watch.h"

#include <cstdio>

#include "engine/core/scene.h"
#include "foundation/scene_names.h"
#include "level/level_status.h"

namespace ym {

void LevelWatch::AfterFrame(World& world) {
    // The first outcome stands: later frames, or a late Fail(), cannot replace it.
    if (ended()) return;
    if (!controller_) controller_.Reset(dynamic_cast<Component*>(FindImplementer<LevelStatus>(world)));
    // When no status is found, time_left_ keeps its last reading, which Line() prints after
    // completion.
    if (const auto* status = dynamic_cast<const LevelStatus*>(controller_.get())) {
        time_left_ = status->TimeLeft();
        if (status->Running()) started_ = true;
    }
    const Scene* active = world.active_scene();
    const std::string scene = active ? active->name() : std::string();
    // No active scene, or one without a name, counts as undecided rather than as having left the
    // level.
    if (scene == level_ || scene.empty()) return;
    if (scene == scenes::LevelComplete) {
        state_ = State::Complete;
        return;
    }
    state_ = State::Failed;
    if (scene == scenes::LevelFail) {
        const LevelEndRecord* record = FindImplementer<LevelEndRecord>(world);
        fail_text_ = record ? record->FailText() : "failed (no GameManagerDontDestroy to say why)";
    } else {
        fail_text_ = "left the level for " + scene;
    }
}

void LevelWatch::Fail(const std::string& reason) {
    if (ended()) return;
    state_ = State::Failed;
    fail_text_ = reason;
}

std::string LevelWatch::Line() const {
    switch (state_) {
        case State::Complete: {
            char text[64];
            std::snprintf(text, sizeof text, "complete, %.1f s left", time_left_);
            return level_ + ": " + text;
        }
        case State::Failed: return level_ + ": " + fail_text_;
        case State::Running: break;
    }
    return level_ + ": still running";
}

}  // namespace ym
