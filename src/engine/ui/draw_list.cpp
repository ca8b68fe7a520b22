/*
 * Flattens the UI into a list of self-contained draw items. Elements arrive already laid out, in
 * the order of the system's canvases; those that would show nothing are dropped, and the rest get
 * their tint and their image or text data. The order is kept, since it decides what covers what. A
 * world without a UI system gives an empty list.
 */
#include "engine/ui/draw_list.h"

#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"
#include "platform/game_object.h"

namespace ym {

namespace {

// A button that is not interactable greys out its target graphic; a held one darkens it.
Color TintOf(const Graphic& g, const GameObject& canvas_object, const Button* pressed) {
    // Climbs from the graphic to the canvas object, since a button may sit on an ancestor of its
    // target. A button that is neither disabled nor pressed does not end the search, so one
    // further up can still tint the graphic.
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        for (Button* b : t->gameObject().GetComponents<Button>()) {
            if (b->target_graphic() != &g) continue;
            if (!b->interactable()) return b->disabled_tint();
            if (b == pressed) return b->pressed_tint();
        }
        // Tested after the object's buttons, so a button on the canvas object itself still counts.
        if (&t->gameObject() == &canvas_object) break;
    }
    return Color::white();
}

}  // namespace

std::vector<UiDrawItem> BuildDrawList(const World& world) {
    std::vector<UiDrawItem> out;
    const UiSystem* system = UiSystem::Of(world);
    if (!system) return out;
    for (const UiElement& e : CollectElements(system->CanvasesInDrawOrder())) {
        if (e.rect.width <= 0.0f || e.rect.height <= 0.0f) continue;
        UiDrawItem item;
        item.rect = e.rect;
        item.rotation = e.rotation;
        item.color = e.graphic->color() * TintOf(*e.graphic, e.canvas->gameObject(), system->pressed_button());
        item.sort_order = e.canvas->sort_order();
        // Must follow the tint, whose alpha can make a visible colour fully transparent.
        if (item.color.a <= 0.0f) continue;
        if (auto* image = dynamic_cast<const Image*>(e.graphic)) {
            item.kind = UiDrawItem::Kind::Image;
            item.sprite = image->sprite();
            item.image_type = image->type();
            item.fill_method = image->fill_method();
            item.fill_origin = image->fill_origin();
            item.fill_amount = image->fill_amount();
            if (const auto* outline = image->gameObject().GetComponent<ImageOutline>(); outline && outline->enabled()) {
                // Scaled like the rect: a width of 2 at scale 1.5 is 3 pixels.
                item.outline_width = outline->width() * e.scale;
                item.outline_color = outline->color();
                // The item's alpha already includes the tint, so outline and fill fade together:
                // 0.5 on an item at 0.5 gives 0.25.
                item.outline_color.a *= item.color.a;
            }
        } else if (auto* text = dynamic_cast<const Text*>(e.graphic)) {
            if (text->text().empty()) continue;
            item.kind = UiDrawItem::Kind::Text;
            item.text = text->text();
            item.font_size = static_cast<float>(text->font_size()) * e.scale;
            item.alignment = text->alignment();
            item.font = text->font();
            item.outline_width = text->outline_width() * e.scale;
            item.outline_color = text->outline_color();
            item.outline_color.a *= item.color.a;
        } else {
            continue;  // a bare Graphic is an invisible hit area
        }
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace ym
