/*
 * Opens the main menu on in-memory preferences and checks what a first visit seeds, how the sound
 * and rear-view switches are shown, flipped and saved, and where the buttons lead. The store is
 * the shared state: the handlers read it on opening, so keys are written before Boot or GoTo.
 * Tests that need a blank device install a local MemoryPrefsStore and put the fixture's store back
 * at the end of each pass, before the local one is destroyed. MainMenuHandler1 is a second handler
 * sharing the same first-run marker, tested in scenes built by hand.
 */
#include "foundation/saved_keys.h"
#include "frontend/main_menu_handler.h"
#include "frontend/main_menu_handler1.h"
#include "frontend_fixture.h"
#include "platform/drive.h"

namespace ym::test {
namespace {

struct MainMenuTest : FrontendTest {
    MainMenuHandler* Menu() { return MainMenuHandler::Instance(); }
    std::string SoundPicture() {
        GameObject* o = At("Canvas/Setting/SoundButton");
        Image* image = o ? o->GetComponent<Image>() : nullptr;
        return image ? image->sprite().path : "<none>";
    }
};

TEST_F(MainMenuTest, FirstOpeningShowsTheEmptyPurseThenSeedsIt) {
    BootToMenu();
    EXPECT_EQ(TextOf("Canvas/Menu/Coins"), "0");  // shown before the seeding
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 1000);
    // HasKey is asked as well because an absent key also reads as 0.
    for (auto [key, value] : {std::pair{"SetPlayerPref", 0}, {"MusicOnCount", 0}, {"NewPlayerPref", 0},
                              {"YouTube", 0}, {"Car1", 0}})
        EXPECT_TRUE(prefs.HasKey(key) && prefs.GetInt(key) == value) << key;
    EXPECT_EQ(prefs.GetString("YouTubeLink"), kChannel);
    Menu()->UpdateCoins();
    EXPECT_EQ(TextOf("Canvas/Menu/Coins"), "1000");

