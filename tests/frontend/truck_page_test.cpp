/*
 * Drives the truck page behind the TruckTab button of the garage scene, and checks that a scene
 * with short tables is refused. Ten trucks keep their counters in "Vehicle0" to "Vehicle9": above
 * zero the page offers videos or buying, at zero or below it offers Play, except that truck 1
 * first asks for the channel visit recorded in "YouTube". Arrow presses act after a delay, while
 * buying and Play act at once. Unlike on the tractor page, the arrows stop at both ends, where the
 * one that leads no further is hidden.
 */
#include "frontend/vehicle_selection_page_handler.h"
#include "frontend_fixture.h"
#include "scene/scene_test_support.h"
#include "engine/core/escaped_text.h"

namespace ym::test {
namespace {

constexpr const char* kPage = "Canvas/TruckPage/";

struct TruckPageTest : FrontendTest {
    // The garage scene, then the truck tab; the page starts in the frame after.
    void OpenTruckPage() {
        BootToMenu();
        GoTo("VehicleSelection");
        Click("Canvas/TruckTab");
        world.RunFrames(1, frame);
        // Asked for after the frame in which the page starts, so its seeding and first drawing are
        // done.
        page = VehicleSelectionPageHandler::Instance();
        ASSERT_NE(page, nullptr);
    }
    void Press(const std::string& button) { Click(kPage + button); }
    std::string Offer() { return OfferShown(kPage); }
    std::string Models() { return ModelsShown("TruckGarage/Truck", 10); }
    VehicleSelectionPageHandler* page = nullptr;
};

TEST_F(TruckPageTest, FirstOpeningSeedsTheCountersAndShowsTruckZero) {
    OpenTruckPage();
    // Trucks 0 and 1 need no videos; from 2 on the seed is the number plus 3, so truck 9 starts at
    // 12.
    const int seeds[] = {0, 0, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(prefs.GetInt("Vehicle" + std::to_string(i)), seeds[i]) << i;
    EXPECT_TRUE(prefs.HasKey("VehicleIndex"));
    EXPECT_TRUE(Logged("vehicleCount0"));
    EXPECT_EQ(Models(), "0");
    EXPECT_EQ(Offer(), "PlayButton");
    EXPECT_FALSE(Shown(kPage + std::string("LeftArrow")));
    EXPECT_TRUE(Shown(kPage + std::string("RightArrow")));
    EXPECT_EQ(TextOf(kPage + std::string("Coins")), "1000");
}

// The tractor page opened first writes the shared marker; this page still seeds its own counters.
TEST_F(TruckPageTest, CountersAreSeededAlsoAfterTheTractorPageWroteTheSharedMarker) {
    BootToMenu();
    GoTo("VehicleSelection");  // the tractor page starts first and writes "SetVideoCounter"
    ASSERT_EQ(prefs.GetInt("SetVideoCounter"), 1);
    // The marker is already 1 while the truck counters are absent, so the page has to look at its
    // own keys and not at the marker alone.
    ASSERT_FALSE(prefs.HasKey("Vehicle2"));
    Click("Canvas/TruckTab");
    world.RunFrames(1, frame);
    EXPECT_EQ(prefs.GetInt("Vehicle2"), 5);
    EXPECT_EQ(prefs.GetInt("Vehicle9"), 12);
    prefs.SetInt("Vehicle9", 3);  // and never again over what play has changed
    GoTo("VehicleSelection");
    Click("Canvas/TruckTab");
    world.RunFrames(1, frame);
    EXPECT_EQ(prefs.GetInt("Vehicle9"), 3);
}

TEST_F(TruckPageTest, ButtonsFollowTheCounterAndTheChannelFlag) {
    struct Case {
        int index, counter, channel;
        const char* offer;
        const char* label;
        const char* price;
    };
    // Truck 1 with counter 0 shows the channel button until the channel flag is 1. A counter above
    // 0 brings up the offers with the flag at 0 or 1, and -2 counts as unlocked. The label takes
    // the plural above 1, so 0, 1 and -2 read "Video".
    for (const Case& c : {Case{0, 0, 0, "PlayButton", "Watch 0 Video", "0"},
                          Case{1, 0, 0, "YouTubeButton", "Watch 0 Video", "0"},
                          Case{1, 0, 1, "PlayButton", "Watch 0 Video", "0"},
                          Case{3, 6, 0, "VideoOffer OrLabel BuyButton", "Watch 6 Videos", "1000"},
                          Case{3, 1, 1, "VideoOffer OrLabel BuyButton", "Watch 1 Video", "1000"},
                          Case{4, -2, 0, "PlayButton", "Watch -2 Video", "1500"}}) {
        SCOPED_TRACE("truck " + std::to_string(c.index) + " counter " + std::to_string(c.counter));
        // One store serves all the cases, so the keys a case depends on are written anew each
        // time.
        prefs.SetInt("SetVideoCounter", 1);
        prefs.SetInt("VehicleIndex", c.index);
        prefs.SetInt("Vehicle" + std::to_string(c.index), c.counter);
        prefs.SetInt("YouTube", c.channel);
        OpenTruckPage();
        EXPECT_EQ(page->vehicle_on_show(), c.index);
        EXPECT_EQ(Models(), std::to_string(c.index));
        EXPECT_EQ(Offer(), c.offer);
        EXPECT_EQ(TextOf(kPage + std::string("WatchText")), c.label);
        EXPECT_EQ(TextOf(kPage + std::string("PriceText")), c.price);
    }
}

TEST_F(TruckPageTest, ArrowsStayInBoundsWithPendingPresses) {
    prefs.SetInt("VehicleIndex", 8);
    OpenTruckPage();
    Press("RightArrow");
    Press("RightArrow");
    EXPECT_EQ(page->vehicle_on_show(), 8);  // nothing moves before 0.35 s
    // 0.3 and then 0.1 seconds fall on either side of the 0.35-second delay.
    Run(0.3);
    EXPECT_EQ(page->vehicle_on_show(), 8);
    Run(0.1);
    // The limit is applied when a press takes effect, not when it is made: the first one moves 8
    // to 9 and the second finds no truck 10.
    EXPECT_EQ(page->vehicle_on_show(), 9);
    EXPECT_EQ(Models(), "9");
    EXPECT_FALSE(Shown(kPage + std::string("RightArrow")));
    EXPECT_TRUE(Shown(kPage + std::string("LeftArrow")));

    // Eleven presses back from 9, all pending at once, stop at 0.
    for (int i = 0; i < 11; ++i) Press("LeftArrow");
    Run(0.4);
    EXPECT_EQ(page->vehicle_on_show(), 0);
    EXPECT_EQ(Models(), "0");
    EXPECT_FALSE(Shown(kPage + std::string("LeftArrow")));
    EXPECT_TRUE(Shown(kPage + std::string("RightArrow")));
    Press("RightArrow");
    Run(0.4);
    EXPECT_TRUE(Shown(kPage + std::string("LeftArrow")));
    EXPECT_TRUE(Shown(kPage + std::string("RightArrow")));
}

TEST_F(TruckPageTest, BuyingNeedsThePriceInThePurse) {
    prefs.SetInt("VehicleIndex", 3);  // price 1000, counter 6
    OpenTruckPage();
    // Set after the page has opened, so the purse has to be read from the store at the press. 999
    // is one short of the price, and 1000 is exactly enough and leaves 0.
    prefs.SetInt("TotalCoins", 999);
    Press("BuyButton");
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 999);
    EXPECT_EQ(prefs.GetInt("Vehicle3"), 6);
    EXPECT_EQ(Offer(), "VideoOffer OrLabel BuyButton");
    prefs.SetInt("TotalCoins", 1000);
    Press("BuyButton");
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 0);
    EXPECT_EQ(prefs.GetInt("Vehicle3"), 0);
    EXPECT_EQ(Offer(), "PlayButton");
    EXPECT_EQ(TextOf(kPage + std::string("Coins")), "0");
}

TEST_F(TruckPageTest, ChannelButtonReleasesTruckOneAndOpensOnlyWebAddresses) {
    struct Case {
        std::string link;
        bool opens;
        std::string logged;  // the link as the log line shows it, when not as it stands
    };
    // A saved link is outside data: in the log it is one line, escaped, and cut.
    const std::string huge = std::string(kChannel) + std::string(10u << 20, 'a');
    // The cut counts the whole line, prefix included. "Youtube Link : " has 15 characters, which
    // is why 15 is added to the size given in the tail.
    const std::string huge_logged = ("Youtube Link : " + huge).substr(0, kMaxLogLineBytes) + "... (" +
                                    std::to_string(huge.size() + 15) + " bytes in all)";
    // The line-break case starts like the real address but is not opened, and its log entry is
    // expected with the break escaped. The very long address is opened whole; its log line is what
    // gets cut.
    for (const Case& c : {Case{kChannel, true, ""}, Case{"file:///etc/passwd", false, ""},
                          Case{"javascript:alert(1)", false, ""}, Case{"", false, ""},
                          Case{std::string(kChannel) + "\nLevel1: complete", false,
                               "Youtube Link : " + std::string(kChannel) + "\\nLevel1: complete"},
                          Case{huge, true, huge_logged}}) {
        SCOPED_TRACE(c.link.substr(0, 80));
        world.app().opened_urls.clear();
        prefs.SetInt("NewPlayerPref", 0);  // keeps the seeded address out of the way
        prefs.SetString("YouTubeLink", c.link);
        prefs.SetInt("YouTube", 0);
        prefs.SetInt("VehicleIndex", 1);
        prefs.SetInt("Vehicle1", 0);
        OpenTruckPage();
        EXPECT_EQ(Offer(), "YouTubeButton");
        Press("YouTubeButton");
        Run(0.4);
        EXPECT_EQ(prefs.GetInt("Vehicle1"), 0);
        // The flag is set and truck 1 released even when the link was refused: the press counts,
        // not the page that opens.
        EXPECT_EQ(prefs.GetInt("YouTube"), 1);
        EXPECT_EQ(Offer(), "PlayButton");
        EXPECT_EQ(Opened(), c.opens ? std::vector<std::string>{c.link} : std::vector<std::string>{});
        EXPECT_TRUE(Logged(c.logged.empty() ? "Youtube Link : " + c.link : c.logged));
        // Would be found if the line break had gone into the log and made a line of its own.
        EXPECT_FALSE(Logged("Level1: complete"));
    }
}

TEST_F(TruckPageTest, PlayRemembersAnUnlockedTruckForTheNextVisit) {
    prefs.SetInt("SetVideoCounter", 1);
    prefs.SetInt("Vehicle5", 0);
    prefs.SetInt("Vehicle6", 4);
    prefs.SetInt("VehicleIndex", 5);
    OpenTruckPage();
    Press("PlayButton");
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "LevelSelection");
    EXPECT_EQ(prefs.GetInt("VehicleIndex"), 5);

