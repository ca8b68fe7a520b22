// The level watch learns a level's state through LevelStatus and LevelEndRecord,
// whatever the implementing components are called.
#include "game/autopilot/level_watch.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "level/level_status.h"

namespace ym::test {
namespace {

// Stand-ins under names of their own: the watch must not look for any by name.
struct Countdown : Component, LevelStatus {
    // The end-screen test expects this value in its text as "12.5 s left", so the two must change
    // together.
    float left = 12.5f;
    bool running = false;
    float TimeLeft() const override { return left; }
    bool Running() const override { return running; }
    bool StartsLevel(const PersistentCall&) const override { return false; }
};
struct Reasons : Component, LevelEndRecord {
    std::string text = "Out of time";
    const std::string& FailText() const override { return text; }
};

struct LevelWatchTest : ::testing::Test {
    World world;
    // The same name must be given to the scene in SetUp. It also opens each line the watch
    // reports.
    LevelWatch watch{"Level4"};
    Countdown* countdown = nullptr;
    void SetUp() override {
        world.NewScene("Level4");
        countdown = world.CreateObject("Timer")->AddComponent<Countdown>();
    }
};

TEST_F(LevelWatchTest, FollowsTheCountdownWhileTheLevelRuns) {
    // With the countdown not yet running, the watch already reads the time left but does not count
    // the level as started.
    watch.AfterFrame(world);
    EXPECT_FALSE(watch.ended());
    EXPECT_FALSE(watch.started());
    EXPECT_EQ(watch.time_left(), 12.5f);
    countdown->running = true;
    countdown->left = 9.0f;
    watch.AfterFrame(world);
    EXPECT_TRUE(watch.started());
    EXPECT_EQ(watch.time_left(), 9.0f);
    EXPECT_EQ(watch.Line(), "Level4: still running");
}

TEST_F(LevelWatchTest, EndsAsTheEndScreenSays) {
    // The scene that follows the level decides the outcome. The record supplies the reason only
    // for LevelFail; without one, a fixed text stands in. MainMenu is neither end screen, so it
    // counts as failed, and its line names the scene although a record saying "Out of time" is
    // present.
    const struct {
        const char* screen;
        bool with_record;
        LevelWatch::State state;
        const char* line;
    } cases[] = {
        {"LevelComplete", true, LevelWatch::State::Complete, "Level4: complete, 12.5 s left"},
        {"LevelFail", true, LevelWatch::State::Failed, "Level4: Out of time"},
        {"LevelFail", false, LevelWatch::State::Failed, "Level4: failed (no GameManagerDontDestroy to say why)"},
        {"MainMenu", true, LevelWatch::State::Failed, "Level4: left the level for MainMenu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // Each case gets its own world and watch, since an outcome reached in one case must not
        // carry into the next.
        World run;
        run.NewScene("Level4");
        run.CreateObject("Timer")->AddComponent<Countdown>();
        LevelWatch w("Level4");
        // The watch has to see the level once before the screen changes: the 12.5 s in the
        // Complete line is the time left in the level, and the end screen creates no countdown.
        w.AfterFrame(run);
        if (c.with_record) {
            GameObject* keeper = run.CreateObject("Keeper");
            keeper->AddComponent<Reasons>();
            // Must come before NewScene, so that the record outlives the level's scene and can
            // still be found from the end screen.
            run.DontDestroyOnLoad(keeper);
        }
        run.NewScene(c.screen);
        w.AfterFrame(run);
        EXPECT_EQ(w.state(), c.state);
        EXPECT_EQ(w.Line(), c.line);
    }
}

}  // namespace
}  // namespace ym::test
