// The UI drawn at 16:9 and 4:3: buttons land where the canvas places them,
// and a pointer on the drawn pixels presses that button; turned images and
// texts, and outlines of texts and of images.
#include <climits>

#include "engine/ui/ui_system.h"
#include "platform/ui.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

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
        struct Box { const char* name; Vec2 anchor; Vec2 pos; Color colour; };
        const Box boxes[] = {
            {"Play", {0.5f, 0.5f}, {0, 0}, {1, 0, 0, 1}},
            {"Back", {0, 0}, {200, 120}, {0, 1, 0, 1}},
            {"Coins", {1, 1}, {-220, -110}, {0, 0, 1, 1}},
        };
        for (const Box& s : boxes) {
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

// One 400x400 canvas at scale 1 on a black backdrop, for turns and outlines.
struct UiShapeTest : RenderTest {
    UiShapeTest() {
        world.app().screen_width = 400;
        world.app().screen_height = 400;
        world.NewScene("Shapes");
        canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->set_reference_resolution({400, 400});
        Element("Backdrop", canvas->transform(), {0, 0}, {400, 400})->AddComponent<Image>()->set_color(Color::black());
    }
    // Centred on the parent's centre plus `at`, pivot in the middle.
    GameObject* Element(const char* name, Transform& parent, Vec2 at, Vec2 size, float turn = 0.0f) {
        GameObject* o = world.CreateObject(name, &parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->set_anchored_position(at);
        rt->set_size_delta(size);
        o->transform().set_local_rotation(math::Euler(0, 0, turn));
        return o;
    }
    Text* Label(Transform& parent, const char* text, float turn = 0.0f) {
        auto* label = Element("Label", parent, {0, 0}, {360, 100}, turn)->AddComponent<Text>();
        label->set_text(text);
        label->set_font_size(64);
        label->set_alignment(TextAnchor::MiddleCenter);
        label->set_color(Color::white());
        return label;
    }
    Picture Draw() {
        world.Frame(1.0f / 60.0f);
        return Render(world);
    }
    static bool Is(const Picture& image, Vec2 p, const uint8_t rgb[3]) {
        const uint8_t* px = image.at(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
        return px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2];
    }
    World world;
    GameObject* canvas = nullptr;
};

TEST_F(UiShapeTest, ATurnedButtonIsDrawnTurnedAboutItsPivotAndHitThere) {
    const uint8_t red[3] = {255, 0, 0};
    GameObject* bar = Element("Bar", canvas->transform(), {0, 0}, {240, 40});
    bar->AddComponent<Image>()->set_color({1, 0, 0, 1});
    auto* button = bar->AddComponent<Button>();
    const UiSystem* ui = UiSystem::Of(world);

    // A quarter turn stands the bar up on the same centre.
    bar->transform().set_local_rotation(math::Euler(0, 0, 90));
    Box drawn = Find(Draw(), red);
    ASSERT_FALSE(drawn.empty());
    EXPECT_NEAR(drawn.min_x, 180, 1.5f);
    EXPECT_NEAR(drawn.max_x + 1, 220, 1.5f);
    EXPECT_NEAR(drawn.min_y, 80, 1.5f);
    EXPECT_NEAR(drawn.max_y + 1, 320, 1.5f);
    EXPECT_EQ(ui->ButtonAt({200, 300}), button);
    EXPECT_EQ(ui->ButtonAt({300, 200}), nullptr) << "where it stood upright";

    // An eighth of a turn, about a pivot at its left end: it rises from there
    // to the upper right, and the pointer finds it along that diagonal.
    auto* rt = bar->GetComponent<RectTransform>();
    rt->set_pivot({0, 0.5f});
    rt->set_anchored_position({-120, 0});  // the left end stays at (80, 200)
    bar->transform().set_local_rotation(math::Euler(0, 0, 45));
    const Picture turned = Draw();
    for (float along : {30.0f, 120.0f, 220.0f}) {
        const Vec2 p = Vec2(80, 200) + Vec2(1, 1) * (along * 0.70710678f);
        EXPECT_TRUE(Is(turned, p, red)) << along;
        EXPECT_EQ(ui->ButtonAt(p), button) << along;
    }
    for (const Vec2 p : {Vec2(200, 200), Vec2(300, 200), Vec2(80 - 20, 200 - 20)}) {
        EXPECT_FALSE(Is(turned, p, red)) << p.x << ", " << p.y;
        EXPECT_EQ(ui->ButtonAt(p), nullptr) << p.x << ", " << p.y;
    }
}

TEST_F(UiShapeTest, TextTurnsWithTheElementAboveIt) {
    const uint8_t white[3] = {255, 255, 255};
    GameObject* panel = Element("Panel", canvas->transform(), {0, 0}, {360, 100});
    Label(panel->transform(), "WELDONE");
    const Box upright = Find(Draw(), white);
    ASSERT_FALSE(upright.empty());
    EXPECT_GT(upright.max_x - upright.min_x, 2 * (upright.max_y - upright.min_y)) << "a line is wide";

    // The panel turned a quarter (clockwise): the line runs down the screen.
    panel->transform().set_local_rotation(math::Euler(0, 0, -90));
    const Box turned = Find(Draw(), white);
    ASSERT_FALSE(turned.empty());
    EXPECT_NEAR(turned.max_y - turned.min_y, upright.max_x - upright.min_x, 2.5f);
    EXPECT_NEAR(turned.max_x - turned.min_x, upright.max_y - upright.min_y, 2.5f);
    EXPECT_NEAR((turned.min_y + turned.max_y) * 0.5f, 200, 3.0f) << "about the same centre";
}

TEST_F(UiShapeTest, AnOutlineSurroundsTheGlyphsInItsColourAndWidth) {
    const uint8_t white[3] = {255, 255, 255};
    const uint8_t blue[3] = {0, 0, 255};
    Text* label = Label(canvas->transform(), "Go");
    const Picture plain = Draw();
    EXPECT_TRUE(Find(plain, blue).empty()) << "no outline unless asked for";
    const Box text = Find(plain, white);
    ASSERT_FALSE(text.empty());

    label->set_outline_color({0, 0, 1, 1});
    label->set_outline_width(5);
    const Picture outlined = Draw();
    const Box outline = Find(outlined, blue);
    ASSERT_FALSE(outline.empty());
    // Solid out to the width on every side; the text itself stays on top.
    EXPECT_NEAR(outline.min_x, text.min_x - 5, 1.5f);
    EXPECT_NEAR(outline.max_x, text.max_x + 5, 1.5f);
    EXPECT_NEAR(outline.min_y, text.min_y - 5, 1.5f);
    EXPECT_NEAR(outline.max_y, text.max_y + 5, 1.5f);
    EXPECT_FALSE(Find(outlined, white).empty());
    // Past the glyph's soft edge, 3 px at mid height are all outline:
    // no gaps between the copies.
    const int mid = (text.min_y + text.max_y) / 2;
    int edge = text.min_x;  // the leftmost glyph pixel on that row
    while (edge < text.max_x && !Is(plain, Vec2(edge, mid), white)) ++edge;
    for (int dx = 2; dx <= 4; ++dx) EXPECT_TRUE(Is(outlined, Vec2(edge - dx, mid), blue)) << dx;

    // Twice the canvas scale, twice the width in pixels.
    world.app().screen_width = world.app().screen_height = 800;
    const Box wide = Find(Draw(), blue);
    const Box wide_text = Find(Render(world), white);
    EXPECT_NEAR(wide_text.min_x - wide.min_x, 10, 2.0f);
}

TEST_F(UiShapeTest, AnImagesOutlineFollowsItsSilhouetteAndLiesUnderIt) {
    const uint8_t red[3] = {255, 0, 0};
    const uint8_t blue[3] = {0, 0, 255};
    // A 64x64 sprite, clear but for a red square over its middle half.
    const TempDir folder("ym-ui-outline");
    const std::string file = (folder.path() / "square.png").string();
    std::vector<uint8_t> texels(64 * 64 * 4, 0);
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) {
            uint8_t* t = &texels[(y * 64 + x) * 4];
            t[0] = t[3] = 255;
        }
    std::string error;
    ASSERT_TRUE(gl::WritePng(file, 64, 64, texels, error)) << error;
    GameObject* marker = Element("Marker", canvas->transform(), {0, 0}, {160, 160});
    auto* image = marker->AddComponent<Image>();
    image->set_sprite(SpriteRef{"textures/square.png", file});
    image->set_color(Color::white());
    const Picture plain = Draw();
    const Box square = Find(plain, red);
    ASSERT_FALSE(square.empty());
    EXPECT_NEAR(square.min_x, 160, 2.5f);
    EXPECT_TRUE(Find(plain, blue).empty()) << "no outline unless asked for";

    auto* outline = marker->AddComponent<ImageOutline>();
    outline->set_color({0, 0, 1, 1});
    outline->set_width(10);
    const Picture outlined = Draw();
    const Box halo = Find(outlined, blue);
    ASSERT_FALSE(halo.empty());
    // Round the opaque square, not round the image's rect (120..280).
    EXPECT_NEAR(halo.min_x, square.min_x - 10, 3.0f);
    EXPECT_NEAR(halo.max_x, square.max_x + 10, 3.0f);
    EXPECT_NEAR(halo.min_y, square.min_y - 10, 3.0f);
    EXPECT_NEAR(halo.max_y, square.max_y + 10, 3.0f);
    const uint8_t black[3] = {0, 0, 0};
    EXPECT_TRUE(Is(outlined, Vec2(square.min_x - 16, 200), black)) << "clear beyond the outline's width";
    const Box still_red = Find(outlined, red);
    EXPECT_EQ(still_red.min_x, square.min_x) << "the sprite is drawn over its outline";
    EXPECT_EQ(still_red.max_y, square.max_y);
}

}  // namespace
}  // namespace ym::test