    prefs.SetInt("TotalCoins", 250);  // the seeds are never written again
    prefs.SetString("YouTubeLink", "https://video.example.com/@Other");
    GoTo("MainMenu");
    EXPECT_EQ(TextOf("Canvas/Menu/Coins"), "250");
    EXPECT_EQ(prefs.GetString("YouTubeLink"), "https://video.example.com/@Other");
}

TEST_F(MainMenuTest, OpeningStartsTheMenuMusic) {
    BootToMenu();
    std::vector<std::string> calls = Sounds();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop Ingame", "music Menu", "stop Reverse"}));
}

TEST_F(MainMenuTest, SoundSwitchFollowsTheStoredStateAndToggles) {
    struct State {
        const char* caption;
        const char* picture;
        float volume;
        int stored;
    };
    // The stored number runs the other way from its name: 0 is sound on and 1 is sound off.
    const State on{"Sound On", "textures/sound_on.png", 1.0f, 0};
    const State off{"Sound Off", "textures/sound_off.png", 0.0f, 1};
    struct Case {
        int stored;  // -1: absent (the first run seeds 0)
        State opening, pressed;
    };
    // A stored 5 opens as off and already reads back as 1 before the first press, so opening the
    // menu rewrites an odd value. The passes for that case then see 1, 0 and 1.
    for (const Case& c : {Case{-1, on, off}, Case{0, on, off}, Case{1, off, on}, Case{5, off, on}}) {
        SCOPED_TRACE("MusicOnCount " + std::to_string(c.stored));
        MemoryPrefsStore device;
        world.Install<PrefsStore>(device);
        // The title goes on to the menu when consent is 1 and its marker exists, so both keys are
        // needed.
        device.SetInt("PrivacyPolicy", 1);
        device.SetInt("setPrivacyPolicy", 0);
        if (c.stored >= 0) {
            device.SetInt("SetPlayerPref", 0);  // past the first run, which would seed 0
            device.SetInt("MusicOnCount", c.stored);
        }
        Boot();
        ASSERT_EQ(Active(), "MainMenu");
        // Each pass checks and then presses, so the three cover the opening state, one press and
        // the second press that brings it back.
        for (const State* s : {&c.opening, &c.pressed, &c.opening}) {
            EXPECT_EQ(TextOf("Canvas/Setting/SoundText"), s->caption);
            EXPECT_EQ(SoundPicture(), s->picture);
            EXPECT_EQ(sound.SoundVolume(), s->volume);
            EXPECT_EQ(sound.MusicVolume(), s->volume);
            EXPECT_EQ(device.GetInt("MusicOnCount"), s->stored);
            Menu()->SoundOnOff();
        }
        world.Install<PrefsStore>(prefs);
    }
}

// The rear-view button: its caption follows the saved switch, a press flips
// it with a click, and the saved switch is what the next level's follow camera reads.
TEST_F(MainMenuTest, RearViewSwitchIsSavedAndReadBack) {
    // The menu and the camera each name the key themselves; if the two strings parted, the menu
    // would save a switch that the camera does not read.
    EXPECT_STREQ(keys::RearViewOff, DriveCamera::kRearViewOffKey);
    struct Case {
        int stored;  // -1: absent, as on a new device (nothing is seeded)
        bool opening_on;
    };
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{1, false}, Case{3, false}}) {
        SCOPED_TRACE("RearViewOff " + std::to_string(c.stored));
        MemoryPrefsStore device;
        world.Install<PrefsStore>(device);
        device.SetInt("PrivacyPolicy", 1);
        device.SetInt("setPrivacyPolicy", 0);
        // Nonzero means off, so 3 opens as off just as 1 does, and the next press saves a plain 0.
        if (c.stored >= 0) device.SetInt("RearViewOff", c.stored);
        Boot();
        ASSERT_EQ(Active(), "MainMenu");
        EXPECT_EQ(device.HasKey("RearViewOff"), c.stored >= 0);
        bool on = c.opening_on;
        for (int press = 0; press < 3; ++press) {
            EXPECT_EQ(TextOf("Canvas/Setting/RearViewButton/RearViewText"), on ? "Rear View: On" : "Rear View: Off");
            // A follow camera made now, as the next level's is, reads the same switch.
            GameObject* probe = world.CreateObject("Camera Probe");
            EXPECT_EQ(probe->AddComponent<DriveCamera>()->rearView, on);
            Destroy(probe);
            // GoTo at the end of the previous pass started the menu music; without clearing, those
            // calls would join the clicks.
            sound.ClearCalls();
            Click("Canvas/Menu/SettingsButton");
            Click("Canvas/Setting/RearViewButton");
            Click("Canvas/Setting/CloseButton");
            EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound BtnClick", "sound BtnClick", "sound BtnClick"}));
            on = !on;
            // The key says off, so on is saved as 0 and off as 1.
            EXPECT_EQ(device.GetInt("RearViewOff"), on ? 0 : 1);
            GoTo("MainMenu");  // read back from the store on the next visit
        }
        EXPECT_EQ(device.GetInt("MusicOnCount"), 0);  // the sound switch is another key
        world.Install<PrefsStore>(prefs);
    }
}

TEST_F(MainMenuTest, ClicksAreSilentWhileTheSwitchIsOffAndAudibleAfter) {
    prefs.SetInt("SetPlayerPref", 0);
    prefs.SetInt("MusicOnCount", 1);
    BootToMenu();
    sound.ClearCalls();
    Click("Canvas/Menu/SettingsButton");
    EXPECT_FALSE(Shown("Canvas/Menu"));
    EXPECT_TRUE(Shown("Canvas/Setting"));
    Click("Canvas/Setting/SoundButton");  // no click of its own
    Click("Canvas/Setting/CloseButton");
    EXPECT_TRUE(Shown("Canvas/Menu"));
    EXPECT_FALSE(Shown("Canvas/Setting"));
    ASSERT_EQ(sound.calls().size(), 2u);
    EXPECT_EQ(sound.calls()[0].volume, 0.0f);  // the settings click, silent
    EXPECT_EQ(sound.calls()[1].object, "BtnClick");
    EXPECT_EQ(sound.calls()[1].volume, 1.0f);  // the close click, after switching on
}

