/*
 * Chooses which of two ad services shows an advert and turns a finished video into a reward.
 * Start, or Update once consent arrives, starts both services and schedules the banner.
 * ShowRewardedVideo stores the reward type; completion comes back through the mediator's event or
 * the video service's callback, and both lead to VideoRewardSuccess, which pays by the stored type
 * and clears it. Awake keeps one instance alive across scene loads.
 */
#include "ads/ads_manager.h"

#include <string_view>

#include "foundation/progress.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/settings_names.h"
#include "frontend/boat_selection_page_handler.h"
#include "frontend/main_menu_handler.h"
#include "platform/ad_mediator.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

namespace {

// The screens a hand-out refreshes, each only when it is loaded.
void RefreshPurse() {
    if (MainMenuHandler* menu = MainMenuHandler::Instance()) menu->UpdateCoins();
}

// The level-complete screen's bonus line is reached through the registry by
// its type and method names, so the ad manager needs none of that screen's code.
void RefreshBonusLine() {
    static constexpr std::string_view kType = "LevelBonus";  // static: clang wants no capture
    Component* bonus = FindFirstComponent([](const Component* c) { return kType == c->type_name(); }, false);
    if (!bonus) return;
    // A missing component or method just ends the refresh, so the payout doesn't depend on that
    // screen.
    if (const MethodInfo* update = FindMethod(kType, "UpdateBonus", ArgKind::None)) update->Invoke(*bonus);
}

}  // namespace

AdsManager::AdsManager() : gameId(Application::Setting(settings::AdsGameId)) {}

// Read from the store on each call, so Update notices an answer given after Start.
bool AdsManager::ConsentGiven() const { return PrefsStore::Of(world()).GetInt(keys::PrivacyPolicy) != 0; }

void AdsManager::Awake() {
    AdMediator& mediator = AdMediator::Of(world());
    // Comes before the duplicate check, so a later copy gets here too; IsInitialized keeps it from
    // initialising the mediator again.
    if (!mediator.IsInitialized() && ConsentGiven()) mediator.Initialize();
    AdsManager* registered = CachedInstance();
    // The first instance to wake stays. A later copy, for example from a scene loaded again,
    // destroys its whole game object and returns before it can replace the registered one.
    if (registered && registered != this) {
        Destroy(&gameObject());
        return;
    }
    SetInstance(this);
    DontDestroyOnLoad(&gameObject());
    Screen::set_sleep_timeout(Screen::kNeverSleep);
}

void AdsManager::Start() {
    if (!ConsentGiven()) {
        waiting_for_consent_ = true;
        return;
    }
    StartServices();
}

// Reached only with consent given, from Start or from Update. The mediator may already be running
// from Awake, hence the check.
void AdsManager::StartServices() {
    AdMediator& mediator = AdMediator::Of(world());
    if (!mediator.IsInitialized()) mediator.Initialize();
    VideoAdService::Of(world()).Initialize(gameId, false);
    Invoke(&AdsManager::ShowBannerAdsTop, 0.1f);
}

void AdsManager::Update() {
    if (!waiting_for_consent_ || !ConsentGiven()) return;
    // Cleared before the services start, so they are started once and not on every following
    // frame.
    waiting_for_consent_ = false;
    StartServices();
}

void AdsManager::OnEnable() {
    // A copy that destroyed itself in Awake never listens.
    if (!alive()) return;
    // The callbacks hold a Ref instead of a bare this: one that arrives after the manager is
    // destroyed gets null and does nothing.
    Ref<AdsManager> self(this);
    AdMediator& mediator = AdMediator::Of(world());
    rewarded_subscription_ = mediator.OnRewardedVideoCompleted([self](const std::string& n, const std::string& l) {
        if (auto* m = self.get()) m->RewardedAdCompletedHandler(n, l);
    });
    interstitial_subscription_ = mediator.OnInterstitialClosed([self](const std::string& n, const std::string& l) {
        if (auto* m = self.get()) m->InterstitialAdCompletedHandler(n, l);
    });
}

void AdsManager::OnDisable() {
    AdMediator& mediator = AdMediator::Of(world());
    mediator.Unsubscribe(rewarded_subscription_);
    mediator.Unsubscribe(interstitial_subscription_);
    // The ids are dropped with the subscriptions; OnEnable subscribes anew and stores fresh ones.
    rewarded_subscription_ = interstitial_subscription_ = 0;
}

void AdsManager::ShowBannerAdsTop() {
    AdMediator::Of(world()).ShowBanner(BannerPosition::TopCenter, BannerSize::Standard);
    Debug::Log("Banner Top");
}

void AdsManager::HideBannerAds() { AdMediator::Of(world()).HideBanner(); }

void AdsManager::ShowInterstitialOnLoading() {
    AdMediator& mediator = AdMediator::Of(world());
    // Has no fallback to the video service, unlike ShowInterstitialAds.
    if (mediator.IsInterstitialReady()) mediator.ShowInterstitial();
}

