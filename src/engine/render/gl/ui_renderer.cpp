/*
 * Turns a list of UI items into textured triangles and draws them in list order, later items over
 * earlier ones. Draw sets the GL state and each item's turn; Image and TextItem then append
 * vertices through Quad and Polygon to one shared list. That list belongs to the texture in
 * texture_, so it is flushed before the texture or the shader program changes. Font atlases are
 * baked on first use and kept, and Prepare fills them and the texture cache ahead of drawing. Init
 * must succeed before Draw is called.
 */
#include "engine/render/gl/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"
#include "platform/debug.h"
#include "platform/game_object.h"

namespace ym::gl {
namespace {

// Positions are pixels from the bottom left: on a 1920 wide screen x = 960 maps to 0 and x = 1920
// to 1. The attribute locations must match those Init sets up.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;  // position from the rect's centre, half size
layout(location = 4) in vec2 a_style;  // corner radius, mode
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out vec2 v_style;
void main() {
    v_uv = a_uv;
    // Raised to the display's gamma here, once per corner: the power of a
    // product is the product of the powers, and the textures come raised already.
    v_color = vec4(pow(max(a_color.rgb, vec3(0.0)), vec3(1.0 / 2.2)), a_color.a);
    v_shape = a_shape;
    v_style = a_style;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The corner test is the signed distance to a rounded box, softened over one pixel. For a 100x40
// box of radius 12, the middle of the right edge has q = (12, -8) and d = 0, so coverage 0.5; the
// sharp corner has q = (12, 12), d near 5 and coverage 0. Radius 0 skips the test and keeps hard
// edges.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in vec2 v_style;
out vec4 o_color;
uniform sampler2D u_texture;
void main() {
    float coverage = 1.0;
    float radius = v_style.x;
    if (radius > 0.0) {
        vec2 q = abs(v_shape.xy) - (v_shape.zw - vec2(radius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - radius;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    }
    vec4 t = texture(u_texture, v_uv);
    vec4 c = v_style.y > 0.5 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
    o_color = vec4(c.rgb, c.a * coverage);
}
)";

// An image's outline: its sprite's alpha, spread over the outline's width (in
// texture units, per axis: v_shape.xy) by taps on two rings, in the outline's
// colour. Taps off the sprite read as clear (the textures repeat).
const char* kOutlineFragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
out vec4 o_color;
uniform sampler2D u_texture;
const vec2 kRing[12] = vec2[12](vec2(1.0, 0.0), vec2(0.866, 0.5), vec2(0.5, 0.866), vec2(0.0, 1.0),
                                vec2(-0.5, 0.866), vec2(-0.866, 0.5), vec2(-1.0, 0.0), vec2(-0.866, -0.5),
                                vec2(-0.5, -0.866), vec2(0.0, -1.0), vec2(0.5, -0.866), vec2(0.866, -0.5));
float Alpha(vec2 uv) {
    vec2 inside = step(vec2(0.0), uv) * step(uv, vec2(1.0));
    return texture(u_texture, uv).a * inside.x * inside.y;
}
void main() {
    float a = Alpha(v_uv);
    for (int i = 0; i < 12; ++i) {
        a = max(a, Alpha(v_uv + kRing[i] * v_shape.xy));
        a = max(a, Alpha(v_uv + kRing[i] * v_shape.xy * 0.5));
    }
    o_color = vec4(v_color.rgb, v_color.a * a);
}
)";

// UTF-8 to code points; a broken sequence reads as '?'.
std::vector<unsigned> Decode(const std::string& s) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits tell how many bytes follow; -1 marks a byte that cannot lead.
        // For C3 A9, C3 >> 5 is 6, so one byte follows, and 3 << 6 | 0x29 gives U+00E9.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string counts as broken, which keeps s[i + k] below
        // within range.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back('?');
            ++i;
            continue;
        }
        unsigned cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : '?');
        // After a broken sequence only its lead byte is skipped, so a valid character right behind
        // it is still read.
        i += ok ? static_cast<size_t>(extra) + 1 : 1;
    }
    return out;
}

