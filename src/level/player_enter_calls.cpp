#include "level/player_enter_calls.h"

#include "foundation/tags.h"
#include "platform/registry.h"

namespace ym {
namespace {

Component* FirstLiveOfType(const std::string& type) {
    // The names must match exactly, and the first match in search order wins.
    for (Component* c : FindAllComponents([](const Component*) { return true; }, false))
        if (type == c->type_name()) return c;
    return nullptr;
}

}  // namespace

void PlayerEnterCalls::Awake() {
    target_types_.clear();
    for (const PersistentCall& call : onPlayerEnter)
        target_types_.push_back(call.target ? call.target->type_name() : "");
}

bool PlayerEnterCalls::ResolveCalls(std::string& error) {
    for (size_t i = 0; i < onPlayerEnter.size(); ++i) {
        std::string reason;
        // Stops at the first failure, leaving later calls unresolved; the index in the message
        // counts from 0.
        if (!onPlayerEnter[i].Resolve(reason)) {
            error = "onPlayerEnter[" + std::to_string(i) + "]: " + reason;
            return false;
        }
    }
    return true;
}

bool PlayerEnterCalls::AddPersistentCall(Component* target, const std::string& method, std::string* error) {
    PersistentCall call;
    call.target.Reset(target);
    call.method = method;
    std::string reason;
    if (!call.Resolve(reason)) {
        if (error) *error = reason;
        return false;
    }
    onPlayerEnter.push_back(std::move(call));
    // Keeps the indices aligned even before Awake has run: with two calls loaded and none noted,
    // the third call pads two empty names and puts its own at index 2.
    target_types_.resize(onPlayerEnter.size() - 1);
    target_types_.push_back(target->type_name());
    return true;
}

void PlayerEnterCalls::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag(tags::Player)) return;
    for (size_t i = 0; i < onPlayerEnter.size(); ++i) {
        const PersistentCall& call = onPlayerEnter[i];
        if (!call.bound) continue;
        Component* target = call.target.get();
        // An empty name means no type was noted, so that call is skipped.
        if (!target && i < target_types_.size() && !target_types_[i].empty())
            target = FirstLiveOfType(target_types_[i]);
        if (!target) continue;
        MethodArg arg;
        arg.int_value = call.int_argument;
        arg.float_value = call.float_argument;
        arg.string_value = call.string_argument;
        call.bound(*target, arg);
    }
}

}  // namespace ym

YM_REGISTER(ym::PlayerEnterCalls, [](auto& t) {
    t.Field("onPlayerEnter", &ym::PlayerEnterCalls::onPlayerEnter);
    t.AfterLoad([](ym::PlayerEnterCalls& p, std::string& error) { return p.ResolveCalls(error); });
});
