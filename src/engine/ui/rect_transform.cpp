/*
 * Turns anchors, pivot and offsets into rectangles. RectIn resolves one level against its parent's
 * rectangle, and screen_rect repeats that from the canvas down to this object in canvas units,
 * scaling to pixels once at the end. Turns are not applied here.
 */
#include <vector>

#include "engine/ui/ui_layout.h"
#include "platform/application.h"
#include "platform/registry.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace ym {

void RectTransform::Stretch() {
    anchor_min_ = {0.0f, 0.0f};
    anchor_max_ = {1.0f, 1.0f};
    anchored_position_ = {0.0f, 0.0f};
    size_delta_ = {0.0f, 0.0f};
}

UiRect RectTransform::RectIn(const UiRect& parent) const {
    const Vec2 origin = parent.min();
    const Vec2 size{parent.width, parent.height};
    const Vec2 a_min = origin + anchor_min_ * size;
    const Vec2 a_max = origin + anchor_max_ * size;
    // Along one axis, with a parent from 0 to 200, anchors 0.25 and 0.75, size delta 20, pivot 0.5
    // and position 10: the anchors span 50 to 150, the size is 120, the pivot lands at 110 and the
    // low edge at 50.
    const Vec2 own = (a_max - a_min) + size_delta_;
    const Vec2 pivot_at = a_min + (a_max - a_min) * pivot_ + anchored_position_;
    const Vec2 low = pivot_at - own * pivot_;
    return {low.x, low.y, own.x, own.y};
}

UiRect RectTransform::screen_rect() const {
    // The chain from just below the canvas down to this object.
    Canvas* canvas = RootCanvasOf(gameObject());
    std::vector<const GameObject*> chain;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        if (canvas && &t->gameObject() == &canvas->gameObject()) break;
        chain.push_back(&t->gameObject());
    }
    UiRect rect = canvas ? canvas->canvas_rect()
                         : UiRect{0.0f, 0.0f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const float scale = canvas ? canvas->scale_factor() : 1.0f;
    // The chain was gathered from the bottom up, so it is read backwards: each rectangle needs its
    // parent's first. An object without an enabled RectTransform passes its parent's rectangle on
    // unchanged.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* rt = (*it)->GetComponent<RectTransform>(); rt && rt->enabled()) rect = rt->RectIn(rect);
    return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

}  // namespace ym

YM_REGISTER(ym::RectTransform, [](auto& t) {
    t.Field("anchorMin", &ym::RectTransform::anchor_min_);
    t.Field("anchorMax", &ym::RectTransform::anchor_max_);
    t.Field("pivot", &ym::RectTransform::pivot_);
    t.Field("anchoredPosition", &ym::RectTransform::anchored_position_);
    t.Field("sizeDelta", &ym::RectTransform::size_delta_);
})
