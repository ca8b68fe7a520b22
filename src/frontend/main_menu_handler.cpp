/*
 * Runs the main menu's buttons and keeps its captions in step with the saved preferences. Start
 * shows the purse, seeds the first-run values and only then reads the sound, quality and rear-view
 * keys. Each settings button writes its key first and then refreshes what the player sees, so the
 * store, not the component, holds the state. Other buttons swap the two panels, open a web page or
 * load the next scene.
 */
#include "frontend/main_menu_handler.h"

#include "foundation/first_run_seeds.h"
#include "foundation/progress.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "foundation/settings_names.h"
#include "platform/prefs_store.h"
#include "platform/volume_manager.h"

namespace ym {

void MainMenuHandler::OnEnable() {
    // The picture follows the isSoundPause field here, not the saved key; ApplySoundSwitch sets it
    // from the switch itself.
    if (Image* button = BTN_SOUND.get()) button->set_sprite(isSoundPause ? BTN_SOUND_OFF : BTN_SOUND_ON);
}

void MainMenuHandler::Start() {
    // The purse shows before the seeding: a fresh device sees 0 at its first visit.
    UpdateCoins();
    screen::MenuMusic();
    SeedFirstRun();
    // The key is inverted: 0 means sound on. Applying the saved state again keeps the setting and
    // brings the caption, picture and both volumes in line with it.
    ApplySoundSwitch(PrefsStore::Of(world()).GetInt(keys::MusicOnCount) == 0);
    ShowQuality();
    ShowRearView();
}

void MainMenuHandler::SeedFirstRun() {
    PrefsStore& prefs = PrefsStore::Of(world());
    Progress(prefs).SeedFirstRun(Progress::FirstRun::MainMenu);

    FirstRunSeeds links(prefs, keys::NewPlayerPref, FirstRunSeeds::Marker::OwnedAlone);
    // The marker key handed to FirstRunSeeds is itself one of the seeded values.
    links.Int(keys::NewPlayerPref, 0);
    links.Int(keys::YouTube, 0);
    links.Int(keys::TractorVideosLeftKey(1), 0);
    links.String(keys::YouTubeLink, Application::Setting(settings::YouTubeLink));
}

// The key, the caption, the picture, then the sound and the music volume.
void MainMenuHandler::ApplySoundSwitch(bool on) {
    // SoundOnOff passes the opposite of the saved state: with 1 saved (off) it calls this with
    // true, which stores 0 and sets both volumes to 1.
    PrefsStore::Of(world()).SetInt(keys::MusicOnCount, on ? 0 : 1);
    screen::SetText(SoundOnoffText, on ? "Sound On" : "Sound Off");
    if (Image* button = BTN_SOUND.get()) button->set_sprite(on ? BTN_SOUND_ON : BTN_SOUND_OFF);
    VolumeManager& volumes = VolumeManager::Of(world());
    volumes.SetSoundVolume(on ? 1.0f : 0.0f);
    volumes.SetMusicVolume(on ? 1.0f : 0.0f);
}

void MainMenuHandler::UpdateCoins() {
    // Read from the store at each call, so the label changes only when this is called again after
    // the coins have changed.
    screen::SetText(TotalCoins, std::to_string(Progress(PrefsStore::Of(world())).Coins()));
}

void MainMenuHandler::StartGame() {
    screen::PlaySound();
    SceneManager::LoadScene(scenes::VehicleSelection);
}

void MainMenuHandler::OnSettingClick() {
    screen::PlaySound();
    screen::SetActive(Menu, false);
    screen::SetActive(Setting, true);
}

void MainMenuHandler::OnSettingClose() {
    screen::PlaySound();
    screen::SetActive(Menu, true);
    screen::SetActive(Setting, false);
}

void MainMenuHandler::MoreGames() {
    screen::PlaySound();
    Application::OpenURL(Application::Setting(settings::MoreGamesUrl));
}

void MainMenuHandler::RateUs() {
    screen::PlaySound();
    Application::OpenURL(Application::Setting(settings::RateUsUrl));
}

// No click: the switch itself may be what silences it.
void MainMenuHandler::SoundOnOff() { ApplySoundSwitch(PrefsStore::Of(world()).GetInt(keys::MusicOnCount) != 0); }

namespace {

// These are the saved strings. One index serves both tables, so their order must match, and the 3
// in the loop and in QualityCycle must equal their length.
constexpr const char* kQualities[] = {"low", "medium", "high"};
constexpr const char* kQualityCaptions[] = {"Graphics: Low", "Graphics: Medium", "Graphics: High"};

// The saved quality's place in kQualities; -1 while none is saved.
int SavedQualityIndex(const PrefsStore& prefs) {
    const std::string saved = prefs.GetString(keys::GraphicsQuality);
    for (int i = 0; i < 3; ++i)
        if (saved == kQualities[i]) return i;
    // A saved string that matches no entry ends here too, and is treated like none saved.
    return -1;
}

}  // namespace

void MainMenuHandler::QualityCycle() {
    screen::PlaySound();
    PrefsStore& prefs = PrefsStore::Of(world());
    // With none saved, (-1 + 1) % 3 gives 0, so the first press picks low; from high, (2 + 1) % 3
    // wraps to 0 again.
    prefs.SetString(keys::GraphicsQuality, kQualities[(SavedQualityIndex(prefs) + 1) % 3]);
    ShowQuality();
}

void MainMenuHandler::ShowQuality() {
    const int i = SavedQualityIndex(PrefsStore::Of(world()));
    // The index must be tested before the table is read, as -1 is no valid place in it.
    // QualityCycle never returns to Auto.
    screen::SetText(QualityText, i < 0 ? "Graphics: Auto" : kQualityCaptions[i]);
}

void MainMenuHandler::RearViewOnOff() {
    screen::PlaySound();
    PrefsStore& prefs = PrefsStore::Of(world());
    // The key says "off", so 0 means the view is on; a value other than 0 counts as off and turns
    // back to 0.
    prefs.SetInt(keys::RearViewOff, prefs.GetInt(keys::RearViewOff) == 0 ? 1 : 0);
    ShowRearView();
}

void MainMenuHandler::ShowRearView() {
    const bool on = PrefsStore::Of(world()).GetInt(keys::RearViewOff) == 0;
    screen::SetText(RearViewText, on ? "Rear View: On" : "Rear View: Off");
}

}  // namespace ym

