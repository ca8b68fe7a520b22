/*
 * Pins down when delayed calls and sequences run, with frames of 1/60 s stepped by hand. Invoke
 * queues a member function against game time, which the time scale slows or stops; StartSequence
 * runs a coroutine up to its first co_await, and the scheduler resumes it later. Both hang on
 * their component: destroying it drops them, while deactivating its object ends sequences but
 * leaves delayed calls pending. Results are read from CallLog, from recorded frame numbers and
 * from the scheduler's own counts.
 */
#include <gtest/gtest.h>

#include "probe.h"

using namespace ym;
using namespace ym::test;

namespace {

struct Timed : Component {
    void Fire() { fired.push_back(world().frame_count()); }
    void A() { CallLog().push_back("A"); }
    void B() { CallLog().push_back("B"); }
    void C() { CallLog().push_back("C"); }
    void Chain() {
        CallLog().push_back("Chain");
        Invoke(&Timed::A, 0.0f);  // due now, but waits for the next pass
    }
    std::vector<long> fired;
};

struct SchedulerTest : ::testing::Test {
    void SetUp() override {
        CallLog().clear();
        world.NewScene("S");
        obj = world.CreateObject("t");
        timed = obj->AddComponent<Timed>();
    }
    World world;
    GameObject* obj = nullptr;
    Timed* timed = nullptr;
};

TEST_F(SchedulerTest, DelayedCallAtTimeScaleZeroWaitsUntilTimeRuns) {
    world.set_time_scale(0);
    timed->Invoke(&Timed::Fire, 0.5f);
    world.RunFrames(600);
    EXPECT_TRUE(timed->fired.empty());
    world.set_time_scale(1);
    world.RunFrames(29);
    // 29 frames give 29/60 = 0.483 s of game time, short of 0.5; the 600 frames at scale 0 added
    // none.
    EXPECT_TRUE(timed->fired.empty());
    world.RunFrames(1);
    EXPECT_EQ(timed->fired.size(), 1u);
}

TEST_F(SchedulerTest, HalfSecondAtHalfScaleTakesOneRealSecond) {
    world.set_time_scale(0.5f);
    timed->Invoke(&Timed::Fire, 0.5f);
    long start = world.frame_count();
    world.RunFrames(59);
    EXPECT_TRUE(timed->fired.empty());
    world.RunFrames(1);
    ASSERT_EQ(timed->fired.size(), 1u);
    // Each frame adds 1/120 s of game time, so the 60th reaches 0.5. The difference is 60 and not
    // 59 because the frame count has already gone up when delayed calls run.
    EXPECT_EQ(timed->fired[0] - start, 60);  // 60 frames of 1/60 s
}

TEST_F(SchedulerTest, TiesRunInSchedulingOrderAndNewItemsWaitForNextPass) {
    timed->Invoke(&Timed::C, 0.1f);
    timed->Invoke(&Timed::A, 0.1f);
    timed->Invoke(&Timed::Chain, 0.1f);
    timed->Invoke(&Timed::B, 0.1f);
    world.RunSeconds(0.1);
    // The letters were queued out of alphabetical order, so this result reflects the order of
    // queueing; the A that Chain adds is still missing.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"C", "A", "Chain", "B"}));
    world.Frame(1 / 60.f);
    EXPECT_EQ(CallLog().back(), "A");
}

TEST_F(SchedulerTest, CancelInvokeAndIsInvoking) {
    timed->Invoke(&Timed::A, 1);
    timed->Invoke(&Timed::B, 1);
    EXPECT_TRUE(timed->IsInvoking(&Timed::A));
    timed->CancelInvoke(&Timed::A);
    EXPECT_FALSE(timed->IsInvoking(&Timed::A));
    EXPECT_TRUE(timed->IsInvoking(&Timed::B));
    world.RunSeconds(1.1);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"B"}));
    timed->Invoke(&Timed::C, 1);
    timed->CancelInvoke();
    world.RunSeconds(1.1);
    EXPECT_EQ(CallLog().size(), 1u);
}

