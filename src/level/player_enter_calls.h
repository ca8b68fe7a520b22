#pragma once
// A trigger zone that runs persistent calls from the scene file when the
// player's vehicle enters it: the course's final point binds
// GameOverCollider.FinalPointCheck this way.
//
// The vehicle a level is built with is replaced once the countdown runs, so a
// call whose target has gone is made on the first live component of the same
// type instead (the spawned vehicle's).
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace ym {

class PlayerEnterCalls : public Component {
public:
    YM_COMPONENT(PlayerEnterCalls)

    std::vector<PersistentCall> onPlayerEnter;

    void Awake() override;
    // Once for each collider tagged "Player" that enters.
    void OnTriggerEnter(Collider& other) override;

    // Resolves every call, as scene loading does; false with the first failure.
    bool ResolveCalls(std::string& error);
    // Adds a call from code after resolving it; false with the reason, and nothing added.
    bool AddPersistentCall(Component* target, const std::string& method, std::string* error = nullptr);

private:
    std::vector<std::string> target_types_;  // the registered type of each call's first target
};

}  // namespace ym
