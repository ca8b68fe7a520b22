#pragma once
// Fault isolation at every place the engine calls game code.
//
// An exception that leaves a callback (lifecycle, per-frame, fixed step,
// trigger, collision, delayed call, sequence, button handler, scene-load hook)
// is caught where the engine made the call and logged once, as
//   "exception in Update of Mover on 'Level/Truck/Cabin': <message>"
// The engine then carries on as if the call had returned: the rest of the
// frame runs and the component keeps getting its calls in later frames.
#include <exception>
#include <string>
#include <utility>

namespace ym {

class Component;
class GameObject;

// "Root/Child/Object": the names from the scene root down.
std::string PathOf(const GameObject& object);

// Logs the exception `error` thrown by `callback` of `component` (may be null
// for engine-side hooks; `where` then names the caller).
void ReportFault(const Component* component, const char* callback, std::exception_ptr error,
                 const char* where = nullptr);

namespace detail {
template <class Fn>
bool RunGuarded(const Component* component, const char* where, const char* callback, Fn&& call) noexcept {
    try {
        std::forward<Fn>(call)();
        return true;
    } catch (...) {
        ReportFault(component, callback, std::current_exception(), where);
        return false;
    }
}
}  // namespace detail

// Runs `call`; an exception is reported and swallowed. Returns false when it threw.
template <class Fn>
bool Guarded(const Component* component, const char* callback, Fn&& call) noexcept {
    return detail::RunGuarded(component, nullptr, callback, std::forward<Fn>(call));
}

// The same for hooks that belong to no component (an engine system, a scene builder).
template <class Fn>
bool GuardedHook(const char* where, const char* callback, Fn&& call) noexcept {
    return detail::RunGuarded(nullptr, where, callback, std::forward<Fn>(call));
}

// The message of an exception, for messages that carry it elsewhere.
std::string FaultMessage(std::exception_ptr error);

}  // namespace ym