TEST_F(SchedulerTest, DestroyCancelsDelayedCallsButDeactivationDoesNot) {
    timed->Invoke(&Timed::A, 0.5f);
    obj->SetActive(false);
    world.RunSeconds(1);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A"}));
    // Queued while the object is still inactive, so what cancels it is Destroy alone.
    timed->Invoke(&Timed::B, 0.5f);
    Destroy(obj);
    world.RunSeconds(1);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"A"}));
}

struct Walker : Component {
    Sequence Walk(int steps, float each) {
        for (int i = 0; i < steps; ++i) {
            log.push_back(world().frame_count());
            co_await WaitSeconds(each);
        }
        log.push_back(-1);  // finished
    }
    // Has no end of its own; it runs until its object is deactivated or its component destroyed.
    Sequence EveryFrame() {
        for (;;) {
            ++frames;
            co_await NextFrame();
        }
    }
    Sequence AfterFrame() {
        co_await EndOfFrame();
        end_of_frame_seen = true;
    }
    std::vector<long> log;
    int frames = 0;
    bool end_of_frame_seen = false;
};

TEST_F(SchedulerTest, SequenceRunsToFirstWaitAtOnceThenOnGameTime) {
    auto* w = obj->AddComponent<Walker>();
    w->StartSequence(w->Walk(3, 0.5f));
    ASSERT_EQ(w->log.size(), 1u);  // ran up to its first wait
    EXPECT_EQ(w->log[0], 0);
    world.set_time_scale(0);
    world.RunFrames(100);
    EXPECT_EQ(w->log.size(), 1u);
    world.set_time_scale(1);
    world.RunSeconds(1.0);
    // Entries fall at 0, 0.5 and 1.0 s; the last wait ends at 1.5 s, where the loop is done and -1
    // follows.
    EXPECT_EQ(w->log.size(), 3u);
    world.RunSeconds(0.5);
    EXPECT_EQ(w->log.back(), -1);
    EXPECT_EQ(world.scheduler().live_sequences(), 0u);
}

TEST_F(SchedulerTest, SequenceStopsWhenObjectDeactivatedAndEndsWithComponent) {
    auto* w = obj->AddComponent<Walker>();
    w->StartSequence(w->EveryFrame());
    world.RunFrames(3);
    int before = w->frames;
    EXPECT_EQ(before, 4);  // the first pass, then one per frame
    // Off and on again with no frame between still ends the sequence, so the stop cannot be left
    // to a check of the active flag in the next frame.
    obj->SetActive(false);
    obj->SetActive(true);
    world.RunFrames(3);
    EXPECT_EQ(w->frames, before);  // stopped, not paused
    w->StartSequence(w->EveryFrame());
    Destroy(w);
    world.RunFrames(3);
    EXPECT_EQ(world.scheduler().live_sequences(), 0u);
}

TEST_F(SchedulerTest, EndOfFrameAndNextFrameWaitIgnoreTimeScale) {
    auto* w = obj->AddComponent<Walker>();
    world.set_time_scale(0);
    w->StartSequence(w->AfterFrame());
    w->StartSequence(w->EveryFrame());
    world.Frame(1 / 60.f);
    EXPECT_TRUE(w->end_of_frame_seen);
    EXPECT_EQ(w->frames, 2);
}

struct SelfStopper : Component {
    Sequence Run() {
        co_await NextFrame();
        gameObject().SetActive(false);  // stops this very sequence while it runs
        // A running coroutine's frame cannot be freed under it, so the stop takes hold at the next
        // co_await: this line still runs, and the wait below is not resumed, even after the object
        // is active again.
        ran_after_deactivate = true;
        co_await WaitSeconds(0.1f);
        resumed_again = true;
    }
    bool ran_after_deactivate = false;
    bool resumed_again = false;
};

TEST_F(SchedulerTest, SequenceThatDeactivatesItsOwnObjectEndsSafely) {
    auto* s = obj->AddComponent<SelfStopper>();
    s->StartSequence(s->Run());
    world.RunSeconds(1);
    obj->SetActive(true);
    world.RunSeconds(1);
    EXPECT_TRUE(s->ran_after_deactivate);
    EXPECT_FALSE(s->resumed_again);
    EXPECT_EQ(world.scheduler().live_sequences(), 0u);
}

}  // namespace
