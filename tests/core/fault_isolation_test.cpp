// An exception from game code, at each place the engine calls it: caught there,
// logged once with the object's path, the component type, the callback and the
// message; the rest of the frame runs; the component keeps getting its calls.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/ui_system.h"
#include "platform/debug.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace ym {
namespace {

// Throws once, from the callback named by `site`; counts its calls afterwards.
class Thrower : public Component {
public:
    YM_COMPONENT(Thrower)
    std::string site;
    bool thrown = false;
    int updates = 0;
    int fixed_updates = 0;
    int late_updates = 0;
    int triggers = 0;
    int collisions = 0;
    int delayed = 0;
    int clicks = 0;

    void Boom(const char* callback) {
        if (site != callback || thrown) return;
        thrown = true;
        throw std::runtime_error("boom");
    }
    void Awake() override { Boom("Awake"); }
    void OnEnable() override { Boom("OnEnable"); }
    void Start() override { Boom("Start"); }
    void FixedUpdate() override {
        ++fixed_updates;
        Boom("FixedUpdate");
    }
    void Update() override {
        ++updates;
        Boom("Update");
    }
    void LateUpdate() override {
        ++late_updates;
        Boom("LateUpdate");
    }
    void OnDisable() override { Boom("OnDisable"); }
    void OnDestroy() override { Boom("OnDestroy"); }
    void OnTriggerEnter(Collider&) override {
        ++triggers;
        Boom("OnTriggerEnter");
    }
    void OnCollisionEnter(const Collision&) override {
        ++collisions;
        Boom("OnCollisionEnter");
    }
    void Delayed() {
        ++delayed;
        Boom("a delayed call");
    }
    void Click() {
        ++clicks;
        Boom("a click listener");
    }
    Sequence Waits() {
        co_await NextFrame();
        Boom("a sequence");
        co_await NextFrame();
        ++sequence_steps_after;  // never reached: the sequence ended with the throw
    }
    int sequence_steps_after = 0;
};

// On the same object, after the thrower: whatever it should have had still comes.
class Bystander : public Component {
public:
    YM_COMPONENT(Bystander)
    long first_frame = -1;
    int updates = 0, late_updates = 0, triggers = 0, collisions = 0, delayed = 0;
    void Start() override { first_frame = world().frame_count(); }
    void Update() override { ++updates; }
    void LateUpdate() override { ++late_updates; }
    void OnTriggerEnter(Collider&) override { ++triggers; }
    void OnCollisionEnter(const Collision&) override { ++collisions; }
    void Delayed() { ++delayed; }
};

struct FaultFixture {
    World world;
    PhysicsWorld* physics = nullptr;  // its world's, made in SetUp
    GameObject* holder = nullptr;
    GameObject* object = nullptr;  // "Holder/Thrower"
    Thrower* thrower = nullptr;
    Bystander* bystander = nullptr;
    Button* button = nullptr;

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(world.fixed_delta_time());
    }
};

struct FaultCase {
    const char* site;       // the callback that throws
    const char* logged_as;  // its name in the log line
    const char* path;       // the object named in the log line
    // Builds what the site needs, then makes it throw; runs frames.
    std::function<void(FaultFixture&)> provoke;
    // The component's calls after the throw (false where it is gone by design).
    bool keeps_calls = true;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.site; }

void Body(FaultFixture& f, bool over_trigger) {
    f.physics = &PhysicsWorld::Of(f.world);
    GameObject* ground = f.world.CreateObject("Ground");
    ground->transform().set_position(Vec3(0, -0.5f, 0));
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = Vec3(20, 1, 20);
    box->isTrigger = over_trigger;
    f.object->transform().set_position(Vec3(0, over_trigger ? 0.0f : 0.55f, 0));
    f.object->AddComponent<BoxCollider>();
    f.object->AddComponent<Rigidbody>();
}

