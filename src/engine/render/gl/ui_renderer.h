#pragma once
// Draws the UI draw list over the 3D view in screen pixels: plain and
// sprite images (with horizontal, vertical and radial fills), built-in rounded
// shapes ("builtin:rounded", "builtin:circle"), and text in TrueType fonts with
// an optional outline, images with an optional outline round their
// silhouette; any item turned about its centre. Consecutive items on
// one texture share a draw call.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/gl_api.h"

#include "engine/render/gl/font_atlas.h"
#include "engine/render/gl/frame_report.h"
#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/ui/draw_list.h"

namespace ym {
class World;
}

namespace ym::gl {

class UiRenderer {
public:
    explicit UiRenderer(TextureCache& textures);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string& error);
    void Draw(const std::vector<UiDrawItem>& items, int width, int height, FrameReport& report);
    // Bakes the font sizes of every text of the world and loads the pictures
    // of every image, shown or not yet, so that a panel opening during play
    // finds them ready.
    void Prepare(const World& world);

    // Width in pixels of one line of text at a size, for layout checks.
    float TextWidth(const std::string& text, float font_size, const FontRef& font = {});

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
        float local_x, local_y, half_w, half_h, radius, mode;
    };
    struct Shape {
        UiRect rect;
        float radius;
        float mode;  // 0 colour times texture, 1 coverage from the red channel (text)
    };

    // Shapes are given upright; the current item's turn places their corners.
    Vertex At(const Shape& s, const Vec2& p, float u, float v, const Color& c) const;
    void Quad(const Shape& s, const UiRect& part, float u0, float v0, float u1, float v1, const Color& c);
    void Polygon(const Shape& s, const std::vector<Vec2>& fan, const Color& c);  // fan around fan[0]
    void Image(const UiDrawItem& item);
    // The halo round an image's silhouette, drawn under it by its own program.
    void ImageOutline(const UiDrawItem& item, GLuint texture);
    void TextItem(const UiDrawItem& item);
    void UseTexture(GLuint texture);
    void Flush();
    FontAtlas* Font(const FontRef& font, float size);

    TextureCache* textures_;
    ShaderProgram program_;
    ShaderProgram outline_;  // image outlines: the sprite's alpha spread by the outline's width
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Vertex> vertices_;
    GLuint texture_ = 0;
    Vec2 screen_{1.0f, 1.0f};
    FrameReport* report_ = nullptr;
    // The item being drawn: turned by (cos, sin) about this centre.
    Vec2 turn_{1.0f, 0.0f};
    Vec2 turn_centre_{0.0f, 0.0f};
    std::map<std::string, std::vector<unsigned char>> font_files_;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontAtlas>> atlases_;
};

}  // namespace ym::gl
