/*
 * Drives the tractor page of the garage scene: six tractors with a counter each, "Car0" to "Car5",
 * and the remembered choice in "CarIndex". A counter above zero means locked and brings up the
 * video and coin offers, while the ride flag "WatchVideoAndGetCar" offers Play all the same. Arrow
 * presses take effect after a delay, so the tests run 0.4 seconds before looking, whereas Play and
 * Buy act at once. The page index may pass five; the tractor shown is its remainder by six, and
 * that remainder is what Play stores.
 */
#include "frontend/boat_selection_page_handler.h"
#include "frontend_fixture.h"

namespace ym::test {
namespace {

// Ends in a slash, ready for a name. It is a plain pointer, so the other side of each + has to be
// a std::string.
constexpr const char* kPage = "Canvas/TractorPage/";

struct TractorPageTest : FrontendTest {
    void OpenTractorPage() {
        BootToMenu();
        GoTo("VehicleSelection");
        page = BoatSelectionPageHandler::Instance();
        ASSERT_NE(page, nullptr);
    }
    void Press(const std::string& button) { Click(kPage + button); }
    std::string Offer() { return OfferShown(kPage); }
    std::string Models() { return ModelsShown("TractorGarage/Tractor", 6); }
    BoatSelectionPageHandler* page = nullptr;
};

TEST_F(TractorPageTest, FreshDeviceShowsTractorZeroWithPlayAndTractorTwoLocked) {
    OpenTractorPage();
    // From tractor 2 on the counter is the number plus 3, the videos still to watch; 0 and 1 ask
    // for none.
    const int seeds[] = {0, 0, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(prefs.GetInt("Car" + std::to_string(i)), seeds[i]) << i;
    EXPECT_EQ(prefs.GetInt("SetNewPlayerPref"), 1);
    EXPECT_TRUE(prefs.HasKey("WatchVideoAndGetCar"));
    EXPECT_TRUE(Logged("countBoat0"));
    EXPECT_EQ(Models(), "0");
    EXPECT_EQ(Offer(), "PlayButton");
    EXPECT_TRUE(Shown(kPage + std::string("LeftArrow")));  // this page never hides its arrows
    Press("RightArrow");
    Press("RightArrow");
    // Both presses were made before either took effect, and one wait carries out both: 0 to 2.
    Run(0.4);
    EXPECT_EQ(page->tractor_on_show(), 2);
    EXPECT_EQ(TextOf(kPage + std::string("WatchText")), "Watch 5 Videos");
    EXPECT_EQ(TextOf(kPage + std::string("PriceText")), "800");
    EXPECT_EQ(Offer(), "VideoOffer OrLabel BuyButton");
}

TEST_F(TractorPageTest, CountersAreSeededAlsoAfterTheTruckPageWroteTheSharedMarker) {
    BootToMenu();
    prefs.SetInt("SetVideoCounter", 1);  // as the truck page leaves it
    prefs.SetInt("Car4", 2);             // a counter play has changed stays
    GoTo("VehicleSelection");
    EXPECT_EQ(prefs.GetInt("Car2"), 5);
    EXPECT_EQ(prefs.GetInt("Car3"), 6);
    EXPECT_EQ(prefs.GetInt("Car4"), 2);
    EXPECT_EQ(prefs.GetInt("Car5"), 8);
    EXPECT_TRUE(prefs.HasKey("CarIndex"));
}

TEST_F(TractorPageTest, RightArrowWrapsAfterSixAndTheLeftArrowWalksBackFromTheEnd) {
    OpenTractorPage();
    for (int i = 0; i < 6; ++i) Press("RightArrow");
    Run(0.4);
    // The index is not brought back to 0: six steps leave it at 6, and 6 % 6 = 0 picks tractor 0
    // with its texts.
    EXPECT_EQ(page->page_index(), 6);
    EXPECT_EQ(page->tractor_on_show(), 0);
    EXPECT_EQ(Models(), "0");
    EXPECT_EQ(TextOf(kPage + std::string("WatchText")), "Watch 0 Video");
    EXPECT_EQ(TextOf(kPage + std::string("PriceText")), "0");

    for (int i = 0; i < 6; ++i) Press("LeftArrow");
    Run(0.4);
    ASSERT_EQ(page->page_index(), 0);
    // From 0 each press: the wraps count up and start one tractor lower each time.
    const int expected[] = {5, 4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 3, 2, 1, 0, 2};
    // At 0 the left arrow wraps to 6 minus the number of wraps so far: 5, 4, 3, then 2, where the
    // list ends.
    for (int want : expected) {
        Press("LeftArrow");
        Run(0.4);
        EXPECT_EQ(page->page_index(), want);
        EXPECT_EQ(Models(), std::to_string(want % 6));
    }
    // The sixth wrap sets index 6: tractor 0.
    for (int i = 0; i < 2; ++i) Press("LeftArrow");
    Run(0.4);
    ASSERT_EQ(page->page_index(), 0);
    Press("LeftArrow");
    Run(0.4);
    EXPECT_EQ(page->page_index(), 1);  // fifth wrap
    // The first press goes from 1 to 0 and the second wraps for the sixth time.
    Press("LeftArrow");
    Press("LeftArrow");
    Run(0.4);
    EXPECT_EQ(page->page_index(), 6);  // sixth wrap
    EXPECT_EQ(page->tractor_on_show(), 0);
}

TEST_F(TractorPageTest, RideFlagOffersPlayOnALockedTractorAndMakesItTheOneSpawned) {
    prefs.SetInt("SetVideoCounter", 1);
    prefs.SetInt("SetNewPlayerPref", 1);
    prefs.SetInt("WatchVideoAndGetCar", 1);
    prefs.SetInt("Car4", 7);
    prefs.SetInt("CarIndex", 4);
    OpenTractorPage();
    // Tractor 4 has a counter of 7 and would be locked; the flag alone brings up Play.
    EXPECT_EQ(Offer(), "PlayButton");
    EXPECT_EQ(prefs.GetInt("CarIndex"), 4);
    Press("PlayButton");
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "LevelSelection");
    EXPECT_EQ(prefs.GetInt("CarIndex"), 4);
    // The ride leaves the counter as it was, so the tractor is locked again once the flag is gone.
    EXPECT_EQ(prefs.GetInt("Car4"), 7);
    EXPECT_TRUE(Logged("Car Index 7"));
    EXPECT_TRUE(Logged("CarIndex 4"));

    // Until Play on an unlocked tractor, the page opens on the locked one.
    prefs.SetInt("WatchVideoAndGetCar", 0);
    GoTo("VehicleSelection");
    // The earlier page went away with its scene, so the pointer is fetched again.
    page = BoatSelectionPageHandler::Instance();
    EXPECT_EQ(page->tractor_on_show(), 4);
    EXPECT_EQ(Offer(), "VideoOffer OrLabel BuyButton");
}

TEST_F(TractorPageTest, PlayStoresTheTractorNotThePageIndex) {
    prefs.SetInt("SetVideoCounter", 1);
    prefs.SetInt("NewPlayerPref", 0);
    prefs.SetInt("YouTube", 1);
    prefs.SetInt("CarIndex", 0);
    OpenTractorPage();
    for (int i = 0; i < 7; ++i) page->OnClick("BTN_RARROW");
    Run(0.4);
    ASSERT_EQ(page->page_index(), 7);
    EXPECT_EQ(Offer(), "PlayButton");
    Press("PlayButton");
    EXPECT_TRUE(Logged("Car Index 0"));  // "Car7" does not exist
    EXPECT_EQ(prefs.GetInt("CarIndex"), 1);
}

TEST_F(TractorPageTest, ClickSoundsComeAtOnceAndAfterTheDelay) {
    OpenTractorPage();
    // Opening: the menu music, as in the main menu.
    auto opening = Sounds();
    EXPECT_NE(std::find(opening.begin(), opening.end(), "music Menu"), opening.end());
    sound.ClearCalls();
    struct Case {
        const char* click;
        std::vector<std::string> at_once, after;
    };
    // A press sounds at once, even for an unknown name. A known name adds a second sound when the
    // delay ends, and for the channel button that one is a different sound; OTHER stays at one.
    for (const Case& c : {Case{"BTN_WATCHVIDEO", {"sound BtnClick"}, {"sound BtnClick", "sound BtnClick"}},
                          Case{"BTN_MOREGAMES", {"sound BtnClick"}, {"sound BtnClick", "sound BtnClick"}},
                          Case{"OTHER", {"sound BtnClick"}, {"sound BtnClick"}},
                          Case{"BTN_YOUTUBE", {"sound BtnClick"}, {"sound BtnClick", "sound Button_Click"}}}) {
        SCOPED_TRACE(c.click);
        sound.ClearCalls();
        page->OnClick(c.click);
        EXPECT_EQ(Sounds(), c.at_once);
        Run(0.4);
        EXPECT_EQ(Sounds(), c.after);
    }
    EXPECT_TRUE(Logged("BTN_WATCHVIDEO"));
    EXPECT_TRUE(Logged("Youtube Link : " + std::string(kChannel)));
    // One address for the four clicks: the more-games click here opens nothing.
    EXPECT_EQ(Opened(), std::vector<std::string>{kChannel});
    EXPECT_EQ(prefs.GetInt("YouTube"), 1);

    sound.ClearCalls();
    Press("BackButton");
    Run(0.4);
    // Both clicks, then the main menu opens with its music.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound BtnClick", "sound BtnClick", "stop Ingame", "music Menu",
                                                  "stop Reverse"}));
    EXPECT_TRUE(Logged("BTN_BACK"));
    EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(TractorPageTest, BuyingWithCoinsUnlocksAtOnce) {
    OpenTractorPage();  // 1000 coins
    page->OnClick("BTN_RARROW");
    page->OnClick("BTN_RARROW");
    page->OnClick("BTN_RARROW");
    Run(0.4);
    Press("BuyButton");  // tractor 3 costs 1500
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 1000);
    EXPECT_EQ(prefs.GetInt("Car3"), 6);
    page->OnClick("BTN_LARROW");
    Run(0.4);
    Press("BuyButton");  // tractor 2 costs 800
    // 1000 - 800 = 200, and the counter drops from 5 to 0, which unlocks the tractor. No wait is
    // needed before checking.
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 200);
    EXPECT_EQ(prefs.GetInt("Car2"), 0);
    EXPECT_EQ(Offer(), "PlayButton");
    EXPECT_EQ(TextOf(kPage + std::string("Coins")), "200");
}

