// Makes the game's interface pictures: button and panel shapes, icons (coin,
// lock, arrows, sound on and off, stars, video, ...) and the menu background,
// as PNG files (the vehicles' pictures are rendered from their models by
// tools/vehiclepics). Shapes are signed distance functions, so edges
// are smooth at any size; the program draws the same bytes on every run, and
// the committed files are checked against it.
//
//   uigen OUT_DIR      writes OUT_DIR/<name>.png for every picture
//   uigen --icons DIR  writes the program's icon for the desktop install,
//                      DIR/yardmaster-<size>.png (desktop/icons)
//
// The renderer treats texture values as linear light and encodes to sRGB on
// output, so colours are chosen in sRGB here and written as linear values;
// the icon, shown by the desktop as it is, is written in sRGB.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr float kPi = 3.14159265358979f;

// Straight (not premultiplied) alpha, sRGB channels, all 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Hex(uint32_t rgb, float alpha = 1.0f) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba Shade(const Rgba& c, float f) {  // f < 1 darkens, > 1 lightens towards white
    if (f <= 1.0f) return {c.r * f, c.g * f, c.b * f, c.a};
    return Mix(c, {1, 1, 1, c.a}, f - 1.0f);
}

// A shape: signed distance in pixels, negative inside. Pixel centres sit at
// half-pixel positions, y grows downwards (the first row is the top).
using Shape = std::function<float(float, float)>;
// A paint: the colour at a point.
using Paint = std::function<Rgba(float, float)>;

Paint Solid(Rgba c) {
    return [c](float, float) { return c; };
}
// From `top` at y0 to `bottom` at y1.
Paint Vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    // Scaled circle: exact enough for the soft shapes it draws.
    return [=](float x, float y) {
        const float k = std::min(rx, ry);
        return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * k;
    };
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape Rect(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0.0f); }

// A line from a to b with round ends, `width` wide.
Shape Capsule(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - dx * t, py - dy * t) - width * 0.5f;
    };
}

struct Pt {
    float x, y;
};

// A closed polygon (any winding), by its corners.
Shape Polygon(std::vector<Pt> pts) {
    return [pts = std::move(pts)](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[j];
            const Pt& b = pts[i];
            const float ex = b.x - a.x, ey = b.y - a.y, wx = x - a.x, wy = y - a.y;
            const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
            if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) / (b.y - a.y) * ex) inside = !inside;
        }
        return inside ? -d : d;
    };
}

// A regular star of `points` tips around (cx, cy).
Shape Star(float cx, float cy, float outer, float inner, int points) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float angle = -kPi / 2 + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return Polygon(pts);
}

