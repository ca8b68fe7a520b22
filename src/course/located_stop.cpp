/*
 * Guides the player through a list of targets. Each frame Update measures the distance to the
 * current target and may advance count, then projects the resulting goal to the screen and either
 * places the on-screen icon there or hands the point to OffScreenEdgePoint for the arrow.
 * objectiveIcon remembers the icon in use, so the screen test swaps icons only on a change. A
 * missing target, goal or camera ends the frame's work early.
 */
#include "course/located_stop.h"

#include <cmath>
#include <limits>
#include <string>

#include "platform/application.h"
#include "platform/registry.h"

namespace ym {
namespace {

void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}

// The label's whole number: float to int is undefined past int's range.
int32_t TruncateToInt(float v) {
    // Only NaN differs from itself; it would pass through both comparisons of the clamp unchanged.
    if (!(v == v)) return 0;
    constexpr float lo = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float hi = 2147483520.0f;  // the largest float below 2^31
    return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// The icon's transform keeps the screen point (its depth included) and its
// turn; its RectTransform, when it has one, puts its pivot on that pixel.
void Place(GameObject& icon, const Vec3& screen) {
    icon.transform().set_local_position(screen);
    auto* rt = icon.GetComponent<RectTransform>();
    if (!rt) return;
    rt->set_anchor_min({0.0f, 0.0f});
    rt->set_anchor_max({0.0f, 0.0f});
    rt->set_anchored_position({0.0f, 0.0f});
    // With these anchors the pivot sits on the parent's bottom-left corner.
    const UiRect r = rt->screen_rect();
    const Vec2 origin = r.min() + Vec2(r.width, r.height) * rt->pivot();
    float scale = 1.0f;
    // The walk goes on to the root without a break, so the topmost canvas's factor wins.
    for (Transform* t = &icon.transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject().GetComponent<Canvas>()) scale = canvas->scale_factor();
    if (scale <= 0.0f) scale = 1.0f;
    // Pixels become canvas units: from origin (100, 50) to screen point (500, 250) at scale 2
    // gives (200, 100).
    rt->set_anchored_position((Vec2(screen) - origin) / scale);
}

bool IsMain(const Camera* c) {
    return c && c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera");
}

}  // namespace

EdgePoint OffScreenEdgePoint(Vec3 p, float screen_width, float screen_height) {
    // Behind the camera the projection mirrors through the centre: undo it, pixels included.
    if (p.z < 0.0f) p = -p;
    const Vec2 c(screen_width / 2.0f, screen_height / 2.0f);
    const Vec2 q = Vec2(p) - c;
    // Turned back by a quarter, so that 0 degrees points up and -90 points right.
    const float angle = std::atan2(q.y, q.x) - math::kPi / 2.0f;
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    const float m = cs / (-sn);
    const float bx = 0.9f * c.x;
    const float by = 0.9f * c.y;
    // Meets the top or bottom edge first, then moves to a side if that point lies outside the box.
    // On a 1000 x 600 screen, p = (1300, 700) in front of the camera gives m = 0.5 and e = (540,
    // 270), cut to (450, 225), so the position is (950, 525).
    Vec2 e = cs > 0.0f ? Vec2(by / m, by) : Vec2(-by / m, -by);
    if (e.x > bx)
        e = Vec2(bx, m * bx);
    else if (e.x < -bx)
        e = Vec2(-bx, m * -bx);
    return {e + c, angle * 57.29578f};
}

void LocatedStop::Update() {
    if (target.empty()) return;
    const int32_t last = static_cast<int32_t>(target.size()) - 1;
    if (count < 0 || count > last) return;
    GameObject* current = target[static_cast<size_t>(count)].get();
    if (!current) return;

    dist = glm::distance(current->transform().position(), transform().position());
    // The label counts tenths of a unit beyond the 20-unit circle: at dist 23.5 it reads "35m".
    const float beyond = (dist - 20.0f) * 10.0f;
    if (Text* label = distOnScreen.get()) label->set_text(std::to_string(TruncateToInt(beyond)) + "m");
    // isOnce allows one advance per approach, and count < last keeps the index inside the list.
    if (!isOnce && beyond < 0.0f && count < last) {
        ++count;
        SetActive(onScreenIcon, true);
        isOnce = true;
    }
    // beyond still belongs to the target measured above, even after ++count; its sign keeps both
    // blocks from running in one frame.
    if (dist < 35.0f && beyond > 0.0f) {
        SetActive(onScreenIcon, false);
        isOnce = false;
    }

    // Read again, since count may just have moved.
    GameObject* goal = target[static_cast<size_t>(count)].get();
    if (!goal) return;
    if (!IsMain(camera_.get())) camera_.Reset(Camera::main());
    Camera* camera = camera_.get();
    if (!camera) return;
    const Vec3 p = camera->WorldToScreenPoint(goal->transform().position());
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());

    if (p.z > 0.0f && p.x > 0.0f && p.x < w && p.y > 0.0f && p.y < h) {
        if (!(objectiveIcon == onScreenIcon)) {
            SetActive(onScreenIcon, true);
            SetActive(offScreenIcon, false);
            objectiveIcon = onScreenIcon;
        }
        if (GameObject* icon = objectiveIcon.get()) Place(*icon, p);
        return;
    }
    if (!(objectiveIcon == offScreenIcon)) {
        SetActive(onScreenIcon, false);
        SetActive(offScreenIcon, true);
        objectiveIcon = offScreenIcon;
    }
    const EdgePoint edge = OffScreenEdgePoint(p, w, h);
    if (GameObject* icon = objectiveIcon.get()) {
        Place(*icon, Vec3(edge.position, 0.0f));
        icon->transform().set_local_rotation(math::Euler(0.0f, 0.0f, edge.degrees));
    }
}

}  // namespace ym

YM_REGISTER(ym::LocatedStop, [](auto& t) {
    using ym::LocatedStop;
    t.Field("target", &LocatedStop::target);
    t.Field("offScreenIcon", &LocatedStop::offScreenIcon);
    t.Field("onScreenIcon", &LocatedStop::onScreenIcon);
    t.Field("distOnScreen", &LocatedStop::distOnScreen);
});
