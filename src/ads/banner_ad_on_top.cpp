/*
 * Schedules one banner request at start, and registers showing and hiding by name so that callers
 * can also trigger them without knowing this class.
 */
#include "ads/banner_ad_on_top.h"

#include "platform/ad_mediator.h"
#include "platform/registry.h"

namespace ym {

void BannerAdOnTop::Start() { Invoke(&BannerAdOnTop::ShowBannerTop, kDelay); }

void BannerAdOnTop::ShowBannerTop() { AdMediator::Of(world()).ShowBanner(BannerPosition::TopLeft, BannerSize::Standard); }

void BannerAdOnTop::HideAd() { AdMediator::Of(world()).HideBanner(); }

}  // namespace ym

YM_REGISTER(ym::BannerAdOnTop, [](auto& t) {
    t.Method("ShowBannerTop", &ym::BannerAdOnTop::ShowBannerTop);
    t.Method("HideAd", &ym::BannerAdOnTop::HideAd);
});
