#pragma once
// Screen-space user interface: canvases, rect transforms, texts, images and
// buttons. Layout is in canvas units (the canvas's reference resolution);
// screen rectangles are in pixels with the origin at the bottom left, like the
// mouse position. The RectTransform places an element; of the object's
// Transform pose only the local rotation's Z angle counts: it turns the element
// (and everything under it) counter-clockwise about its pivot, in degrees, as
// drawn and as hit by the pointer. Position and scale play no part.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace ym {

// Linear RGBA, each channel 0..1.
struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
    friend constexpr Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

// An axis-aligned rectangle: x, y is the bottom-left corner.
struct UiRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included: a pointer on the border hits.
    bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

// The root of a screen-space UI. It covers the whole screen; its children are
// laid out in canvas units, which map to pixels through scale_factor().
class Canvas : public Component {
public:
    YM_COMPONENT(Canvas)

    enum class ScaleMode {
        ConstantPixelSize,    // one canvas unit is `constant_scale_factor` pixels
        ScaleWithScreenSize,  // scaled from the reference resolution
    };

    ~Canvas() override;
    void Awake() override;

    ScaleMode scale_mode() const { return scale_mode_; }
    void set_scale_mode(ScaleMode mode) { scale_mode_ = mode; }
    Vec2 reference_resolution() const { return reference_resolution_; }
    void set_reference_resolution(const Vec2& r) { reference_resolution_ = r; }
    // 0 matches the width, 1 the height; in between blends the two (in log space,
    // so a screen twice as wide and half as high at 0.5 keeps scale 1).
    float match_width_or_height() const { return match_; }
    void set_match_width_or_height(float m) { match_ = math::Clamp01(m); }
    float constant_scale_factor() const { return constant_scale_; }
    void set_constant_scale_factor(float s) { constant_scale_ = s > 0.0f ? s : 1.0f; }
    // Canvases with a higher sort order are drawn later and take hits first.
    int sort_order() const { return sort_order_; }
    void set_sort_order(int order) { sort_order_ = order; }

    // Pixels per canvas unit for the current screen size.
    float scale_factor() const;
    // The canvas in canvas units: (0, 0, screen width / scale, screen height / scale).
    UiRect canvas_rect() const;

private:
    YM_REGISTRY_FRIEND
    ScaleMode scale_mode_ = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_resolution_{1920.0f, 1080.0f};
    float match_ = 0.0f;
    float constant_scale_ = 1.0f;
    int sort_order_ = 0;
    World* registered_with_ = nullptr;  // the world whose UI system counts this canvas
};

// Placement of a UI element inside its parent's rectangle. Anchors are
// fractions of the parent rectangle; with equal min and max the element keeps
// size_delta as its size, otherwise it stretches between the anchors and
// size_delta is added to the stretched size. The pivot (fractions of the
// element) sits at the anchor point plus anchored_position.
// An object under a canvas without a RectTransform fills its parent.
class RectTransform : public Component {
public:
    YM_COMPONENT(RectTransform)

    Vec2 anchor_min() const { return anchor_min_; }
    void set_anchor_min(const Vec2& a) { anchor_min_ = a; }
    Vec2 anchor_max() const { return anchor_max_; }
    void set_anchor_max(const Vec2& a) { anchor_max_ = a; }
    Vec2 pivot() const { return pivot_; }
    void set_pivot(const Vec2& p) { pivot_ = p; }
    Vec2 anchored_position() const { return anchored_position_; }
    void set_anchored_position(const Vec2& p) { anchored_position_ = p; }
    Vec2 size_delta() const { return size_delta_; }
    void set_size_delta(const Vec2& s) { size_delta_ = s; }

    // Anchors at the parent's corners, no offset: fills the parent.
    void Stretch();