Shape Union(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Shape Subtract(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Shape Grow(Shape a, float by) {
    return [=](float x, float y) { return a(x, y) - by; };
}
// The band of `width` around the outline of a shape.
Shape Ring(Shape a, float width) {
    return [=](float x, float y) { return std::fabs(a(x, y)) - width * 0.5f; };
}
class Picture {
public:
    Picture(int width, int height, Rgba clear = {1, 1, 1, 0})
        : w_(width), h_(height), px_(static_cast<size_t>(width) * height, clear) {}

    int width() const { return w_; }
    int height() const { return h_; }

    // Where the drawing coordinates' origin sits in the picture.
    void SetOrigin(float x, float y) {
        ox_ = x;
        oy_ = y;
    }
    // Pixels per drawing unit (1 unless set), so one drawing serves several sizes.
    void SetScale(float pixels_per_unit) { scale_ = pixels_per_unit; }

    // Paints a shape over what is there, with an edge one pixel soft.
    void Fill(const Shape& shape, const Paint& paint, float opacity = 1.0f) {
        // Distances change by at most about one pixel per pixel, so one sample at a block's
        // centre tells whether the whole block lies outside (skipped) or inside (fully covered):
        // the same pixels as testing each one, in a fraction of the time.
        constexpr int kBlock = 8;
        constexpr float kMargin = 1.5f * kBlock * 0.7072f + 1.0f;
        for (int by = 0; by < h_; by += kBlock)
            for (int bx = 0; bx < w_; bx += kBlock) {
                const float cx = (static_cast<float>(bx) + kBlock * 0.5f - ox_) / scale_,
                            cy = (static_cast<float>(by) + kBlock * 0.5f - oy_) / scale_;
                const float centre = shape(cx, cy) * scale_;
                if (centre > kMargin) continue;
                const bool inside = centre < -kMargin;
                for (int y = by; y < std::min(by + kBlock, h_); ++y)
                    for (int x = bx; x < std::min(bx + kBlock, w_); ++x) {
                        const float fx = (static_cast<float>(x) + 0.5f - ox_) / scale_,
                                    fy = (static_cast<float>(y) + 0.5f - oy_) / scale_;
                        const float coverage =
                            (inside ? 1.0f : std::clamp(0.5f - shape(fx, fy) * scale_, 0.0f, 1.0f)) * opacity;
                        if (coverage <= 0.0f) continue;
                        Rgba src = paint(fx, fy);
                        src.a *= coverage;
                        Over(px_[static_cast<size_t>(y) * w_ + x], src);
                    }
            }
    }
    void Fill(const Shape& shape, Rgba colour) { Fill(shape, Solid(colour)); }
    // A shape with a dark outline of `outline` pixels around it.
    void Outlined(const Shape& shape, const Paint& paint, float outline, Rgba line = Hex(0x1B1E23)) {
        Fill(Grow(shape, outline), line);
        Fill(shape, paint);
    }
    void Outlined(const Shape& shape, Rgba colour, float outline, Rgba line = Hex(0x1B1E23)) {
        Outlined(shape, Solid(colour), outline, line);
    }
    // A soft blob: opacity falls from `centre` to 0 at distance `radius` outside the shape.
    void Glow(const Shape& shape, Rgba colour, float radius) {
        Fill([&](float x, float y) { return shape(x, y) - radius; },
             [&](float x, float y) {
                 Rgba c = colour;
                 const float d = std::max(shape(x, y), 0.0f);
                 c.a *= 1.0f - std::clamp(d / radius, 0.0f, 1.0f);
                 return c;
             });
    }

    // As the game's textures: linear values. `srgb`: as drawn, for pictures shown
    // outside the game (the program's icon).
    bool Write(const std::string& path, bool srgb = false) const {
        std::vector<unsigned char> bytes(px_.size() * 4);
        auto linear = [srgb](float s) { return srgb ? std::clamp(s, 0.0f, 1.0f) : std::pow(std::clamp(s, 0.0f, 1.0f), 2.2f); };
        for (size_t i = 0; i < px_.size(); ++i) {
            const Rgba& p = px_[i];
            const float c[4] = {linear(p.r), linear(p.g), linear(p.b), std::clamp(p.a, 0.0f, 1.0f)};
            for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<unsigned char>(std::lround(c[k] * 255.0f));
        }
        return stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4) != 0;
    }

private:
    static void Over(Rgba& dst, const Rgba& src) {
        const float a = src.a + dst.a * (1.0f - src.a);
        if (a <= 0.0f) return;
        auto ch = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / a; };
        dst = {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
    }

    int w_, h_;
    float ox_ = 0.0f, oy_ = 0.0f, scale_ = 1.0f;
    std::vector<Rgba> px_;
};

// Palette of the game's look (sRGB).
const Rgba kInk = Hex(0x1B1E23);
const Rgba kWhite = Hex(0xF4F4F0);
const Rgba kYellow = Hex(0xF2C53D);
const Rgba kHazard = Hex(0xD9452B);
const Rgba kAsphalt = Hex(0x3C3F44);
const Rgba kGrass = Hex(0x6FA55A);
const Rgba kChrome = Hex(0xC9CED6);
const Rgba kGlass = Hex(0xA9D3EE);
const Rgba kTyre = Hex(0x2A2B2F);

// ---- Buttons and panels: white shapes, tinted by the image colour in the scenes.

// A raised button: light top, darker lip along the bottom, a thin dark rim.
Picture Button(int w, int h, float radius) {
    Picture p(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h), rim = 3.0f;
    p.Fill(RoundRect(rim, rim, W - rim, H - rim, radius), Solid(Hex(0x6B6E73)));
    p.Fill(RoundRect(rim + 2, rim + 2, W - rim - 2, H - rim - 10, radius - 2),
           Vertical(Hex(0xFFFFFF), Hex(0xD6D8DC), rim, H - 10));
    p.Fill(RoundRect(radius * 0.6f, rim + 6, W - radius * 0.6f, H * 0.42f, (H * 0.42f - rim - 6) * 0.5f),
           Solid(Hex(0xFFFFFF, 0.35f)));
    return p;
}

Picture RoundButton(int size) {
    Picture p(size, size);
    const float S = static_cast<float>(size), c = S * 0.5f;
    p.Fill(Circle(c, c, c - 3), Solid(Hex(0x6B6E73)));
    p.Fill(Circle(c, c - 3, c - 7), Vertical(Hex(0xFFFFFF), Hex(0xD6D8DC), 0, S));
    return p;
}

// A flat rounded panel (tinted dark and translucent in the scenes).
Picture Panel(int w, int h, float radius) {
    Picture p(w, h);
    p.Fill(RoundRect(1, 1, static_cast<float>(w) - 1, static_cast<float>(h) - 1, radius), Solid(Hex(0xFFFFFF)));
    return p;
}

// A bar with round ends, for the loading bar's track and fill.
Picture Bar(int w, int h) {
    Picture p(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    p.Fill(RoundRect(1, 1, W - 1, H - 1, H * 0.5f - 1), Vertical(Hex(0xFFFFFF), Hex(0xCACDD2), 0, H));
    return p;
}

// ---- Icons, 128 x 128, drawn in their own colours.

Picture Coin() {
    Picture p(128, 128);
    p.Fill(Circle(64, 64, 61), kInk);
    p.Fill(Circle(64, 64, 57), Hex(0xC9971F));
    p.Fill(Circle(64, 61, 50), Vertical(Hex(0xFBE08A), Hex(0xE8B52E), 10, 112));
    p.Fill(Ring(Circle(64, 61, 38), 4), Hex(0xC9971F));
    p.Fill(Star(64, 62, 24, 10, 5), Hex(0xD9A425));
    p.Fill(Capsule(36, 38, 48, 28, 7), Hex(0xFFFFFF, 0.7f));
    return p;
}

Picture Lock() {
    Picture p(128, 128);
    const Shape shackle = Subtract(Ring(Circle(64, 50, 26), 12), Rect(0, 52, 128, 128));
    const Shape legs = Union(Rect(32, 48, 44, 64), Rect(84, 48, 96, 64));
    p.Outlined(Union(shackle, legs), kChrome, 4);
    p.Outlined(RoundRect(22, 58, 106, 118, 12), kYellow, 4);
    p.Fill(Rect(24, 60, 104, 70), Hex(0xFFFFFF, 0.35f));
    p.Fill(Union(Circle(64, 82, 9), Polygon({{58, 84}, {70, 84}, {73, 104}, {55, 104}})), kInk);
    return p;
}

Picture Arrow(bool right) {
    Picture p(128, 128);
    std::vector<Pt> pts = {{44, 18}, {94, 64}, {44, 110}, {30, 96}, {64, 64}, {30, 32}};
    if (!right)
        for (Pt& q : pts) q.x = 128 - q.x;
    p.Outlined(Polygon(pts), kWhite, 5);
    return p;
}

Shape Speaker() {
    return Polygon({{16, 48}, {38, 48}, {66, 22}, {66, 106}, {38, 80}, {16, 80}});
}

Picture Sound(bool on) {
    Picture p(128, 128);
    p.Outlined(Speaker(), kWhite, 5);
    if (on) {
        // Two sound waves: rings around the speaker, cut to a wedge opening to the right.
        const Shape wedge = Polygon({{62, 64}, {150, -22}, {150, 150}});
        for (float r : {26.0f, 46.0f}) p.Outlined(Intersect(Ring(Circle(56, 64, r), 9), wedge), kWhite, 4);
    } else {
        const Shape cross = Union(Capsule(80, 46, 112, 82, 11), Capsule(112, 46, 80, 82, 11));
        p.Outlined(cross, Hex(0xF08A6C), 4);
    }
    return p;
}

Picture StarIcon(Rgba colour) {
    Picture p(128, 128);
    p.Outlined(Star(64, 68, 58, 25, 5), colour, 5);
    p.Fill(Intersect(Star(64, 68, 50, 20, 5), Rect(0, 0, 128, 62)), Hex(0xFFFFFF, 0.25f));
    return p;
}

Picture Video() {
    Picture p(128, 128);
    p.Outlined(RoundRect(10, 34, 88, 96, 12), kWhite, 5);
    p.Outlined(Polygon({{92, 58}, {118, 40}, {118, 90}, {92, 72}}), kWhite, 5);
    p.Fill(Polygon({{38, 48}, {64, 65}, {38, 82}}), kHazard);
    return p;
}

// The video channel: a television with its aerial.
Picture Channel() {
    Picture p(128, 128);
    p.Outlined(Union(Capsule(64, 34, 40, 10, 6), Capsule(64, 34, 92, 12, 6)), kWhite, 4);
    p.Outlined(RoundRect(10, 32, 118, 112, 18), Hex(0x2F6FC9), 4);
    p.Fill(RoundRect(22, 44, 106, 100, 10), Hex(0x1B3F73));
    p.Fill(Polygon({{52, 54}, {84, 72}, {52, 90}}), kWhite);
    return p;
}

Picture Gear() {
    Picture p(128, 128);
    Shape teeth = Circle(64, 64, 40);
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4;
        const float c = std::cos(a), s = std::sin(a);
        teeth = Union(teeth, Capsule(64 + c * 30, 64 + s * 30, 64 + c * 50, 64 + s * 50, 18));
    }
    p.Outlined(Subtract(teeth, Circle(64, 64, 17)), kWhite, 5);
    return p;
}

Picture Home() {
    Picture p(128, 128);
    const Shape house = Union(Polygon({{64, 14}, {118, 62}, {10, 62}}), Rect(24, 56, 104, 114));
    p.Outlined(Subtract(house, Rect(52, 78, 76, 115)), kWhite, 5);
    return p;
}

Picture Restart() {
    Picture p(128, 128);
    const Shape arc = Subtract(Ring(Circle(64, 68, 38), 14), Polygon({{64, 68}, {128, 0}, {128, 40}}));
    p.Outlined(Union(arc, Polygon({{84, 8}, {112, 40}, {74, 48}})), kWhite, 5);
    return p;
}

Picture Grid() {
    Picture p(128, 128);
    Shape cells = RoundRect(14, 14, 42, 42, 6);
    for (int i = 1; i < 9; ++i) {
        const float x = 14 + static_cast<float>(i % 3) * 36, y = 14 + static_cast<float>(i / 3) * 36;
        cells = Union(cells, RoundRect(x, y, x + 28, y + 28, 6));
    }
    p.Outlined(cells, kWhite, 4);
    return p;
}

Picture Play() {
    Picture p(128, 128);
    p.Outlined(Grow(Polygon({{42, 30}, {100, 64}, {42, 98}}), 8), kWhite, 5);
    return p;
}

// The objective marker over the target: a pin whose tip (the bottom centre of
// the picture) stands on the target, a ring inside its head.
Shape PinShape() {
    return Union(Circle(64, 50, 42), Polygon({{30, 74}, {98, 74}, {64, 126}}));
}

Picture TargetMarker() {
    Picture p(128, 128);
    p.Outlined(PinShape(), Vertical(Hex(0xFFD95C), Hex(0xE5A91F), 8, 126), 5);
    p.Fill(Circle(64, 50, 22), kInk);
    p.Fill(Circle(64, 50, 15), kWhite);
    p.Fill(Capsule(40, 30, 52, 20, 6), Hex(0xFFFFFF, 0.45f));
    return p;
}

// The marker at the screen's edge while the target is out of sight: an arrow
// pointing up (the picture's top), which the indicator turns about the
// picture's centre to point at the target, in the pin's yellow so the two read
// as one marker.
Picture ObjectiveArrow() {
    Picture p(128, 128);
    const Shape head = Polygon({{64, 6}, {120, 70}, {84, 70}, {84, 116}, {44, 116}, {44, 70}, {8, 70}});
    p.Outlined(head, Vertical(Hex(0xFFD95C), Hex(0xE5A91F), 6, 116), 5);
    p.Fill(Polygon({{64, 22}, {98, 61}, {64, 61}}), Hex(0xFFFFFF, 0.3f));  // light on one face
    p.Fill(Circle(64, 92, 9), kInk);
    return p;
}

// ---- On-screen driving controls, drawn in their own colours, seen through a
// finger's width: ribbed pedals, a wheel with three spokes, a stick on its base.

// A pedal: a rounded plate with ribs across it.
Picture Pedal(int w, int h, Rgba plate) {
    Picture p(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    p.Outlined(RoundRect(8, 8, W - 8, H - 8, 26), Vertical(Shade(plate, 1.15f), Shade(plate, 0.8f), 8, H - 8), 5);
    for (float y = 34; y < H - 30; y += 30) p.Fill(Capsule(30, y, W - 30, y, 10), Hex(0x1B1E23, 0.55f));
    return p;
}

Picture SteeringWheel() {
    Picture p(384, 384);
    const float c = 192;
    const Shape rim = Ring(Circle(c, c, 162), 40);
    Shape spokes = Circle(c, c, 40);
    for (float a : {kPi * 0.5f, kPi * 0.5f + 2.0f * kPi / 3.0f, kPi * 0.5f + 4.0f * kPi / 3.0f})
        spokes = Union(spokes, Capsule(c, c, c + std::cos(a) * 150, c + std::sin(a) * 150, 30));
    p.Outlined(Union(rim, spokes), Vertical(Hex(0x4A4E55), Hex(0x24272C), 0, 384), 5);
    p.Fill(Circle(c, c, 22), kChrome);
    // The top of the rim marked, so the turn can be seen.
    p.Fill(Intersect(rim, Rect(c - 16, 0, c + 16, 80)), kYellow);
    return p;
}

Picture JoystickBase() {
    Picture p(320, 320);
    const float c = 160;
    p.Fill(Circle(c, c, 154), Hex(0x1B1E23, 0.55f));
    p.Fill(Ring(Circle(c, c, 148), 6), Hex(0xF4F4F0, 0.8f));
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * kPi * 0.5f, ca = std::cos(a), sa = std::sin(a);
        const float tx = c + ca * 128, ty = c + sa * 128;  // tip
        const float bx = c + ca * 104, by = c + sa * 104;  // base centre
        p.Fill(Polygon({{tx, ty}, {bx - sa * 18, by + ca * 18}, {bx + sa * 18, by - ca * 18}}), Hex(0xF4F4F0, 0.8f));
    }
    return p;
}

Picture JoystickKnob() {
    Picture p(160, 160);
    p.Outlined(Circle(80, 80, 70), Vertical(Hex(0x6B6E73), Hex(0x34373C), 10, 150), 5);
    p.Fill(Circle(72, 70, 40), Hex(0xFFFFFF, 0.18f));
    return p;
}

// The camera button: a camera body with its lens.
Picture CameraIcon() {
    Picture p(128, 128);
    p.Outlined(Union(RoundRect(12, 38, 116, 104, 14), RoundRect(40, 24, 78, 44, 6)), kWhite, 5);
    p.Fill(Circle(64, 71, 24), kInk);
    p.Fill(Circle(64, 71, 14), Hex(0x3D7FB8));
    return p;
}

// The handbrake: a lever in a slot.
Picture HandbrakeIcon() {
    Picture p(128, 128);
    p.Outlined(Capsule(40, 100, 86, 26, 22), kWhite, 5);
    p.Fill(Capsule(40, 100, 86, 26, 6), Hex(0xD9452B));
    p.Outlined(RoundRect(18, 96, 110, 116, 8), kChrome, 4);
    return p;
}

// ---- The program's icon for the desktop (uigen --icons), drawn in sRGB: a tractor in a bay.

void Wheel(Picture& p, float cx, float cy, float r, Rgba rim) {
    p.Fill(Circle(cx, cy, r + 3), kInk);
    p.Fill(Circle(cx, cy, r), kTyre);
    for (int i = 0; i < 12; ++i) {  // tread blocks around the tyre
        const float a = static_cast<float>(i) * kPi / 6;
        p.Fill(Capsule(cx + std::cos(a) * (r - 5), cy + std::sin(a) * (r - 5), cx + std::cos(a) * (r - 1),
                       cy + std::sin(a) * (r - 1), r * 0.16f),
               Hex(0x1E1F22));
    }
    p.Fill(Circle(cx, cy, r * 0.58f), rim);
    p.Fill(Ring(Circle(cx, cy, r * 0.42f), 3), Shade(rim, 0.7f));
    p.Fill(Circle(cx, cy, r * 0.18f), Hex(0x55595F));
}

void Shadow(Picture& p, float cx, float width) {
    p.Fill(Ellipse(cx, 292, width * 0.5f, 16), Solid(Hex(0x000000, 0.35f)));
}

struct Tractor {
    uint32_t colour;
    float rear, front;  // wheel radii
    float hood;         // front end of the hood
};

// A side view in a 640 x 320 drawing space, standing on y = 290.
void DrawTractor(Picture& p, const Tractor& t) {
    const Rgba body = Hex(t.colour);
    const float ground = 290;
    const float rx = 200, ry = ground - t.rear, fx = t.hood - 60, fy = ground - t.front;
    Shadow(p, 350, 520);
    // Chassis and hood.
    p.Fill(RoundRect(170, ry - 12, t.hood - 20, ry + 16, 6), Hex(0x3A3D42));
    p.Outlined(RoundRect(250, ry - 78, t.hood, ry - 8, 16), body, 4);
    p.Fill(RoundRect(256, ry - 74, t.hood - 6, ry - 54, 8), Shade(body, 1.25f));
    for (float x = 300; x < t.hood - 40; x += 26) p.Fill(Rect(x, ry - 44, x + 12, ry - 20), Shade(body, 0.7f));
    p.Fill(RoundRect(t.hood - 16, ry - 70, t.hood + 4, ry - 14, 4), Hex(0x2A2B2F));
    p.Fill(Circle(t.hood - 4, ry - 60, 7), Hex(0xFFF2B0));
    // Exhaust stack.
    p.Outlined(Rect(t.hood - 90, ry - 140, t.hood - 78, ry - 76), Hex(0x4A4D52), 3);
    p.Fill(Rect(t.hood - 94, ry - 146, t.hood - 74, ry - 138), Hex(0x2A2B2F));
    // Cab: posts, glass, roof.
    const float top = 56;
    p.Outlined(RoundRect(140, top, 300, ry + 4, 18), body, 4);
    p.Fill(RoundRect(158, top + 22, 282, ry - 56, 10), Vertical(Hex(0xD4ECFA), kGlass, top, ry - 56));
    p.Fill(Capsule(180, top + 40, 214, top + 30, 8), Hex(0xFFFFFF, 0.6f));
    p.Outlined(RoundRect(128, top - 14, 312, top + 8, 8), Shade(body, 0.75f), 3);
    // Rear fender over the big wheel.
    p.Outlined(Intersect(Ring(Circle(rx, ry, t.rear + 14), 16), Rect(0, 0, 640, ry - 4)), Shade(body, 0.8f), 3);
    Wheel(p, rx, ry, t.rear, Hex(0xE9E4D8));
    Wheel(p, fx, fy, t.front, Hex(0xE9E4D8));
}

// The program's icon, `size` pixels square, drawn in a 256-unit space: a tractor
// parked in a yellow bay on a tile of asphalt.
Picture ProgramIcon(int size, const Tractor& t) {
    Picture p(size, size);
    const float k = static_cast<float>(size) / 256.0f;
    p.SetScale(k);
    p.Fill(RoundRect(6, 6, 250, 250, 44), Hex(0x1B1E23));
    p.Fill(RoundRect(10, 10, 246, 246, 40), Vertical(Hex(0x6FA8DC), Hex(0xC9E0EE), 10, 120));
    p.Fill(Intersect(RoundRect(10, 10, 246, 246, 40), Rect(0, 150, 256, 256)),
           Vertical(Hex(0x55585E), kAsphalt, 150, 246));
    // The bay: its back line and two sides, running towards the viewer.
    p.Fill(Union(Polygon({{44, 168}, {212, 168}, {214, 178}, {42, 178}}),
                 Union(Polygon({{44, 168}, {54, 168}, {34, 238}, {20, 238}}),
                       Polygon({{202, 168}, {212, 168}, {236, 238}, {222, 238}}))),
           kYellow);
    // The tractor, its 470 x 270 unit outline scaled to fill the tile's middle.
    constexpr float kTractorScale = 0.42f;
    p.SetScale(k * kTractorScale);
    p.SetOrigin((128 - 355 * kTractorScale) * k, (150 - 175 * kTractorScale) * k);
    DrawTractor(p, t);
    return p;
}

// ---- Backgrounds, 960 x 720 (4:3), drawn in a 960 x 540 frame from y = 0 to
// 540 with 90 more rows above and below it: a 16:9 screen shows the frame,
// a 4:3 screen the whole picture, and neither stretches it.

struct Pt3 {
    float x, y, s;
};

// Rolling hills: the ground below a sum of waves.
Shape Hills(float base, float a1, float f1, float a2, float f2, float phase) {
    return [=](float x, float y) {
        const float top = base + a1 * std::sin(x * f1 + phase) + a2 * std::sin(x * f2 + phase * 2.3f);
        return top - y;
    };
}

Picture YardBackground() {
    Picture p(960, 720, Hex(0x5B97D8));
    p.SetOrigin(0, 90);
    p.Fill(Rect(0, -90, 960, 630), Vertical(Hex(0x4582CC), Hex(0xD3E6F0), -90, 330));
    p.Glow(Circle(770, 100, 36), Hex(0xFFF6D8, 0.8f), 90);
    p.Fill(Circle(770, 100, 34), Hex(0xFFF8E6));
    // Clouds.
    for (auto [x, y, s] : std::vector<Pt3>{{180, 90, 1.0f}, {520, 60, 0.8f}, {860, 190, 0.7f}})
        p.Fill(Union(Union(Circle(x, y, 28 * s), Circle(x + 34 * s, y - 10 * s, 34 * s)),
                     Union(Circle(x + 72 * s, y, 26 * s), RoundRect(x - 10 * s, y, x + 90 * s, y + 24 * s, 12 * s))),
               Solid(Hex(0xFFFFFF, 0.85f)));
    p.Fill(Hills(300, 18, 0.011f, 9, 0.027f, 0.4f), Hex(0x9CC48A));
    // A barn and a silo on the far hill.
    p.Fill(Union(Rect(150, 262, 230, 312), Polygon({{142, 266}, {190, 232}, {238, 266}})), Hex(0xA8402F));
    p.Fill(Rect(178, 284, 202, 312), Hex(0xF4F4F0));
    p.Fill(Union(Rect(244, 236, 270, 312), Circle(257, 236, 13)), Hex(0xB9B4A8));
    for (float x : {640.0f, 668.0f, 700.0f, 90.0f, 112.0f})
        p.Fill(Union(Circle(x, 284, 20), Rect(x - 3, 290, x + 3, 316)), Hex(0x4E7F43));
    p.Fill(Hills(338, 10, 0.008f, 6, 0.031f, 2.0f), Vertical(kGrass, Hex(0x52833F), 330, 630));
    // The yard road, running away to the horizon.
    p.Fill(Polygon({{227, 630}, {733, 630}, {500, 342}, {460, 342}}), Vertical(Hex(0x55585E), kAsphalt, 342, 630));
    p.Fill(Polygon({{208, 630}, {227, 630}, {460, 342}, {457, 342}}), Hex(0xB9B4A8));
    p.Fill(Polygon({{733, 630}, {752, 630}, {503, 342}, {500, 342}}), Hex(0xB9B4A8));
    for (float t = 0.0f; t < 1.2f; t += 0.18f) {
        const float y0 = 342 + 198 * t * t, y1 = 342 + 198 * (t + 0.08f) * (t + 0.08f);
        const float w0 = 1 + 5 * t, w1 = 1 + 5 * (t + 0.08f);
        p.Fill(Polygon({{480 - w0, y0}, {480 + w0, y0}, {480 + w1, y1}, {480 - w1, y1}}), kYellow);
    }
    return p;
}

// Writes DIR/yardmaster-<size>.png for every size the install puts in place: the first
// tractor of the fleet (its red, its wheels) in the bay.
int WriteIcons(const std::string& dir) {
    const Tractor t{0xC8322B, 62, 38, 520};
    int failures = 0;
    for (int size : {48, 128, 256}) {
        const std::string path = dir + "/yardmaster-" + std::to_string(size) + ".png";
        if (!ProgramIcon(size, t).Write(path, true)) {
            std::fprintf(stderr, "uigen: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--icons") return WriteIcons(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: uigen OUT_DIR\n       uigen --icons DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Item {
        std::string name;
        std::function<Picture()> draw;
    };
    std::vector<Item> items = {
        {"button", [] { return Button(384, 128, 40); }},
        {"button_wide", [] { return Button(512, 128, 40); }},
        {"button_square", [] { return Button(160, 160, 36); }},
        {"button_round", [] { return RoundButton(160); }},
        {"panel", [] { return Panel(1200, 720, 48); }},
        {"panel_wide", [] { return Panel(1800, 600, 48); }},
        {"bar", [] { return Bar(1024, 64); }},
        {"coin", Coin},
        {"lock", Lock},
        {"arrow_left", [] { return Arrow(false); }},
        {"arrow_right", [] { return Arrow(true); }},
        {"sound_on", [] { return Sound(true); }},
        {"sound_off", [] { return Sound(false); }},
        {"star", [] { return StarIcon(kYellow); }},
        {"star_empty", [] { return StarIcon(Hex(0x5A5F66)); }},
        {"video", Video},
        {"channel", Channel},
        {"gear", Gear},
        {"home", Home},
        {"restart", Restart},
        {"grid", Grid},
        {"play", Play},
        {"target", TargetMarker},
        {"arrow", ObjectiveArrow},
        {"pedal_accelerator", [] { return Pedal(192, 320, Hex(0x9AA0A8)); }},
        {"pedal_brake", [] { return Pedal(224, 240, Hex(0x7E848C)); }},
        {"steering_wheel", SteeringWheel},
        {"joystick_base", JoystickBase},
        {"joystick_knob", JoystickKnob},
        {"camera", CameraIcon},
        {"handbrake", HandbrakeIcon},
        {"bg_yard", YardBackground},
    };
    int failures = 0;
    for (const Item& item : items) {
        const std::string path = dir + "/" + item.name + ".png";
        if (!item.draw().Write(path)) {
            std::fprintf(stderr, "uigen: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