void AdsManager::ShowInterstitialAds() {
    AdMediator& mediator = AdMediator::Of(world());
    VideoAdService& video = VideoAdService::Of(world());
    int32_t level = PrefsStore::Of(world()).GetInt(keys::CurrentLevel);
    // The saved level's parity picks the service to try first: level 3 (3 % 2 = 1) tries the
    // mediator, level 4 the video service. The other is the fallback, and if neither is ready
    // nothing is shown.
    if (level % 2 != 0) {
        if (mediator.IsInterstitialReady())
            mediator.ShowInterstitial();
        else if (video.IsReady())
            video.Show();
    } else {
        if (video.IsReady())
            video.Show();
        else if (mediator.IsInterstitialReady())
            mediator.ShowInterstitial();
    }
}

void AdsManager::ShowRewardedVideo(RewardType type) {
    Debug::Log("Show Rewarded ad");
    // Must be set before either service shows its video: neither completion path carries a reward
    // type, so the payout reads it from here.
    currentRewardType = type;
    Debug::Log(std::string("Reward Type ") + RewardTypeName(type));
    AdMediator& mediator = AdMediator::Of(world());
    VideoAdService& video = VideoAdService::Of(world());
    // The mediator has priority. Its completion arrives through the subscription made in OnEnable,
    // while the video service reports to the callback passed with this one request.
    if (mediator.IsRewardedVideoReady()) {
        mediator.ShowRewardedVideo();
    } else if (video.IsReady("rewardedVideo")) {
        Ref<AdsManager> self(this);
        ShowOptions options;
        options.resultCallback = [self](ShowResult r) {
            if (auto* m = self.get()) m->HandleShowResult(r);
        };
        video.Show("rewardedVideo", options);
    }
}

void AdsManager::RewardedAdCompletedHandler(const std::string&, const std::string&) {
    Debug::Log("Rewarded ad has completed. The user should be rewarded now.");
    VideoRewardSuccess();
}

void AdsManager::InterstitialAdCompletedHandler(const std::string&, const std::string&) {
    Debug::Log("Interstitial ad has been closed.");
}

void AdsManager::HandleShowResult(ShowResult result) {
    // Any result other than Finished pays nothing.
    if (result == ShowResult::Finished) VideoRewardSuccess();
}

void AdsManager::VideoRewardSuccess() {
    Debug::Log("Video RewardSuccess here");
    auto& prefs = PrefsStore::Of(world());
    // Each refresh runs only when its screen is loaded; the saved changes are made either way.
    switch (currentRewardType) {
        case RewardType::None:
            break;
        case RewardType::Coins:
            Progress(prefs).EarnCoins(kCoinsReward);
            RefreshPurse();
            break;
        case RewardType::Unlock:
            if (BoatSelectionPageHandler* page = BoatSelectionPageHandler::Instance()) page->CountWatchedVideo();
            break;
        case RewardType::WatchToSkip: {
            Progress(prefs).CompleteCurrentLevel();
            // Puts game time back to normal speed before the next scene loads, whatever scale the
            // level left behind.
            Time::set_time_scale(1.0f);
            // The pending call outlives the scene change below because Awake marked this object to
            // survive loads.
            Invoke(&AdsManager::ShowBannerAdsTop, 0.1f);
            SceneManager::LoadScene(scenes::VehicleSelection);
            break;
        }
        case RewardType::WatchToRide:
            // Saved first, so the page is called with the flag already in the store.
            prefs.SetInt(keys::WatchVideoAndGetCar, 1);
            if (BoatSelectionPageHandler* page = BoatSelectionPageHandler::Instance()) page->CallDebug();
            break;
        case RewardType::DoubleReward:
            Progress(prefs).EarnCoins(kDoubleReward);
            RefreshPurse();
            RefreshBonusLine();
            break;
    }
    // Makes each request pay at most once: after a Coins video has paid 500, a second completion
    // without a new request finds None and adds nothing.
    currentRewardType = RewardType::None;
}

}  // namespace ym

YM_REGISTER(ym::AdsManager, [](auto& t) {
    using ym::AdsManager;
    t.Field("gameId", &AdsManager::gameId);
    t.Field("currentRewardType", &AdsManager::currentRewardType);
    t.Method("ShowBannerAdsTop", &AdsManager::ShowBannerAdsTop);
    t.Method("HideBannerAds", &AdsManager::HideBannerAds);
    t.Method("ShowInterstitialOnLoading", &AdsManager::ShowInterstitialOnLoading);
    t.Method("ShowInterstitialAds", &AdsManager::ShowInterstitialAds);
    // Bound to the integer form, so a caller that goes by name passes the reward type as a number.
    t.Method("ShowRewardedVideo", &AdsManager::ShowRewardedVideoOfType);
    t.Method("VideoRewardSuccess", &AdsManager::VideoRewardSuccess);
});
