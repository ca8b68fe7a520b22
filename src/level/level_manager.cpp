/*
 * Drives a level from its mission panel to its end screen. Start prepares a stopped level,
 * StartTimer sets StartGame, and from then on Update lowers timeLeft and fails the level when it
 * runs out. LevelFailed and LevelCompleted close the level in the same order: display and banner
 * off, an interstitial requested, then the end scene loaded. The other button methods restore the
 * time scale, change scene, or hand over to the ads manager or the browser.
 */
#include "level/level_manager.h"

#include <cmath>

#include "ads/ads_manager.h"
#include "foundation/audio_manager.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "foundation/settings_names.h"
#include "foundation/sound_names.h"
#include "level/fail_texts.h"
#include "level/game_manager_dont_destroy.h"
#include "platform/ad_mediator.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {
namespace {

using screen::SetActive;

void Click() { screen::PlaySound(sounds::BtnClick); }

// The screens these buttons open wait on game time; a frozen level must not freeze them.
void ThawTime() {
    if (Time::time_scale() == 0.0f) Time::set_time_scale(1.0f);
}

}  // namespace

std::string FormatCountdown(float time_left) {
    // Both parts round down: 75.9 gives 1 minute and 15 seconds, shown as 1:15, and the final
    // second reads 0:00.
    int minutes = static_cast<int>(std::floor(time_left / 60.0f));
    int seconds = static_cast<int>(std::floor(time_left - static_cast<float>(minutes) * 60.0f));
    std::string s = std::to_string(seconds);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return std::to_string(minutes) + ":" + s;
}

void LevelManager::Start() {
    SetActive(ControllerButtonOnOff, true);
    if (auto* gm = GameManagerDontDestroy::Instance()) gm->SetPreveiousScenenameInLevel();
    SetActive(FadeSreen, false);
    // StartGame is a registered field that scene data can set, so it is cleared here to keep
    // Update from counting before StartTimer.
    StartGame = false;
    SetActive(InGameUI, false);
    SetActive(ControlPanel, false);
    SetActive(MissionPanel, true);
    AdMediator::Of(world()).ShowBanner(BannerPosition::TopLeft, BannerSize::Standard);
    if (auto* audio = AudioManager::Instance()) {
        audio->StopMusic(sounds::Menu);
        audio->PlayMusic(sounds::Ingame);
    }
}

bool LevelManager::StartsLevel(const PersistentCall& call) const {
    // The name alone could match another component's method, so the target must also be a
    // LevelManager; a null target gives false.
    return call.method == kStartTimerMethod && dynamic_cast<LevelManager*>(call.target.get());
}

void LevelManager::StartTimer() {
    Click();
    SetActive(FadeSreen, true);
    // Update subtracts scaled time, so at scale 0 the countdown would stand still even with
    // StartGame set.
    Time::set_time_scale(1.0f);
    SetActive(MissionPanel, false);
    SetActive(InGameUI, true);
    SetActive(ControlPanel, true);
    StartGame = true;
}

void LevelManager::Update() {
    if (!StartGame) return;
    timeLeft -= Time::delta_time();
    niceTime = FormatCountdown(timeLeft);
    if (auto* text = TimerText.get()) text->set_text(niceTime);
    if (timeLeft < 0.0f) {
        Debug::Log(fail_texts::TimeUp);
        // Stored before LevelFailed runs, because the fail screen's Start reads this text from the
        // manager.
        if (auto* gm = GameManagerDontDestroy::Instance()) gm->failText = fail_texts::TimeUp;
        LevelFailed();
        // Without this, another Update before the scene changes would fail the level a second
        // time.
        StartGame = false;
    }
}

void LevelManager::LevelFailed() {
    SetActive(InGameUI, false);
    AdMediator::Of(world()).HideBanner();
    if (auto* ads = AdsManager::Instance()) ads->ShowInterstitialAds();
    SceneManager::LoadScene(scenes::LevelFail);
}

void LevelManager::LevelCompleted() {
    SetActive(InGameUI, false);
    AdMediator::Of(world()).HideBanner();
    if (auto* ads = AdsManager::Instance()) ads->ShowInterstitialAds();
    auto& prefs = PrefsStore::Of(world());
    int32_t rate_us = prefs.GetInt(keys::RateUs);
    // The saved count stops at 50: 49 becomes 50, and 50 is left alone.
    if (rate_us < 50) prefs.SetInt(keys::RateUs, rate_us + 1);
    SceneManager::LoadScene(scenes::LevelComplete);
}

void LevelManager::RestartGamewithTimeScale() {
    Click();
    Time::set_time_scale(1.0f);
}

// Carries on with the same run: timeLeft keeps its value, and only the display and the time scale
// change.
void LevelManager::WatchVideoRestart() {
    Click();
    SetActive(InGameUI, true);
    Time::set_time_scale(1.0f);
}

void LevelManager::LevelSelection() {
    Click();
    AdMediator::Of(world()).ShowBanner(BannerPosition::TopCenter, BannerSize::Standard);
    ThawTime();
    SceneManager::LoadScene(scenes::VehicleSelection);
}

void LevelManager::MainMenu() {
    Click();
    AdMediator::Of(world()).ShowBanner(BannerPosition::TopCenter, BannerSize::Standard);
    ThawTime();
    SceneManager::LoadScene(scenes::MainMenu);
}

void LevelManager::MoreGames() {
    Click();
    // An unset address comes back as an empty string, which OpenURL refuses and logs, so nothing
    // opens.
    Application::OpenURL(Application::Setting(settings::MoreGamesUrl));
}

void LevelManager::SkipLevel() {
    if (auto* ads = AdsManager::Instance()) ads->ShowRewardedVideo(RewardType::WatchToSkip);
}

}  // namespace ym

YM_REGISTER(ym::LevelManager, [](auto& t) {
    using ym::LevelManager;
    t.Field("timeLeft", &LevelManager::timeLeft);
    t.Field("TimerText", &LevelManager::TimerText);
    t.Field("MissionPanel", &LevelManager::MissionPanel);
    t.Field("InGameUI", &LevelManager::InGameUI);
    t.Field("ControlPanel", &LevelManager::ControlPanel);
    t.Field("StartGame", &LevelManager::StartGame);
    t.Field("FadeSreen", &LevelManager::FadeSreen);
    t.Field("ControllerButtonOnOff", &LevelManager::ControllerButtonOnOff);
    // Registered through the same constant that StartsLevel compares with, so the two cannot drift
    // apart.
    t.Method(LevelManager::kStartTimerMethod, &LevelManager::StartTimer);
    t.Method("LevelFailed", &LevelManager::LevelFailed);
    t.Method("LevelCompleted", &LevelManager::LevelCompleted);
    t.Method("RestartGamewithTimeScale", &LevelManager::RestartGamewithTimeScale);
    t.Method("WatchVideoRestart", &LevelManager::WatchVideoRestart);
    t.Method("LevelSelection", &LevelManager::LevelSelection);
    t.Method("MainMenu", &LevelManager::MainMenu);
    t.Method("MoreGames", &LevelManager::MoreGames);
    t.Method("SkipLevel", &LevelManager::SkipLevel);
});