// The radius follows the shorter side: a 100x40 item gets 12 when rounded and 20 as a circle,
// which makes its ends fully round.
float CornerRadius(const UiDrawItem& item) {
    const float side = std::min(item.rect.width, item.rect.height);
    if (item.sprite.path == "builtin:rounded") return 0.3f * side;
    if (item.sprite.path == "builtin:circle") return 0.5f * side;
    return 0.0f;
}

}  // namespace

// Only the address is kept, so the cache must outlive the renderer.
UiRenderer::UiRenderer(TextureCache& textures) : textures_(&textures) {}

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::Init(std::string& error) {
    if (!program_.Build(kVertex, kFragment, error) || !outline_.Build(kVertex, kOutlineFragment, error)) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    // Floats per attribute, in the order of Vertex's fields: 14 in all, so a stride of 56 bytes
    // and offsets 0, 8, 16, 32 and 48. A change to Vertex needs one here and in the shader.
    const int sizes[5] = {2, 2, 4, 4, 2};
    size_t offset = 0;
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += static_cast<size_t>(sizes[a]) * sizeof(float);
    }
    glBindVertexArray(0);
    return true;
}

void UiRenderer::UseTexture(GLuint texture) {
    if (texture != texture_) Flush();
    texture_ = texture;
}

// Draws the waiting vertices with texture_ and whichever program is in use. It relies on Draw
// having bound vao_ and vbo_ and set report_.
void UiRenderer::Flush() {
    if (vertices_.empty()) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++report_->ui_draw_calls;
    vertices_.clear();
}

// Places one corner given in upright pixels. turn_ is (cos, sin), so a turn of 90 degrees, (0, 1),
// carries an offset of (10, 0) to (0, 10). The turn is about the item's centre, not the shape's,
// so the glyphs of a turned text move as one block.
UiRenderer::Vertex UiRenderer::At(const Shape& s, const Vec2& p, float u, float v, const Color& c) const {
    const Vec2 centre = s.rect.center();
    const Vec2 d = p - turn_centre_;
    const Vec2 at = turn_centre_ + Vec2(turn_.x * d.x - turn_.y * d.y, turn_.y * d.x + turn_.x * d.y);
    // The rounded-corner coverage works in the shape's own upright frame.
    return Vertex{at.x, at.y, u, v, c.r, c.g, c.b, c.a, p.x - centre.x, p.y - centre.y,
                  s.rect.width * 0.5f, s.rect.height * 0.5f, s.radius, s.mode};
}

void UiRenderer::Quad(const Shape& s, const UiRect& p, float u0, float v0, float u1, float v1, const Color& c) {
    const Vertex a = At(s, {p.x, p.y}, u0, v0, c), b = At(s, {p.x + p.width, p.y}, u1, v0, c);
    const Vertex d = At(s, {p.x, p.y + p.height}, u0, v1, c), e = At(s, {p.x + p.width, p.y + p.height}, u1, v1, c);
    vertices_.insert(vertices_.end(), {a, b, e, a, e, d});
}

void UiRenderer::Polygon(const Shape& s, const std::vector<Vec2>& fan, const Color& c) {
    auto vertex = [&](const Vec2& p) {
        // Sprites are stored top row first.
        const float u = (p.x - s.rect.x) / s.rect.width, v = 1.0f - (p.y - s.rect.y) / s.rect.height;
        return At(s, p, u, v, c);
    };
    // Neighbouring points after fan[0] make a triangle with it: 4 points give 2 triangles, fewer
    // than 3 give none.
    for (size_t i = 1; i + 1 < fan.size(); ++i) vertices_.insert(vertices_.end(), {vertex(fan[0]), vertex(fan[i]), vertex(fan[i + 1])});
}

