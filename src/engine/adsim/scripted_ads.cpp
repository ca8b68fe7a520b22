/*
 * Records each init, show and hide request in calls and leaves the outcome to the script. Requests
 * are not checked against the ready flags, and showing raises no event; CompleteRewardedVideo,
 * CloseInterstitial and Finish run the handlers directly when called.
 */
#include "engine/adsim/scripted_ads.h"

namespace ym {

const char* BannerPositionName(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopCenter: return "TopCenter";
        case BannerPosition::TopLeft: return "TopLeft";
        case BannerPosition::TopRight: return "TopRight";
        case BannerPosition::BottomCenter: return "BottomCenter";
        case BannerPosition::BottomLeft: return "BottomLeft";
        case BannerPosition::BottomRight: return "BottomRight";
    }
    return "?";
}

void ScriptedAdMediator::Initialize() {
    initialized = true;
    calls.push_back("init");
}

void ScriptedAdMediator::ShowBanner(BannerPosition position, BannerSize) {
    banner_visible = true;
    banner_position = position;
    calls.push_back(std::string("banner ") + BannerPositionName(position));
}

void ScriptedAdMediator::HideBanner() {
    banner_visible = false;
    calls.push_back("hide");
}

void ScriptedAdMediator::ShowInterstitial() { calls.push_back("interstitial"); }

void ScriptedAdMediator::ShowRewardedVideo() { calls.push_back("rewarded"); }

int ScriptedAdMediator::OnRewardedVideoCompleted(CompletionHandler handler) {
    // One counter numbers both kinds of handler, so an id is present in at most one map and
    // Unsubscribe can erase from both.
    rewarded_[next_id_] = std::move(handler);
    return next_id_++;
}

int ScriptedAdMediator::OnInterstitialClosed(CompletionHandler handler) {
    closed_[next_id_] = std::move(handler);
    return next_id_++;
}

void ScriptedAdMediator::Unsubscribe(int id) {
    rewarded_.erase(id);
    closed_.erase(id);
}

void ScriptedAdMediator::CompleteRewardedVideo(const std::string& network, const std::string& placement) {
    // The copy also means that a handler unsubscribed by an earlier one still runs in this round.
    auto handlers = rewarded_;  // a handler may unsubscribe
    for (auto& [id, h] : handlers) h(network, placement);
}

void ScriptedAdMediator::CloseInterstitial(const std::string& network, const std::string& placement) {
    auto handlers = closed_;
    for (auto& [id, h] : handlers) h(network, placement);
}

void ScriptedVideoAdService::Initialize(const std::string& id, bool test) {
    initialized = true;
    game_id = id;
    test_mode = test;
    calls.push_back("init " + id);
}

bool ScriptedVideoAdService::IsReady(const std::string& placement) const {
    // find leaves the map unchanged; a placement not listed counts as not ready.
    auto it = placement_ready.find(placement);
    return it != placement_ready.end() && it->second;
}

void ScriptedVideoAdService::Show() { calls.push_back("show"); }

void ScriptedVideoAdService::Show(const std::string& placement, const ShowOptions& options) {
    calls.push_back("show " + placement);
    pending_ = options;
}

void ScriptedVideoAdService::Finish(ShowResult result) {
    auto options = pending_;
    // Cleared before the callback runs, so a callback may show again and have its new options
    // kept; a second Finish without a new named show does nothing.
    pending_ = {};
    if (options.resultCallback) options.resultCallback(result);
}

}  // namespace ym
