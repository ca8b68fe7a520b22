#pragma once
// Components: the game's behaviour, attached to scene objects.
//
// Lifecycle, per component: Awake once when its object first becomes active in
// the hierarchy; OnEnable each time it becomes enabled and active; Start once,
// before its first FixedUpdate or Update; then FixedUpdate, Update, LateUpdate;
// OnDisable; OnDestroy. On a scene load every Awake and OnEnable of the scene
// runs before any Start of it.
//
// Per-frame calls are opt-in: only a component type that overrides Update
// (FixedUpdate, LateUpdate) is ever put on that call list. Physics events are
// opt-in the same way: only a type that overrides OnTrigger* or OnCollision*
// receives them.
//
// A type may declare `static constexpr int kExecutionOrder = -100;` to run its
// Awake, OnEnable and Start (and per-frame calls) before those of order 0.
//
// Joining mid-frame: a component created (or enabled again) before Update (by a
// button handler, in a fixed step) gets this frame's Update. One created from
// Update on gets its Start at the next start point: after the delayed calls of
// that frame and before LateUpdate when made in Update, a delayed call or a
// sequence; at the start of the next frame when made in LateUpdate or later.
// Either way its first FixedUpdate, Update and LateUpdate come in the next
// frame, in (execution order, creation order) among the others. So no
// component ever gets a LateUpdate without the Update before it.
//
// Destroying a component (or its object) ends its sequences and delayed calls
// at once: none of them runs again, not even later in the same frame. OnDisable
// and OnDestroy still run at the end of the frame.
//
// Faults: an exception that leaves any callback (these, a delayed call, a
// sequence, a button handler) is caught by the engine where it made the call
// and logged once with the object's path, the component type, the callback and
// the message. The frame goes on as if the call had returned, and the
// component keeps getting its calls. A sequence that throws ends.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/object.h"
#include "platform/sequence.h"

namespace ym {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

enum CallbackBits : uint8_t {
    kCallsFixedUpdate = 1 << 0,
    kCallsUpdate = 1 << 1,
    kCallsLateUpdate = 1 << 2,
    kCallsTriggerEnter = 1 << 3,
    kCallsTriggerStay = 1 << 4,
    kCallsTriggerExit = 1 << 5,
    kCallsCollisionEnter = 1 << 6,
    kCallsCollisionExit = 1 << 7,
};

class Component : public Object {
public:
    static constexpr int kExecutionOrder = 0;

    ~Component() override;

    GameObject& gameObject() const { return *game_object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics events, delivered after the physics step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // The registered type name, for the scene format and diagnostics.
    virtual const char* type_name() const { return "Component"; }

    // Delayed calls: run `method` of this component once after `seconds` of game time.
    template <class C>
    void Invoke(void (C::*method)(), float seconds) {
        static_assert(std::is_base_of_v<Component, C>);
        InvokeImpl(static_cast<void (Component::*)()>(method), seconds);
    }
    template <class C>
    void CancelInvoke(void (C::*method)()) {
        CancelInvokeImpl(static_cast<void (Component::*)()>(method));
    }
    void CancelInvoke();  // all pending delayed calls of this component
    template <class C>
    bool IsInvoking(void (C::*method)()) const {
        return IsInvokingImpl(static_cast<void (Component::*)()>(method));
    }

    // Sequences: runs up to the first wait now.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

    // Shorthands through the object.
    template <class T>
    T* GetComponent() const;
    const std::string& name() const;

    int execution_order() const { return execution_order_; }
    uint8_t callbacks() const { return callbacks_; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

    // Which per-frame calls and physics events a type overrides, read from its member types.
    template <class T>
    static constexpr uint8_t CallbacksOf() {
        uint8_t bits = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= kCallsFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= kCallsUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= kCallsLateUpdate;
        using TriggerCall = void (Component::*)(Collider&);
        using CollisionCall = void (Component::*)(const Collision&);
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerCall>) bits |= kCallsTriggerEnter;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerCall>) bits |= kCallsTriggerStay;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerCall>) bits |= kCallsTriggerExit;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionCall>) bits |= kCallsCollisionEnter;
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit), CollisionCall>) bits |= kCallsCollisionExit;
        return bits;
    }

private:
    friend class GameObject;
    friend class World;
    friend class Scheduler;
    friend class CallList;

    void InvokeImpl(void (Component::*method)(), float seconds);
    void CancelInvokeImpl(void (Component::*method)());
    bool IsInvokingImpl(void (Component::*method)()) const;

    // Laid out without holes (the small fields fill the tail of Object): the
    // per-frame walks touch fewer lines.
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool on_enable_called_ = false;  // OnEnable ran and OnDisable has not yet
    uint8_t callbacks_ = 0;
    GameObject* game_object_ = nullptr;
    uint64_t creation_seq_ = 0;
    int execution_order_ = 0;
    uint32_t invoke_epoch_ = 0;
    uint32_t instance_type_ = 0;  // accessor type it is counted under (platform/instance.h), or 0
    // Positions in the per-frame call lists, or -1.
    int32_t list_index_[3] = {-1, -1, -1};
    std::vector<uint32_t> sequences_;  // scheduler task ids
};

// Declares the type name a component is registered under.
#define YM_COMPONENT(Type) \
    const char* type_name() const override { return #Type; }

}  // namespace ym
