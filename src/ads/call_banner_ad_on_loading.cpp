/*
 * Requests a standard-size banner directly from the mediator in Start, with no delay of its own.
 */
#include "ads/call_banner_ad_on_loading.h"

#include "platform/ad_mediator.h"
#include "platform/registry.h"

namespace ym {

void CallBannerAdOnLoading::Start() {
    AdMediator::Of(world()).ShowBanner(BannerPosition::TopLeft, BannerSize::Standard);
}

}  // namespace ym

YM_REGISTER(ym::CallBannerAdOnLoading, [](auto&) {});
