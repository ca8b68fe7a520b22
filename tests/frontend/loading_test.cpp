/*
 * Follows the loading screen from opening to the switch: two seconds of game time at 0%, then an
 * asynchronous load whose progress fills the bar, then the level itself. The scene name is set
 * through LoadingManager::SceneName before the Loading scene opens, and AsyncOp stays empty until
 * the wait is over, which is how the tests tell waiting from loading. Once the level takes over,
 * the manager is gone, so what must be read later is copied or held by reference first.
 */
#include <regex>

#include "frontend/loading_manager.h"
#include "frontend_fixture.h"

namespace ym::test {
namespace {

// What the bar shows at the end of each frame, the switch frame included.
struct BarProbe : Component {
    static constexpr int kExecutionOrder = 1000;  // after the bar has drawn
    struct Seen {
        double at;
        std::string label;
        float fill;
    };
    Ref<Text> label;
    Ref<Image> bar;
    // Belongs to the test and has to be set before the first frame, because LateUpdate uses it
    // unchecked.
    std::vector<Seen>* seen = nullptr;
    void LateUpdate() override { seen->push_back({Time::time(), label->text(), bar->fill_amount()}); }
};

struct LoadingTest : FrontendTest {
    void OpenLoading(const std::string& scene_name) {
        BootToMenu();
        LoadingManager::SceneName(world) = scene_name;
        GoTo("Loading");
        loading = FindObjectOfType<LoadingManager>();
        ASSERT_NE(loading, nullptr);
    }
    float Fill() { return At("Canvas/Bar")->GetComponent<Image>()->fill_amount(); }
    LoadingManager* loading = nullptr;
};

TEST_F(LoadingTest, WaitsTwoSecondsThenLoadsAndSwitchesPastTheThreshold) {
    OpenLoading("Level1");
    EXPECT_EQ(TextOf("Canvas/Caption"), "Loading ");
    std::vector<BarProbe::Seen> seen;
    auto* probe = At("Canvas/Bar")->AddComponent<BarProbe>();
    probe->label = At("Canvas/Percent")->GetComponent<Text>();
    probe->bar = At("Canvas/Bar")->GetComponent<Image>();
    probe->seen = &seen;
    // Ages are counted from here. The 5-second limit ends the loop if the switch never comes, and
    // the next check then reports it.
    const double opened = world.time();
    while (Active() == "Loading" && world.time() - opened < 5.0) world.Frame(frame);
    ASSERT_EQ(Active(), "Level1");
    ASSERT_FALSE(seen.empty());
    // Nothing but 0% for the first two seconds.
    for (const auto& s : seen)
        if (s.at - opened < 2.0 - 1e-6) {
            EXPECT_EQ(s.label, "Loading 0%") << s.at - opened;
            EXPECT_EQ(s.fill, 0.0f);
        }
    EXPECT_GE(seen.back().at - opened, 2.0);
    // Whole percentages only; the frame of the switch (progress 0.9) shows 90 until the level takes over.
    const std::regex whole("Loading [0-9]+%");
    // Repeated labels are folded into one, so the list below checks their order and steps without
    // depending on how many frames each one lasts.
    std::vector<std::string> labels;
    for (const auto& s : seen) {
        EXPECT_TRUE(std::regex_match(s.label, whole)) << s.label;
        if (labels.empty() || labels.back() != s.label) labels.push_back(s.label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Loading 0%", "Loading 30%", "Loading 60%", "Loading 90%"}));
    EXPECT_FLOAT_EQ(seen.back().fill, 0.9f);
}

TEST_F(LoadingTest, TheSwitchIsHeldBelowTheThreshold) {
    OpenLoading("Level1");
    Run(2.0);
    ASSERT_TRUE(loading->AsyncOp);
    std::shared_ptr<AsyncOperation> op = loading->AsyncOp;  // outlives the screen
    // Turns false when the manager is destroyed with its scene; the plain pointer could not tell.
    Ref<LoadingManager> manager(loading);
    while (op->progress() < LoadingManager::kSwitchProgress) {
        EXPECT_FALSE(op->allowSceneActivation()) << op->progress();
        EXPECT_FALSE(manager->Is_ReadyToLoad);
        world.Frame(frame);
    }
    EXPECT_EQ(Active(), "Loading");
    world.Frame(frame);  // the frame that sees 0.85 or more allows the switch, which ends it
    EXPECT_TRUE(op->allowSceneActivation());
    EXPECT_FALSE(manager);
    EXPECT_EQ(Active(), "Level1");
}

TEST_F(LoadingTest, TheMinimumTimeStandsStillWhileTimeIsFrozen) {
    OpenLoading("Level1");
    world.set_time_scale(0.0f);
    // Far longer than the two-second wait, yet no load begins, so the wait counts scaled time.
    Run(5.0);
    EXPECT_FALSE(loading->AsyncOp);
    world.set_time_scale(1.0f);
    Run(2.5);
    EXPECT_EQ(Active(), "Level1");
}

TEST_F(LoadingTest, WithoutALoadableLevelTheScreenStays) {
    // No name and a name that cannot be loaded end alike: the wait passes, no operation is made
    // and the bar stays at 0%.
    for (const char* name : {"", "Level99"}) {
        SCOPED_TRACE(name);
        OpenLoading(name);
        Run(5.0);
        EXPECT_EQ(Active(), "Loading");
        EXPECT_FALSE(loading->AsyncOp);
        EXPECT_EQ(TextOf("Canvas/Caption"), "Loading ");
        EXPECT_EQ(TextOf("Canvas/Percent"), "Loading 0%");
        EXPECT_EQ(Fill(), 0.0f);
    }
}

TEST_F(LoadingTest, TheSceneNameBelongsToTheRun) {
    BootToMenu();
    LoadingManager::SceneName(world) = "Level1";
    GoTo("MainMenu");
    EXPECT_EQ(LoadingManager::SceneName(world), "Level1");
    {
        World another;  // a second run starts without a level chosen
        EXPECT_EQ(LoadingManager::SceneName(another), "");
        LoadingManager::SceneName(another) = "Level9";
    }
    EXPECT_EQ(LoadingManager::SceneName(world), "Level1");
}

}  // namespace
}  // namespace ym::test
