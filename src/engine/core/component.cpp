/*
 * Forwards a component's calls to its game object and, through it, to the world and the scheduler.
 * The component keeps just its own flags, so these calls need the owner pointer that
 * GameObject::Attach sets and cannot be used in a constructor.
 */
#include "platform/component.h"

#include "engine/core/world.h"
#include "platform/game_object.h"

namespace ym {

Component::~Component() = default;

Transform& Component::transform() const { return game_object_->transform(); }

World& Component::world() const { return game_object_->world(); }

const std::string& Component::name() const { return game_object_->name(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag changes before the world is told, so anything that the notification runs reads the
    // new value.
    enabled_ = enabled;
    world().OnEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const {
    // An enabled component still reports false once it is destroyed or its object is inactive in
    // the hierarchy.
    return enabled_ && alive() && game_object_->active_in_hierarchy();
}

void Component::InvokeImpl(void (Component::*method)(), float seconds) {
    world().scheduler().ScheduleInvoke(this, method, seconds);
}

void Component::CancelInvokeImpl(void (Component::*method)()) { world().scheduler().CancelInvokes(this, method); }

void Component::CancelInvoke() { world().scheduler().CancelInvokes(this, nullptr); }

bool Component::IsInvokingImpl(void (Component::*method)()) const {
    return world().scheduler().IsInvoking(this, method);
}

void Component::StartSequence(Sequence sequence) {
    // Like the engines it stands in for: a sequence on an inactive object does not start.
    if (!alive() || !game_object_->active_in_hierarchy()) return;
    world().scheduler().StartSequence(this, std::move(sequence));
}

void Component::StopAllSequences() { world().scheduler().StopSequences(this); }

}  // namespace ym
