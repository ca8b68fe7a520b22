#pragma once
// Small code-built UIs for the UI tests.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "platform/ui.h"

namespace ym::test {

// A 1920x1080 screen, so a canvas of that reference resolution has scale 1.
inline void SetScreen(World& w, int width = 1920, int height = 1080) {
    w.app().screen_width = width;
    w.app().screen_height = height;
}

inline Canvas* MakeCanvas(World& w, const std::string& name = "Canvas", int sort_order = 0) {
    GameObject* o = w.CreateObject(name);
    auto* c = o->AddComponent<Canvas>();
    c->set_sort_order(sort_order);
    return c;
}

// An object placed by its bottom-left corner in its parent, in canvas units.
inline GameObject* MakeBox(World& w, Transform& parent, const std::string& name, float x, float y, float width,
                           float height) {
    GameObject* o = w.CreateObject(name, &parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->set_anchor_min({0, 0});
    rt->set_anchor_max({0, 0});
    rt->set_pivot({0, 0});
    rt->set_anchored_position({x, y});
    rt->set_size_delta({width, height});
    return o;
}

inline Image* MakeImage(World& w, Transform& parent, const std::string& name, float x, float y, float width,
                        float height) {
    return MakeBox(w, parent, name, x, y, width, height)->AddComponent<Image>();
}

// A button with its own image; `count` goes up on each click.
inline Button* MakeButton(World& w, Transform& parent, const std::string& name, float x, float y, float width,
                          float height, int* count = nullptr) {
    GameObject* o = MakeBox(w, parent, name, x, y, width, height);
    auto* image = o->AddComponent<Image>();
    auto* b = o->AddComponent<Button>();
    b->set_target_graphic(image);
    if (count) b->AddListener([count] { ++*count; });
    return b;
}

// One frame with the pointer going down at p, the next with it going up at `release`.
inline void PressRelease(World& w, Vec2 p, Vec2 release) {
    w.input().SetMousePosition(p);
    w.input().SetMouseButton(0, true);
    w.Frame(1.0f / 60.0f);
    w.input().SetMousePosition(release);
    w.input().SetMouseButton(0, false);
    w.Frame(1.0f / 60.0f);
}

inline void Click(World& w, Vec2 p) { PressRelease(w, p, p); }

inline void ExpectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

}  // namespace ym::test
