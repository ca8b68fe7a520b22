/*
 * Clamps outline widths set from code and registers the text fields with their load checks. The
 * setter quietly corrects a width, while a loaded one out of range is reported as an error.
 */
#include <cmath>
#include <string>

#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

// Negative widths become 0 and large ones stop at kMaxOutlineWidth. NaN needs its own test,
// because fmax would drop it in favour of the other operand.
float ClampOutlineWidth(float width) {
    // NaN reads as no outline, like an unset one.
    return std::isnan(width) ? 0.0f : std::fmin(std::fmax(width, 0.0f), kMaxOutlineWidth);
}

void Text::set_outline_width(float width) { outline_width_ = ClampOutlineWidth(width); }

}  // namespace ym

YM_REGISTER(ym::Text, [](auto& t) {
    t.template Inherit<ym::Graphic>();
    t.Field("text", &ym::Text::text_);
    t.Field("fontSize", &ym::Text::font_size_);
    t.Field("alignment", &ym::Text::alignment_);
    t.Field("font", &ym::Text::font_);
    t.Field("outlineColor", &ym::Text::outline_color_);
    t.Field("outlineWidth", &ym::Text::outline_width_);
    t.AfterLoad([](ym::Text& text, std::string& error) {
        const int a = static_cast<int>(text.alignment_);
        // The first failing check sets the message. The width test is a negated range, so NaN is
        // refused.
        if (text.font_size_ <= 0)
            error = "fontSize must be positive";
        else if (a < 0 || a > static_cast<int>(ym::TextAnchor::LowerRight))
            error = "alignment must be 0..8 (upper left to lower right)";
        else if (!(text.outline_width_ >= 0.0f && text.outline_width_ <= ym::Text::kMaxOutlineWidth))
            error = "outlineWidth must be within 0.." + std::to_string(static_cast<int>(ym::Text::kMaxOutlineWidth));
        return error.empty();
    });
})
