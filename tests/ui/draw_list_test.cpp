/*
 * Builds small scenes in a World and checks the flat list of items that BuildDrawList hands to the
 * renderer: which elements appear, in what order, and with which final rectangles, colours and
 * text. Scene values are set in canvas units, while the expected ones are pixels after the canvas
 * scale. Each test owns its World and sets the screen and a scene before making canvases. Most
 * then change a component and build the list again with no frame in between.
 */
#include <gtest/gtest.h>

#include "engine/ui/draw_list.h"
#include "ui_test_support.h"

namespace ym {
namespace {

using test::MakeCanvas;
using test::MakeImage;

TEST(UiDrawList, WalksCanvasesBottomFirstWithWhatTheRendererNeeds) {
    World w;
    test::SetScreen(w, 960, 540);  // scale 0.5
    w.NewScene("t");
    // Front is made before Back, so creation order alone would list it first; only the sort orders
    // 1 and 0 put Back's items ahead.
    Canvas* front = MakeCanvas(w, "Front", 1);
    Canvas* back = MakeCanvas(w, "Back", 0);

    Image* bar = MakeImage(w, front->transform(), "TimerFill", 0, 0, 400, 40);
    bar->set_sprite(SpriteRef{"textures/timer_fill.png", ""});
    bar->set_type(Image::Type::Filled);
    bar->set_fill_method(Image::FillMethod::Horizontal);
    bar->set_fill_amount(0.25f);
    bar->set_color({1, 0, 0, 1});
    auto* label = test::MakeBox(w, front->transform(), "TimerText", 0, 100, 400, 60)->AddComponent<Text>();
    label->set_text("01:30");
    label->set_font_size(40);
    label->set_alignment(TextAnchor::MiddleCenter);
    // Has no sprite, which is how the last check tells it from the timer fill.
    MakeImage(w, back->transform(), "Background", 0, 0, 1920, 1080);

    // Not drawn: hidden, disabled, transparent, empty text, zero size, bare hit area.
    MakeImage(w, back->transform(), "Hidden", 0, 0, 10, 10)->gameObject().SetActive(false);
    MakeImage(w, back->transform(), "Off", 0, 0, 10, 10)->set_enabled(false);
    MakeImage(w, back->transform(), "Clear", 0, 0, 10, 10)->set_color(Color::clear());
    test::MakeBox(w, back->transform(), "NoText", 0, 0, 10, 10)->AddComponent<Text>();
    MakeImage(w, back->transform(), "Flat", 0, 0, 10, 0);
    test::MakeBox(w, back->transform(), "HitArea", 0, 0, 10, 10)->AddComponent<Graphic>();

    auto items = BuildDrawList(w);
    // Must stop the test on a mismatch, since the checks below index up to items[2].
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].kind, UiDrawItem::Kind::Image);
    EXPECT_EQ(items[0].rect, (UiRect{0, 0, 960, 540}));
    EXPECT_EQ(items[0].sort_order, 0);

    const UiDrawItem& fill = items[1];
    EXPECT_EQ(fill.kind, UiDrawItem::Kind::Image);
    EXPECT_EQ(fill.sprite.path, "textures/timer_fill.png");
    EXPECT_EQ(fill.image_type, Image::Type::Filled);
    EXPECT_EQ(fill.fill_method, Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(fill.fill_amount, 0.25f);
    EXPECT_EQ(fill.color, (Color{1, 0, 0, 1}));
    // 400x40 canvas units at scale 0.5 give 200x20 pixels.
    EXPECT_EQ(fill.rect, (UiRect{0, 0, 200, 20}));
    EXPECT_EQ(fill.sort_order, 1);

    const UiDrawItem& text = items[2];
    EXPECT_EQ(text.kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(text.text, "01:30");
    EXPECT_FLOAT_EQ(text.font_size, 20.0f);  // canvas units to pixels
    EXPECT_EQ(text.alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(text.rect, (UiRect{0, 50, 200, 30}));

    // The walk reads the live state each time.
    label->set_text("01:29");
    // With -1, Front now comes below Back's 0, so the order becomes fill, text, background.
    front->set_sort_order(-1);
    // Replaces the elements that fill and text refer to, so neither may be read after this.
    items = BuildDrawList(w);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].text, "01:29");
    EXPECT_TRUE(items[2].sprite.empty());  // the background is on top now
}

TEST(UiDrawList, FillAmountIsClampedAndADisabledButtonIsTinted) {
    World w;
    test::SetScreen(w);
    w.NewScene("t");
    Canvas* canvas = MakeCanvas(w);
    Image* image = MakeImage(w, canvas->transform(), "Fill", 0, 0, 10, 10);
    // NaN needs its own case because it compares false with both limits, so an ordinary clamp
    // could let it through; it has to become 0.
    const std::pair<float, float> fills[] = {{-0.5f, 0.0f}, {0.4f, 0.4f}, {7.0f, 1.0f}, {std::nanf(""), 0.0f}};
    for (auto [in, out] : fills) {
        image->set_fill_amount(in);
        EXPECT_FLOAT_EQ(image->fill_amount(), out) << in;
    }

    Button* b = test::MakeButton(w, canvas->transform(), "Buy", 0, 0, 10, 10);
    b->target_graphic()->set_color({1, 1, 1, 1});
    b->set_disabled_tint({0.5f, 0.5f, 0.5f, 0.5f});
    b->set_interactable(false);
    auto items = BuildDrawList(w);
    // The image from the loop still counts, although its last fill amount was 0; its type was
    // never set to Filled. It comes first, so the button's graphic is items[1].
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].color, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
    b->set_interactable(true);
    // The graphic's own white is back without being set again, so the disabled tint must not
    // permanently replace it.
    EXPECT_EQ(BuildDrawList(w)[1].color, Color::white());
}

