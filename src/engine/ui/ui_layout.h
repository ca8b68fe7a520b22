#pragma once
// The walk shared by hit-testing and the draw list: every visible graphic of
// the given canvases with its screen rectangle and turn, in draw order (later
// is on top).
#include <vector>

#include "platform/ui.h"

namespace ym {

class GameObject;

struct UiElement {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    // Pixels: the element upright, centred where it is drawn; it is turned
    // `rotation` degrees counter-clockwise about that centre. The turns of the
    // element and of everything above it are composed into these two.
    UiRect rect;
    float rotation = 0.0f;
    float scale = 1.0f;  // pixels per canvas unit

    // Whether a screen point lies on the element as drawn (edges included).
    bool Contains(const Vec2& p) const;
};

std::vector<UiElement> CollectElements(const std::vector<Canvas*>& canvases_in_draw_order);

// The outermost canvas above (or on) an object, or nullptr.
Canvas* RootCanvasOf(const GameObject& object);

// The turn an object's transform gives its UI element: the Z angle of its local
// rotation, in degrees counter-clockwise, within [0, 360).
float UiTurnOf(const GameObject& object);

}  // namespace ym
