/*
 * Simulates the two advert services over one shared state: a load slot per kind, one full-screen
 * show at a time and a queue of events. Both adapters forward to it: Initialize starts their
 * slots, a show passes Ready and then Begin, and End runs when the time is up or the close button
 * is pressed. End frees the screen, reloads the slot and queues the outcome. The game's callbacks
 * run from OnFrameBegin, not inside the call that caused them, so a callback can itself start a
 * new show.
 */
#include "engine/adsim/sim_ad_network.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "platform/debug.h"

namespace ym {

namespace {

void Log(const std::string& line) { Debug::Log("Ad network: " + line); }

}  // namespace

// Missing keys keep the defaults, and an unreadable value adds a line to problems instead of
// failing; the constructor logs those lines.
SimAdSettings SimAdSettings::FromSettings(const std::map<std::string, std::string>& settings) {
    SimAdSettings s;
    auto read = [&](const char* key) -> const std::string* {
        auto it = settings.find(key);
        return it == settings.end() ? nullptr : &it->second;
    };
    if (const std::string* id = read("AdsGameId")) s.game_id = *id;
    if (const std::string* r = read("AdsReadiness")) {
        std::string error;
        if (auto parsed = AdReadiness::Parse(*r, error)) s.readiness = *parsed;
        else {
            // A setting we cannot read must not fill the screen with adverts.
            s.readiness.mode = AdReadiness::Mode::Never;
            s.problems.push_back("AdsReadiness " + error + "; no advert will be ready");
        }
    }
    if (const std::string* v = read("AdsVideoSeconds")) {
        char* end = nullptr;
        double seconds = std::strtod(v->c_str(), &end);
        // The whole text must be a finite number above 0 and up to 600: "7.5" passes, while "7s"
        // leaves end at the "s" and fails.
        if (!v->empty() && end == v->c_str() + v->size() && std::isfinite(seconds) && seconds > 0.0 && seconds <= 600.0)
            s.video_seconds = static_cast<float>(seconds);
        else
            s.problems.push_back("AdsVideoSeconds '" + *v + "' is not a number of seconds from 0 to 600; using 5");
    }
    if (const std::string* t = read("AdsTestMode")) {
        if (*t == "true") s.test_mode = true;
        else if (*t != "false") s.problems.push_back("AdsTestMode '" + *t + "' is not true or false; test mode off");
    }
    return s;
}

// ---------------------------------------------------------------- the two services

class SimAdNetwork::Mediator final : public AdMediator {
public:
    explicit Mediator(SimAdNetwork& n) : n_(n) {}
    bool IsInitialized() const override { return n_.mediator_started_; }
    void Initialize() override {
        // A repeated call must not restart the loads, which would push back adverts in the After
        // mode.
        if (n_.mediator_started_) return;
        n_.mediator_started_ = true;
        for (Kind k : {kBanner, kInterstitial, kRewarded}) n_.Reload(k);
    }
    void ShowBanner(BannerPosition position, BannerSize) override {
        // The request is remembered even if no banner is ready yet; OnFrameBegin keeps trying
        // until one is shown or HideBanner cancels it.
        n_.banner_requested_ = true;
        n_.banner_position_ = position;
        n_.UpdateBanner();
    }
    void HideBanner() override {
        n_.banner_requested_ = false;
        n_.UpdateBanner();
    }
    bool IsInterstitialReady() const override { return n_.mediator_started_ && n_.Ready(kInterstitial); }
    void ShowInterstitial() override {
        if (!IsInterstitialReady()) return Log("no interstitial ready");
        n_.Begin(Showing::Interstitial, kInterstitial, {});
    }
    bool IsRewardedVideoReady() const override { return n_.mediator_started_ && n_.Ready(kRewarded); }
    void ShowRewardedVideo() override {
        if (!IsRewardedVideoReady()) return Log("no rewarded video ready");
        n_.Begin(Showing::RewardedVideo, kRewarded, {});
    }
    int OnRewardedVideoCompleted(CompletionHandler handler) override {
        n_.rewarded_handlers_[n_.next_id_] = std::move(handler);
        return n_.next_id_++;
    }
    int OnInterstitialClosed(CompletionHandler handler) override {
        n_.closed_handlers_[n_.next_id_] = std::move(handler);
        return n_.next_id_++;
    }
    void Unsubscribe(int id) override {
        n_.rewarded_handlers_.erase(id);
        n_.closed_handlers_.erase(id);
    }

private:
    SimAdNetwork& n_;  // the network owns this adapter
};

class SimAdNetwork::Video final : public VideoAdService {
public:
    explicit Video(SimAdNetwork& n) : n_(n) {}
    void Initialize(const std::string& game_id, bool test_mode) override {
        if (game_id.empty()) return Log("no game identifier; video adverts stay off");
        n_.video_game_id_ = game_id;
        n_.video_test_mode_ = test_mode;
        // A later call still updates the identifier and test mode above, but leaves running loads
        // alone.
        if (n_.video_started_) return;
        n_.video_started_ = true;
        for (Kind k : {kDefaultVideo, kPlacementRewarded}) n_.Reload(k);
    }
    bool IsInitialized() const override { return n_.video_started_; }
    bool IsReady() const override { return n_.video_started_ && n_.Ready(kDefaultVideo); }
    bool IsReady(const std::string& placement) const override {
        if (!n_.video_started_) return false;
        // Just two placement names are known; each has its slot, and the default one shares its
        // slot with the unnamed show.
        if (placement == kRewardedPlacement) return n_.Ready(kPlacementRewarded);
        if (placement == kDefaultPlacement) return n_.Ready(kDefaultVideo);
        return false;
    }
    void Show() override {
        if (!IsReady()) return Log("no video ready");
        n_.Begin(Showing::Video, kDefaultVideo, {});
    }
    void Show(const std::string& placement, const ShowOptions& options) override {
        const bool rewarded = placement == kRewardedPlacement;
        // Begin takes the options by value, so the callback is still here to report Failed when
        // the show is refused. It is queued so that it does not run inside this call.
        if (!IsReady(placement) || !n_.Begin(rewarded ? Showing::RewardedVideo : Showing::Video,
                                             rewarded ? kPlacementRewarded : kDefaultVideo, options)) {
            Log("placement '" + placement + "' not ready");
            if (auto callback = options.resultCallback) n_.Queue([callback] { callback(ShowResult::Failed); });
        }
    }

private:
    SimAdNetwork& n_;
};

// ---------------------------------------------------------------- the network

SimAdNetwork::SimAdNetwork(World& world) : SimAdNetwork(world, SimAdSettings::FromSettings(world.app().settings)) {}

SimAdNetwork::SimAdNetwork(World& world, SimAdSettings settings)
    : world_(world),
      settings_(std::move(settings)),
      overlay_(world),
      mediator_(std::make_unique<Mediator>(*this)),
      video_(std::make_unique<Video>(*this)) {
    for (const std::string& p : settings_.problems) Log(p);
    overlay_.set_on_close([this] { CloseAdvert(); });
    world_.AddSystem(this);
}

SimAdNetwork::~SimAdNetwork() { world_.RemoveSystem(this); }

AdMediator& SimAdNetwork::mediator() { return *mediator_; }
VideoAdService& SimAdNetwork::video() { return *video_; }

bool SimAdNetwork::Ready(Kind kind) {
    // One advert on screen at a time.
    if (showing_ != Showing::None && kind != kBanner) return false;
    return slots_[kind].Ready(settings_.readiness, world_.unscaled_time(), world_.random());
}

void SimAdNetwork::Reload(Kind kind) { slots_[kind].Load(settings_.readiness, world_.unscaled_time(), world_.random()); }

std::string SimAdNetwork::Label(const std::string& what) const {
    // Either flag is enough: starting the video service in test mode also marks the mediator's
    // adverts as tests.
    const bool test = settings_.test_mode || video_test_mode_;
    return std::string(test ? "Test Ad" : "Advert") + (what.empty() ? "" : ": " + what);
}

void SimAdNetwork::UpdateBanner() {
    const bool show = banner_requested_ && Ready(kBanner);
    if (show) overlay_.ShowBanner(banner_position_, Label(""));
    else overlay_.HideBanner();
    // Without a canvas this stays false, so the next frame tries again.
    banner_shown_ = show && overlay_.root();
}

bool SimAdNetwork::Begin(Showing what, Kind kind, ShowOptions options) {
    if (showing_ != Showing::None) return false;
    showing_ = what;
    showing_kind_ = kind;
    show_started_ = world_.unscaled_time();
    show_options_ = std::move(options);
    // No countdown is negative, so -1 makes the UpdateCountdown below write the first text.
    countdown_shown_ = -1;
    const char* name = what == Showing::Interstitial    ? "interstitial"
                       : what == Showing::RewardedVideo ? "rewarded video"
                                                        : "video";
    Log(std::string("showing ") + name);
    overlay_.ShowFullscreen(Label(name), "");
    UpdateCountdown();
    return true;
}

int SimAdNetwork::video_seconds_left() const {
    if (showing_ != Showing::Video && showing_ != Showing::RewardedVideo) return 0;
    double left = settings_.video_seconds - (world_.unscaled_time() - show_started_);
    // Rounds up, so a 5-second video shows 4 after 1.2 seconds (3.8 left). The slack absorbs float
    // error in summed frame times: 3.0000001 left still shows 3, not 4.
    return left <= 1e-6 ? 0 : static_cast<int>(std::ceil(left - 1e-6));
}

void SimAdNetwork::UpdateCountdown() {
    if (showing_ != Showing::Video && showing_ != Showing::RewardedVideo) return;
    int left = video_seconds_left();
    // Called each frame of a video, but the text is set only when the whole second changes.
    if (left == countdown_shown_) return;
    countdown_shown_ = left;
    overlay_.SetCountdown((showing_ == Showing::RewardedVideo ? "Reward in " : "Ad ends in ") + std::to_string(left));
}

void SimAdNetwork::CloseAdvert() {
    if (showing_ == Showing::None) return;
    // Closing counts as finished only for an interstitial; a video closed early ends as skipped
    // and raises no reward event.
    End(showing_ == Showing::Interstitial);
}

void SimAdNetwork::End(bool finished) {
    // The show's data is taken out and the state reset before anything else, so a new Begin is
    // accepted from then on.
    const Showing what = showing_;
    const Kind kind = showing_kind_;
    ShowOptions options = std::move(show_options_);
    showing_ = Showing::None;
    show_options_ = {};
    overlay_.HideFullscreen();
    // The show used up its advert. Reloading now makes the After mode count from the end of the
    // show, not its start.
    Reload(kind);
    switch (what) {
        case Showing::None: return;
        case Showing::Interstitial:
            Log("interstitial closed");
            Queue([this] { Raise(closed_handlers_, "interstitial"); });
            return;
        case Showing::Video:
        case Showing::RewardedVideo: break;
    }
    Log(std::string(what == Showing::RewardedVideo ? "rewarded video " : "video ") +
        (finished ? "finished" : "skipped"));
    if (auto callback = options.resultCallback)
        Queue([callback, finished] { callback(finished ? ShowResult::Finished : ShowResult::Skipped); });
    // Only the mediator's own rewarded video raises this event; the video service's rewarded
    // placement reports through the callback queued above.
    if (what == Showing::RewardedVideo && kind == kRewarded && finished)
        Queue([this] { Raise(rewarded_handlers_, "rewarded"); });
}

void SimAdNetwork::Raise(std::map<int, AdMediator::CompletionHandler>& handlers, const std::string& placement) {
    // Working from a list of ids keeps the loop valid when handlers change the map; one subscribed
    // during the round is not called in it.
    std::vector<int> ids;
    for (auto& [id, h] : handlers) ids.push_back(id);
    for (int id : ids) {
        auto it = handlers.find(id);  // an earlier handler may have unsubscribed this one
        if (it == handlers.end()) continue;
        // The copy keeps the function alive if the handler unsubscribes itself while running.
        AdMediator::CompletionHandler h = it->second;
        h(kNetwork, placement);
    }
}

void SimAdNetwork::OnFrameBegin(World&) {
    if (showing_ == Showing::Video || showing_ == Showing::RewardedVideo) {
        // Ending here, ahead of the swap below, lets a video's result reach its callback in the
        // same frame.
        if (world_.unscaled_time() + 1e-6 >= show_started_ + settings_.video_seconds) End(true);
        else UpdateCountdown();
    }
    if (banner_requested_ && !banner_shown_) UpdateBanner();

    // What was queued up to now; what these raise waits for the next frame.
    std::vector<std::function<void()>> due;
    due.swap(pending_);
    for (auto& event : due) {
        // A throw ends only the event that raised it; the rest of due must still run, since those
        // events have already left pending_.
        try {
            event();
        } catch (const std::exception& e) {
            Log(std::string("an advert's event handler failed: ") + e.what());
        } catch (...) {
            Log("an advert's event handler failed");
        }
    }
}

}  // namespace ym