    // This element inside a parent rectangle, in the parent's units.
    UiRect RectIn(const UiRect& parent) const;
    // On screen, in pixels, through the hierarchy up to the canvas. Without a
    // canvas above it the screen itself is the parent, at scale 1. Turns are
    // not applied: this is the upright layout rectangle, whose pivot point is
    // where a turned element still has its pivot when nothing above it turns.
    UiRect screen_rect() const;

private:
    YM_REGISTRY_FRIEND
    Vec2 anchor_min_{0.5f, 0.5f};
    Vec2 anchor_max_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchored_position_{0.0f, 0.0f};
    Vec2 size_delta_{100.0f, 100.0f};
};

// Something drawn in the UI. A raycast target takes pointer hits: a hit goes
// to the nearest Button on the object or above it, so a button's own image
// and label route clicks to it, while any other target in front blocks them.
class Graphic : public Component {
public:
    YM_COMPONENT(Graphic)

    const Color& color() const { return color_; }
    void set_color(const Color& c) { color_ = c; }
    bool raycast_target() const { return raycast_target_; }
    void set_raycast_target(bool on) { raycast_target_ = on; }

private:
    YM_REGISTRY_FRIEND
    Color color_;
    bool raycast_target_ = true;
};

// Outlines (of text and of images) are at most this many canvas units wide;
// a width is clamped to 0..kMaxOutlineWidth, NaN reading as none.
inline constexpr float kMaxOutlineWidth = 16.0f;
float ClampOutlineWidth(float width);

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
    YM_COMPONENT(Text)

    const std::string& text() const { return text_; }
    void set_text(std::string t) { text_ = std::move(t); }
    // In canvas units; the draw list gives it in pixels.
    int32_t font_size() const { return font_size_; }
    void set_font_size(int32_t size) { font_size_ = size > 0 ? size : 1; }
    TextAnchor alignment() const { return alignment_; }
    void set_alignment(TextAnchor a) { alignment_ = a; }
    // Empty for the default font.
    const FontRef& font() const { return font_; }
    void set_font(FontRef font) { font_ = std::move(font); }

    // An outline drawn around every glyph, `outline_width` canvas units wide
    // (0 to kMaxOutlineWidth), in its own colour (times the text's alpha).
    // Without one (width 0) light text still gets the renderer's thin dark edge.
    static constexpr float kMaxOutlineWidth = ym::kMaxOutlineWidth;
    const Color& outline_color() const { return outline_color_; }
    void set_outline_color(const Color& c) { outline_color_ = c; }
    float outline_width() const { return outline_width_; }
    void set_outline_width(float width);  // clamped to 0..kMaxOutlineWidth

private:
    YM_REGISTRY_FRIEND
    std::string text_;
    int32_t font_size_ = 14;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    FontRef font_;
    Color outline_color_{0.0f, 0.0f, 0.0f, 1.0f};
    float outline_width_ = 0.0f;
};

class Image : public Graphic {
public:
    YM_COMPONENT(Image)

    enum class Type { Simple, Filled };
    // Filled images show the fill_amount part of the sprite, growing from
    // fill_origin: for Horizontal 0 left, 1 right; for Vertical 0 bottom, 1 top;
    // for Radial360 0 bottom, 1 right, 2 top, 3 left, clockwise.
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    // Empty draws a plain rectangle of the colour.
    const SpriteRef& sprite() const { return sprite_; }
    void set_sprite(SpriteRef sprite) { sprite_ = std::move(sprite); }
    Type type() const { return type_; }
    void set_type(Type t) { type_ = t; }
    FillMethod fill_method() const { return fill_method_; }
    void set_fill_method(FillMethod m) { fill_method_ = m; }
    int32_t fill_origin() const { return fill_origin_; }
    void set_fill_origin(int32_t origin) { fill_origin_ = origin; }
    float fill_amount() const { return fill_amount_; }
    void set_fill_amount(float amount);  // clamped to 0..1

private:
    YM_REGISTRY_FRIEND
    SpriteRef sprite_;
    Type type_ = Type::Simple;
    FillMethod fill_method_ = FillMethod::Radial360;
    int32_t fill_origin_ = 0;
    float fill_amount_ = 1.0f;
};

// An outline round the silhouette (the opaque texels) of its object's Image,
// `width` canvas units wide, in its own colour (times the image's alpha),
// drawn under the image: a light halo keeps a dark-edged marker clear on any
// background.
class ImageOutline : public Component {
public:
    YM_COMPONENT(ImageOutline)

