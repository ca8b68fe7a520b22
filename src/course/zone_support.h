#pragma once
// What the holding zones (parking bay, stops) share: finding the player's
// vehicle, braking and releasing it through its body's drag, and walking
// passengers straight towards their goals.
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace ym::course {

// Linear drag of the vehicle's body while a zone holds it, and once released.
inline constexpr float kHoldDrag = 8.0f;
inline constexpr float kReleaseDrag = 0.05f;

// The first active object tagged "Player"; nullptr when there is none.
GameObject* FindPlayer();

// Sets the linear drag of the vehicle's body; nothing without a vehicle or a
// body. `body` keeps the body between calls so the per-step handlers need not
// search for it.
void SetDrag(const Ref<GameObject>& vehicle, Ref<Rigidbody>& body, float drag);

// Moves each walker straight towards goals[i] (or the one goal) by at most
// `step` units, never past it. Missing walkers or goals are skipped.
void WalkTowards(const std::vector<Ref<GameObject>>& walkers, const std::vector<Ref<GameObject>>& goals, float step);
void WalkTowards(const std::vector<Ref<GameObject>>& walkers, const Ref<GameObject>& goal, float step);

// The object two levels above `component`'s: the carrier of a traffic car or
// character, which holds its path follower. nullptr when the chain is shorter.
GameObject* CarrierOf(const Component& component);

}  // namespace ym::course
