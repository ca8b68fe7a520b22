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
// (FixedUpdate, LateUpdate) is ever put on that call list.
//
// A type may declare `static constexpr int kExecutionOrder = -100;` to run its
// Awake, OnEnable and Start (and per-frame calls) before those of order 0.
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

    // Which per-frame calls a type overrides, read from its member types.
    template <class T>
    static constexpr uint8_t CallbacksOf() {
        uint8_t bits = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) bits |= kCallsFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= kCallsUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= kCallsLateUpdate;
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

    GameObject* game_object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool on_enable_called_ = false;  // OnEnable ran and OnDisable has not yet
    uint8_t callbacks_ = 0;
    int execution_order_ = 0;
    uint64_t creation_seq_ = 0;
    uint32_t invoke_epoch_ = 0;
    // Positions in the per-frame call lists, or -1.
    int32_t list_index_[3] = {-1, -1, -1};
    std::vector<uint32_t> sequences_;  // scheduler task ids
};

// Declares the type name a component is registered under.
#define YM_COMPONENT(Type) \
    const char* type_name() const override { return #Type; }

}  // namespace ym
