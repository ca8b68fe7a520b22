/*
 * Checks where UI elements land on screen, first from anchors, pivot, position and size within
 * their parent, then from the canvas scale. Rectangles are {x, y, width, height} in pixels,
 * measured from the bottom left with y pointing up. The tables build a fresh World per row and
 * compare screen_rect with numbers worked out by hand; the scaling table also checks that
 * BuildDrawList reports the same rectangle. No frame is run anywhere, so layout has to be current
 * as soon as a setter returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/draw_list.h"
#include "ui_test_support.h"

namespace ym {
namespace {

using test::ExpectRect;
using test::MakeCanvas;
using test::SetScreen;

// One element placed directly under the canvas. Its size is the span between the anchors plus
// size_delta, and its pivot sits at the matching fraction of that span, moved by
// anchored_position. For the stretched row the width is 1920 - 40 = 1880, the pivot is at x = 960,
// and the left edge is 960 - 1880 * 0.5 = 20.
struct PlacementCase {
    const char* name;
    Vec2 anchor_min, anchor_max, pivot, anchored_position, size_delta;
    UiRect expected;  // pixels on a 1920x1080 screen at scale 1
};

TEST(UiRectLayout, AnchorsPivotAndSizeAgainstTheCanvas) {
    const PlacementCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
        {"centred, offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -40}, {200, 100}, {890, 450, 200, 100}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1810, 1010, 100, 50}},
        {"bottom left, pivot centre", {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1880, 1060}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}, {0, 1000, 1920, 80}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {10, 0}, {0, 0}, {10, 0, 960, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SetScreen(w);
        w.NewScene("t");
        Canvas* canvas = MakeCanvas(w);
        auto* rt = w.CreateObject("E", &canvas->transform())->AddComponent<RectTransform>();
        rt->set_anchor_min(c.anchor_min);
        rt->set_anchor_max(c.anchor_max);
        rt->set_pivot(c.pivot);
        rt->set_anchored_position(c.anchored_position);
        rt->set_size_delta(c.size_delta);
        ExpectRect(rt->screen_rect(), c.expected);
    }
}

TEST(UiRectLayout, ChildrenAreLaidOutInTheirParentAndPlainObjectsFillTheirParent) {
    World w;
    SetScreen(w);
    w.NewScene("t");
    Canvas* canvas = MakeCanvas(w);
    GameObject* panel = w.CreateObject("Panel", &canvas->transform());
    auto* panel_rt = panel->AddComponent<RectTransform>();
    // Only the size is set, so the expected position relies on anchors and pivot defaulting to the
    // centre: (1920 - 400) / 2 = 760 and (1080 - 400) / 2 = 340.
    panel_rt->set_size_delta({400, 400});  // centred: (760, 340)
    // A grouping object without a RectTransform stands for the panel's rectangle.
    GameObject* group = w.CreateObject("Group", &panel->transform());
    auto* corner = w.CreateObject("Corner", &group->transform())->AddComponent<RectTransform>();
    corner->set_anchor_min({1, 0});
    corner->set_anchor_max({1, 0});
    corner->set_pivot({1, 0});
    corner->set_size_delta({50, 50});
    ExpectRect(panel_rt->screen_rect(), {760, 340, 400, 400});
    // The anchor is the panel's bottom right corner, x = 760 + 400 = 1160. With the pivot on the
    // element's own right edge, it starts at 1160 - 50 = 1110.
    ExpectRect(corner->screen_rect(), {1110, 340, 50, 50});

    // Moving the panel moves the child with it.
    panel_rt->set_anchored_position({100, 0});
    ExpectRect(corner->screen_rect(), {1210, 340, 50, 50});
}

struct ScaleCase {
    const char* name;
    int screen_w, screen_h;
    Canvas::ScaleMode mode;
    // Picks between the two screen-to-reference ratios: 0 takes the width's, 1 the height's, and
    // values between blend them.
    float match;
    float expected_scale;
    UiRect centred;     // a centred 200x100 element
    UiRect top_right;   // a 100x50 element at the top right corner
};

TEST(UiCanvasScaling, ScaleFactorFromTheScreenAndReferenceResolution) {
    using M = Canvas::ScaleMode;
    // The blended row has a width ratio of 1 and a height ratio of 0.5. Halfway is their geometric
    // mean, sqrt(1 * 0.5), about 0.707, and not the average 0.75.
    const float r = std::sqrt(0.5f);
    const ScaleCase cases[] = {
        {"same size", 1920, 1080, M::ScaleWithScreenSize, 0, 1, {860, 490, 200, 100}, {1820, 1030, 100, 50}},
        {"half size", 960, 540, M::ScaleWithScreenSize, 0, 0.5f, {430, 245, 100, 50}, {910, 515, 50, 25}},
        {"double, match height", 3840, 2160, M::ScaleWithScreenSize, 1, 2, {1720, 980, 400, 200}, {3640, 2060, 200, 100}},
        {"wide screen, match width", 1920, 540, M::ScaleWithScreenSize, 0, 1, {860, 220, 200, 100}, {1820, 490, 100, 50}},
        {"wide screen, match height", 1920, 540, M::ScaleWithScreenSize, 1, 0.5f, {910, 245, 100, 50}, {1870, 515, 50, 25}},
        {"wide screen, blend", 1920, 540, M::ScaleWithScreenSize, 0.5f, r,
         {960 - 100 * r, 270 - 50 * r, 200 * r, 100 * r}, {1920 - 100 * r, 540 - 50 * r, 100 * r, 50 * r}},
        {"wider than reference keeps height", 2400, 1080, M::ScaleWithScreenSize, 1, 1, {1100, 490, 200, 100}, {2300, 1030, 100, 50}},
        {"constant pixel size", 800, 600, M::ConstantPixelSize, 0, 2, {200, 200, 400, 200}, {600, 500, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SetScreen(w, c.screen_w, c.screen_h);
        w.NewScene("t");
        Canvas* canvas = MakeCanvas(w);
        canvas->set_scale_mode(c.mode);
        canvas->set_match_width_or_height(c.match);
        // Set for each row, yet only the ConstantPixelSize row may use it; the rows that scale
        // with the screen must ignore it.
        canvas->set_constant_scale_factor(2);
        EXPECT_NEAR(canvas->scale_factor(), c.expected_scale, 1e-5f);

        auto* centred = w.CreateObject("C", &canvas->transform())->AddComponent<RectTransform>();
        // The size is in canvas units. At scale 0.5 on a 960x540 screen it becomes 100x50 pixels,
        // centred at (960 - 100) / 2 = 430 and (540 - 50) / 2 = 245.
        centred->set_size_delta({200, 100});
        auto* corner = w.CreateObject("TR", &canvas->transform())->AddComponent<RectTransform>();
        corner->set_anchor_min({1, 1});
        corner->set_anchor_max({1, 1});
        corner->set_pivot({1, 1});
        corner->set_size_delta({100, 50});
        ExpectRect(centred->screen_rect(), c.centred);
        ExpectRect(corner->screen_rect(), c.top_right);

        // The renderer's walk places elements where the rect transform says.
        centred->gameObject().AddComponent<Image>();
        auto items = BuildDrawList(w);
        // The corner element has no graphic, so the image just added is the only thing to draw.
        ASSERT_EQ(items.size(), 1u);
        ExpectRect(items[0].rect, c.centred);
    }
}

TEST(UiCanvasScaling, DegenerateScreenOrReferenceFallsBackToScaleOne) {
    World w;
    // A screen of zero size would make both ratios 0 and collapse the whole layout, so the scale
    // must be exactly 1 instead.
    SetScreen(w, 0, 0);
    w.NewScene("t");
    Canvas* canvas = MakeCanvas(w);
    EXPECT_EQ(canvas->scale_factor(), 1.0f);
    // Restores a usable screen, so that the zero reference width, which would otherwise be a
    // divisor, is the only bad input left.
    SetScreen(w);
    canvas->set_reference_resolution({0, 1080});
    EXPECT_EQ(canvas->scale_factor(), 1.0f);
}

}  // namespace
}  // namespace ym
