#pragma once
// --watch: values watched from outside a headless run. After every frame (and
// with --watch-steps after every fixed step) each value that changed since it
// was last printed gives one line, "watch TARGET = VALUE", VALUE in the scene
// files' JSON form; "(none)" once while the object or component is missing.
// Nothing is looked at when the list is empty.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/registry.h"

namespace ym::app {

class WatchList : public WorldSystem {
public:
    // TARGET: OBJECT_PATH (whether the object is active in the hierarchy), or
    // OBJECT_PATH:active / activeInHierarchy / tag / parent, or
    // OBJECT_PATH:transform.position / rotation / localPosition / localRotation / localScale, or
    // OBJECT_PATH:Component.field, a field the registry knows, `enabled`, or Rigidbody.velocity.
    // False with the reason (for an unknown field, the fields the type has).
    bool Add(const std::string& target, std::string& error);
    bool empty() const { return watches_.empty(); }
    void set_every_step(bool every_step) { every_step_ = every_step; }

    // Logs the lines for values that changed.
    void Sample(World& world);

    void OnFixedStep(World& world, float) override {
        if (every_step_) Sample(world);
    }

private:
    enum class Kind { ObjectShown, Active, ActiveInHierarchy, Tag, Parent, Position, Rotation, LocalPosition,
                      LocalRotation, LocalScale, Enabled, Field, Velocity };
    struct Watch {
        std::string target;
        std::string path;
        Kind kind = Kind::ObjectShown;
        std::string component;          // registered type name, for component kinds
        const FieldInfo* field = nullptr;
        std::string last;               // the text printed last; empty before the first print
    };

    std::string Value(World& world, const Watch& w) const;

    std::vector<Watch> watches_;
    bool every_step_ = false;
};

// "Root/Child" of an object, as input scripts and --watch name it.
std::string ObjectPath(const GameObject& object);

}  // namespace ym::app
