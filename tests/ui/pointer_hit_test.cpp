#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"
#include "ui_test_support.h"

namespace ym {
namespace {

using test::Click;
using test::MakeButton;
using test::MakeCanvas;
using test::MakeImage;
using test::PressRelease;

class UiPointerHit : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetScreen(w);
        w.NewScene("t");
        canvas = MakeCanvas(w);
    }
    UiSystem& ui() { return *UiSystem::Of(w); }

    World w;
    Canvas* canvas = nullptr;
};

TEST_F(UiPointerHit, TheLaterOfOverlappingButtonsTakesTheClick) {
    int under = 0, over = 0;
    Button* a = MakeButton(w, canvas->transform(), "Under", 100, 100, 200, 200, &under);
    Button* b = MakeButton(w, canvas->transform(), "Over", 200, 200, 200, 200, &over);
    EXPECT_EQ(ui().ButtonAt({250, 250}), b);
    EXPECT_EQ(ui().ButtonAt({150, 150}), a);
    EXPECT_EQ(ui().ButtonAt({50, 50}), nullptr);
    Click(w, {250, 250});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    // Edges count as inside.
    Click(w, {100, 100});
    EXPECT_EQ(under, 1);
}

TEST_F(UiPointerHit, HigherSortOrderCanvasWinsOverOneLaterInTheHierarchy) {
    int top = 0, later = 0;
    Canvas* overlay = MakeCanvas(w, "Overlay", 5);
    Canvas* plain = MakeCanvas(w, "Plain", 0);
    MakeButton(w, overlay->transform(), "Top", 0, 0, 300, 300, &top);
    MakeButton(w, plain->transform(), "Later", 0, 0, 300, 300, &later);
    Click(w, {10, 10});
    EXPECT_EQ(top, 1);
    EXPECT_EQ(later, 0);
    // Lowering the overlay's order hands the hit to the other canvas.
    overlay->set_sort_order(-1);
    Click(w, {10, 10});
    EXPECT_EQ(later, 1);
    EXPECT_EQ(top, 1);
}

