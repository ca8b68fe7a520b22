/*
 * Turns a caught exception into one log line naming the callback, the component type and the
 * object's path, or the calling hook when there is no component.
 */
#include "engine/core/fault.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "platform/debug.h"
#include "platform/game_object.h"

namespace ym {

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    // Walking up puts each parent in front: "Cabin", then "Truck/Cabin", then "Level/Truck/Cabin".
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

namespace {

// The registered name, else the C++ name: types without YM_COMPONENT still read plainly.
std::string TypeNameOf(const Component& c) {
    const char* registered = c.type_name();
    // The base name "Component" is taken to mean that the type registered none of its own.
    if (std::strcmp(registered, "Component") != 0) return registered;
    int status = 0;
    // The demangler returns a malloc buffer, so it must be released with free, not delete.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : typeid(c).name();
}

}  // namespace

std::string FaultMessage(std::exception_ptr error) {
    try {
        // Rethrowing a null exception_ptr is undefined, so null falls through to the last return.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
    return "no exception";
}

void ReportFault(const Component* component, const char* callback, std::exception_ptr error, const char* where) {
    std::string line = std::string("exception in ") + callback + " of ";
    if (component) {
        line += TypeNameOf(*component) + " on '";
        line += PathOf(component->gameObject()) + "'";
    } else {
        line += where ? where : "the engine";
    }
    line += ": " + FaultMessage(error);
    Debug::Log(line);
}

}  // namespace ym
