#pragma once
// The simulated adverts on screen: UI objects in a canvas of their own that
// survives scene loads, drawn by the renderer like any UI and clickable by
// pointer and by scripted clicks:
//
//   AdsCanvas                      sort order 1000, 640x360 reference, matched to the height
//     Banner                       320x50, at the requested screen position
//       Label                      "Advert" / "Test Ad"
//     Fullscreen                   covers the screen and takes every pointer hit
//       Label                      "Advert: interstitial", "Test Ad: rewarded video", ...
//       Countdown                  "Reward in 5", "Ad ends in 3"; empty for interstitials
//       Close                      the close button ("X")
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "platform/ad_mediator.h"
#include "platform/ui.h"

namespace ym {

class AdOverlay {
public:
    static constexpr const char* kCanvasName = "AdsCanvas";
    static constexpr float kBannerWidth = 320.0f;  // canvas units: the standard banner
    static constexpr float kBannerHeight = 50.0f;

    explicit AdOverlay(World& world) : world_(world) {}
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // The close button runs `on_close`.
    void set_on_close(std::function<void()> on_close) { on_close_ = std::move(on_close); }

    void ShowBanner(BannerPosition position, const std::string& label);
    void HideBanner();
    void ShowFullscreen(const std::string& label, const std::string& countdown);
    void SetCountdown(const std::string& countdown);
    void HideFullscreen();

    // The canvas object, or nullptr before the first advert.
    GameObject* root() const { return root_.get(); }

private:
    // Builds the canvas (again, if something destroyed it).
    bool Ensure();

    World& world_;
    std::function<void()> on_close_;
    Ref<GameObject> root_;
    Ref<GameObject> banner_;
    Ref<Text> banner_label_;
    Ref<GameObject> fullscreen_;
    Ref<Text> fullscreen_label_;
    Ref<Text> countdown_;
};

}  // namespace ym
