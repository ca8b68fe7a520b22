// The objective indicator: its label and moving on between targets, the icon
// over an on-screen target, and the edge arrow for targets off screen or
// behind the camera, through the main camera's projection.
#include <gtest/gtest.h>

#include <cmath>

#include "course/located_stop.h"
#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym::test {
namespace {

constexpr float kW = 1280, kH = 720;

// Where the arrow must go: the 90 % box around the centre, along q from the centre.
Vec2 ExpectedEdge(Vec3 p) {
    if (p.z < 0) p = -p;
    const Vec2 c(kW / 2, kH / 2);
    const Vec2 q = Vec2(p) - c;
    const float bx = 0.9f * c.x, by = 0.9f * c.y;
    const float k = std::min(q.x != 0 ? bx / std::fabs(q.x) : INFINITY, q.y != 0 ? by / std::fabs(q.y) : INFINITY);
    return c + q * k;
}

TEST(LocatedStopEdge, ArrowSitsOnTheNinetyPercentBoxTowardsTheTarget) {
    struct Case {
        const char* what;
        Vec3 p;
        Vec2 at;  // NaN: use ExpectedEdge
    };
    const Vec2 derive(NAN, NAN);
    const Case cases[] = {
        {"behind, on the centre: the lower-left corner", {640, 360, -5}, {64, 36}},
        {"far right", {5000, 360, 10}, {1216, 360}},
        {"far left", {-100, 360, 10}, {64, 360}},
        {"straight above", {640, 5000, 10}, {640, 684}},
        {"straight below", {640, -900, 10}, {640, 36}},
        {"behind and right: negated, pixels included", {1640, 360, -5}, derive},
        {"behind, right and up", {1000, 600, -5}, derive},
                {"right and a little up", {3000, 500, 10}, derive},
        {"far up and left", {-300, 4000, 10}, derive},
    };
    for (const Case& c : cases) {
        const EdgePoint e = OffScreenEdgePoint(c.p, kW, kH);
        const Vec2 want = std::isnan(c.at.x) ? ExpectedEdge(c.p) : c.at;
        EXPECT_NEAR(e.position.x, want.x, 0.05f) << c.what;
        EXPECT_NEAR(e.position.y, want.y, 0.05f) << c.what;
        // The arrow turns so that its up points along q: 0 degrees for straight up.
        Vec3 p = c.p.z < 0 ? -c.p : c.p;
        const float q_deg = std::atan2(p.y - kH / 2, p.x - kW / 2) * math::kRad2Deg;
        EXPECT_NEAR(std::remainder(e.degrees - (q_deg - 90.0f), 360.0f), 0.0f, 0.01f) << c.what;
    }
}

class LocatedStopTest : public ::testing::Test {
protected:
    World world;
    GameObject* carrier = nullptr;  // moves with the vehicle; the camera rides on it
    Camera* camera = nullptr;
    LocatedStop* indicator = nullptr;
    GameObject* on_icon = nullptr;
    GameObject* off_icon = nullptr;
    Text* label = nullptr;
    std::vector<GameObject*> targets;