void UiRenderer::Image(const UiDrawItem& item) {
    const bool builtin = item.sprite.builtin() || item.sprite.empty();
    GLuint tex = builtin ? textures_->White() : textures_->Get(item.sprite.file.empty() ? item.sprite.path : item.sprite.file, true);
    if (!tex) tex = textures_->White();
    // The outline goes first so that the image covers its inner part.
    if (item.outline_width > 0.0f && !builtin) ImageOutline(item, tex);
    UseTexture(tex);
    const Shape shape{item.rect, CornerRadius(item), 0.0f};
    const UiRect& r = item.rect;
    const float amount = item.image_type == Image::Type::Filled ? item.fill_amount : 1.0f;
    if (amount <= 0.0f) return;
    if (amount >= 1.0f || item.fill_method != Image::FillMethod::Radial360) {
        UiRect part = r;
        // Origin 1 keeps the far edge fixed. With x = 100, width 200 and amount 0.25 the part is
        // 50 wide at x = 250 and u runs from 0.75 to 1, so the picture is cut, not squeezed.
        if (amount < 1.0f && item.fill_method == Image::FillMethod::Horizontal) {
            part.width = r.width * amount;
            if (item.fill_origin == 1) part.x = r.x + r.width - part.width;
        } else if (amount < 1.0f && item.fill_method == Image::FillMethod::Vertical) {
            part.height = r.height * amount;
            if (item.fill_origin == 1) part.y = r.y + r.height - part.height;
        }
        const float u0 = (part.x - r.x) / r.width, u1 = (part.x + part.width - r.x) / r.width;
        const float v0 = 1.0f - (part.y - r.y) / r.height, v1 = 1.0f - (part.y + part.height - r.y) / r.height;
        Quad(shape, part, u0, v0, u1, v1, item.color);
        return;
    }
    // Radial: clockwise from the origin side (0 bottom, 1 right, 2 top, 3 left),
    // a fan from the centre to points on the border, corners included.
    const Vec2 c = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const float kOriginAngle[4] = {0.0f, 1.5f * math::kPi, math::kPi, 0.5f * math::kPi};
    const float start = kOriginAngle[((item.fill_origin % 4) + 4) % 4];
    const float sweep = amount * 2.0f * math::kPi;
    // Angle 0 points down; clockwise on screen is down, left, up, right.
    auto border = [&](float angle) {
        const Vec2 d(-std::sin(angle), -std::cos(angle));
        // The distance along d to whichever side is met first. A direction almost parallel to a
        // side gets a huge distance for it, which avoids dividing by zero and lets the other side
        // win.
        const float t = std::min(std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e9f,
                                 std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e9f);
        return c + d * t;
    };
    std::vector<float> angles;
    constexpr int kSteps = 48;
    for (int i = 0; i <= kSteps; ++i) angles.push_back(start + sweep * static_cast<float>(i) / kSteps);
    // A straight line between two steps would cut off a corner lying between them, so the exact
    // corner angles are added.
    const float corner_angles[4] = {std::atan2(hw, hh), math::kPi - std::atan2(hw, hh), math::kPi + std::atan2(hw, hh),
                                    2.0f * math::kPi - std::atan2(hw, hh)};
    // The sweep can start at 1.5 pi and run nearly a full turn, so the corners are also tried one
    // turn further on.
    for (int turn = 0; turn < 2; ++turn)
        for (float a : corner_angles) {
            const float at = a + static_cast<float>(turn) * 2.0f * math::kPi;
            if (at > start && at < start + sweep) angles.push_back(at);
        }
    std::sort(angles.begin(), angles.end());
    std::vector<Vec2> fan{c};
    for (float a : angles) fan.push_back(border(a));
    Polygon(shape, fan, item.color);
}