const FaultCase kFaultCases[] = {
    {"Awake", "Awake", "Holder/Thrower", [](FaultFixture& f) { f.Frames(3); }},
    {"OnEnable", "OnEnable", "Holder/Thrower", [](FaultFixture& f) { f.Frames(3); }},
    {"Start", "Start", "Holder/Thrower", [](FaultFixture& f) { f.Frames(3); }},
    {"FixedUpdate", "FixedUpdate", "Holder/Thrower", [](FaultFixture& f) { f.Frames(3); }},
    {"Update", "Update", "Holder/Thrower", [](FaultFixture& f) { f.Frames(3); }},
    {"LateUpdate", "LateUpdate", "Holder/Thrower", [](FaultFixture& f) { f.Frames(3); }},
    {"OnDisable", "OnDisable", "Holder/Thrower",
     [](FaultFixture& f) {
         f.Frames(1);
         f.thrower->set_enabled(false);
         f.thrower->set_enabled(true);
         f.Frames(2);
     }},
    {"OnDestroy", "OnDestroy", "Holder/Thrower",
     [](FaultFixture& f) {
         f.Frames(1);
         Destroy(f.thrower);
         f.Frames(2);
     },
     false},
    {"a delayed call", "a delayed call", "Holder/Thrower",
     [](FaultFixture& f) {
         f.thrower->Invoke(&Thrower::Delayed, 0.0f);
         f.bystander->Invoke(&Bystander::Delayed, 0.0f);  // due at the same moment, scheduled after
         f.Frames(1);
         EXPECT_EQ(f.bystander->delayed, 1) << "a throwing delayed call held up the others";
         f.thrower->Invoke(&Thrower::Delayed, 0.0f);
         f.Frames(2);
         EXPECT_EQ(f.thrower->delayed, 2);
     }},
    {"a sequence", "a sequence", "Holder/Thrower",
     [](FaultFixture& f) {
         f.thrower->StartSequence(f.thrower->Waits());
         f.Frames(4);
         EXPECT_EQ(f.thrower->sequence_steps_after, 0);
         EXPECT_EQ(f.world.scheduler().live_sequences(), 0u);
     }},
    {"a click listener", "a click listener", "Holder/Thrower/Button",
     [](FaultFixture& f) {
         f.holder->AddComponent<Canvas>();
         GameObject* b = f.world.CreateObject("Button", &f.object->transform());
         auto* image = b->AddComponent<Image>();
         f.button = b->AddComponent<Button>();
         f.button->set_target_graphic(image);
         Thrower* t = f.thrower;
         f.button->AddListener([t] { t->Click(); });
         int after = 0;
         f.button->AddListener([&after] { ++after; });
         f.Frames(1);
         ASSERT_TRUE(UiSystem::ClickPath(f.world, "Holder/Thrower/Button"));
         EXPECT_EQ(after, 1) << "the listener after the throwing one did not run";
         ASSERT_TRUE(UiSystem::ClickPath(f.world, "Holder/Thrower/Button"));
         EXPECT_EQ(f.thrower->clicks, 2);
         f.Frames(2);
     }},
    {"OnTriggerEnter", "OnTriggerEnter", "Holder/Thrower",
     [](FaultFixture& f) {
         Body(f, true);
         f.Frames(3);
         EXPECT_EQ(f.thrower->triggers, 1);
         EXPECT_EQ(f.bystander->triggers, 1) << "the component after the throwing one missed the event";
     }},
    {"OnCollisionEnter", "OnCollisionEnter", "Holder/Thrower",
     [](FaultFixture& f) {
         Body(f, false);
         f.Frames(30);
         EXPECT_GE(f.thrower->collisions, 1);
         EXPECT_EQ(f.bystander->collisions, f.thrower->collisions);
     }},
};

class CoreFaultIsolation : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        sink_ = Debug::AddSink([this](const std::string& line) {
            if (line.rfind("exception in ", 0) == 0) faults_.push_back(line);
        });
    }
    void TearDown() override { Debug::RemoveSink(sink_); }
    std::vector<std::string> faults_;
    int sink_ = 0;
};

// Defined after the fixture so the button case can reach UiSystem.
TEST_P(CoreFaultIsolation, CaughtAtTheSiteLoggedOnceAndTheFrameGoesOn) {
    const FaultCase& c = GetParam();
    FaultFixture f;
    f.world.NewScene("S");
    f.holder = f.world.CreateObject("Holder");
    // Made inactive so that Awake, OnEnable and Start come in one batch, with the site set.
    f.holder->SetActive(false);
    f.object = f.world.CreateObject("Thrower", &f.holder->transform());
    f.thrower = f.object->AddComponent<Thrower>();
    f.thrower->site = c.site;
    f.bystander = f.object->AddComponent<Bystander>();
    Ref<Thrower> thrower(f.thrower);
    f.holder->SetActive(true);

    c.provoke(f);

    ASSERT_EQ(faults_.size(), 1u) << "expected one logged fault";
    EXPECT_EQ(faults_[0], std::string("exception in ") + c.logged_as + " of " +
                              (std::string(c.site) == "a click listener" ? "Button" : "Thrower") + " on '" + c.path +
                              "': boom");
    // The frame went on: the bystander had every Update and LateUpdate since it started.
    ASSERT_GE(f.bystander->first_frame, 1);
    const long frames = f.world.frame_count() - f.bystander->first_frame + 1;
    EXPECT_EQ(f.bystander->updates, frames);
    EXPECT_EQ(f.bystander->late_updates, frames);
    if (!c.keeps_calls) {
        EXPECT_FALSE(thrower);
        return;
    }
    // The thrower keeps getting its calls.
    ASSERT_TRUE(thrower);
    const int updates = thrower->updates, lates = thrower->late_updates, fixed = thrower->fixed_updates;
    f.Frames(1);
    EXPECT_EQ(thrower->updates, updates + 1);
    EXPECT_EQ(thrower->late_updates, lates + 1);
    EXPECT_EQ(thrower->fixed_updates, fixed + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryDispatchSite, CoreFaultIsolation, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.site))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

// A scene builder that throws (a component's constructor, a load check) fails
// the load like a broken file: the loaded scene stays and the game goes on.
TEST(CoreFaultIsolationSceneLoad, AThrowingBuilderFailsTheLoadAndLeavesTheWorldAsItWas) {
    World world;
    std::vector<std::string> lines;
    int sink = Debug::AddSink([&](const std::string& line) { lines.push_back(line); });
    world.SetBuildList({{"Good", [](World& w, Scene&, std::string&) {
                             w.CreateObject("kept")->AddComponent<Bystander>();
                             return true;
                         }},
                        {"Bad", [](World& w, Scene&, std::string&) -> bool {
                             w.CreateObject("half-made");
                             throw std::runtime_error("constructor failed");
                         }}});
    ASSERT_TRUE(world.LoadSceneNow("Good"));
    SceneManager::LoadScene("Bad");
    world.Frame(1 / 60.f);
    Debug::RemoveSink(sink);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Good");
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_EQ(GameObject::Find("half-made"), nullptr);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "scene 'Bad' failed to load: constructor failed");
    world.RunFrames(2);
    EXPECT_EQ(GameObject::Find("kept")->GetComponent<Bystander>()->updates, 3);
}

}  // namespace
}  // namespace ym
