#pragma once
// How a level run ends, seen from outside the level: its countdown while it
// runs (through LevelStatus), then the end screen it opens and, for a fail,
// the reason the run's LevelEndRecord kept.
#include <string>

#include "engine/core/world.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace ym {

class LevelStatus;

class LevelWatch {
public:
    enum class State { Running, Complete, Failed };

    explicit LevelWatch(std::string level_scene) : level_(std::move(level_scene)) {}

    // After every frame of the run.
    void AfterFrame(World& world);
    // Ends the watch as failed with this reason (no start button, no end in time).
    void Fail(const std::string& reason);

    State state() const { return state_; }
    bool ended() const { return state_ != State::Running; }
    const std::string& level() const { return level_; }
    // The countdown as last seen while the level ran.
    float time_left() const { return time_left_; }
    bool started() const { return started_; }
    // "Level7: complete, 31.4 s left" or "Level7: " and the fail text.
    std::string Line() const;

private:
    std::string level_;
    State state_ = State::Running;
    Ref<Component> controller_;  // the level's LevelStatus, once found
    float time_left_ = 0.0f;
    bool started_ = false;
    std::string fail_text_;
};

// The first live component of the loaded scenes (inactive objects too) that is an I.
template <class I>
I* FindImplementer(World& world) {
    I* found = nullptr;
    world.ForEachObject(true, [&](GameObject& object) {
        for (Component* c : object.GetComponents<Component>())
            if (auto* i = dynamic_cast<I*>(c)) {
                found = i;
                return false;
            }
        return true;
    });
    return found;
}

}  // namespace ym
