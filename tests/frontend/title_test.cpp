/*
 * Checks how the title picks the first scene, how the privacy page records consent, and how the
 * tutorial panels close. Consent and a separate marker are two saved keys; the menu opens when
 * both are in place, and otherwise the title leads to the privacy page. Boot runs the title with
 * whatever the installed store holds, so each case fills the store first.
 */
#include "frontend/tutorial_handler.h"
#include "frontend_fixture.h"

namespace ym::test {
namespace {

struct TitleTest : FrontendTest {};

TEST_F(TitleTest, RoutesByConsentAndSeedsOnlyOnTheFirstRun) {
    struct Case {
        const char* what;
        int consent;         // -1: absent
        int marker;          // -1: absent
        const char* scene;   // where the title goes
        int consent_after;
        int marker_after;    // the title writes 0; anything else was not written
    };
    // 7 is a marker the title never writes, so finding it afterwards shows that it was left alone.
    // In the third case the stored consent of 1 is set back to 0 because its marker is missing.
    for (const Case& c : {Case{"fresh device", -1, -1, "PrivacyPolicy", 0, 0},
                          Case{"consent given", 1, 7, "MainMenu", 1, 7},
                          Case{"consent without the marker", 1, -1, "PrivacyPolicy", 0, 0},
                          Case{"marker without consent", -1, 7, "PrivacyPolicy", 0, 7}}) {
        SCOPED_TRACE(c.what);
        MemoryPrefsStore fresh;
        world.Install<PrefsStore>(fresh);
        if (c.consent >= 0) fresh.SetInt("PrivacyPolicy", c.consent);
        if (c.marker >= 0) fresh.SetInt("setPrivacyPolicy", c.marker);
        Boot();
        EXPECT_EQ(Active(), c.scene);
        EXPECT_EQ(fresh.GetInt("PrivacyPolicy"), c.consent_after);
        EXPECT_TRUE(fresh.HasKey("setPrivacyPolicy"));
        EXPECT_EQ(fresh.GetInt("setPrivacyPolicy"), c.marker_after);
        world.Install<PrefsStore>(prefs);
    }
}

TEST_F(TitleTest, ConsentIsRecordedOnlyByAcceptAndTheNextStartGoesToTheMenu) {
    Boot();
    ASSERT_EQ(Active(), "PrivacyPolicy");
    Click("Canvas/PolicyButton");
    world.RunFrames(2, frame);
    EXPECT_EQ(Active(), "PrivacyPolicy");  // the page opened outside; the scene stays
    EXPECT_EQ(Opened(), std::vector<std::string>{kPrivacyPage});
    // Reading the policy is not consent; the key stays 0 until Accept.
    EXPECT_EQ(prefs.GetInt("PrivacyPolicy"), 0);

    Click("Canvas/AcceptButton");
    world.RunFrames(2, frame);
    EXPECT_EQ(Active(), "MainMenu");
    EXPECT_EQ(prefs.GetInt("PrivacyPolicy"), 1);

    Boot();  // the game started again on the same device
    EXPECT_EQ(Active(), "MainMenu");
}

TEST_F(TitleTest, EachTutorialTapClosesItsPanelForGood) {
    world.NewScene("Tutorial");
    // The panels are set by hand and the taps are called directly, so no frame has to run.
    auto* tutorial = world.CreateObject("Tutorial")->AddComponent<TutorialHandler>();
    GameObject* first = world.CreateObject("TutorialBG1");
    GameObject* second = world.CreateObject("TutorialBG2");
    tutorial->TutorialBG1 = first;
    tutorial->TutorialBG2 = second;
    tutorial->TapToCountinue1();
    EXPECT_FALSE(first->active_self());
    EXPECT_TRUE(second->active_self());
    tutorial->TapToCountinue1();  // a second tap changes nothing
    EXPECT_FALSE(first->active_self());
    EXPECT_TRUE(second->active_self());
    tutorial->TapToCountinue2();
    EXPECT_FALSE(second->active_self());
    tutorial->TutorialBG2 = nullptr;  // a missing panel: the tap does nothing
    // Nothing is left to compare; the test is that the call returns.
    tutorial->TapToCountinue2();
}

}  // namespace
}  // namespace ym::test