TEST_F(MainMenuTest, ButtonsOpenTheirPagesAndTheVehicleSelection) {
    BootToMenu();
    Click("Canvas/Menu/MoreGamesButton");
    Click("Canvas/Menu/RateButton");
    EXPECT_EQ(Opened(), (std::vector<std::string>{kMoreGames, kStorePage}));
    Click("Canvas/Menu/PlayButton");
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "VehicleSelection");
}

TEST_F(MainMenuTest, ReEnablingShowsThePicturePickedByIsSoundPause) {
    prefs.SetInt("SetPlayerPref", 0);
    prefs.SetInt("MusicOnCount", 1);
    BootToMenu();
    EXPECT_EQ(SoundPicture(), "textures/sound_off.png");
    Menu()->set_enabled(false);
    // Enabling again picks the picture from isSoundPause alone, although the store still says off.
    Menu()->set_enabled(true);
    EXPECT_EQ(SoundPicture(), "textures/sound_on.png");  // isSoundPause is not set, whatever the state
    Menu()->isSoundPause = true;
    Menu()->set_enabled(false);
    Menu()->set_enabled(true);
    EXPECT_EQ(SoundPicture(), "textures/sound_off.png");
}

// Both variants test "SetPlayerPref"; whichever opens second still seeds its own keys.
TEST_F(MainMenuTest, BothVariantsSeedTheirKeysWhicheverOpensFirst) {
    for (bool variant_first : {true, false}) {
        SCOPED_TRACE(variant_first ? "MainMenuHandler1 first" : "MainMenuHandler first");
        MemoryPrefsStore device;
        world.Install<PrefsStore>(device);
        world.NewScene(variant_first ? "Variant" : "Menu");
        // Both start in the one frame run below, in order of creation, so the handler created
        // first finds no marker and writes its own: 1 from MainMenuHandler1, 0 from
        // MainMenuHandler.
        if (variant_first) world.CreateObject("Variant")->AddComponent<MainMenuHandler1>();
        world.CreateObject("Menu")->AddComponent<MainMenuHandler>();
        if (!variant_first) world.CreateObject("Variant")->AddComponent<MainMenuHandler1>();
        world.RunFrames(1, frame);
        EXPECT_EQ(device.GetInt("SetPlayerPref"), variant_first ? 1 : 0);  // the first owner's marker
        EXPECT_EQ(device.GetInt("TotalCoins"), 1000);
        EXPECT_TRUE(device.HasKey("MusicOnCount"));
        EXPECT_EQ(device.GetInt("CurrentLevel"), 1);
        EXPECT_EQ(device.GetInt("TotalUnlockLevels"), 1);
        world.Install<PrefsStore>(prefs);
    }
    // Progress is never seeded over.
    prefs.SetInt("SetPlayerPref", 0);
    // None of these equals its seed (1, 1 and 1000), so a write over them would show.
    prefs.SetInt("CurrentLevel", 7);
    prefs.SetInt("TotalUnlockLevels", 9);
    prefs.SetInt("TotalCoins", 3);
    world.NewScene("Again");
    world.CreateObject("Variant")->AddComponent<MainMenuHandler1>();
    world.CreateObject("Menu")->AddComponent<MainMenuHandler>();
    world.RunFrames(1, frame);
    EXPECT_EQ(prefs.GetInt("CurrentLevel"), 7);
    EXPECT_EQ(prefs.GetInt("TotalUnlockLevels"), 9);
    EXPECT_EQ(prefs.GetInt("TotalCoins"), 3);
}

TEST_F(MainMenuTest, SecondVariantOpensTheGarageAndTheStorePageSilently) {
    world.NewScene("Variant");
    auto* variant = world.CreateObject("Variant")->AddComponent<MainMenuHandler1>();
    world.RunFrames(1, frame);
    variant->MoreGames();
    EXPECT_EQ(Opened(), std::vector<std::string>{kMoreGames});
    variant->LevelSelect();
    world.RunFrames(1, frame);
    EXPECT_EQ(Active(), "VehicleSelection");
    // Nothing was cleared since the scene was made, so this covers the opening as well as both
    // calls.
    EXPECT_TRUE(sound.calls().empty());
}

}  // namespace
}  // namespace ym::test
