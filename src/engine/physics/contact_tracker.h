#pragma once
// Turns Bullet's contact manifolds into trigger and collision events.
//
// After each step it lists the collider pairs that touch (triggers: any
// penetration; solids: closer than kContactOffset), compares them with the
// pairs of the step before and buffers enter, stay and exit events. Nothing is
// delivered from inside Bullet. A collider that leaves the simulation ends its
// pairs at once; those exits go out with the next delivery, or straight away
// when the collider is about to be freed (Flush) while time runs. Events reach only the
// components whose type overrides the callback (Component::CallbacksOf).
#include <cstddef>
#include <cstdint>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/physics_records.h"
#include "platform/physics.h"

namespace ym {

class ContactTracker {
public:
    static constexpr float kContactOffset = 0.01f;

    void Gather(btDispatcher& dispatcher);
    void Remove(detail::ColliderRecord& record);
    // Removal exits first, then the events of the last step.
    void Deliver();
    void Flush(const Collider& collider);
    // Whether an event waiting for delivery names the collider.
    bool Mentions(const Collider& collider) const;
    // Drops everything that mentions the collider; nothing is delivered.
    void Forget(const Collider& collider);
    void Clear();

    size_t delivered() const { return delivered_; }
    size_t active_pairs() const { return active_.size(); }

private:
    enum class Kind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

    struct Side {
        Collider* collider = nullptr;
        Ref<GameObject> body_object;  // set when the body sits on another object
        Ref<Rigidbody> body;
    };
    struct Touch {
        uint64_t key;
        detail::ColliderRecord* a;  // lower id
        detail::ColliderRecord* b;
        bool trigger;
        float separation;
        Vec3 point;
        Vec3 normal;  // from b towards a
    };
    struct Pair {
        uint64_t key;
        Side a, b;
        bool trigger;
    };
    struct Event {
        Kind kind;
        Side a, b;
        ContactPoint contact;  // seen from a
        Vec3 relative_velocity{0, 0, 0};  // a relative to b
        bool has_contact = false;
    };

    static Side SideOf(const detail::ColliderRecord& record);
    static Event MakeExit(const Pair& pair);
    static uint64_t KeyOf(uint32_t low, uint32_t high, bool trigger) {
        return (uint64_t(low) << 33) | (uint64_t(high) << 1) | (trigger ? 1u : 0u);
    }
    void DeliverOne(const Event& e);
    template <class Fn>
    void ForEachReceiver(const Side& side, uint8_t bit, const char* callback, Fn&& fn);
    template <class Fn>
    void CallAll(GameObject& object, uint8_t bit, const char* callback, Fn&& fn);

    std::vector<Pair> active_;  // sorted by key
    std::vector<Pair> next_active_;
    std::vector<Touch> touches_;
    std::vector<Event> events_;     // of the last step
    std::vector<Event> pending_;    // exits of removed colliders
    std::vector<Event> delivering_;
    std::vector<Event> enters_, stays_;
    size_t delivered_ = 0;
};

}  // namespace ym
