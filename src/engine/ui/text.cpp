#include "platform/registry.h"
#include "platform/ui.h"

YM_REGISTER(ym::Text, [](auto& t) {
    t.template Inherit<ym::Graphic>();
    t.Field("text", &ym::Text::text_);
    t.Field("fontSize", &ym::Text::font_size_);
    t.Field("alignment", &ym::Text::alignment_);
    t.Field("font", &ym::Text::font_);
    t.AfterLoad([](ym::Text& text, std::string& error) {
        const int a = static_cast<int>(text.alignment_);
        if (text.font_size_ <= 0)
            error = "fontSize must be positive";
        else if (a < 0 || a > static_cast<int>(ym::TextAnchor::LowerRight))
            error = "alignment must be 0..8 (upper left to lower right)";
        return error.empty();
    });
})
