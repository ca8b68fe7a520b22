#pragma once
// What the renderer draws of the UI this frame: plain data, bottom first.
#include <string>
#include <vector>

#include "platform/ui.h"

namespace ym {

class World;

struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    UiRect rect;        // pixels, origin bottom-left: the item upright, centred where it is drawn
    float rotation = 0.0f;  // degrees counter-clockwise about the rect's centre, within [0, 360)
    Color color;        // with a disabled button's tint applied
    int sort_order = 0; // of the canvas

    // Images.
    SpriteRef sprite;  // empty: a plain rectangle
    Image::Type image_type = Image::Type::Simple;
    Image::FillMethod fill_method = Image::FillMethod::Radial360;
    int fill_origin = 0;
    float fill_amount = 1.0f;

    // Texts.
    std::string text;
    float font_size = 0.0f;  // pixels
    TextAnchor alignment = TextAnchor::UpperLeft;
    FontRef font;  // empty: the default font
    // Texts and images: round the glyphs, or round the sprite's silhouette.
    Color outline_color;          // with the item's alpha applied
    float outline_width = 0.0f;   // pixels; 0 for none
};

// Every visible image and text of the world's active canvases, in draw
// order. Fully transparent, empty-sized and empty-text elements are left out.
std::vector<UiDrawItem> BuildDrawList(const World& world);

}  // namespace ym
