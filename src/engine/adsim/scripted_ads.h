#pragma once
// Ad services whose readiness is set by hand and whose completions fire on
// request: for tests and for headless runs that script the ads.
#include <map>
#include <string>
#include <vector>

#include "platform/ad_mediator.h"
#include "platform/video_ad_service.h"

namespace ym {

class ScriptedAdMediator : public AdMediator {
public:
    bool IsInitialized() const override { return initialized; }
    void Initialize() override;
    void ShowBanner(BannerPosition position, BannerSize size) override;
    void HideBanner() override;
    bool IsInterstitialReady() const override { return interstitial_ready; }
    void ShowInterstitial() override;
    bool IsRewardedVideoReady() const override { return rewarded_ready; }
    void ShowRewardedVideo() override;
    int OnRewardedVideoCompleted(CompletionHandler handler) override;
    int OnInterstitialClosed(CompletionHandler handler) override;
    void Unsubscribe(int id) override;

    // Raise the events as the network would after a show.
    void CompleteRewardedVideo(const std::string& network = "sim", const std::string& placement = "rewarded");
    void CloseInterstitial(const std::string& network = "sim", const std::string& placement = "interstitial");
    size_t subscriber_count() const { return rewarded_.size() + closed_.size(); }

    bool initialized = false;
    bool interstitial_ready = false;
    bool rewarded_ready = false;
    bool banner_visible = false;
    BannerPosition banner_position = BannerPosition::TopCenter;
    std::vector<std::string> calls;  // "init", "banner TopLeft", "hide", "interstitial", "rewarded"

private:
    int next_id_ = 1;
    std::map<int, CompletionHandler> rewarded_;
    std::map<int, CompletionHandler> closed_;
};

class ScriptedVideoAdService : public VideoAdService {
public:
    void Initialize(const std::string& game_id, bool test_mode) override;
    bool IsInitialized() const override { return initialized; }
    bool IsReady() const override { return default_ready; }
    bool IsReady(const std::string& placement) const override;
    void Show() override;
    void Show(const std::string& placement, const ShowOptions& options) override;

    // Deliver the result of the last named show.
    void Finish(ShowResult result);

    bool initialized = false;
    bool test_mode = true;
    std::string game_id;
    bool default_ready = false;
    std::map<std::string, bool> placement_ready;
    std::vector<std::string> calls;  // "init <id>", "show", "show <placement>"

private:
    ShowOptions pending_;
};

const char* BannerPositionName(BannerPosition p);

}  // namespace ym
