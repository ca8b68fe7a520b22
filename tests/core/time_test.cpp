#include <gtest/gtest.h>
#include <algorithm>

#include "probe.h"

using namespace ym;
using namespace ym::test;

namespace {

struct FixedCounter : Component {
    void FixedUpdate() override { ++steps; }
    int steps = 0;
};

struct FixedStepCase {
    float time_scale;
    int frames;
    float frame_time;
    int expected_steps;
};

TEST(Time, FixedStepsFollowScaledTime) {
    const FixedStepCase cases[] = {
        {1.0f, 60, 1 / 60.f, 50},  // one second: 50 steps of 0.02
        {0.5f, 60, 1 / 60.f, 25},  // half as many
        {0.0f, 60, 1 / 60.f, 0},   // none at all
        {1.0f, 1, 5.0f, 16},       // a 5 s stall is capped at 1/3 s
    };
    for (const auto& c : cases) {
        World w;
        w.NewScene("S");
        auto* counter = w.CreateObject("c")->AddComponent<FixedCounter>();
        w.set_time_scale(c.time_scale);
        w.RunFrames(c.frames, c.frame_time);
        EXPECT_EQ(counter->steps, c.expected_steps) << "scale " << c.time_scale;
        // The real clock keeps every frame whole; the game's delta is capped.
        EXPECT_NEAR(w.unscaled_time(), c.frames * c.frame_time, 1e-4) << "scale " << c.time_scale;
        EXPECT_FLOAT_EQ(w.unscaled_delta_time(), std::min(c.frame_time, w.max_frame_time()));
    }
}

TEST(Time, DeltaTimesAndGameTime) {
    World w;
    w.NewScene("S");
    w.set_time_scale(0.5f);
    w.Frame(0.1f);
    EXPECT_FLOAT_EQ(w.delta_time(), 0.05f);
    EXPECT_FLOAT_EQ(w.unscaled_delta_time(), 0.1f);
    EXPECT_DOUBLE_EQ(w.time(), 0.05f);
    EXPECT_NEAR(w.unscaled_time(), 0.1, 1e-6);
    w.set_time_scale(-3);
    EXPECT_EQ(w.time_scale(), 0.0f);
    struct Reader : Component {
        void FixedUpdate() override { seen = Time::delta_time(); }
        float seen = 0;
    };
    w.set_time_scale(1);
    auto* r = w.CreateObject("r")->AddComponent<Reader>();
    w.Frame(0.05f);
    EXPECT_FLOAT_EQ(r->seen, 0.02f);  // inside a fixed step, the step length
}

// A scene of its own starts its fixed steps in phase with its load, however
// long the scene before it ran: a level's physics meets the same steps in a
// replay as in the recorded run. An additive load keeps the running phase.
TEST(Time, ASceneOfItsOwnStartsItsFixedStepsInPhaseWithItsLoad) {
    for (bool additive : {false, true}) {
        World w;
        FixedCounter* counter = nullptr;
        w.SetBuildList({{"Menu", [](World&, Scene&, std::string&) { return true; }},
                        {"Level", [&counter](World& world, Scene&, std::string&) {
                             counter = world.CreateObject("c")->AddComponent<FixedCounter>();
                             return true;
                         }}});
        ASSERT_TRUE(w.LoadSceneNow("Menu"));
        w.RunFrames(7, 1 / 60.f);  // 0.1167 s: a step's worth of 0.0167 s left over
        ASSERT_TRUE(w.LoadSceneNow("Level", additive));
        w.Frame(1 / 60.f);
        EXPECT_EQ(counter->steps, additive ? 1 : 0) << (additive ? "additive" : "single");
        w.Frame(1 / 60.f);
        EXPECT_EQ(counter->steps, additive ? 2 : 1) << (additive ? "additive" : "single");
    }
}

}  // namespace
