/*
 * Builds the advert canvas on first use and afterwards only toggles, places and relabels its two
 * panels. Both Show methods go through Ensure, which rebuilds the whole tree when one of the
 * stored references is gone; the hide and countdown methods act on what exists and never build. A
 * click on the close button only calls on_close_, so the owner decides whether the panel goes
 * away.
 */
#include "engine/adsim/ad_overlay.h"

namespace ym {

namespace {

// Anchors are fractions of the parent's rectangle, and the position is the pivot's offset from
// them. With anchor_min equal to anchor_max, size is the plain width and height.
RectTransform* Place(GameObject& o, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot, Vec2 position, Vec2 size) {
    auto* r = o.AddComponent<RectTransform>();
    r->set_anchor_min(anchor_min);
    r->set_anchor_max(anchor_max);
    r->set_pivot(pivot);
    r->set_anchored_position(position);
    r->set_size_delta(size);
    return r;
}

Text* AddLabel(World& world, GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
               int32_t font_size, TextAnchor alignment) {
    GameObject* o = world.CreateObject(name, &parent.transform());
    Place(*o, anchor, anchor, anchor, position, size);
    auto* t = o->AddComponent<Text>();
    t->set_font_size(font_size);
    t->set_alignment(alignment);
    // Labels let pointer hits through, so a click on the "X" reaches the close button's image
    // beneath it.
    t->set_raycast_target(false);
    return t;
}

// Anchor (and pivot) of a banner at each screen position.
Vec2 BannerAnchor(BannerPosition p) {
    switch (p) {
        case BannerPosition::TopLeft: return {0.0f, 1.0f};
        case BannerPosition::TopCenter: return {0.5f, 1.0f};
        case BannerPosition::TopRight: return {1.0f, 1.0f};
        case BannerPosition::BottomLeft: return {0.0f, 0.0f};
        case BannerPosition::BottomCenter: return {0.5f, 0.0f};
        case BannerPosition::BottomRight: return {1.0f, 0.0f};
    }
    // Reached only by a value outside the enumeration; it falls back to top centre.
    return {0.5f, 1.0f};
}

}  // namespace

AdOverlay::~AdOverlay() {
    // The close listener holds a pointer to this overlay, so the canvas must not outlive it.
    if (GameObject* root = root_.get()) world_.Destroy(root);
}

bool AdOverlay::Ensure() {
    if (root_ && banner_ && fullscreen_ && banner_label_ && fullscreen_label_ && countdown_) return true;
    // A partly destroyed tree is discarded whole, so that the rebuild does not put a second canvas
    // beside it.
    if (GameObject* stale = root_.get()) world_.Destroy(stale);
    // Never make a scene of our own: that would change the active scene.
    Scene* scene = world_.active_scene() ? world_.active_scene() : world_.dont_destroy_scene();
    if (!scene) return false;

    GameObject* root = world_.CreateObject(kCanvasName, nullptr, scene);
    world_.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    // Banner sizes are density-independent units: a 360-unit-high screen, scaled.
    canvas->set_scale_mode(Canvas::ScaleMode::ScaleWithScreenSize);
    canvas->set_reference_resolution({640.0f, 360.0f});
    // 1 scales by height alone: a 1080-pixel-high screen gives factor 3, so the 320x50 banner
    // covers 960x150 pixels whatever the width.
    canvas->set_match_width_or_height(1.0f);
    canvas->set_sort_order(1000);

    GameObject* banner = world_.CreateObject("Banner", &root->transform());
    Place(*banner, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {kBannerWidth, kBannerHeight});
    banner->AddComponent<Image>()->set_color({0.93f, 0.93f, 0.93f, 1.0f});
    Text* banner_label = AddLabel(world_, *banner, "Label", {0.5f, 0.5f}, {0.0f, 0.0f},
                                  {kBannerWidth, kBannerHeight}, 18, TextAnchor::MiddleCenter);
    banner_label->set_color(Color::black());
    // Both panels start inactive; each Show method activates its own.
    banner->SetActive(false);

    GameObject* full = world_.CreateObject("Fullscreen", &root->transform());
    full->AddComponent<RectTransform>()->Stretch();
    full->AddComponent<Image>()->set_color({0.05f, 0.05f, 0.08f, 0.96f});  // takes every hit under it
    Text* label = AddLabel(world_, *full, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {560.0f, 60.0f}, 28,
                           TextAnchor::MiddleCenter);
    Text* countdown = AddLabel(world_, *full, "Countdown", {0.0f, 1.0f}, {12.0f, -10.0f}, {240.0f, 30.0f}, 18,
                               TextAnchor::UpperLeft);
    GameObject* close = world_.CreateObject("Close", &full->transform());
    Place(*close, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-8.0f, -8.0f}, {36.0f, 36.0f});
    auto* close_image = close->AddComponent<Image>();
    close_image->set_color({0.3f, 0.3f, 0.3f, 1.0f});
    auto* button = close->AddComponent<Button>();
    button->set_target_graphic(close_image);
    // on_close_ is read at click time, so a callback set or replaced after the canvas was built
    // still takes effect.
    button->AddListener([this] {
        if (on_close_) on_close_();
    });
    Text* x = AddLabel(world_, *close, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {36.0f, 36.0f}, 22,
                       TextAnchor::MiddleCenter);
    x->set_text("X");
    full->SetActive(false);

    root_.Reset(root);
    banner_.Reset(banner);
    banner_label_.Reset(banner_label);
    fullscreen_.Reset(full);
    fullscreen_label_.Reset(label);
    countdown_.Reset(countdown);
    return true;
}

void AdOverlay::ShowBanner(BannerPosition position, const std::string& label) {
    if (!Ensure()) return;
    const Vec2 anchor = BannerAnchor(position);
    auto* r = banner_->GetComponent<RectTransform>();
    // Anchor and pivot move together while the offset stays zero, so the banner sits flush with
    // its edge: for BottomRight, {1, 0} puts its lower right corner on the screen's.
    r->set_anchor_min(anchor);
    r->set_anchor_max(anchor);
    r->set_pivot(anchor);
    banner_label_->set_text(label);
    banner_->SetActive(true);
}

void AdOverlay::HideBanner() {
    if (GameObject* b = banner_.get()) b->SetActive(false);
}

void AdOverlay::ShowFullscreen(const std::string& label, const std::string& countdown) {
    if (!Ensure()) return;
    fullscreen_label_->set_text(label);
    countdown_->set_text(countdown);
    fullscreen_->SetActive(true);
}

void AdOverlay::SetCountdown(const std::string& countdown) {
    if (Text* t = countdown_.get()) t->set_text(countdown);
}

void AdOverlay::HideFullscreen() {
    if (GameObject* f = fullscreen_.get()) f->SetActive(false);
}

}  // namespace ym
