#pragma once
// The walk shared by hit-testing and the draw list: every visible graphic of
// the given canvases with its screen rectangle, in draw order (later is on top).
#include <vector>

#include "platform/ui.h"

namespace ym {

class GameObject;

struct UiElement {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    UiRect rect;        // pixels
    float scale = 1.0f; // pixels per canvas unit
};

std::vector<UiElement> CollectElements(const std::vector<Canvas*>& canvases_in_draw_order);

// The outermost canvas above (or on) an object, or nullptr.
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace ym
