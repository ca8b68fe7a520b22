#pragma once
// A TrueType font baked at one pixel size into a GL texture (one channel,
// coverage), Latin-1 glyphs, with stb_truetype.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_api.h"
#include <stb_truetype.h>

namespace ym::gl {

class FontAtlas {
public:
    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 224;  // up to U+00FF

    // nullptr with the reason when the file is not a font.
    static std::unique_ptr<FontAtlas> Bake(const std::vector<unsigned char>& ttf, int pixel_size, std::string& error);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    float ascent() const { return ascent_; }  // pixels above the baseline
    float line_height() const { return line_height_; }
    // A glyph's quad with its top-left at the pen, y growing downwards; advances the pen.
    stbtt_aligned_quad Quad(unsigned codepoint, float& pen_x, float pen_y) const;
    float Advance(unsigned codepoint) const;

private:
    FontAtlas() = default;
    static int Index(unsigned codepoint);
    GLuint texture_ = 0;
    int width_ = 0, height_ = 0;
    float ascent_ = 0.0f, line_height_ = 0.0f;
    stbtt_bakedchar chars_[kCharCount];
};

}  // namespace ym::gl
