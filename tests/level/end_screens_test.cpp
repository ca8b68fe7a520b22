/*
 * Plays a short level to its fail or complete scene and then works the handlers found there.
 * EndLevel does the shared part and clears the recorded sounds and ad calls, so that a test sees
 * just what its own button press caused. A table of cases covers the plain buttons with their
 * click, ad calls, time scale and next scene. The remaining tests follow the failure text from the
 * persistent manager to the screen, the skip video request, and the coins and bonus line of a
 * doubled reward.
 */
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "foundation/saved_keys.h"
#include "level/level_bonus.h"
#include "level/level_complete_handler.h"
#include "level/level_fail_handler.h"
#include "play_fixture.h"
#include "platform/registry.h"

using namespace ym;
using namespace ym::test;

namespace {

class EndScreensTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        with_audio = true;
        // The builders fill the end scenes with just the handler and the texts it writes to. They
        // have to be set before StartPlay, which EndLevel calls.
        fail_scene = [](World& w) {
            auto* handler = w.CreateObject("FailScreen")->AddComponent<LevelFailHandler>();
            handler->failText = w.CreateObject("Reason")->AddComponent<Text>();
        };
        complete_scene = [](World& w) {
            w.CreateObject("CompleteScreen")->AddComponent<LevelCompleteHandler>();
            auto* bonus = w.CreateObject("Bonus")->AddComponent<LevelBonus>();
            bonus->BonusText = w.CreateObject("BonusText")->AddComponent<Text>();
            bonus->DoubleReward = w.CreateObject("DoubleReward");
        };
    }
    // Plays the level to the given end scene.
    void EndLevel(bool failed) {
        StartPlay();
        manager->StartTimer();
        world.RunSeconds(0.5, frame);
        if (failed) {
            // Written before LevelFailed because the fail screen takes its reason from this
            // persistent object, which outlives the level.
            GameManagerDontDestroy::Instance()->failText = "DRIVE  CAREFULLY!";
            manager->LevelFailed();
        } else {
            Crash()->LevelCompleted();
        }
        // The first frame loads the end scene and the second lets its components start, so the
        // handlers are ready for the caller.
        world.Frame(frame);
        world.Frame(frame);
        ASSERT_EQ(ActiveScene(), failed ? "LevelFail" : "LevelComplete");
        sound.ClearCalls();
        mediator.calls.clear();
    }
};

struct EndButtonCase {
    bool failed;
    // A plain function that looks the handler up when called, since no end scene exists yet when
    // the case table is built.
    void (*press)();
    bool click;
    std::vector<std::string> ad_calls;
    const char* next;
};
void PrintTo(const EndButtonCase& c, std::ostream* os) {
    *os << (std::string(c.failed ? "fail " : "complete ") + c.next);
}
// The ad calls of leaving the level and of restarting it.
const std::vector<std::string> kLeave = {"hide", "banner TopCenter"};
// A restart brings the banner back without the hide call that comes first when leaving.
const std::vector<std::string> kRestart = {"banner TopCenter"};

class EndScreensButton : public EndScreensTest, public ::testing::WithParamInterface<EndButtonCase> {};

