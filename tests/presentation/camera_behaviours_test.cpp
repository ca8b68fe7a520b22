// The glide between viewpoints and the orbit camera.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "presentation/camera_lerp.h"
#include "presentation/max_camera.h"

using namespace ym;

namespace {

// Two viewpoints and a camera that glides between them. Viewpoint 0 stands at (10, 2, -5) turned
// by 40 degrees, viewpoint 1 at (20, 2, -5) turned by 80.
struct CameraLerpTest : ::testing::Test {
    void SetUp() override {
        world.NewScene("Garage");
        world.set_max_frame_time(1.0f);  // let a single frame last half a second
        for (int i = 0; i < 2; ++i) {
            GameObject* v = world.CreateObject("CamPos" + std::to_string(i));
            v->transform().SetPositionAndRotation(Vec3(10.0f * (i + 1), 2, -5), math::Euler(10, 40.0f * (i + 1), 0));
            views.push_back(v);
        }
        GameObject* cam = world.CreateObject("Main Camera");
        lerp = cam->AddComponent<CameraLerp>();
        // The list is filled after the component is added but before the first frame, when Start
        // picks its viewpoint from it.
        for (GameObject* v : views) lerp->Boat_CamPos.emplace_back(v);
    }
    Transform& cam() { return lerp->transform(); }
    World world;
    std::vector<GameObject*> views;
    CameraLerp* lerp = nullptr;
};

TEST_F(CameraLerpTest, AFrameOfHalfASecondOrMoreLandsExactlyOnTheViewpoint) {
    // The share covered in a frame is twice its length: 0.5 s gives 1 and 0.75 s gives 1.5, which
    // must be cut to 1 or the camera would fly past.
    for (float dt : {0.5f, 0.75f}) {
        // Back to the origin before each round; otherwise the second would begin already on the
        // viewpoint and prove nothing.
        cam().SetPositionAndRotation(Vec3(0), math::Identity());
        world.Frame(dt);
        EXPECT_EQ(cam().position(), views[0]->transform().position()) << dt;
        EXPECT_LT(math::Angle(cam().rotation(), views[0]->transform().rotation()), 1e-3f) << dt;
    }
}

TEST_F(CameraLerpTest, ClosesTwiceTheFrameTimeOfTheRemainingWayAndNeverOvershoots) {
    world.Frame(0.1f);  // Start picks viewpoint 0; this frame already moves 20 % of the way
    const Vec3 goal = views[0]->transform().position();
    // The camera started at the origin, so the whole way is the length of (10, 2, -5), about
    // 11.36, and 0.8 of it, about 9.09, is left.
    EXPECT_NEAR(glm::distance(cam().position(), goal), 0.8f * glm::length(goal), 1e-3f);
    float last = glm::distance(cam().position(), goal);
    for (int i = 0; i < 120; ++i) {
        world.Frame(1.0f / 60.0f);
        const float now = glm::distance(cam().position(), goal);
        EXPECT_LE(now, last);
        last = now;
    }
    // Each frame leaves 1 - 2/60 of the distance. After 120 frames about 1.7 % of 9.09 remains,
    // roughly 0.16.
    EXPECT_LT(last, 0.2f);
}

TEST_F(CameraLerpTest, SwitchingMidwayGlidesOnFromWhereTheCameraIs) {
    world.RunFrames(10, 1.0f / 60.0f);
    const Vec3 before = cam().position();
    // Changes the target without moving the camera; the next frame then covers 2/60 of the way
    // from the position held in before.
    lerp->At_FirstTruck(1);
    world.Frame(1.0f / 60.0f);
    const Vec3 goal = views[1]->transform().position();
    EXPECT_NEAR(glm::distance(cam().position(), math::Lerp(before, goal, 2.0f / 60.0f)), 0.0f, 1e-4f)
        << "no jump: one frame's share of the way from where it stood";
    lerp->At_FirstTruck(7);  // outside the list: the target stays
    EXPECT_EQ(lerp->camPos.get(), views[1]);
    EXPECT_EQ(CameraLerp::Instance(), lerp);
}

struct MaxCameraTest : ::testing::Test {
    void SetUp() override { world.NewScene("Orbit"); }
    maxCamera* Make(const Vec3& at, const Quat& rot, GameObject* target) {
        GameObject* o = world.CreateObject("Main Camera");
        o->transform().SetPositionAndRotation(at, rot);
        o->SetActive(false);
        // The object is inactive while the component is added and the target assigned, so the
        // set-up on activation already sees the final pose and target.
        auto* c = o->AddComponent<maxCamera>();
        if (target) c->target.Reset(target);
        o->SetActive(true);
        return c;
    }
    int CountNamed(const std::string& name) {
        int n = 0;
        world.ForEachObject(true, [&](GameObject& o) {
            n += o.name() == name;
            return true;
        });
        return n;
    }
    World world;
};

TEST_F(MaxCameraTest, WithoutATargetOneIsMadeInFrontAndStartMakesNoSecond) {
    maxCamera* c = Make(Vec3(1, 2, 3), math::Euler(0, 90, 0), nullptr);
    world.Frame(1.0f / 60.0f);
    // The set-up runs on activation and again at Start. The second pass must reuse the target made
    // by the first.
    EXPECT_EQ(CountNamed("Cam Target"), 1);
    ASSERT_TRUE(c->target);
    // A yaw of 90 degrees turns forward from +Z to +X, so five units ahead of (1, 2, 3) is (6, 2,
    // 3).
    EXPECT_NEAR(glm::distance(c->target->transform().position(), Vec3(6, 2, 3)), 0.0f, 1e-4f);
    EXPECT_NEAR(c->currentDistance, 5.0f, 1e-4f);
}

TEST_F(MaxCameraTest, WithoutInputItKeepsItsOffsetAndFollowsTheTarget) {
    GameObject* target = world.CreateObject("Truck");
    // Looks straight at the target at the origin from about 7.6 units away, inside the zoom range,
    // so no clamping disturbs the offset.
    maxCamera* c = Make(Vec3(0, 3, -7), math::LookRotation(Vec3(0, -3, 7)), target);
    world.Frame(1.0f / 60.0f);  // the set-up at Start measures again
    const Vec3 offset = c->transform().position() - target->transform().position();
    for (int i = 0; i < 30; ++i) {
        target->transform().Translate(Vec3(0.1f, 0, 0.2f), Space::World);
        world.Frame(1.0f / 60.0f);
    }
    EXPECT_NEAR(glm::distance(c->transform().position() - target->transform().position(), offset), 0.0f, 1e-3f);
}

TEST_F(MaxCameraTest, AStartingDistanceOutsideTheZoomRangeIsPulledIn) {
    struct Case { float start; float bound; };
    // 40 lies above the upper bound of 20 and 0.2 below the lower bound of 0.6, so both ends of
    // the range are tried.
    for (const Case& k : {Case{40.0f, 20.0f}, Case{0.2f, 0.6f}}) {
        GameObject* target = world.CreateObject("Target");
        maxCamera* c = Make(Vec3(0, 0, -k.start), math::Identity(), target);
        world.Frame(1.0f / 60.0f);
        const float first = c->currentDistance;
        EXPECT_GT(std::fabs(first - k.start), 0.0f) << "moves in the first frame";
        // The distance is eased towards the bound and not set at once, so it gets five seconds of
        // frames to settle.
        world.RunFrames(300, 1.0f / 60.0f);
        EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(0)), k.bound, 1e-3f) << k.start;
        EXPECT_FLOAT_EQ(c->desiredDistance, k.bound);
        Destroy(&c->gameObject());
        Destroy(target);
        world.Frame(1.0f / 60.0f);
    }
}