TEST_F(TractorPageTest, ANegativeStoredIndexOpensAtTractorZero) {
    prefs.SetInt("CarIndex", -3);
    OpenTractorPage();
    // In C++ -3 % 6 is -3, which would index before the first tractor, so a negative index has to
    // be replaced by 0 rather than reduced.
    EXPECT_EQ(page->page_index(), 0);
    EXPECT_EQ(Models(), "0");
}

// Whatever index the store holds, the arrows step on in the tractors' order:
// at the top of the 32-bit range the page index drops by a multiple of six.
TEST_F(TractorPageTest, TheArrowsStepFromTheLargestStoredIndexWithoutOverflow) {
    prefs.SetInt("SetVideoCounter", 1);
    prefs.SetInt("Car2", 5);
    prefs.SetInt("CarIndex", 2147483647);  // tractor 1 (2147483647 = 6 * 357913941 + 1)
    OpenTractorPage();
    ASSERT_EQ(page->tractor_on_show(), 1);
    Press("RightArrow");
    Run(0.4);
    // One more than 2147483647 does not fit in an int; taking off 6 * 357913941 first leaves 1,
    // and the step gives 2.
    EXPECT_EQ(page->page_index(), 2);
    EXPECT_EQ(page->tractor_on_show(), 2);
    EXPECT_EQ(Models(), "2");
    EXPECT_EQ(TextOf(kPage + std::string("WatchText")), "Watch 5 Videos");
    Press("LeftArrow");
    Press("LeftArrow");
    Press("LeftArrow");
    Run(0.4);
    EXPECT_EQ(page->page_index(), 5);  // 2, 1, 0, then the first wrap
    EXPECT_EQ(Models(), "5");
}

// A counter at the lowest 32-bit value stays there instead of wrapping to a locked count.
TEST_F(TractorPageTest, AWatchedVideoOnTheLowestCounterKeepsTheTractorUnlocked) {
    prefs.SetInt("SetVideoCounter", 1);
    // Written as a subtraction because 2147483648 does not fit in an int, so the direct form would
    // not be an int constant.
    prefs.SetInt("Car0", -2147483647 - 1);
    OpenTractorPage();
    page->CountWatchedVideo();
    EXPECT_EQ(prefs.GetInt("Car0"), -2147483647 - 1);
    EXPECT_EQ(Offer(), "PlayButton");
}

}  // namespace
}  // namespace ym::test