void UiRenderer::ImageOutline(const UiDrawItem& item, GLuint texture) {
    // Waiting vertices need the main program, so they are drawn before the switch; afterwards
    // vertices_ holds only the outline's own six.
    Flush();
    texture_ = texture;
    const UiRect& r = item.rect;
    const float w = item.outline_width;
    const UiRect out{r.x - w, r.y - w, r.width + 2.0f * w, r.height + 2.0f * w};
    const Shape shape{out, 0.0f, 0.0f};
    // The sprite's texture coordinates carried on past its edges (top row first).
    const float du = w / r.width, dv = w / r.height;
    // For a 100x50 image and a width of 4, the quad is 108x58, u runs from -0.04 to 1.04 and v
    // from 1.08 to -0.08, so the sprite keeps its size and place inside.
    Quad(shape, out, -du, 1.0f + dv, 1.0f + du, -dv, item.outline_color);
    // The outline shader reads these two values as the reach of its taps, so the position At
    // stored there is replaced.
    for (size_t i = vertices_.size() - 6; i < vertices_.size(); ++i) {
        vertices_[i].local_x = du;
        vertices_[i].local_y = dv;
    }
    glUseProgram(outline_.id());
    glUniform2f(outline_.Uniform("u_screen"), screen_.x, screen_.y);
    glUniform1i(outline_.Uniform("u_texture"), 0);
    Flush();
    glUseProgram(program_.id());
}

void UiRenderer::Prepare(const World& world) {
    world.ForEachObject(true, [this](GameObject& o) {
        for (const Text* text : o.GetComponents<Text>()) {
            const Canvas* canvas = RootCanvasOf(o);
            if (canvas) Font(text->font(), static_cast<float>(text->font_size()) * canvas->scale_factor());
        }
        for (const ym::Image* image : o.GetComponents<ym::Image>()) {
            const SpriteRef& sprite = image->sprite();
            // The same name and display flag as in Image, so that drawing later asks for this very
            // texture.
            if (!sprite.builtin() && !sprite.empty()) textures_->Get(sprite.file.empty() ? sprite.path : sprite.file, true);
        }
        return true;
    });
}

