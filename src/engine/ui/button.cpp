/*
 * Runs the handlers of a button click and binds the persistent ones to component methods by name.
 * A persistent call is stored as data: a target, a method name and one argument. Resolving it
 * looks the method up in the registry and keeps the callable, and a click passes over calls that
 * have none. Calls added from code are resolved before they are stored, loaded ones by the check
 * after loading. Plain listeners live in a list of their own and run after the persistent calls.
 */
#include <algorithm>

#include "engine/core/fault.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

namespace {

// Runs on copies: a handler may destroy the button and free its lists. A
// handler that throws is logged under its target; the other handlers still run.
void RunClick(const Ref<Button>& button, const std::vector<PersistentCall>& calls,
              const std::vector<std::function<void()>>& listeners) {
    for (const PersistentCall& call : calls) {
        // Read again for each call, since an earlier handler may have destroyed this target.
        Component* target = call.target.get();
        if (!target || !call.bound) continue;
        // All three values are passed whatever the kind; the kind already did its work when
        // Resolve picked the method.
        MethodArg arg;
        arg.int_value = call.int_argument;
        arg.float_value = call.float_argument;
        arg.string_value = call.string_argument;
        const std::string callback = "button handler " + call.method;
        Guarded(target, callback.c_str(), [&] { call.bound(*target, arg); });
    }
    for (const auto& listener : listeners) {
        // A listener still runs when an earlier handler has destroyed the button. Only the name it
        // is reported under changes.
        if (Button* b = button.get())
            Guarded(b, "a click listener", listener);
        else
            GuardedHook("a destroyed button", "a click listener", listener);
    }
}

}  // namespace

bool PersistentCall::Resolve(std::string& error) {
    // Cleared first, so a call that fails to resolve again does not keep its old binding and is
    // skipped by a click.
    bound = nullptr;
    Component* t = target.get();
    if (!t) {
        error = "the call of '" + method + "' has no target";
        return false;
    }
    const TypeInfo* type = TypeOf(*t);
    if (!type) {
        error = std::string("the target of '") + method + "' is of type '" + t->type_name() +
                "', which is not a registered component type";
        return false;
    }
    // Name and argument kind must both match, so a method that takes an int is not found for a
    // float argument.
    if (const MethodInfo* m = type->FindMethod(method, argument_kind)) {
        bound = m->call;
        return true;
    }
    // This second lookup, by name alone, only chooses the message: a known method with the wrong
    // argument, or no such method.
    if (const MethodInfo* other = type->FindMethod(method))
        error = "'" + type->name + "." + method + "' takes " + ArgKindName(other->arg) + ", not " +
                ArgKindName(argument_kind);
    else
        error = "'" + type->name + "' has no button-callable method '" + method + "'";
    return false;
}

// The call is stored only once it has resolved; on failure the list stays as it was. `error` may
// be null.
bool Button::AddPersistentCall(PersistentCall call, std::string* error) {
    std::string reason;
    if (!call.Resolve(reason)) {
        if (error) *error = reason;
        return false;
    }
    on_click_.push_back(std::move(call));
    return true;
}

// Leaves argument_kind at its default, where the overloads below set it along with the matching
// value.
bool Button::AddPersistentCall(Component* target, const std::string& method, std::string* error) {
    PersistentCall call;
    call.target.Reset(target);
    call.method = method;
    return AddPersistentCall(std::move(call), error);
}

// The argument's C++ type selects the overload: 5 is an int and 5.0f a float, while 5.0 is a
// double and does not compile because both conversions are equally good.
bool Button::AddPersistentCall(Component* target, const std::string& method, int32_t argument, std::string* error) {
    PersistentCall call;
    call.target.Reset(target);
    call.method = method;
    call.argument_kind = ArgKind::Int;
    call.int_argument = argument;
    return AddPersistentCall(std::move(call), error);
}

bool Button::AddPersistentCall(Component* target, const std::string& method, float argument, std::string* error) {
    PersistentCall call;
    call.target.Reset(target);
    call.method = method;
    call.argument_kind = ArgKind::Float;
    call.float_argument = argument;
    return AddPersistentCall(std::move(call), error);
}

bool Button::AddPersistentCall(Component* target, const std::string& method, const std::string& argument,
                               std::string* error) {
    PersistentCall call;
    call.target.Reset(target);
    call.method = method;
    call.argument_kind = ArgKind::String;
    call.string_argument = argument;
    return AddPersistentCall(std::move(call), error);
}

// Stops at the first call that fails and puts its position in front of the reason, as in
// "onClick[2]: ...". Calls after it are not touched.
bool Button::ResolvePersistentCalls(std::string& error) {
    for (size_t i = 0; i < on_click_.size(); ++i) {
        std::string reason;
        if (!on_click_[i].Resolve(reason)) {
            error = "onClick[" + std::to_string(i) + "]: " + reason;
            return false;
        }
    }
    return true;
}

int Button::AddListener(std::function<void()> listener) {
    // An empty std::function throws when called, so it is not stored, and the caller gets 0
    // instead of an id.
    if (!listener) return 0;
    const int id = next_listener_id_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

// An id that is not in the list changes nothing.
void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Button::RemoveAllListeners() { listeners_.clear(); }

void Button::InvokeClick() {
    // With both lists copied up front, a handler that adds or removes handlers affects the next
    // click, not this one. interactable_ is not looked at here, so the caller decides whether a
    // click counts.
    std::vector<PersistentCall> calls = on_click_;
    std::vector<std::function<void()>> listeners;
    listeners.reserve(listeners_.size());
    for (const auto& l : listeners_) listeners.push_back(l.second);
    RunClick(Ref<Button>(this), calls, listeners);
}

}  // namespace ym

// These names become the keys in saved documents, so renaming one changes the format. `bound` is
// not registered and is therefore not saved; it has to be resolved again after loading.
YM_REGISTER_STRUCT(ym::PersistentCall, [](auto& s) {
    s.Field("target", &ym::PersistentCall::target);
    s.Field("method", &ym::PersistentCall::method);
    s.Field("argumentKind", &ym::PersistentCall::argument_kind);
    s.Field("intArgument", &ym::PersistentCall::int_argument);
    s.Field("floatArgument", &ym::PersistentCall::float_argument);
    s.Field("stringArgument", &ym::PersistentCall::string_argument);
})

YM_REGISTER(ym::Button, [](auto& t) {
    t.Field("interactable", &ym::Button::interactable_);
    t.Field("targetGraphic", &ym::Button::target_graphic_);
    t.Field("disabledTint", &ym::Button::disabled_tint_);
    t.Field("pressedTint", &ym::Button::pressed_tint_);
    t.Field("onClick", &ym::Button::on_click_);
    t.AfterLoad([](ym::Button& b, std::string& error) {
        // An argument kind outside the four would never find a method; say so plainly.
        for (size_t i = 0; i < b.on_click_.size(); ++i)
            if (static_cast<int>(b.on_click_[i].argument_kind) > static_cast<int>(ym::ArgKind::String)) {
                error = "onClick[" + std::to_string(i) + "]: argumentKind must be 0 (none), 1 (int), 2 (float) or 3 (string)";
                return false;
            }
        // Relies on references being resolved before the checks run. Binding here makes a wrong
        // method name fail the load instead of showing up at the first click.
        return b.ResolvePersistentCalls(error);
    });
})