    void SetUp() override {
        world.NewScene("Level");
        world.app().screen_width = static_cast<int>(kW);
        world.app().screen_height = static_cast<int>(kH);
        GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>()->set_reference_resolution({kW, kH});
        auto icon = [&](const char* name) {
            GameObject* o = world.CreateObject(name, &canvas->transform());
            o->AddComponent<RectTransform>()->set_size_delta({40, 40});
            return o;
        };
        on_icon = icon("OnScreen");
        off_icon = icon("OffScreen");
        label = world.CreateObject("Distance", &canvas->transform())->AddComponent<Text>();
        carrier = world.CreateObject("Indicator");
        GameObject* cam = world.CreateObject("Main Camera", &carrier->transform());
        cam->set_tag("MainCamera");
        camera = cam->AddComponent<Camera>();
        for (int i = 0; i < 3; ++i) {
            targets.push_back(world.CreateObject("Target" + std::to_string(i)));
            targets.back()->transform().set_position(Vec3(0, 0, 100.0f * (i + 1)));
        }
        indicator = carrier->AddComponent<LocatedStop>();
        for (GameObject* t : targets) indicator->target.emplace_back(t);
        indicator->onScreenIcon = on_icon;
        indicator->offScreenIcon = off_icon;
        indicator->distOnScreen = label;
    }
    void At(float z) {
        carrier->transform().set_position(Vec3(0, 0, z));
        world.Frame(1.0f / 60);
    }
    Vec2 IconCentre(GameObject* icon) { return icon->GetComponent<RectTransform>()->screen_rect().center(); }
};

TEST_F(LocatedStopTest, LabelAndMovingOnFollowTheTargetsInOrder) {
    struct Step {
        float z;  // of the carrier; targets at 100, 200, 300
        const char* label;
        int count;
        bool on_icon;
    };
    const Step steps[] = {
        {76.5f, "35m", 0, true},   // 23.5 units: ten times the distance beyond 20
        {80.0f, "0m", 0, true},    // 20: not yet inside
        {85.0f, "-50m", 1, true},  // 15: moves on, the label still of the old target
        {85.0f, "950m", 1, true},  // the new target, 115 away
        {170.0f, "100m", 1, false},  // between 20 and 35: the icon goes off and may move on again
        {185.0f, "-50m", 2, true},
        {290.0f, "-100m", 2, true},  // the last target is never left
        {299.0f, "-190m", 2, true},
    };
    for (const Step& s : steps) {
        At(s.z);
        EXPECT_EQ(label->text(), s.label) << s.z;
        EXPECT_EQ(indicator->count, s.count) << s.z;
        EXPECT_EQ(on_icon->active_self(), s.on_icon) << s.z;
    }
}

TEST_F(LocatedStopTest, IconOverAnOnScreenTargetAndArrowAtTheEdgeForOneBehind) {
    targets[0]->transform().set_position(Vec3(10, 5, 100));
    At(0);
    const Vec3 p = camera->WorldToScreenPoint(targets[0]->transform().position());
    ASSERT_GT(p.z, 0);
    EXPECT_EQ(indicator->objective_icon(), on_icon);
    EXPECT_TRUE(on_icon->active_self());
    EXPECT_FALSE(off_icon->active_self());
    EXPECT_NEAR(IconCentre(on_icon).x, p.x, 0.01f);
    EXPECT_NEAR(IconCentre(on_icon).y, p.y, 0.01f);
    EXPECT_NEAR(on_icon->transform().local_position().z, p.z, 1e-3f) << "the icon keeps the depth";

    // Turn round: the target is behind the camera.
    carrier->transform().set_rotation(math::Euler(0, 180, 0));
    At(0);
    const Vec3 behind = camera->WorldToScreenPoint(targets[0]->transform().position());
    ASSERT_LT(behind.z, 0);
    EXPECT_EQ(indicator->objective_icon(), off_icon);
    EXPECT_FALSE(on_icon->active_self());
    EXPECT_TRUE(off_icon->active_self());
    const Vec2 edge = ExpectedEdge(behind);
    EXPECT_NEAR(IconCentre(off_icon).x, edge.x, 0.05f);
    EXPECT_NEAR(IconCentre(off_icon).y, edge.y, 0.05f);
    EXPECT_EQ(off_icon->transform().local_position().z, 0.0f);
    const float turn = OffScreenEdgePoint(behind, kW, kH).degrees;
    EXPECT_LT(math::Angle(off_icon->transform().local_rotation(), math::Euler(0, 0, turn)), 0.01f);
}

TEST_F(LocatedStopTest, WithoutTargetsOrCameraItDoesNothing) {
    indicator->target.clear();
    At(0);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(indicator->objective_icon(), nullptr);
    indicator->target.emplace_back(targets[0]);
    camera->set_enabled(false);
    At(50);
    EXPECT_EQ(label->text(), "300m") << "the label needs no camera";
    EXPECT_EQ(indicator->objective_icon(), nullptr);
}

}  // namespace
}  // namespace ym::test
