// Destruction ends a component's timed work at once, and objects made while a
// scene is torn down land in the scene that comes next.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "probe.h"

using namespace ym;
using namespace ym::test;

namespace {

// A sequence that counts its resumes; it waits a timed wait or a frame.
class Waiter : public Component {
public:
    YM_COMPONENT(Waiter)
    int* resumes = nullptr;  // outlives the component
    Sequence Timed() {
        for (;;) {
            co_await WaitSeconds(0.0f);  // due in the next due pass
            ++*resumes;
        }
    }
    Sequence Frames() {
        for (;;) {
            co_await NextFrame();
            ++*resumes;
        }
    }
};

// Destroys its target from Update, or from a delayed call that comes due in
// the same pass as the target's wait, ahead of it.
class Destroyer : public Component {
public:
    YM_COMPONENT(Destroyer)
    std::function<void()> act;
    bool from_delayed_call = false;
    long at_frame = -1;
    void Update() override {
        if (!from_delayed_call && world().frame_count() == at_frame) act();
    }
    void Act() { act(); }
};

struct DestroyCase {
    const char* name;
    bool whole_object;
    bool next_frame_wait;
    bool from_delayed_call;
};
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class CoreDestroyThenResume : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(CoreDestroyThenResume, ASequenceOfADestroyedOwnerNeverResumesAgain) {
    const DestroyCase& c = GetParam();
    World world;
    world.NewScene("S");
    world.set_fixed_delta_time(1.0f);
    GameObject* target = world.CreateObject("target");
    auto* waiter = target->AddComponent<Waiter>();
    int resumes = 0;
    waiter->resumes = &resumes;
    auto* destroyer = world.CreateObject("destroyer")->AddComponent<Destroyer>();
    destroyer->from_delayed_call = c.from_delayed_call;
    destroyer->at_frame = 3;
    destroyer->act = [&] {
        if (c.whole_object)
            Destroy(target);
        else
            Destroy(waiter);
        // At once, not at the end of the frame.
        EXPECT_EQ(world.scheduler().live_sequences(), 0u);
    };
    world.RunFrames(2);
    if (c.from_delayed_call) destroyer->Invoke(&Destroyer::Act, 0.0f);  // scheduled first: runs first
    waiter->StartSequence(c.next_frame_wait ? waiter->Frames() : waiter->Timed());
    Ref<Waiter> alive(waiter);
    world.RunFrames(1);  // frame 3: destroyed before the due pass
    EXPECT_FALSE(alive);
    EXPECT_EQ(resumes, 0) << "resumed in the frame its owner was destroyed";
    world.RunFrames(3);
    EXPECT_EQ(world.scheduler().live_sequences(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreDestroyThenResume,
                         ::testing::Values(DestroyCase{"ComponentTimedWait", false, false, false},
                                           DestroyCase{"ObjectTimedWait", true, false, false},
                                           DestroyCase{"ComponentNextFrame", false, true, false},
                                           DestroyCase{"ObjectNextFrame", true, true, false},
                                           DestroyCase{"ByEarlierDelayedCallTimedWait", false, false, true},
                                           DestroyCase{"ObjectByEarlierDelayedCall", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes objects from OnDestroy: a root, and a child of its own dying object.
class Mourner : public Component {
public:
    YM_COMPONENT(Mourner)
    void OnDestroy() override {
        GameObject* orphan = CreateGameObject("Orphan");
        orphan->AddComponent<Probe>();
        GameObject* child = CreateGameObject("Child", &transform());
        child->AddComponent<Probe>();  // goes with its dying parent, never woken
    }
};

TEST(CoreUnload, AnObjectMadeDuringAnUnloadGoesIntoTheSceneThatComes) {
    CallLog().clear();
    World world;
    world.set_fixed_delta_time(1.0f);
    world.SetBuildList({{"One", [](World& w, Scene&, std::string&) {
                             w.CreateObject("mourner")->AddComponent<Mourner>();
                             return true;
                         }},
                        {"Two", [](World& w, Scene&, std::string&) {
                             w.CreateObject("resident");
                             return true;
                         }},
                        {"Three", nullptr}});
    ASSERT_TRUE(world.LoadSceneNow("One"));
    world.Frame(1 / 60.f);
    SceneManager::LoadScene("Two");
    world.Frame(1 / 60.f);

    GameObject* orphan = GameObject::Find("Orphan");
    ASSERT_NE(orphan, nullptr) << "the object made during the unload escaped the searches";
    ASSERT_NE(orphan->scene(), nullptr);
    EXPECT_EQ(orphan->scene()->name(), "Two");
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    EXPECT_TRUE(CallsOf("Child").empty());  // made under a dying object: never woken
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallsOf("Orphan"), (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));

    // It is unloaded with its scene like any other object of it.
    const size_t objects = world.object_count();
    SceneManager::LoadScene("Three");
    world.Frame(1 / 60.f);
    EXPECT_EQ(GameObject::Find("Orphan"), nullptr);
    EXPECT_EQ(world.object_count(), objects - 2);  // the orphan and the resident
    EXPECT_EQ(CallsOf("Orphan").back(), "OnDestroy");
}

}  // namespace
