// Work asked for in the middle of a frame: next-frame waits from every phase,
// and objects created during Update.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/ui/ui_system.h"
#include "probe.h"
#include "ui/ui_test_support.h"

using namespace ym;
using namespace ym::test;

namespace {

// Starts a sequence that waits one NextFrame from the phase it is told.
class Asker : public Component {
public:
    YM_COMPONENT(Asker)
    std::string phase;
    long asked = -1, resumed = -1;
    bool updated_before_resume = false;
    int updates = 0;

    Sequence WaitAFrame() {
        asked = world().frame_count();
        const int updates_then = updates;
        co_await NextFrame();
        resumed = world().frame_count();
        updated_before_resume = updates > updates_then;
    }
    void Ask(const char* here) {
        if (phase == here && asked < 0) StartSequence(WaitAFrame());
    }
    void Start() override { Ask("Start"); }
    void Update() override {
        ++updates;
        if (world().frame_count() >= 2) Ask("Update");
    }
    void LateUpdate() override {
        if (world().frame_count() >= 2) Ask("LateUpdate");
    }
    void Delayed() { Ask("a delayed call"); }
    void Clicked() { Ask("a button handler"); }
    Sequence AtEndOfFrame() {
        co_await EndOfFrame();
        asked = world().frame_count();
        co_await NextFrame();
        resumed = world().frame_count();
    }
};

class CoreNextFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(CoreNextFrame, ResumesInTheNextFrameAfterUpdateWhateverPhaseAsked) {
    const std::string phase = GetParam();
    World world;
    world.NewScene("S");
    SetScreen(world);
    world.set_fixed_delta_time(1.0f);
    auto* asker = world.CreateObject("asker")->AddComponent<Asker>();
    asker->phase = phase;
    world.Frame(1 / 60.f);  // frame 1: Start
    if (phase == "a delayed call") asker->Invoke(&Asker::Delayed, 0.0f);
    if (phase == "an end-of-frame wait") asker->StartSequence(asker->AtEndOfFrame());
    if (phase == "a button handler") {
        Canvas* canvas = MakeCanvas(world);
        Button* button = MakeButton(world, canvas->transform(), "B", 0, 0, 100, 100);
        Asker* a = asker;
        button->AddListener([a] { a->Clicked(); });
        world.input().SetMousePosition({50, 50});
        world.input().SetMouseButton(0, true);
        world.Frame(1 / 60.f);
        world.input().SetMouseButton(0, false);  // the click lands at the start of the next frame
    }
    world.RunFrames(4);
    ASSERT_GE(asker->asked, 1) << "never asked";
    EXPECT_EQ(asker->resumed, asker->asked + 1);
    if (phase != "an end-of-frame wait") {
        EXPECT_TRUE(asker->updated_before_resume) << "resumed before Update";
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, CoreNextFrame,
                         ::testing::Values("Start", "Update", "LateUpdate", "a delayed call", "an end-of-frame wait",
                                           "a button handler"),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

// Creates "X" with a Probe in its first Update.
class Spawner : public Probe {
public:
    void Update() override {
        Probe::Update();
        if (!spawned) CreateGameObject("X")->AddComponent<Probe>();
        spawned = true;
    }
    bool spawned = false;
};

// Our rule: an object created during Update starts later in that frame (before
// LateUpdate) and gets its first Update and LateUpdate in the next frame, in
// creation order among the others.
TEST(CoreCreationDuringUpdate, StartsThatFrameThenUpdatesAndLateUpdatesFromTheNextInCreationOrder) {
    CallLog().clear();
    World world;
    world.NewScene("S");
    world.set_fixed_delta_time(1.0f);
    world.CreateObject("A")->AddComponent<Probe>();
    world.CreateObject("S")->AddComponent<Spawner>();
    world.CreateObject("B")->AddComponent<Probe>();
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallsOf("X"), (std::vector<std::string>{"Awake", "OnEnable", "Start"}));
    EXPECT_GT(IndexOf("X.Start"), IndexOf("B.Update"));
    EXPECT_LT(IndexOf("X.Start"), IndexOf("A.LateUpdate"));

    CallLog().clear();
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A.Update", "S.Update", "B.Update", "X.Update", "A.LateUpdate",
                                                   "S.LateUpdate", "B.LateUpdate", "X.LateUpdate"}));
}

// The same rule for a started component enabled again during Update.
TEST(CoreCreationDuringUpdate, AComponentEnabledAgainDuringUpdateRejoinsInTheNextFrame) {
    CallLog().clear();
    World world;
    world.NewScene("S");
    world.set_fixed_delta_time(1.0f);
    auto* late = world.CreateObject("L")->AddComponent<Probe>();
    world.Frame(1 / 60.f);
    late->set_enabled(false);
    struct Enabler : Component {
        Probe* target = nullptr;
        void Update() override { target->set_enabled(true); }
    };
    world.CreateObject("E")->AddComponent<Enabler>()->target = late;
    CallLog().clear();
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallsOf("L"), (std::vector<std::string>{"OnEnable"}));  // no LateUpdate without its Update
    CallLog().clear();
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallsOf("L"), (std::vector<std::string>{"Update", "LateUpdate"}));
}

}  // namespace
