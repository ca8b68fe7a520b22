#pragma once
// Component types for the scene tests, registered in test_components.cpp.
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/prefab.h"
#include "platform/registry.h"

namespace ym::test {

// The order lifecycle calls ran in, as "Awake:Name", "Start:Name".
std::vector<std::string>& LifecycleLog();

struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Tint&, const Tint&) = default;
};

enum class Mood : int8_t { Calm, Angry, Sleepy };

// Like a button's persistent call: resolved through the registry after load.
struct Call {
    Ref<Component> target;
    std::string method;
    bool has_int = false;
    int32_t int_arg = 0;
    const MethodInfo* resolved = nullptr;  // not a field: set by the AfterLoad check
};

class Label : public Component {
public:
    YM_COMPONENT(Label)
    std::string text;
    int32_t size = 14;
};

// Every kind of field.
class Mover : public Component {
public:
    YM_COMPONENT(Mover)
    YM_REGISTRY_FRIEND

    void Awake() override;
    void Start() override;

    void Halt() { speed = 0; }
    void Add(int32_t n) { count += n; }
    void Scale(float f) { speed *= f; }
    void Rename(const std::string& s) { title = s; }

    int32_t secret() const { return secret_; }

    bool flag = false;
    int32_t count = 0;
    float speed = 1.0f;
    std::string title;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Vec4 plane{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Tint tint;
    Mood mood = Mood::Calm;
    Ref<GameObject> target;
    Ref<Label> label;
    Ref<Component> any;
    std::vector<Ref<GameObject>> waypoints;
    std::vector<float> weights;
    std::vector<Call> calls;
    AudioClipRef clip;
    Prefab spawn;
    SceneName next;

    // Not registered: runtime state that a copy starts afresh.
    int runtime_hits = 0;
    // What Awake saw, to show fields and references are in place before it.
    bool target_set_at_awake = false;

private:
    int32_t secret_ = 0;
};

// Runs its calls, as a button click does.
class Clicker : public Component {
public:
    YM_COMPONENT(Clicker)
    void Click();
    std::vector<Call> onClick;
};

// An abstract base with its own fields, and a type that inherits them.
class Shape : public Component {
public:
    YM_COMPONENT(Shape)
    virtual float Area() const = 0;
    float thickness = 0.1f;
    void Thicken() { thickness *= 2; }
};

class Box : public Shape {
public:
    YM_COMPONENT(Box)
    float Area() const override { return width * width; }
    float width = 1.0f;
};

// Registered under its base's name by mistake (no YM_COMPONENT of its own).
class Forgetful : public Label {};

// Not registered at all.
class Unlisted : public Component {
public:
    YM_COMPONENT(Unlisted)
};

}  // namespace ym::test