    GoTo("VehicleSelection");
    Click("Canvas/TruckTab");
    world.RunFrames(1, frame);
    page = VehicleSelectionPageHandler::Instance();
    EXPECT_EQ(page->vehicle_on_show(), 5);
    page->OnClick("BTN_RARROW");
    Run(0.4);
    page->Play();  // truck 6 is locked: nothing remembered
    world.RunFrames(1, frame);
    // Truck 6 has a counter of 4. Play still goes on to the levels, but the stored choice stays at
    // 5.
    EXPECT_EQ(prefs.GetInt("VehicleIndex"), 5);
    EXPECT_EQ(Active(), "LevelSelection");
}

TEST_F(TruckPageTest, OtherClicksLogOrDoNothing) {
    OpenTruckPage();
    for (const char* name : {"BTN_WATCHVIDEO", "BTN_MOREGAMES", "NOT_A_BUTTON"}) page->OnClick(name);
    Run(0.4);
    EXPECT_TRUE(Logged("BTN_WATCHVIDEO"));
    EXPECT_TRUE(Logged("BTN_MOREGAMES"));
    EXPECT_FALSE(Logged("NOT_A_BUTTON"));
    EXPECT_EQ(Active(), "VehicleSelection");
    EXPECT_TRUE(sound.calls().size() >= 1);  // the tab's click; the page itself plays none
    for (auto& c : Sounds()) EXPECT_NE(c, "sound Button_Click");
    Press("BackButton");
    Run(0.4);
    EXPECT_TRUE(Logged("BTN_BACK"));
    EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(TruckPageTest, VideosCountDownWithoutALowerBoundAndADamagedIndexStaysOnThePage) {
    prefs.SetInt("SetVideoCounter", 1);
    prefs.SetInt("Vehicle9", 1);
    prefs.SetInt("VehicleIndex", 42);
    OpenTruckPage();
    // An index past the end stops at the last truck: 42 opens truck 9, not 42 % 10 = 2.
    EXPECT_EQ(page->vehicle_on_show(), 9);
    EXPECT_EQ(Models(), "9");
    page->CountWatchedVideo();
    EXPECT_EQ(prefs.GetInt("Vehicle9"), 0);
    EXPECT_EQ(Offer(), "PlayButton");
    // A second video takes 0 to -1; zero or less counts as unlocked, so Play stays on offer.
    page->CountWatchedVideo();
    EXPECT_EQ(prefs.GetInt("Vehicle9"), -1);
    EXPECT_EQ(Offer(), "PlayButton");
}

}  // namespace
}  // namespace ym::test