TEST_F(MaxCameraTest, PitchStaysWithinTheLimitsHoweverFarTheMouseIsDragged) {
    GameObject* target = world.CreateObject("Target");
    maxCamera* c = Make(Vec3(0, 0, -5), math::Identity(), target);
    world.Frame(1.0f / 60.0f);
    // The button and the Alt key stay down for the whole test, so each mouse motion below turns
    // the camera.
    world.input().SetMouseButton(2, true);
    world.input().SetKey(Key::LeftAlt, true);
    // The sign changes from round to round, so the pitch is dragged from one limit to the other
    // and back.
    for (float drag : {-5000.0f, 5000.0f, -30000.0f}) {
        for (int i = 0; i < 20; ++i) {
            world.input().AddMouseMotion(Vec2(300.0f, drag));
            world.Frame(1.0f / 60.0f);
            EXPECT_GE(c->yDeg, -80.0f);
            EXPECT_LE(c->yDeg, 80.0f);
        }
        EXPECT_FLOAT_EQ(std::fabs(c->yDeg), 80.0f) << "pinned at the limit it was dragged past";
    }
    // -400 + 360 = -40, which already lies between the limits; in the same way 370 - 360 = 10
    // below.
    EXPECT_EQ(maxCamera::ClampAngle(-400.0f, -80.0f, 80.0f), -40.0f) << "wraps once, then clamps";
    EXPECT_EQ(maxCamera::ClampAngle(370.0f, -80.0f, 80.0f), 10.0f);
}

TEST_F(MaxCameraTest, TheWheelZoomsWithinTheBounds) {
    GameObject* target = world.CreateObject("Target");
    maxCamera* c = Make(Vec3(0, 0, -5), math::Identity(), target);
    world.Frame(1.0f / 60.0f);
    for (int i = 0; i < 200; ++i) {
        world.input().AddScroll(-30.0f);  // out
        world.Frame(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(c->desiredDistance, 20.0f);
    for (int i = 0; i < 400; ++i) {
        world.input().AddScroll(30.0f);  // in
        world.Frame(1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(c->desiredDistance, 0.6f);
    // The position follows the desired distance with easing, hence a wider tolerance here than for
    // the desired value itself.
    EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(0)), 0.6f, 1e-2f);
}

}  // namespace
