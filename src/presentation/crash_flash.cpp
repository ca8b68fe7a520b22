/*
 * Fades a colour over the Image on its own object. Flash restarts the clock and stores the
 * strength; Update advances the clock in unscaled time and repaints through ColorAt. The Image's
 * enabled flag doubles as the running switch, since Update returns early while it is off.
 */
#include "presentation/crash_flash.h"

#include <algorithm>

#include "platform/registry.h"

namespace ym {

void CrashFlash::Awake() {
    image_.Reset(GetComponent<Image>());
    if (Image* image = image_.get()) {
        image->set_raycast_target(false);
        // A Flash made before Awake has already zeroed elapsed_, so the image is then left on.
        if (!flashing()) image->set_enabled(false);
    }
}

void CrashFlash::Flash(float strength) {
    strength_ = std::clamp(strength, 0.0f, 1.0f);
    elapsed_ = 0.0f;
    if (Image* image = image_.get()) {
        image->set_color(ColorAt(0.0f, strength_));
        image->set_enabled(true);
    }
}

Color CrashFlash::ColorAt(float t, float strength) const {
    // Written as a negation so that a NaN duration also ends here, before the division.
    if (!(duration > 0.0f) || t >= duration) return Color(fadeColor.r, fadeColor.g, fadeColor.b, 0.0f);
    const float k = std::clamp(t / duration, 0.0f, 1.0f);
    // White for the first instant, then red while the cover falls away.
    const float red = std::min(k * 3.0f, 1.0f);
    // Halfway through, k = 0.5 gives fade 0.25: alpha 0.15 at peakAlpha 0.6 and full strength.
    const float fade = (1.0f - k) * (1.0f - k);
    return Color(flashColor.r + (fadeColor.r - flashColor.r) * red, flashColor.g + (fadeColor.g - flashColor.g) * red,
                 flashColor.b + (fadeColor.b - flashColor.b) * red, peakAlpha * strength * fade);
}

void CrashFlash::Update() {
    Image* image = image_.get();
    if (!image || !image->enabled()) return;
    elapsed_ += Time::unscaled_delta_time();
    if (!flashing()) {
        image->set_enabled(false);
        return;
    }
    image->set_color(ColorAt(elapsed_, strength_));
}

}  // namespace ym

YM_REGISTER(ym::CrashFlash, [](auto& t) {
    using ym::CrashFlash;
    t.Field("duration", &CrashFlash::duration);
    t.Field("peakAlpha", &CrashFlash::peakAlpha);
    t.Field("flashColor", &CrashFlash::flashColor);
    t.Field("fadeColor", &CrashFlash::fadeColor);
    t.Method("Flash", &CrashFlash::Flash);
})
