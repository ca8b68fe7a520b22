/*
 * Bakes a font's glyphs into one square texture and hands out the quads and advances needed to lay
 * text out over it. Bake does all the parsing and uploading; afterwards only the texture, the
 * metrics and the glyph table are kept, so the font bytes may go. Baking and destruction both need
 * the GL context to be current.
 */
#include "engine/render/gl/font_atlas.h"

#include <cmath>

namespace ym::gl {

std::unique_ptr<FontAtlas> FontAtlas::Bake(const std::vector<unsigned char>& ttf, int pixel_size, std::string& error) {
    stbtt_fontinfo info;
    if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
        error = "not a TrueType font";
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas);
    // The smallest square that holds every glyph.
    std::vector<unsigned char> bitmap;
    for (int side = 256; side <= 4096; side *= 2) {
        bitmap.assign(static_cast<size_t>(side) * side, 0);
        // A result of zero or less means that not all glyphs fitted, so the next larger side
        // starts again on a cleared bitmap.
        if (stbtt_BakeFontBitmap(ttf.data(), 0, static_cast<float>(pixel_size), bitmap.data(), side, side, kFirstChar,
                                 kCharCount, atlas->chars_) > 0) {
            atlas->width_ = atlas->height_ = side;
            break;
        }
    }
    // width_ is set only by a successful bake, so 0 means that even 4096 was too small.
    if (atlas->width_ == 0) {
        error = "font size " + std::to_string(pixel_size) + " is too large";
        return nullptr;
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixel_size));
    atlas->ascent_ = static_cast<float>(ascent) * scale;
    // descent is negative below the baseline, so subtracting it adds height. Example: ascent 1500,
    // descent -500, gap 0 at 32 pixels gives scale 0.016, ascent_ 24 and line_height_ 32.
    atlas->line_height_ = static_cast<float>(ascent - descent + gap) * scale;

    glGenTextures(1, &atlas->texture_);
    glBindTexture(GL_TEXTURE_2D, atlas->texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas->width_, atlas->height_, 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
    // The alignment is context-wide state, so GL's default is put back for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return atlas;
}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

int FontAtlas::Index(unsigned codepoint) {
    // Example: 'A' (65) gives index 33, while U+20AC is out of range and becomes '?' (63), index
    // 31. The result is thus always a valid index into chars_.
    if (codepoint < kFirstChar || codepoint >= kFirstChar + kCharCount) codepoint = '?';
    return static_cast<int>(codepoint) - kFirstChar;
}

stbtt_aligned_quad FontAtlas::Quad(unsigned codepoint, float& pen_x, float pen_y) const {
    stbtt_aligned_quad q;
    // pen_y is the baseline and only a local copy. The quad is snapped to whole pixels, while
    // pen_x keeps its fractional advance, so rounding does not add up along a line.
    stbtt_GetBakedQuad(chars_, width_, height_, Index(codepoint), &pen_x, &pen_y, &q, 1);
    return q;
}

float FontAtlas::Advance(unsigned codepoint) const { return chars_[Index(codepoint)].xadvance; }

}  // namespace ym::gl
