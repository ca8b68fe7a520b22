/*
 * Checks how a camera maps between world and screen points, and which camera Camera::main()
 * answers with. Each test starts with a fresh world holding one tagged camera, then moves it,
 * switches it off, destroys it or adds rivals before asking again. Camera::main() takes no world:
 * it answers for the current one, which the last test switches with World::CurrentScope. The
 * camera pointers kept here belong to objects in a world, so they must not be used once that
 * object is destroyed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/engine.h"

using namespace ym;

namespace {

struct CameraTest : ::testing::Test {
    void SetUp() override {
        world.NewScene("S");
        // A 16:9 screen; the right-edge case in the table below multiplies by the same 16/9, so
        // the two must change together.
        world.app().screen_width = 1920;
        world.app().screen_height = 1080;
        GameObject* o = world.CreateObject("Main Camera");
        o->set_tag("MainCamera");
        camera = o->AddComponent<Camera>();
    }
    World world;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, WorldToScreenTable) {
    camera->transform().set_position(Vec3(0, 2, -10));
    struct Case { const char* what; Vec3 world; Vec3 screen; };
    // Half the view's height per unit of distance, about 0.577. At distance 10 the top edge is
    // 5.77 above the axis and the right edge 5.77 * 16/9 = 10.26 to the side, so the point 1 to
    // the right and 10 behind lands at 960 - 960 / 10.26, about 866.5.
    const float half_h = std::tan(30.0f * math::kDeg2Rad);  // 60 degree field of view
    const Case cases[] = {
        {"straight ahead: the centre, z the distance", {0, 2, 10}, {960, 540, 20}},
        {"on the top edge", {0, 2 + 10 * half_h, 0}, {960, 1080, 10}},
        {"on the right edge", {10 * half_h * 16 / 9.0f, 2, 0}, {1920, 540, 10}},
        // Behind the camera the point mirrors through the centre and z turns negative,
        // which the indicators use to pin their arrow to the screen edge.
        {"behind and to the right", {1, 2, -20}, {960 - 1 / (10 * half_h * 16 / 9.0f) * 960, 540, -10}},
    };
    for (const Case& c : cases) {
        const Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.05f) << c.what;
        EXPECT_NEAR(s.y, c.screen.y, 0.05f) << c.what;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f) << c.what;
    }
}

TEST_F(CameraTest, ScreenToWorldUndoesWorldToScreenForATurnedCamera) {
    camera->transform().SetPositionAndRotation(Vec3(3, 5, -2), math::Euler(20, 135, 0));
    const Vec3 points[] = {{0, 0, 0}, {10, 1, 4}, {-3, 8, -12}};
    for (const Vec3& p : points) {
        // The way back needs the z that WorldToScreenPoint gives, since x and y alone name a whole
        // ray. The origin lies behind this camera, so the round trip is also checked for a
        // negative z.
        const Vec3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
        EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), camera);
    GameObject* other = world.CreateObject("Other");
    auto* untagged = other->AddComponent<Camera>();
    camera->set_enabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is never the main one";
    other->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), untagged);
    // The object's active state and the component's enabled state are separate switches, and
    // either one takes a camera out of the running.
    other->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, TheKeptMainCameraFollowsCamerasComingAndGoing) {
    // Each change alters the world and returns the camera expected afterwards. The steps run in
    // order on one world, each starting from what the last one left, so they can't be reordered.
    struct Step { const char* what; std::function<Camera*()> change; };
    Camera* later = nullptr;
    const Step steps[] = {
        {"the one tagged camera", [&] { return camera; }},
        {"destroyed: no main camera, not a stale pointer", [&] {
             world.Destroy(&camera->gameObject());
             // The frame lets the destruction take effect before the question is asked. From here
             // on the fixture's camera pointer is dead, and the later steps use only `later`.
             world.Frame(1.0f / 60.0f);
             return nullptr;
         }},
        {"a camera made after a miss is found", [&] {
             GameObject* o = world.CreateObject("Later");
             o->set_tag("MainCamera");
             later = o->AddComponent<Camera>();
             return later;
         }},
        {"its tag taken away", [&] {
             later->gameObject().set_tag("Untagged");
             return nullptr;
         }},
        {"tagged again", [&] {
             later->gameObject().set_tag("MainCamera");
             return later;
         }},
        {"an earlier-loaded camera enabled again comes first", [&] {
             GameObject* o = world.FindRoot("Later");
             o->SetActive(false);
             GameObject* first = world.CreateObject("First");
             first->set_tag("MainCamera");
             auto* c = first->AddComponent<Camera>();
             c->set_enabled(false);
             // Both candidates are out at this point: one sits on an inactive object, the other is
             // disabled.
             EXPECT_EQ(Camera::main(), nullptr);
             o->SetActive(true);
             EXPECT_EQ(Camera::main(), later);
             c->set_enabled(true);
             return later;  // "Later" was made first and stays first in load order
         }},
    };
    for (const Step& s : steps) {
        Camera* expected = s.change();
        EXPECT_EQ(Camera::main(), expected) << s.what;
        // The second question changes nothing in between, so an answer remembered from the first
        // one is tested too, including a remembered "none".
        EXPECT_EQ(Camera::main(), expected) << s.what << " (asked again)";
    }
}

TEST_F(CameraTest, EachWorldKeepsItsOwnMainCamera) {
    World other;
    Camera* theirs = nullptr;
    {
        World::CurrentScope scope(other);
        other.NewScene("S");
        GameObject* o = other.CreateObject("Main Camera");
        o->set_tag("MainCamera");
        theirs = o->AddComponent<Camera>();
        EXPECT_EQ(Camera::main(), theirs);
    }
    World::CurrentScope scope(world);
    EXPECT_EQ(Camera::main(), camera);
}

}  // namespace
