#include "engine/ui/ui_layout.h"

#include "platform/game_object.h"

namespace ym {

namespace {

UiRect Scaled(const UiRect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// A nested canvas only groups: disabling it hides its subtree.
bool HiddenByNestedCanvas(const GameObject& o) {
    for (Canvas* c : o.GetComponents<Canvas>())
        if (!c->enabled()) return true;
    return false;
}

void Walk(GameObject& o, const UiRect& parent, Canvas& canvas, float scale, bool is_root,
          std::vector<UiElement>& out) {
    if (!o.alive() || !o.active_in_hierarchy()) return;
    if (!is_root && HiddenByNestedCanvas(o)) return;
    UiRect rect = parent;
    if (!is_root)
        if (auto* rt = o.GetComponent<RectTransform>(); rt && rt->enabled()) rect = rt->RectIn(parent);
    for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled()) out.push_back({g, &canvas, Scaled(rect, scale), scale});
    // Children are read by index: a graphic never changes the hierarchy here.
    const auto& children = o.transform().children();
    for (size_t i = 0; i < children.size(); ++i) Walk(*children[i], rect, canvas, scale, false, out);
}

}  // namespace

std::vector<UiElement> CollectElements(const std::vector<Canvas*>& canvases) {
    std::vector<UiElement> out;
    for (Canvas* c : canvases) Walk(c->gameObject(), c->canvas_rect(), *c, c->scale_factor(), true, out);
    return out;
}

Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* root = nullptr;
    for (const GameObject* o = &object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

}  // namespace ym
