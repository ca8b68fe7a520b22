#include "engine/ui/ui_layout.h"

#include <cmath>

#include "platform/game_object.h"

namespace ym {

namespace {

UiRect Scaled(const UiRect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// Cosine and sine of a turn in degrees; quarter turns are exact, so a button
// turned upright again keeps its edges on the same pixels.
Vec2 CosSin(float degrees) {
    const float turns = degrees / 90.0f;
    if (turns == std::floor(turns)) {
        switch ((static_cast<long>(turns) % 4 + 4) % 4) {
            case 0: return {1.0f, 0.0f};
            case 1: return {0.0f, 1.0f};
            case 2: return {-1.0f, 0.0f};
            default: return {0.0f, -1.0f};
        }
    }
    const float r = degrees * math::kDeg2Rad;
    return {std::cos(r), std::sin(r)};
}

float Wrap360(float degrees) {
    const float d = std::fmod(degrees, 360.0f);
    return d < 0.0f ? d + 360.0f : d;
}

// Where a subtree's layout lands on the canvas: its upright layout frame
// turned and moved, p -> R(degrees) p + offset, in canvas units.
struct Placement {
    float degrees = 0.0f;
    Vec2 cs{1.0f, 0.0f};
    Vec2 offset{0.0f, 0.0f};

    Vec2 Apply(const Vec2& p) const { return {cs.x * p.x - cs.y * p.y + offset.x, cs.y * p.x + cs.x * p.y + offset.y}; }

    // This placement after a turn of the layout about `pivot` (layout coordinates).
    Placement TurnedAbout(const Vec2& pivot, float turn) const {
        Placement out;
        out.degrees = Wrap360(degrees + turn);
        out.cs = CosSin(out.degrees);
        const Vec2 rotated_pivot{out.cs.x * pivot.x - out.cs.y * pivot.y, out.cs.y * pivot.x + out.cs.x * pivot.y};
        out.offset = Apply(pivot) - rotated_pivot;
        return out;
    }
};

// A nested canvas only groups: disabling it hides its subtree.
bool HiddenByNestedCanvas(const GameObject& o) {
    for (Canvas* c : o.GetComponents<Canvas>())
        if (!c->enabled()) return true;
    return false;
}

void Walk(GameObject& o, const UiRect& parent, Placement placement, Canvas& canvas, float scale, bool is_root,
          std::vector<UiElement>& out) {
    if (!o.alive() || !o.active_in_hierarchy()) return;
    if (!is_root && HiddenByNestedCanvas(o)) return;
    UiRect rect = parent;
    Vec2 pivot = rect.center();
    if (!is_root) {
        if (auto* rt = o.GetComponent<RectTransform>(); rt && rt->enabled()) {
            rect = rt->RectIn(parent);
            pivot = rect.min() + Vec2(rect.width, rect.height) * rt->pivot();
        }
        // The canvas itself covers the screen and never turns.
        if (const float turn = UiTurnOf(o); turn != 0.0f) placement = placement.TurnedAbout(pivot, turn);
    }
    // The element upright, moved to where its centre lands.
    const Vec2 move = placement.Apply(rect.center()) - rect.center();
    const UiRect drawn = Scaled({rect.x + move.x, rect.y + move.y, rect.width, rect.height}, scale);
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, &canvas, drawn, placement.degrees, scale});
    // Children are read by index: a graphic never changes the hierarchy here.
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) Walk(*children[i], rect, placement, canvas, scale, false, out);
}

}  // namespace

bool UiElement::Contains(const Vec2& p) const {
    if (rotation == 0.0f) return rect.Contains(p);
    // Into the element's upright frame: turn the point back about the centre.
    const Vec2 cs = CosSin(rotation);
    const Vec2 d = p - rect.center();
    const Vec2 local{cs.x * d.x + cs.y * d.y, -cs.y * d.x + cs.x * d.y};
    return std::fabs(local.x) <= rect.width * 0.5f && std::fabs(local.y) <= rect.height * 0.5f;
}

std::vector<UiElement> CollectElements(const std::vector<Canvas*>& canvases) {
    std::vector<UiElement> out;
    for (Canvas* c : canvases) Walk(c->gameObject(), c->canvas_rect(), {}, *c, c->scale_factor(), true, out);
    return out;
}

Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

float UiTurnOf(const GameObject& object) {
    const Quat& q = object.transform().local_rotation();
    if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) return 0.0f;
    // To a thousandth of a degree, as scene files keep it: a quarter turn read
    // back from the quaternion is a quarter turn again.
    const float z = std::round(math::EulerAngles(q).z * 1000.0f) / 1000.0f;
    return z >= 360.0f ? 0.0f : z;
}

}  // namespace ym