TEST_F(UiPointerHit, BlockersInFrontSwallowClicksAndLabelsPassThemOn) {
    int clicks = 0;
    Button* b = MakeButton(w, canvas->transform(), "Button", 100, 100, 400, 100, &clicks);
    // The button's own label, drawn on top of it, routes to the button.
    auto* label = test::MakeBox(w, b->transform(), "Label", 0, 0, 400, 100)->AddComponent<Text>();
    label->set_text("Start");
    Click(w, {150, 150});
    EXPECT_EQ(clicks, 1);

    // An image in front, over the right half: blocks there only.
    Image* blocker = MakeImage(w, canvas->transform(), "Blocker", 300, 100, 200, 100);
    Click(w, {400, 150});
    EXPECT_EQ(clicks, 1);
    Click(w, {150, 150});
    EXPECT_EQ(clicks, 2);
    // Not a raycast target: clicks go through it (even though it is drawn).
    blocker->set_raycast_target(false);
    Click(w, {400, 150});
    EXPECT_EQ(clicks, 3);
    // A transparent raycast target still blocks: it is an invisible hit area.
    blocker->set_raycast_target(true);
    blocker->set_color(Color::clear());
    Click(w, {400, 150});
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiPointerHit, ButtonsThatCannotBeClickedAreNotHit) {
    struct Case {
        const char* name;
        void (*make_unclickable)(Button& b, GameObject& panel);
        bool blocks_behind;  // whether the button behind it still gets nothing
    };
    const Case cases[] = {
        {"object inactive", [](Button& b, GameObject&) { b.gameObject().SetActive(false); }, false},
        {"parent panel inactive", [](Button&, GameObject& panel) { panel.SetActive(false); }, false},
        {"not interactable", [](Button& b, GameObject&) { b.set_interactable(false); }, true},
        {"image and button disabled",
         [](Button& b, GameObject&) {
             b.set_enabled(false);
             b.gameObject().GetComponent<Image>()->set_enabled(false);
         },
         false},
        {"destroyed", [](Button& b, GameObject&) { Destroy(&b.gameObject()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        test::SetScreen(world);
        world.NewScene("t");
        Canvas* cv = MakeCanvas(world);
        int behind = 0, front = 0;
        MakeButton(world, cv->transform(), "Behind", 0, 0, 500, 500, &behind);
        GameObject* panel = world.CreateObject("Panel", &cv->transform());
        Button* b = MakeButton(world, panel->transform(), "Front", 0, 0, 500, 500, &front);
        c.make_unclickable(*b, *panel);
        EXPECT_NE(UiSystem::Of(world)->ButtonAt({10, 10}), b);
        Click(world, {10, 10});
        EXPECT_EQ(front, 0);
        EXPECT_EQ(behind, c.blocks_behind ? 0 : 1);
    }
}

TEST_F(UiPointerHit, ADisabledButtonPassesTheHitUpAndANonInteractableOneSwallowsIt) {
    int outer = 0, inner = 0;
    Button* o = MakeButton(w, canvas->transform(), "Outer", 0, 0, 500, 500, &outer);
    Button* i = MakeButton(w, o->transform(), "Inner", 0, 0, 100, 100, &inner);
    i->set_enabled(false);
    Click(w, {10, 10});
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outer, 1);
    // One that is on but not interactable keeps the hit to itself.
    i->set_enabled(true);
    i->set_interactable(false);
    Click(w, {10, 10});
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outer, 1);
}

TEST_F(UiPointerHit, AClickNeedsPressAndReleaseOnTheSameClickableButton) {
    int a_clicks = 0, b_clicks = 0;
    Button* a = MakeButton(w, canvas->transform(), "A", 0, 0, 100, 100, &a_clicks);
    MakeButton(w, canvas->transform(), "B", 200, 0, 100, 100, &b_clicks);

    PressRelease(w, {50, 50}, {250, 50});  // dragged off onto another button
    PressRelease(w, {250, 50}, {50, 50});
    PressRelease(w, {50, 50}, {150, 50});  // released over nothing
    EXPECT_EQ(a_clicks, 0);
    EXPECT_EQ(b_clicks, 0);

    // Dragging off and back onto the button still clicks it.
    w.input().SetMousePosition({50, 50});
    w.input().SetMouseButton(0, true);
    w.Frame(1.0f / 60.0f);
    w.input().SetMousePosition({500, 500});
    w.Frame(1.0f / 60.0f);
    w.input().SetMousePosition({60, 60});
    w.input().SetMouseButton(0, false);
    w.Frame(1.0f / 60.0f);
    EXPECT_EQ(a_clicks, 1);

    // Made non-interactable while held: the release does nothing.
    w.input().SetMousePosition({50, 50});
    w.input().SetMouseButton(0, true);
    w.Frame(1.0f / 60.0f);
    a->set_interactable(false);
    w.input().SetMouseButton(0, false);
    w.Frame(1.0f / 60.0f);
    EXPECT_EQ(a_clicks, 1);
    a->set_interactable(true);

    // Other mouse buttons do not click.
    w.input().SetMouseButton(1, true);
    w.Frame(1.0f / 60.0f);
    w.input().SetMouseButton(1, false);
    w.Frame(1.0f / 60.0f);
    EXPECT_EQ(a_clicks, 1);

    // A tap shorter than a frame (down and up between two frames) is a click.
    w.input().SetMouseButton(0, true);
    w.input().SetMouseButton(0, false);
    w.Frame(1.0f / 60.0f);
    EXPECT_EQ(a_clicks, 2);
}

TEST_F(UiPointerHit, ReleaseAndNewPressInOneFrameEndTheOldPressFirst) {
    int a_clicks = 0, b_clicks = 0;
    MakeButton(w, canvas->transform(), "A", 0, 0, 100, 100, &a_clicks);
    MakeButton(w, canvas->transform(), "B", 200, 0, 100, 100, &b_clicks);
    w.input().SetMousePosition({50, 50});
    w.input().SetMouseButton(0, true);
    w.Frame(1.0f / 60.0f);
    // Up on A and down on B before the next frame: the frame sees one position, B's.
    w.input().SetMouseButton(0, false);
    w.input().SetMouseButton(0, true);
    w.input().SetMousePosition({250, 50});
    w.Frame(1.0f / 60.0f);
    EXPECT_EQ(a_clicks, 0);  // the release landed on B, not on A
    EXPECT_EQ(b_clicks, 0);  // B was only pressed
    w.input().SetMouseButton(0, false);
    w.Frame(1.0f / 60.0f);
    EXPECT_EQ(b_clicks, 1);
}

TEST_F(UiPointerHit, ACanvasThatIsOffOrNestedDoesNotTakeHitsOfItsOwn) {
    int clicks = 0;
    MakeButton(w, canvas->transform(), "B", 0, 0, 100, 100, &clicks);
    canvas->set_enabled(false);
    Click(w, {50, 50});
    EXPECT_EQ(clicks, 0);
    canvas->set_enabled(true);
    canvas->gameObject().SetActive(false);
    Click(w, {50, 50});
    EXPECT_EQ(clicks, 0);
    canvas->gameObject().SetActive(true);

    // A canvas inside another groups its elements under the outer one's order.
    int nested_clicks = 0;
    GameObject* inner = w.CreateObject("Inner", &canvas->transform());
    inner->AddComponent<Canvas>()->set_sort_order(100);
    MakeButton(w, inner->transform(), "N", 0, 0, 100, 100, &nested_clicks);
    MakeButton(w, canvas->transform(), "AfterInner", 0, 0, 100, 100, &clicks);
    Click(w, {50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(nested_clicks, 0);
}

TEST_F(UiPointerHit, ATurnedButtonIsHitWhereItIsDrawn) {
    // A 200x200 panel with its pivot (bottom left) at (500, 500) and in it a
    // 200x100 button, pivot bottom left too, `offset` from the panel's corner.
    // Turns are counter-clockwise, composed down the hierarchy.
    struct Case {
        const char* name;
        float panel_turn, button_turn, offset;
        UiRect drawn;  // upright, centred where drawn
        float rotation;
        Vec2 hits[2];
        Vec2 misses[2];
    };
    const Case cases[] = {
        // About its own corner: it now stands up to the left of (500, 500).
        {"button a quarter turn", 0, 90, 0, {350, 550, 200, 100}, 90, {{450, 600}, {401, 699}}, {{600, 550}, {399, 600}}},
        // The panel's turn carries the button along with it.
        {"panel a quarter turn", 90, 0, 0, {350, 550, 200, 100}, 90, {{450, 600}, {401, 699}}, {{600, 550}, {501, 600}}},
        // Opposite turns: upright again, but moved round the panel's pivot.
        {"turns that cancel", 90, -90, 100, {500, 600, 200, 100}, 0, {{650, 650}, {700, 700}}, {{650, 550}, {499, 650}}},
        // Half a quarter: along the tilted long side, not in the upright box.
        {"an eighth of a turn", 0, 45, 0, {435.3553f, 556.0660f, 200, 100}, 45, {{571, 641}, {458, 571}},
         {{650, 520}, {690, 590}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        test::SetScreen(world);
        world.NewScene("t");
        Canvas* cv = MakeCanvas(world);
        GameObject* panel = test::MakeBox(world, cv->transform(), "Panel", 500, 500, 200, 200);
        panel->transform().set_local_rotation(math::Euler(0, 0, c.panel_turn));
        int clicks = 0;
        Button* b = MakeButton(world, panel->transform(), "Turned", c.offset, 0, 200, 100, &clicks);
        b->transform().set_local_rotation(math::Euler(0, 0, c.button_turn));

        const auto items = BuildDrawList(world);
        ASSERT_EQ(items.size(), 1u);
        test::ExpectRect(items[0].rect, c.drawn);
        EXPECT_NEAR(items[0].rotation, c.rotation, 1e-3f);
        for (Vec2 p : c.hits) EXPECT_EQ(UiSystem::Of(world)->ButtonAt(p), b) << p.x << ", " << p.y;
        for (Vec2 p : c.misses) EXPECT_EQ(UiSystem::Of(world)->ButtonAt(p), nullptr) << p.x << ", " << p.y;
        Click(world, c.hits[0]);
        EXPECT_EQ(clicks, 1);
    }
}

}  // namespace
}  // namespace ym
