#pragma once
// The local simulated ad network: the real AdMediator and VideoAdService of
// a run. Nothing touches the network; adverts are UI overlays (ad_overlay.h).
//
// - Banners: 320x50 canvas units at the requested position (top left, top
//   centre, ...); one banner at a time, shown once a banner is loaded.
// - Interstitials (AdMediator): a full-screen advert with a close button;
//   closing it raises the interstitial-closed event.
// - Videos: the default placement "video" (VideoAdService::Show()) and the
//   rewarded ones (AdMediator::ShowRewardedVideo, placement "rewardedVideo")
//   run for "AdsVideoSeconds" of real (unscaled) time with a countdown and a
//   close button. Watched to the end, the overlay closes and the video is
//   finished (rewarded-video-completed event, or ShowResult::Finished);
//   closed early it is skipped and pays nothing (no event, ShowResult::Skipped).
// - Readiness: "AdsReadiness" (ad_readiness.h), per kind of advert, counted
//   from the service's initialisation and reloaded after each show.
// - Events and result callbacks are queued and delivered at the start of the
//   next frame, on the main thread, never inside a show call or a click.
// - Test mode ("AdsTestMode" true, or VideoAdService::Initialize's flag)
//   labels every advert "Test Ad".
//
// Settings (content/settings.json): "AdsGameId", "AdsReadiness" (default
// always), "AdsVideoSeconds" (default 5), "AdsTestMode" (default false).
//
// One network per World, made after the world and destroyed before it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/adsim/ad_overlay.h"
#include "engine/adsim/ad_readiness.h"
#include "engine/core/world.h"
#include "platform/ad_mediator.h"
#include "platform/video_ad_service.h"

namespace ym {

struct SimAdSettings {
    std::string game_id;
    AdReadiness readiness;
    float video_seconds = 5.0f;
    bool test_mode = false;
    std::vector<std::string> problems;  // settings that could not be read (their defaults stand)

    static SimAdSettings FromSettings(const std::map<std::string, std::string>& settings);
};

class SimAdNetwork final : public WorldSystem {
public:
    static constexpr const char* kNetwork = "sim";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";
    static constexpr const char* kDefaultPlacement = "video";

    enum class Showing { None, Interstitial, Video, RewardedVideo };

    // Settings from the world's settings.
    explicit SimAdNetwork(World& world);
    SimAdNetwork(World& world, SimAdSettings settings);
    ~SimAdNetwork() override;
    SimAdNetwork(const SimAdNetwork&) = delete;
    SimAdNetwork& operator=(const SimAdNetwork&) = delete;

    AdMediator& mediator();
    VideoAdService& video();

    void OnFrameBegin(World& world) override;

    // What is on screen, for tests and tools.
    const SimAdSettings& settings() const { return settings_; }
    bool banner_visible() const { return banner_shown_; }
    BannerPosition banner_position() const { return banner_position_; }
    Showing showing() const { return showing_; }
    // Whole seconds left on the running video, as the countdown shows them.
    int video_seconds_left() const;
    const AdOverlay& overlay() const { return overlay_; }
    // The close button.
    void CloseAdvert();

private:
    class Mediator;
    class Video;
    friend class Mediator;
    friend class Video;

    enum Kind { kBanner, kInterstitial, kRewarded, kDefaultVideo, kPlacementRewarded, kKinds };

    bool Ready(Kind kind);
    void Reload(Kind kind);
    bool Begin(Showing what, Kind kind, ShowOptions options);
    void End(bool finished);
    void UpdateBanner();
    void UpdateCountdown();
    std::string Label(const std::string& what) const;
    void Queue(std::function<void()> event) { pending_.push_back(std::move(event)); }
    void Raise(std::map<int, AdMediator::CompletionHandler>& handlers, const std::string& placement);

    World& world_;
    SimAdSettings settings_;
    bool mediator_started_ = false;
    bool video_started_ = false;
    bool video_test_mode_ = false;
    std::string video_game_id_;
    AdSlot slots_[kKinds];

    bool banner_requested_ = false;
    bool banner_shown_ = false;
    BannerPosition banner_position_ = BannerPosition::TopCenter;

    Showing showing_ = Showing::None;
    Kind showing_kind_ = kInterstitial;
    double show_started_ = 0.0;
    ShowOptions show_options_;
    int countdown_shown_ = -1;

    int next_id_ = 1;
    std::map<int, AdMediator::CompletionHandler> rewarded_handlers_;
    std::map<int, AdMediator::CompletionHandler> closed_handlers_;
    std::vector<std::function<void()>> pending_;

    AdOverlay overlay_;
    std::unique_ptr<Mediator> mediator_;
    std::unique_ptr<Video> video_;
};

}  // namespace ym
