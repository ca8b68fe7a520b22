#pragma once
// A world with physics, object builders and an event recorder for the physics tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/physics.h"

namespace ym::test {

// Records every physics event its object receives, with the fixed step it came in.
class EventLog : public Component {
public:
    YM_COMPONENT(EventLog)
    struct Entry {
        std::string what;   // "enter", "stay", "exit", "collide", "separate"
        std::string other;  // the other collider's object
        long step;
        Collision collision;  // collision events only
    };
    std::vector<Entry> entries;
    // Runs after an entry is recorded; handlers that destroy or deactivate things plug in here.
    std::function<void(const Entry&, Collider* other)> on_event;

    void OnTriggerEnter(Collider& o) override { Add("enter", o); }
    void OnTriggerStay(Collider& o) override { Add("stay", o); }
    void OnTriggerExit(Collider& o) override { Add("exit", o); }
    void OnCollisionEnter(const Collision& c) override { Add("collide", *c.collider, &c); }
    void OnCollisionExit(const Collision& c) override { Add("separate", *c.collider, &c); }

    int Count(const std::string& what, const std::string& other = "") const {
        int n = 0;
        for (auto& e : entries)
            if (e.what == what && (other.empty() || e.other == other)) ++n;
        return n;
    }
    const Entry* First(const std::string& what) const {
        for (auto& e : entries)
            if (e.what == what) return &e;
        return nullptr;
    }

private:
    void Add(const char* what, Collider& other, const Collision* c = nullptr) {
        entries.push_back({what, other.gameObject().name(), world().fixed_step_count(), c ? *c : Collision{}});
        if (on_event) on_event(entries.back(), &other);
    }
};

// Calls a function in every FixedUpdate, before physics steps.
class FixedProbe : public Component {
public:
    YM_COMPONENT(FixedProbe)
    std::function<void()> fn;
    void FixedUpdate() override {
        if (fn) fn();
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    World world;
    PhysicsWorld* physics = nullptr;  // its world's, made in SetUp

    void SetUp() override {
        world.NewScene("Test");
        physics = &PhysicsWorld::Of(world);
    }

    // One frame per fixed step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(world.fixed_delta_time());
    }

    GameObject* Make(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
        GameObject* o = world.CreateObject(name, parent);
        o->transform().set_position(position);
        return o;
    }
    GameObject* StaticBox(const std::string& name, const Vec3& position, const Vec3& size, bool trigger = false) {
        GameObject* o = Make(name, position);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }
    Rigidbody* Body(GameObject* o, bool kinematic = false, bool gravity = true) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = gravity;
        return rb;
    }
    EventLog* Log(GameObject* o) { return o->AddComponent<EventLog>(); }
};

}  // namespace ym::test
