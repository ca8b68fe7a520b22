/*
 * Settles how a level run ended from the scene that is active after each frame. While the run
 * lasts, AfterFrame copies the countdown and start flag out of the LevelManager component; when
 * another scene takes over, the state becomes Complete or Failed and stays so, and Line puts it
 * into words.
 */
#include "engine/autopilot/level_watch.h"

#include <cstdio>

#include "engine/core/scene.h"
#include "platform/game_object.h"

namespace ym {

Component* FindComponentByType(World& world, const std::string& type) {
    Component* found = nullptr;
    // The returns inside belong to the visitor, not to this function, so the match is carried out
    // through found.
    world.ForEachObject(true, [&](GameObject& object) {
        for (Component* c : object.GetComponents<Component>())
            if (type == c->type_name()) {
                found = c;
                return false;
            }
        return true;
    });
    return found;
}

void LevelWatch::AfterFrame(World& world) {
    if (ended()) return;
    // The search walks the world's objects, so its result is kept and looked for again only while
    // the reference is empty.
    if (!level_manager_) level_manager_.Reset(FindComponentByType(world, "LevelManager"));
    if (Component* manager = level_manager_.get()) {
        if (const float* left = FieldOf<float>(*manager, "timeLeft")) time_left_ = *left;
        if (const bool* running = FieldOf<bool>(*manager, "StartGame"); running && *running) started_ = true;
    }
    const Scene* active = world.active_scene();
    const std::string scene = active ? active->name() : std::string();
    // No active scene, or one without a name, is not taken as an end; the watch waits for the next
    // frame.
    if (scene == level_ || scene.empty()) return;
    if (scene == "LevelComplete") {
        state_ = State::Complete;
        // The level's own account of the completion, when it gave one.
        if (Component* manager = FindComponentByType(world, "GameManagerDontDestroy")) {
            const int32_t* stars = FieldOf<int32_t>(*manager, "lastStars");
            const float* left = FieldOf<float>(*manager, "lastTimeLeft");
            // Stars and time are taken together or not at all; otherwise stars_ stays 0 and
            // time_left_ keeps the last countdown read.
            if (stars && left && *stars > 0) {
                stars_ = *stars;
                time_left_ = *left;
            }
        }
        return;
    }
    state_ = State::Failed;
    if (scene == "LevelFail") {
        Component* manager = FindComponentByType(world, "GameManagerDontDestroy");
        const std::string* text = manager ? FieldOf<std::string>(*manager, "failText") : nullptr;
        fail_text_ = text ? *text : "failed (no GameManagerDontDestroy to say why)";
    } else {
        fail_text_ = "left the level for " + scene;
    }
}

void LevelWatch::Fail(const std::string& reason) {
    // The first outcome stands: a late Fail cannot overturn a completion or replace an earlier
    // reason.
    if (ended()) return;
    state_ = State::Failed;
    fail_text_ = reason;
}

std::string LevelWatch::Line() const {
    switch (state_) {
        case State::Complete: {
            // Only the short fixed wording goes through the buffer; the level name is joined as a
            // string, so its length does not matter here.
            char text[96];
            if (stars_ > 0)
                std::snprintf(text, sizeof text, "complete, %.1f s left, %d star%s", time_left_, stars_,
                              stars_ == 1 ? "" : "s");
            else
                std::snprintf(text, sizeof text, "complete, %.1f s left", time_left_);
            return level_ + ": " + text;
        }
        case State::Failed: return level_ + ": " + fail_text_;
        case State::Running: break;
    }
    return level_ + ": still running";
}

}  // namespace ym
