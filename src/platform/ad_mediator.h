#pragma once
// The ad-mediation service: banner, interstitial and rewarded video, with two
// completion events. Events are delivered on the main thread, between frames.
#include <functional>
#include <string>

namespace ym {

class World;

enum class BannerPosition { TopCenter, TopLeft, TopRight, BottomCenter, BottomLeft, BottomRight };
enum class BannerSize { Standard };

class AdMediator {
public:
    // (ad network, placement)
    using CompletionHandler = std::function<void(const std::string& network, const std::string& placement)>;

    virtual ~AdMediator() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Initialize() = 0;

    virtual void ShowBanner(BannerPosition position, BannerSize size) = 0;
    virtual void HideBanner() = 0;

    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoReady() const = 0;
    virtual void ShowRewardedVideo() = 0;

    // Subscriptions; the id removes one. Handlers run on the main thread.
    virtual int OnRewardedVideoCompleted(CompletionHandler handler) = 0;
    virtual int OnInterstitialClosed(CompletionHandler handler) = 0;
    virtual void Unsubscribe(int id) = 0;

    // The service installed in `world` (world.Install<AdMediator>), else the
    // world's own do-nothing one (never ready).
    static AdMediator& Of(World& world);
};

}  // namespace ym
