/*
 * Opens the 30-level selection scene with chosen preferences and checks which locks show, how far
 * the level container is shifted and where a click leads. Preferences are written before the scene
 * opens, because the page takes its unlocked count from them at the start; a chosen level is then
 * handed on through LoadingManager::SceneName. A click's scene change shows up in Active() after
 * one more frame, so the tests run that frame before looking. The last two tests build a
 * LevelSelectionHandler by hand, the variant that leaves the store unseeded.
 */
#include "frontend/level_selection.h"
#include "frontend/level_selection_handler.h"
#include "frontend/loading_manager.h"
#include "frontend_fixture.h"

namespace ym::test {
namespace {

struct LevelSelectionTest : FrontendTest {
    // A negative count writes nothing, so the page does its own first-run seeding. Otherwise the
    // count goes in together with the marker that a first run would set to 1, and the scene opens
    // as on a device already played on.
    void OpenWithUnlocked(int unlocked) {
        BootToMenu();
        if (unlocked >= 0) {
            prefs.SetInt("levelselection", 1);
            prefs.SetInt("TotalUnlockLevels", unlocked);
        }
        GoTo("LevelSelection");
    }
    // One character per level in order, so 3 unlocked levels read as three dots and 27 x, and a
    // failed comparison shows which lock is wrong.
    std::string Locked() {
        std::string out;
        for (int i = 1; i <= 30; ++i) out += Shown("Canvas/Levels/Level" + std::to_string(i) + "/Lock") ? 'x' : '.';
        return out;
    }
    float ContainerX() { return At("Canvas/Levels")->GetComponent<RectTransform>()->anchored_position().x; }
};

TEST_F(LevelSelectionTest, FirstRunSeedsLevelOneAndLocksTheRest) {
    OpenWithUnlocked(-1);
    EXPECT_EQ(prefs.GetInt("levelselection"), 1);
    EXPECT_EQ(prefs.GetInt("CurrentLevel"), 1);
    EXPECT_EQ(prefs.GetInt("TotalUnlockLevels"), 1);
    EXPECT_EQ(Locked(), "." + std::string(29, 'x'));
    EXPECT_TRUE(Logged("CheckLevelUnlock1"));
}

TEST_F(LevelSelectionTest, LocksAndContainerShiftFollowTheUnlockedCount) {
    struct Case {
        int unlocked;
        float shift;  // the fixture's offsets: none up to 5 unlocked, then 190 per level; none past 30
    };
    // Worked through: 8 unlocked is 3 past the fifth, 3 * -190 = -570, and 30 gives 25 * -190 =
    // -4750. 31 lies past the last offset and leaves the container unmoved.
    for (Case c : {Case{1, 0}, Case{3, 0}, Case{8, -570}, Case{30, -4750}, Case{31, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.unlocked);
        OpenWithUnlocked(c.unlocked);
        // There are 30 locks, so 31 is capped; without the cap the second length would be -1,
        // which std::string takes as a huge size.
        EXPECT_EQ(Locked(), std::string(std::min(c.unlocked, 30), '.') + std::string(30 - std::min(c.unlocked, 30), 'x'));
        EXPECT_EQ(ContainerX(), c.shift);
        EXPECT_EQ(levelSelection::Instance()->TotalUnlockLevels, c.unlocked);
    }
}

TEST_F(LevelSelectionTest, AnUnlockedLevelIsHandedToTheLoadingScreen) {
    prefs.SetInt("WatchVideoAndGetCar", 1);
    prefs.SetInt("CurrentLevel", 2);
    OpenWithUnlocked(5);
    sound.ClearCalls();
    Click("Canvas/Levels/Level6");  // locked: the click and the end of the ride, nothing else
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "LevelSelection");
    EXPECT_EQ(prefs.GetInt("WatchVideoAndGetCar"), 0);
    EXPECT_EQ(prefs.GetInt("CurrentLevel"), 2);
    EXPECT_EQ(LoadingManager::SceneName(world), "");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sound BtnClick"});

    Click("Canvas/Levels/Level5");
    EXPECT_EQ(LoadingManager::SceneName(world), "Level5");
    EXPECT_EQ(prefs.GetInt("CurrentLevel"), 5);
    EXPECT_TRUE(Logged("Current Level5"));
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "Loading");
    EXPECT_EQ(LoadingManager::SceneName(world), "Level5");  // kept across the scene load
}

TEST_F(LevelSelectionTest, NavigationButtonsClickAndOpenTheirScenes) {
    struct Case {
        const char* button;
        const char* scene;
    };
    for (Case c : {Case{"MainMenuButton", "MainMenu"}, Case{"TractorButton", "VehicleSelection"},
                   Case{"ReloadButton", "LevelSelection"}}) {
        SCOPED_TRACE(c.button);
        OpenWithUnlocked(2);
        sound.ClearCalls();
        Click(std::string("Canvas/") + c.button);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"sound BtnClick"});
        world.RunFrames(1, frame);
        EXPECT_EQ(Active(), c.scene);
    }
}

// The 20-level variant: no seeding, no sound, no end of the ride; only Back.
TEST_F(LevelSelectionTest, TwentyLevelVariantReliesOnSeedsMadeElsewhere) {
    world.NewScene("LevelSelection20");
    GameObject* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* container = world.CreateObject("Levels", &canvas->transform());
    auto* page = world.CreateObject("Page")->AddComponent<LevelSelectionHandler>();
    page->myRectTransform = container->AddComponent<RectTransform>();
    page->LevelPosition = {100, 200};
    for (int i = 0; i < 20; ++i)
        page->_Levels.emplace_back(world.CreateObject("Lock", &container->transform())->AddComponent<Image>());
    prefs.SetInt("WatchVideoAndGetCar", 1);
    world.RunFrames(1, frame);
    EXPECT_FALSE(prefs.HasKey("levelselection"));
    EXPECT_FALSE(prefs.HasKey("TotalUnlockLevels"));
    for (auto& lock : page->_Levels) EXPECT_TRUE(lock->gameObject().active_self());
    EXPECT_EQ(page->myRectTransform->anchored_position().x, 100.0f);  // the offset for 0 unlocked

    // No unlocked count is stored yet, so even level 1 is refused.
    page->LoadScene(1);
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "LevelSelection20");
    EXPECT_EQ(prefs.GetInt("WatchVideoAndGetCar"), 1);
    EXPECT_TRUE(sound.calls().empty());

    // The page has already started, so this shows that the count is read at the press and not kept
    // from the start.
    prefs.SetInt("TotalUnlockLevels", 1);
    page->LoadScene(1);
    EXPECT_EQ(LoadingManager::SceneName(world), "Level1");
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "Loading");
    EXPECT_EQ(prefs.GetInt("WatchVideoAndGetCar"), 1);
}

TEST_F(LevelSelectionTest, TwentyLevelVariantsBackOpensTheMenu) {
    world.NewScene("LevelSelection20");
    auto* page = world.CreateObject("Page")->AddComponent<LevelSelectionHandler>();
    world.RunFrames(1, frame);  // no lock images, no container: the start does nothing
    page->BtnBack();
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "MainMenu");
}

}  // namespace
}  // namespace ym::test