YM_REGISTER(ym::MainMenuHandler, [](auto& t) {
    using ym::MainMenuHandler;
    t.Field("TotalCoins", &MainMenuHandler::TotalCoins);
    t.Field("Menu", &MainMenuHandler::Menu);
    t.Field("Setting", &MainMenuHandler::Setting);
    t.Field("isSoundPause", &MainMenuHandler::isSoundPause);
    t.Field("BTN_SOUND", &MainMenuHandler::BTN_SOUND);
    t.Field("BTN_SOUND_ON", &MainMenuHandler::BTN_SOUND_ON);
    t.Field("BTN_SOUND_OFF", &MainMenuHandler::BTN_SOUND_OFF);
    t.Field("SoundOnoffText", &MainMenuHandler::SoundOnoffText);
    t.Field("QualityText", &MainMenuHandler::QualityText);
    t.Field("RearViewText", &MainMenuHandler::RearViewText);
    t.Method("UpdateCoins", &MainMenuHandler::UpdateCoins);
    t.Method("StartGame", &MainMenuHandler::StartGame);
    t.Method("OnSettingClick", &MainMenuHandler::OnSettingClick);
    t.Method("OnSettingClose", &MainMenuHandler::OnSettingClose);
    t.Method("MoreGames", &MainMenuHandler::MoreGames);
    t.Method("RateUs", &MainMenuHandler::RateUs);
    t.Method("SoundOnOff", &MainMenuHandler::SoundOnOff);
    t.Method("QualityCycle", &MainMenuHandler::QualityCycle);
    t.Method("RearViewOnOff", &MainMenuHandler::RearViewOnOff);
});
