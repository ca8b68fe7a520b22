#pragma once
// How a level run ends, seen from outside the game logic: the level scene's
// countdown while it runs, then the end screen it opens. The logic's fields
// are read through the component registry, by their registered names.
#include <string>

#include "engine/core/world.h"
#include "platform/object.h"

namespace ym {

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
    // The stars the level gave the completion (0 when it gave none).
    int stars() const { return stars_; }
    // "Level7: complete, 31.4 s left, 3 stars" or "Level7: " and the fail text.
    std::string Line() const;

private:
    std::string level_;
    State state_ = State::Running;
    Ref<Component> level_manager_;
    float time_left_ = 0.0f;
    bool started_ = false;
    int stars_ = 0;
    std::string fail_text_;
};

// The first live component of the loaded scenes whose registered type is `type`.
Component* FindComponentByType(World& world, const std::string& type);
// A registered field of a component, by name, when it has that C++ type.
template <class T>
T* FieldOf(Component& component, const std::string& field);

}  // namespace ym

#include "platform/registry.h"

namespace ym {

template <class T>
T* FieldOf(Component& component, const std::string& field) {
    const TypeInfo* type = TypeOf(component);
    const FieldInfo* info = type ? type->FindField(field) : nullptr;
    if (!info || info->type != &FieldTypeOf<T>()) return nullptr;
    return static_cast<T*>(info->Of(component));
}

}  // namespace ym