// Sizes are rounded to whole pixels within 4..400, so 11.8 and 12.3 share the atlas for 12. A
// failed bake is stored as null, so it is logged once per file and size, and callers must check
// for null.
FontAtlas* UiRenderer::Font(const FontRef& font, float size) {
    const std::string file = font.empty() || font.builtin() ? std::string(YM_DEFAULT_FONT)
                                                            : (font.file.empty() ? font.path : font.file);
    const int px = std::clamp(static_cast<int>(std::lround(size)), 4, 400);
    auto key = std::make_pair(file, px);
    if (auto it = atlases_.find(key); it != atlases_.end()) return it->second.get();
    auto& bytes = font_files_[file];
    if (bytes.empty()) {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string error;
    auto atlas = FontAtlas::Bake(bytes, px, error);
    if (!atlas) Debug::Log("font '" + file + "': " + error);
    return (atlases_[key] = std::move(atlas)).get();
}

// Line breaks are not split here, so the text should be a single line. Without an atlas the width
// is 0.
float UiRenderer::TextWidth(const std::string& text, float font_size, const FontRef& font) {
    FontAtlas* atlas = Font(font, font_size);
    if (!atlas) return 0.0f;
    float w = 0.0f;
    for (unsigned cp : Decode(text)) w += atlas->Advance(cp);
    return w;
}

void UiRenderer::TextItem(const UiDrawItem& item) {
    FontAtlas* atlas = Font(item.font, item.font_size);
    if (!atlas) return;
    UseTexture(atlas->texture());
    std::vector<std::vector<unsigned>> lines(1);
    for (unsigned cp : Decode(item.text)) {
        if (cp == '\n') lines.emplace_back();
        else lines.back().push_back(cp);
    }
    const UiRect& r = item.rect;
    const int a = static_cast<int>(item.alignment);
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    const float total = atlas->line_height() * static_cast<float>(lines.size());
    // With y growing upwards, top is the upper edge of the block of lines. For y = 100, height 60
    // and a total of 40, the middle row gives 150, and the lines fill 110 to 150.
    const float top = row == 0 ? r.y + r.height : row == 1 ? r.y + (r.height + total) * 0.5f : r.y + total;

    // The copies drawn under the text, each at an offset in the text's own frame.
    struct Copy {
        Vec2 offset;
        Color colour;
    };
    std::vector<Copy> copies;
    if (item.outline_width > 0.0f) {
        // Rings of copies out to the outline's width, at most 2 px apart and
        // 1.5 px apart along each ring, so that even a wide outline is solid.
        const int rings = std::max(1, static_cast<int>(std::ceil(item.outline_width / 2.0f)));
        // A width of 5 gives 3 rings, at radii of about 1.7, 3.3 and 5, with 8, 14 and 21 copies.
        for (int k = 1; k <= rings; ++k) {
            const float radius = item.outline_width * static_cast<float>(k) / static_cast<float>(rings);
            const int steps = std::max(8, static_cast<int>(std::ceil(2.0f * math::kPi * radius / 1.5f)));
            for (int i = 0; i < steps; ++i) {
                const float a = 2.0f * math::kPi * static_cast<float>(i) / static_cast<float>(steps);
                copies.push_back({Vec2(std::cos(a), std::sin(a)) * radius, item.outline_color});
            }
        }
    } else {
        // Without an outline of its own, light text still gets a thin dark edge
        // so that it reads on any background.
        const float luminance = 0.2126f * item.color.r + 0.7152f * item.color.g + 0.0722f * item.color.b;
        if (luminance > 0.5f) {
            // The edge grows with the text, 2 px at size 40, but stays at least 1 px; its alpha
            // follows the text's, so both fade together.
            const float edge = std::max(1.0f, item.font_size / 20.0f);
            const Color dark(0.01f, 0.01f, 0.015f, item.color.a * 0.8f);
            for (const Vec2 d : {Vec2(-1, -1), Vec2(0, -1), Vec2(1, -1), Vec2(-1, 0), Vec2(1, 0), Vec2(-1, 1), Vec2(0, 1), Vec2(1, 1)})
                copies.push_back({d * edge, dark});
        }
    }
    copies.push_back({Vec2(0.0f), item.color});  // the text itself, on top

    for (const Copy& copy : copies) {
        for (size_t i = 0; i < lines.size(); ++i) {
            float width = 0.0f;
            for (unsigned cp : lines[i]) width += atlas->Advance(cp);
            const float start = column == 0 ? r.x : column == 1 ? r.x + (r.width - width) * 0.5f : r.x + r.width - width;
            // Whole pixels keep upright glyphs crisp; the copies sit around them.
            float pen = std::round(start) + copy.offset.x;
            const float baseline =
                std::round(top - atlas->ascent() - atlas->line_height() * static_cast<float>(i)) + copy.offset.y;
            for (unsigned cp : lines[i]) {
                // This call has to come before the size test below, for blank characters too,
                // because nothing else in the loop moves pen.
                stbtt_aligned_quad q = atlas->Quad(cp, pen, 0.0f);
                // The quad's y grows downwards from the baseline; ours grows upwards.
                const UiRect glyph{q.x0, baseline - q.y1, q.x1 - q.x0, q.y1 - q.y0};
                if (glyph.width <= 0.0f || glyph.height <= 0.0f) continue;
                Quad(Shape{glyph, 0.0f, 1.0f}, glyph, q.s0, q.t1, q.s1, q.t0, copy.colour);
            }
        }
    }
}

void UiRenderer::Draw(const std::vector<UiDrawItem>& items, int width, int height, FrameReport& report) {
    if (items.empty()) return;
    report_ = &report;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha takes a source factor of one so that an opaque target stays opaque: half-transparent
    // paint gives 0.5 + 0.5 * 1 = 1, where source alpha would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_.id());
    screen_ = Vec2(static_cast<float>(width), static_cast<float>(height));
    glUniform2f(program_.Uniform("u_screen"), screen_.x, screen_.y);
    glUniform1i(program_.Uniform("u_texture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // The vertex array does not restore this binding, and Flush uploads through it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    texture_ = 0;
    for (const UiDrawItem& item : items) {
        const float turn = item.rotation * math::kDeg2Rad;
        turn_ = item.rotation == 0.0f ? Vec2(1.0f, 0.0f) : Vec2(std::cos(turn), std::sin(turn));
        turn_centre_ = item.rect.center();
        if (item.kind == UiDrawItem::Kind::Image) Image(item);
        else TextItem(item);
    }
    Flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace ym::gl