    const Color& color() const { return color_; }
    void set_color(const Color& c) { color_ = c; }
    float width() const { return width_; }
    void set_width(float width) { width_ = ClampOutlineWidth(width); }

private:
    YM_REGISTRY_FRIEND
    Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    float width_ = 4.0f;
};

// A UI element held by fingers rather than clicked (a pedal, a steering
// wheel, a joystick). A finger that goes down on it (the topmost raycast
// target under the finger, or a child of it) belongs to it until lifted: it
// hears that finger's moves, with whether the finger is still over it as
// drawn, and its lift. A hit on it never reaches a Button above it.
class PointerTarget : public Component {
public:
    virtual void OnPointerDown(int finger, const Vec2& screen) = 0;
    virtual void OnPointerMove(int finger, const Vec2& screen, bool over) = 0;
    virtual void OnPointerUp(int finger) = 0;
};

// A click handler stored with the scene: a button-callable method of a target
// component, by name, with an optional int, float or string argument. It is
// resolved through the component registry when the scene loads (or when it is
// added from code); an unknown method is an error then, never a silent no-op.
struct PersistentCall {
    Ref<Component> target;
    std::string method;
    ArgKind argument_kind = ArgKind::None;
    int32_t int_argument = 0;
    float float_argument = 0.0f;
    std::string string_argument;

    // The method found for it; empty until resolved.
    std::function<bool(Component&, const MethodArg&)> bound;

    // Finds the method on the target's registered type; false with a reason
    // ("'LevelManager' has no button-callable method 'StartTimr'").
    bool Resolve(std::string& error);
};

class Button : public Component {
public:
    YM_COMPONENT(Button)

    bool interactable() const { return interactable_; }
    void set_interactable(bool on) { interactable_ = on; }
    // The graphic that shows the button's state (tinted while not interactable).
    Graphic* target_graphic() const { return target_graphic_.get(); }
    void set_target_graphic(Graphic* g) { target_graphic_.Reset(g); }
    // Multiplies the target graphic's colour while the button is not interactable.
    const Color& disabled_tint() const { return disabled_tint_; }
    void set_disabled_tint(const Color& c) { disabled_tint_ = c; }
    // Multiplies it while the pointer holds the button down.
    const Color& pressed_tint() const { return pressed_tint_; }
    void set_pressed_tint(const Color& c) { pressed_tint_ = c; }

    // Adds a persistent call after resolving it; false with the reason when it
    // does not resolve, and nothing is added.
    bool AddPersistentCall(Component* target, const std::string& method, std::string* error = nullptr);
    bool AddPersistentCall(Component* target, const std::string& method, int32_t argument, std::string* error = nullptr);
    bool AddPersistentCall(Component* target, const std::string& method, float argument, std::string* error = nullptr);
    bool AddPersistentCall(Component* target, const std::string& method, const std::string& argument,
                           std::string* error = nullptr);
    bool AddPersistentCall(PersistentCall call, std::string* error = nullptr);
    const std::vector<PersistentCall>& persistent_calls() const { return on_click_; }
    // Resolves every persistent call, as scene loading does; false with the
    // first failure ("onClick[2]: ...").
    bool ResolvePersistentCalls(std::string& error);

    // Listeners added from engine code run after the persistent calls.
    int AddListener(std::function<void()> listener);
    void RemoveListener(int id);
    void RemoveAllListeners();

    // Runs the click handlers, as a click does: persistent calls in order
    // (skipping those whose target is gone), then the listeners. Handlers may
    // deactivate or destroy this button; the click still runs to its end.
    void InvokeClick();

private:
    YM_REGISTRY_FRIEND
    bool interactable_ = true;
    Ref<Graphic> target_graphic_;
    Color disabled_tint_{0.78f, 0.78f, 0.78f, 0.5f};
    Color pressed_tint_{0.7f, 0.7f, 0.7f, 1.0f};
    std::vector<PersistentCall> on_click_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int next_listener_id_ = 1;
};

}  // namespace ym
