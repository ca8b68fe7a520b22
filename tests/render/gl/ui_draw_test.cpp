// The UI drawn at 16:9 and 4:3: buttons land where the canvas places them,
// and a pointer on the drawn pixels presses that button.
#include <climits>

#include "engine/ui/ui_system.h"
#include "platform/ui.h"
#include "render_fixture.h"

namespace ym::test {
namespace {

struct Box {
    int min_x = INT_MAX, min_y = INT_MAX, max_x = -1, max_y = -1;
    bool empty() const { return max_x < 0; }
};

// The pixels of one exact colour (sRGB bytes), in screen coordinates (origin bottom left).
Box Find(const Picture& image, const uint8_t rgb[3]) {
    Box b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) continue;
            const int sy = image.height - 1 - y;
            b.min_x = std::min(b.min_x, x);
            b.max_x = std::max(b.max_x, x);
            b.min_y = std::min(b.min_y, sy);
            b.max_y = std::max(b.max_y, sy);
        }
    return b;
}

struct UiDrawTest : RenderTest {
    // A 1920x1080 canvas matching width and height halfway, with three
    // buttons anchored to three places; pure colours so they can be found.
    void Build(int width, int height) {
        buttons.clear();
        world_.reset();
        world_ = std::make_unique<World>();
        World& world = *world_;
        world.app().screen_width = width;
        world.app().screen_height = height;
        world.NewScene("Menu");
        GameObject* canvas = world.CreateObject("Canvas");
        auto* c = canvas->AddComponent<Canvas>();
        c->set_reference_resolution({1920, 1080});
        c->set_match_width_or_height(0.5f);
        struct Spec { const char* name; Vec2 anchor; Vec2 pos; Color colour; };
        const Spec specs[] = {
            {"Play", {0.5f, 0.5f}, {0, 0}, {1, 0, 0, 1}},
            {"Back", {0, 0}, {200, 120}, {0, 1, 0, 1}},
            {"Coins", {1, 1}, {-220, -110}, {0, 0, 1, 1}},
        };
        for (const Spec& s : specs) {
            GameObject* o = world.CreateObject(s.name, &canvas->transform());
            auto* rt = o->AddComponent<RectTransform>();
            rt->set_anchor_min(s.anchor);
            rt->set_anchor_max(s.anchor);
            rt->set_anchored_position(s.pos);
            rt->set_size_delta({320, 110});
            auto* image = o->AddComponent<Image>();
            image->set_color(s.colour);
            auto* b = o->AddComponent<Button>();
            b->set_target_graphic(image);
            buttons.push_back(b);
        }
        world.Frame(1.0f / 60.0f);
    }
    std::unique_ptr<World> world_;
    std::vector<Button*> buttons;
};

TEST_F(UiDrawTest, ButtonsAreHitWhereTheyAreDrawnAtSixteenByNineAndFourByThree) {
    const uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    struct Size { int w, h; };
    for (const Size s : {Size{1280, 720}, Size{1920, 1080}, Size{1024, 768}, Size{800, 600}}) {
        Build(s.w, s.h);  // one world per size
        const Picture image = Render(*world_);
        const UiSystem* ui = UiSystem::Of(*world_);
        ASSERT_TRUE(ui);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const Box drawn = Find(image, colours[i]);
            ASSERT_FALSE(drawn.empty()) << buttons[i]->name() << " at " << s.w << "x" << s.h;
            const UiRect want = buttons[i]->GetComponent<RectTransform>()->screen_rect();
            EXPECT_NEAR(drawn.min_x, want.x, 1.5f) << buttons[i]->name() << " " << s.w << "x" << s.h;
            EXPECT_NEAR(drawn.max_x + 1, want.x + want.width, 1.5f);
            EXPECT_NEAR(drawn.min_y, want.y, 1.5f);
            EXPECT_NEAR(drawn.max_y + 1, want.y + want.height, 1.5f);
            const Vec2 centre((drawn.min_x + drawn.max_x) * 0.5f, (drawn.min_y + drawn.max_y) * 0.5f);
            EXPECT_EQ(ui->ButtonAt(centre), buttons[i]);
            EXPECT_NE(ui->ButtonAt(Vec2(drawn.min_x - 3.0f, centre.y)), buttons[i]) << "just left of it misses";
        }
        // Scaling keeps the canvas's proportions: at 4:3 the buttons shrink less than the width.
        const float scale = buttons[0]->gameObject().GetComponentInParent<Canvas>()->scale_factor();
        EXPECT_NEAR(Find(image, colours[0]).max_x + 1 - Find(image, colours[0]).min_x, 320 * scale, 1.5f);
    }
}

TEST_F(UiDrawTest, PressedAndDisabledButtonsLookDifferent) {
    Build(960, 540);
    buttons[1]->set_interactable(false);
    World& world = *world_;
    const Picture image = Render(world);
    const uint8_t green[3] = {0, 255, 0};
    EXPECT_TRUE(Find(image, green).empty()) << "the disabled button is tinted";

    const UiRect play = buttons[0]->GetComponent<RectTransform>()->screen_rect();
    world.input().SetMousePosition(play.center());
    world.input().SetMouseButton(0, true);
    world.Frame(1.0f / 60.0f);
    const Picture held = Render(world);
    const uint8_t red[3] = {255, 0, 0};
    EXPECT_TRUE(Find(held, red).empty()) << "the held button is darkened";
    world.input().SetMouseButton(0, false);
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(Find(Render(world), red).empty()) << "released, it looks normal again";
}

}  // namespace
}  // namespace ym::test
