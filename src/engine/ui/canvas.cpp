/*
 * Works out how many pixels one canvas unit covers and how large the screen is in those units. A
 * canvas also joins the UI system of its world when it wakes and leaves it when destroyed. The
 * checks after loading keep the loaded settings in the ranges that the scale computation needs.
 */
#include <cmath>

#include "engine/ui/ui_system.h"
#include "platform/application.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

Canvas::~Canvas() {
    // Null when Awake never ran, so Release is called only after an Acquire.
    if (registered_with_) UiSystem::Release(*registered_with_);
}

void Canvas::Awake() {
    registered_with_ = &world();
    UiSystem::Acquire(world(), *this);
}

float Canvas::scale_factor() const {
    if (scale_mode_ == ScaleMode::ConstantPixelSize) return constant_scale_;
    const float sw = static_cast<float>(Screen::width());
    const float sh = static_cast<float>(Screen::height());
    // A size of zero would bring a division by zero or the logarithm of zero; such cases fall back
    // to a scale of 1.
    if (sw <= 0.0f || sh <= 0.0f || reference_resolution_.x <= 0.0f || reference_resolution_.y <= 0.0f) return 1.0f;
    // Blending in log space keeps the result the same for a screen that is
    // wider by the factor by which it is lower.
    const float log_w = std::log2(sw / reference_resolution_.x);
    const float log_h = std::log2(sh / reference_resolution_.y);
    // For a screen twice the reference width and of equal height, log_w is 1 and log_h is 0: match
    // 0 gives 2, match 1 gives 1, and 0.5 gives about 1.41.
    return std::exp2(log_w + (log_h - log_w) * match_);
}

UiRect Canvas::canvas_rect() const {
    const float s = scale_factor();
    return {0.0f, 0.0f, static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

}  // namespace ym

YM_REGISTER(ym::Canvas, [](auto& t) {
    t.Field("scaleMode", &ym::Canvas::scale_mode_);
    t.Field("referenceResolution", &ym::Canvas::reference_resolution_);
    t.Field("matchWidthOrHeight", &ym::Canvas::match_);
    t.Field("scaleFactor", &ym::Canvas::constant_scale_);
    t.Field("sortingOrder", &ym::Canvas::sort_order_);
    // The range tests are negated comparisons, so a NaN fails them as well.
    t.AfterLoad([](ym::Canvas& c, std::string& error) {
        using M = ym::Canvas::ScaleMode;
        if (c.scale_mode_ != M::ConstantPixelSize && c.scale_mode_ != M::ScaleWithScreenSize)
            error = "scaleMode must be 0 (constant pixel size) or 1 (scale with screen size)";
        else if (!(c.reference_resolution_.x > 0.0f && c.reference_resolution_.y > 0.0f))
            error = "referenceResolution must be positive";
        else if (!(c.match_ >= 0.0f && c.match_ <= 1.0f))
            error = "matchWidthOrHeight must be within 0..1";
        else if (!(c.constant_scale_ > 0.0f))
            error = "scaleFactor must be positive";
        return error.empty();
    });
})