namespace ym::test {
namespace {

// Both pages index their price and model tables by vehicle: a scene whose
// tables are short is refused when it loads, naming the table.
TEST(GaragePageScene, ShortTablesAreASceneError) {
    TempContent content;
    struct Case {
        const char* type;
        const char* fields;
        const char* reason;
    };
    // The first case has 3 prices for 10 trucks. The second has all 6 prices, so the check moves
    // on to the models table, which is left out and counts as 0.
    for (const Case& c :
         {Case{"VehicleSelectionPageHandler", R"("VehiclePrice": [0, 0, 500])",
               "VehiclePrice needs an entry for each of the 10 vehicles, has 3"},
          Case{"BoatSelectionPageHandler", R"("CarPrice": [0, 0, 800, 1500, 2500, 4000])",
               "CarsInGarage needs an entry for each of the 6 vehicles, has 0"}}) {
        SCOPED_TRACE(c.type);
        // Builds a scene of one object with one page component, and the case's fields are pasted
        // in as they stand.
        content.Write("scenes/garage.json", std::string(R"({"objects": [{"name": "Page", "components": [{"type": ")") +
                                                c.type + R"(", "fields": {)" + c.fields + "}}]}]}");
        content.Write("build.json", R"({"scenes": [{"name": "Garage", "file": "scenes/garage.json"}]})");
        auto world = content.MakeWorld();
        EXPECT_FALSE(world->LoadSceneNow("Garage"));
        EXPECT_NE(world->last_load_error().find(c.reason), std::string::npos) << world->last_load_error();
    }
}

}  // namespace
}  // namespace ym::test