TEST_P(EndScreensButton, EveryButtonRunsItsSequence) {
    const EndButtonCase& c = GetParam();
    SCOPED_TRACE(std::string(c.failed ? "fail " : "complete ") + c.next);
    EndLevel(c.failed);
    // Time is frozen first so that the check below can tell a button that thaws it (1) from one
    // that leaves it alone (0).
    world.set_time_scale(0.0f);
    c.press();
    // The restart button of the complete screen is the one case without a click sound; an empty
    // list also proves that nothing else played.
    EXPECT_EQ(Sounds(), c.click ? std::vector<std::string>{"sound BtnClick"} : std::vector<std::string>{});
    EXPECT_EQ(mediator.calls, c.ad_calls);
    bool restarts = std::string(c.next) == "Level4";
    // Leaving thaws time; a restart leaves it to the level, which freezes it when it wakes.
    EXPECT_EQ(world.time_scale(), restarts ? 0.0f : 1.0f);
    // As in EndLevel, one frame loads the scene and one starts it.
    world.Frame(frame);
    world.Frame(frame);
    EXPECT_EQ(ActiveScene(), c.next);
    if (restarts) {
        EXPECT_EQ(world.time_scale(), 0.0f);
        EXPECT_TRUE(Active("Canvas/MissionPanel"));
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, EndScreensButton,
    ::testing::Values(
        EndButtonCase{false, [] { FindObjectOfType<LevelCompleteHandler>()->MainMenu(); }, true, kLeave, "MainMenu"},
        EndButtonCase{false, [] { FindObjectOfType<LevelCompleteHandler>()->LevelSelection(); }, true, kLeave,
                      "LevelSelection"},
        EndButtonCase{false, [] { FindObjectOfType<LevelCompleteHandler>()->RestartScene(); }, false, kRestart,
                      "Level4"},
        EndButtonCase{true, [] { LevelFailHandler::Instance()->MainMenu(); }, true, kLeave, "MainMenu"},
        EndButtonCase{true, [] { LevelFailHandler::Instance()->RestartScene(); }, true, kRestart, "Level4"}));

// Skipping is tried twice on the same screen: without an ad manager it just clicks, and with one
// it requests a rewarded video while the scene stays.
TEST_F(EndScreensTest, FailScreenShowsWhyAndSkipAsksForTheSkipVideo) {
    EndLevel(true);
    EXPECT_EQ(world.FindRoot("Reason")->GetComponent<Text>()->text(), "DRIVE  CAREFULLY!");
    LevelFailHandler::Instance()->SkipLevel();  // no ad manager: only the click
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound BtnClick"}));
    auto* ads_manager = world.CreateObject("Ads")->AddComponent<AdsManager>();
    mediator.rewarded_ready = true;
    LevelFailHandler::Instance()->SkipLevel();
    EXPECT_EQ(ads_manager->currentRewardType, RewardType::WatchToSkip);
    EXPECT_EQ(mediator.calls.back(), "rewarded");
    world.Frame(frame);
    EXPECT_EQ(ActiveScene(), "LevelFail");  // nothing happens until the video has been watched
}

// Calls LevelFailed directly instead of going through EndLevel, which would write a reason first.
TEST_F(EndScreensTest, FailScreenTextIsEmptyWhenNoFailureWasWritten) {
    StartPlay();
    manager->LevelFailed();
    world.Frame(frame);
    world.Frame(frame);
    EXPECT_EQ(world.FindRoot("Reason")->GetComponent<Text>()->text(), "");
}

// Coins start at 50 and completing the level pays 1000, giving 1050. The hand-out adds another
// 1000 for 2050, and that total still stands after UpdateBonus, so showing the line pays nothing
// itself.
TEST_F(EndScreensTest, DoubleRewardShowsTheBonusLineAndRemovesItsButton) {
    prefs.SetInt(keys::TotalCoins, 50);
    EndLevel(false);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1050);
    // The ad manager's hand-out reaches the line by these registered names.
    const MethodInfo* update = FindMethod("LevelBonus", "UpdateBonus", ArgKind::None);
    // A null result means the name is not registered for a call without an argument, and the
    // hand-out could not reach the line.
    ASSERT_NE(update, nullptr);
    prefs.SetInt(keys::TotalCoins, prefs.GetInt(keys::TotalCoins) + 1000);  // the hand-out's payment
    ASSERT_TRUE(update->Invoke(*LevelBonus::Instance()));
    EXPECT_EQ(world.FindRoot("BonusText")->GetComponent<Text>()->text(), "Bonus Rewards : 1000 Coins");
    EXPECT_FALSE(Active("DoubleReward"));
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 2050);
}

}  // namespace
