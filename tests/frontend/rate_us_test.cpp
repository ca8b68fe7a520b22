/*
 * Drives the rating panel of the main menu through the stored count "RateUs". A test sets the
 * count, boots to the menu, presses a button or lets time run, then reads back the panel, its lit
 * stars and the stored value. The panel asks at 3, 5 and 7, so the 50 written by an answer keeps
 * it shut, while going back leaves the count alone and the next opening asks again.
 */
#include "frontend_fixture.h"

namespace ym::test {
namespace {

struct RateUsTest : FrontendTest {
    void OpenMenuWithCount(int count) {
        // Without this marker the menu resets "RateUs" to 0 on opening, and the count given here
        // would be lost.
        prefs.SetInt("SerPlayerPref", 1);
        prefs.SetInt("RateUs", count);
        BootToMenu();
    }
    int LitStars() {
        int n = 0;
        for (int k = 1; k <= 5; ++k) n += Shown("Canvas/RateUsPanel/Star" + std::to_string(k) + "Button/Lit");
        return n;
    }
};

TEST_F(RateUsTest, AsksOnlyAtThreeFiveAndSeven) {
    for (int count : {0, 3, 4, 5, 6, 7, 8, 50}) {
        SCOPED_TRACE(count);
        OpenMenuWithCount(count);
        bool asks = count == 3 || count == 5 || count == 7;
        EXPECT_EQ(Shown("Canvas/RateUsPanel"), asks);
        EXPECT_EQ(LitStars(), 0);
        EXPECT_TRUE(Logged("Rate Us Count " + std::to_string(count)));
    }
}

TEST_F(RateUsTest, FirstOpeningResetsTheCount) {
    prefs.SetInt("RateUs", 5);  // counted before the panel ever opened
    BootToMenu();
    EXPECT_EQ(prefs.GetInt("SerPlayerPref"), 1);
    EXPECT_EQ(prefs.GetInt("RateUs"), 0);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
}

TEST_F(RateUsTest, AnyAnswerThanksClosesAndNeverAsksAgain) {
    struct Case {
        int stars;
        double closes_after;
        bool opens_store;
    };
    const char* buttons[] = {"", "Star1Button", "Star2Button", "Star3Button", "Star4Button", "Star5Button"};
    for (Case c : {Case{1, 2.0, false}, Case{3, 2.0, false}, Case{4, 2.0, false}, Case{5, 1.5, true}}) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        world.app().opened_urls.clear();
        OpenMenuWithCount(3);
        Click(std::string("Canvas/RateUsPanel/") + buttons[c.stars]);
        EXPECT_EQ(LitStars(), c.stars);
        EXPECT_TRUE(Shown("Canvas/RateUsPanel/ThanksText"));
        EXPECT_EQ(prefs.GetInt("RateUs"), 50);
        // Tests both sides of the closing time: a 2.0 s panel is still up at 1.9 and gone by 2.05,
        // the five-star one is up at 1.4 and gone by 1.55.
        Run(c.closes_after - 0.1);
        EXPECT_TRUE(Shown("Canvas/RateUsPanel"));
        Run(0.15);
        EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
        EXPECT_EQ(Opened(), c.opens_store ? std::vector<std::string>{kStorePage} : std::vector<std::string>{});

        GoTo("MainMenu");  // the count stays 50: the panel never asks again
        EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    }
}

TEST_F(RateUsTest, TheThankYouWaitsWhileTimeStandsStill) {
    OpenMenuWithCount(5);
    Click("Canvas/RateUsPanel/Star2Button");
    world.set_time_scale(0.0f);
    // Five seconds is well past the 2.0 s limit, but at time scale 0 none of it counts towards
    // closing.
    Run(5.0);
    EXPECT_TRUE(Shown("Canvas/RateUsPanel/ThanksText"));
    world.set_time_scale(1.0f);
    Run(2.1);
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
}

TEST_F(RateUsTest, BackClosesWithoutAnswerAndTheNextOpeningAsksAgain) {
    OpenMenuWithCount(3);
    Click("Canvas/RateUsPanel/BackButton");
    EXPECT_FALSE(Shown("Canvas/RateUsPanel"));
    EXPECT_EQ(prefs.GetInt("RateUs"), 3);
    GoTo("MainMenu");
    EXPECT_TRUE(Shown("Canvas/RateUsPanel"));
}

}  // namespace
}  // namespace ym::test
