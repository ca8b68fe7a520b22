/*
 * Checks when the world calls a component's callbacks, from waking to destruction, and which
 * components it calls each frame. Most tests attach a Probe, advance the world by frames and
 * compare the shared call log, by exact sequence or by position. Because that log lives outside
 * the world, it has to be emptied before each test, and again within a test when the startup calls
 * would hide the part being checked.
 */
#include <gtest/gtest.h>

#include "probe.h"

using namespace ym;
using namespace ym::test;

namespace {

struct LifecycleTest : ::testing::Test {
    void SetUp() override { CallLog().clear(); }
    World world;
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, AwakeOfWholeSceneBeforeAnyStart) {
    world.SetBuildList({{"S", [](World& w, Scene&, std::string&) {
                             for (const char* n : {"a", "b", "c"}) w.CreateObject(n)->AddComponent<Probe>();
                             return true;
                         }}});
    ASSERT_TRUE(world.LoadSceneNow("S"));
    world.Frame(1 / 60.f);
    // Object a is created first, so its Start stands for the earliest one. The check that it was
    // found comes first, because a missing entry would make the comparisons below meaningless.
    int first_start = IndexOf("a.Start");
    ASSERT_GE(first_start, 0);
    for (const char* n : {"a", "b", "c"}) {
        EXPECT_LT(IndexOf(std::string(n) + ".Awake"), first_start) << n;
        EXPECT_LT(IndexOf(std::string(n) + ".OnEnable"), first_start) << n;
    }
}

TEST_F(LifecycleTest, LaterActivatedObjectWakesEnablesAndStartsBeforeFirstUpdate) {
    world.NewScene("S");
    GameObject* o = world.CreateObject("late");
    // The object is made inactive before the Probe is added; otherwise the component would wake at
    // once and the log would not stay empty for three frames.
    o->SetActive(false);
    o->AddComponent<Probe>();
    world.RunFrames(3);
    EXPECT_TRUE(CallsOf("late").empty());
    o->SetActive(true);
    world.set_fixed_delta_time(1.0f);  // keep FixedUpdate out of this check
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallsOf("late"), (Calls{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, StartRunsBeforeFirstFixedUpdate) {
    world.NewScene("S");
    world.CreateObject("p")->AddComponent<Probe>();
    // A frame of 0.02 seconds at the default fixed step gives exactly one FixedUpdate, and even
    // that one must wait for Start.
    world.Frame(0.02f);
    EXPECT_EQ(CallsOf("p"), (Calls{"Awake", "OnEnable", "Start", "FixedUpdate", "Update", "LateUpdate"}));
}

TEST_F(LifecycleTest, DisablingAndDeactivatingStopPerFrameCalls) {
    world.NewScene("S");
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", &parent->transform());
    auto* counter = child->AddComponent<Counter>();
    world.RunFrames(2);
    EXPECT_EQ(counter->updates, 2);
    counter->set_enabled(false);
    world.RunFrames(2);
    EXPECT_EQ(counter->updates, 2);
    // The component's own switch is turned on again before the parent goes inactive, so the count
    // staying at 2 can only come from the parent. The child keeps its own active flag, which is
    // why reactivating the parent alone brings the count to 3.
    counter->set_enabled(true);
    parent->SetActive(false);  // the subtree goes quiet
    world.RunFrames(2);
    EXPECT_EQ(counter->updates, 2);
    EXPECT_FALSE(child->active_in_hierarchy());
    EXPECT_TRUE(child->active_self());
    parent->SetActive(true);
    world.RunFrames(1);
    EXPECT_EQ(counter->updates, 3);
}

TEST_F(LifecycleTest, DisableEnableCallsAndDestroyOrder) {
    world.NewScene("S");
    GameObject* o = world.CreateObject("o");
    auto* p = o->AddComponent<Probe>();
    world.set_fixed_delta_time(1.0f);
    world.Frame(1 / 60.f);
    CallLog().clear();
    // Switching takes effect at once, so both calls are logged before another frame runs. The
    // frame that then carries out the destroy adds only OnDisable and OnDestroy, with no Update or
    // LateUpdate for the doomed object.
    p->set_enabled(false);
    p->set_enabled(true);
    world.Destroy(o);
    EXPECT_EQ(CallsOf("o"), (Calls{"OnDisable", "OnEnable"}));  // destroy waits for the end of frame
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallsOf("o"), (Calls{"OnDisable", "OnEnable", "OnDisable", "OnDestroy"}));
}

TEST_F(LifecycleTest, OnlyComponentsThatOverrideUpdateAreListed) {
    struct Quiet : Component {};
    struct Busy : Component {
        void Update() override {}
    };
    EXPECT_EQ(Component::CallbacksOf<Quiet>(), 0);
    EXPECT_EQ(Component::CallbacksOf<Busy>(), kCallsUpdate);
    // Probe logs Awake, OnEnable and Start as well, yet they add no bit: the mask here covers just
    // the three repeated callbacks.
    EXPECT_EQ(Component::CallbacksOf<Probe>(), kCallsFixedUpdate | kCallsUpdate | kCallsLateUpdate);
}

class Early : public Probe {
public:
    // Lower values run first. The early object is created second, so creation order alone would
    // fail all three comparisons.
    static constexpr int kExecutionOrder = -100;
};

TEST_F(LifecycleTest, ExecutionOrderRunsEarlierComponentsFirst) {
    world.SetBuildList({{"S", [](World& w, Scene&, std::string&) {
                             w.CreateObject("normal")->AddComponent<Probe>();
                             w.CreateObject("early")->AddComponent<Early>();
                             return true;
                         }}});
    ASSERT_TRUE(world.LoadSceneNow("S"));
    world.Frame(1 / 60.f);
    EXPECT_LT(IndexOf("early.Awake"), IndexOf("normal.Awake"));
    EXPECT_LT(IndexOf("early.Start"), IndexOf("normal.Start"));
    EXPECT_LT(IndexOf("early.Update"), IndexOf("normal.Update"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsOwnFirstUpdate) {
    struct Spawner : Component {
        void Update() override {
            // The flag limits this to one object. A second one in the next frame would share the
            // name "spawned", and its Start would break the count of one.
            if (!done) gameObject().world().CreateObject("spawned")->AddComponent<Probe>();
            done = true;
        }
        bool done = false;
    };
    world.NewScene("S");
    world.set_fixed_delta_time(1.0f);
    world.CreateObject("spawner")->AddComponent<Spawner>();
    world.Frame(1 / 60.f);
    world.Frame(1 / 60.f);
    Calls calls = CallsOf("spawned");
    // Guards the indexing below. With Start in third place, no Update can have come before it.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "Awake");
    EXPECT_EQ(calls[1], "OnEnable");
    EXPECT_EQ(calls[2], "Start");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Start"), 1);
}

}  // namespace