TEST(UiDrawList, ATextsOutlineIsInPixelsAndFadesWithTheText) {
    World w;
    test::SetScreen(w, 960, 540);  // scale 0.5
    w.NewScene("t");
    Canvas* canvas = MakeCanvas(w);
    auto* label = test::MakeBox(w, canvas->transform(), "Label", 0, 0, 400, 60)->AddComponent<Text>();
    label->set_text("Weldone");
    EXPECT_FLOAT_EQ(BuildDrawList(w)[0].outline_width, 0.0f) << "none unless asked for";

    label->set_outline_width(6);
    label->set_outline_color({0.1f, 0.2f, 0.3f, 0.8f});
    label->set_color({1, 1, 1, 0.5f});
    // Copied rather than bound by reference, because the list is a temporary that is gone after
    // this statement.
    const UiDrawItem item = BuildDrawList(w)[0];
    // 6 canvas units at scale 0.5 are 3 pixels.
    EXPECT_FLOAT_EQ(item.outline_width, 3.0f);
    EXPECT_FLOAT_EQ(item.outline_color.r, 0.1f);
    // The outline's alpha is multiplied by the text's: 0.8 * 0.5 = 0.4. Red above stays 0.1, so
    // only alpha fades.
    EXPECT_FLOAT_EQ(item.outline_color.a, 0.4f);

    // Widths out of range are held to it, as the scene check refuses them.
    const std::pair<float, float> widths[] = {{-2.0f, 0.0f}, {40.0f, Text::kMaxOutlineWidth}, {std::nanf(""), 0.0f}};
    for (auto [in, out] : widths) {
        label->set_outline_width(in);
        EXPECT_FLOAT_EQ(label->outline_width(), out) << in;
    }
}

TEST(UiDrawList, AnImagesOutlineReachesTheDrawListScaledAndFaded) {
    World w;
    test::SetScreen(w);
    w.NewScene("t");
    Canvas* canvas = MakeCanvas(w);
    Image* marker = MakeImage(w, canvas->transform(), "Marker", 0, 0, 96, 96);
    w.Frame(0.016f);
    EXPECT_FLOAT_EQ(BuildDrawList(w)[0].outline_width, 0.0f) << "none unless asked for";
    // For an image the outline is a separate component on the same object, whereas Text carries
    // its own outline settings.
    auto* outline = marker->gameObject().AddComponent<ImageOutline>();
    outline->set_width(5);
    outline->set_color({1, 1, 1, 0.9f});
    marker->set_color({1, 1, 1, 0.5f});
    const UiDrawItem item = BuildDrawList(w)[0];
    // The drawn width over the 96 units asked for is the canvas scale, so this holds at any screen
    // size: a marker drawn 48 pixels wide would give 2.5.
    EXPECT_FLOAT_EQ(item.outline_width, 5.0f * item.rect.width / 96.0f);
    // 0.9 from the outline times 0.5 from the image.
    EXPECT_FLOAT_EQ(item.outline_color.a, 0.45f);
    outline->set_enabled(false);
    EXPECT_FLOAT_EQ(BuildDrawList(w)[0].outline_width, 0.0f) << "switched off";
    outline->set_width(std::nanf(""));
    EXPECT_FLOAT_EQ(outline->width(), 0.0f);
}

TEST(UiDrawList, EmptyWithoutCanvasesAndAfterTheLastOneIsGone) {
    World w;
    test::SetScreen(w);
    w.NewScene("t");
    EXPECT_TRUE(BuildDrawList(w).empty());
    Canvas* canvas = MakeCanvas(w);
    MakeImage(w, canvas->transform(), "I", 0, 0, 10, 10);
    EXPECT_EQ(BuildDrawList(w).size(), 1u);
    Destroy(&canvas->gameObject());
    // Checked before and after a frame: the canvas must leave the list as soon as Destroy returns,
    // not only once the next frame has run.
    EXPECT_TRUE(BuildDrawList(w).empty());
    w.Frame(1.0f / 60.0f);
    EXPECT_TRUE(BuildDrawList(w).empty());
}

}  // namespace
}  // namespace ym
