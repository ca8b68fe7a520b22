/*
 * Binds the fields of images and their outlines to the registry and checks them after loading.
 * Fields are bound by member pointer, so loaded values bypass the clamping setter; the checks
 * report a bad value instead of correcting it.
 */
#include <cmath>
#include <string>

#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

void Image::set_fill_amount(float amount) {
    // NaN would poison every comparison the renderer makes; read it as empty.
    fill_amount_ = std::isnan(amount) ? 0.0f : math::Clamp01(amount);
}

}  // namespace ym

YM_REGISTER(ym::Image, [](auto& t) {
    t.template Inherit<ym::Graphic>();
    t.Field("sprite", &ym::Image::sprite_);
    t.Field("type", &ym::Image::type_);
    t.Field("fillMethod", &ym::Image::fill_method_);
    t.Field("fillOrigin", &ym::Image::fill_origin_);
    t.Field("fillAmount", &ym::Image::fill_amount_);
    t.AfterLoad([](ym::Image& image, std::string& error) {
        using F = ym::Image::FillMethod;
        // Compared as integers, because a loaded enum can hold a number that matches no
        // enumerator.
        const int type = static_cast<int>(image.type_);
        const int method = static_cast<int>(image.fill_method_);
        // Radial fills have four origins, the others two: fillOrigin 3 passes for radial and fails
        // for horizontal with "0..1". The method is checked before the origin, so this count is
        // only used with a valid method.
        const int origins = image.fill_method_ == F::Radial360 ? 4 : 2;
        // Only the first problem found is reported.
        if (type < 0 || type > static_cast<int>(ym::Image::Type::Filled))
            error = "type must be 0 (simple) or 1 (filled)";
        else if (method < 0 || method > static_cast<int>(F::Radial360))
            error = "fillMethod must be 0 (horizontal), 1 (vertical) or 2 (radial)";
        else if (image.fill_origin_ < 0 || image.fill_origin_ >= origins)
            error = "fillOrigin must be 0.." + std::to_string(origins - 1) + " for this fillMethod";
        else if (!(image.fill_amount_ >= 0.0f && image.fill_amount_ <= 1.0f))
            error = "fillAmount must be within 0..1";
        return error.empty();
    });
})

YM_REGISTER(ym::ImageOutline, [](auto& t) {
    t.Field("color", &ym::ImageOutline::color_);
    t.Field("width", &ym::ImageOutline::width_);
    t.AfterLoad([](ym::ImageOutline& outline, std::string& error) {
        // Negating the whole range makes NaN fail too, as every comparison with it is false.
        if (!(outline.width_ >= 0.0f && outline.width_ <= ym::kMaxOutlineWidth))
            error = "width must be within 0.." + std::to_string(static_cast<int>(ym::kMaxOutlineWidth));
        return error.empty();
    });
})
