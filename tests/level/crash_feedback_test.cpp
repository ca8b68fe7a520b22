// A crash of the player's vehicle shakes the level camera and flashes the screen.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "presentation/crash_flash.h"
#include "presentation/crash_shake.h"

using namespace ym;
using namespace ym::test;

namespace {

// Both effects are built into the level before play starts, and the truck has settled before a
// test begins. SetUp hands over half a second into the countdown.
class CrashFeedbackTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Assigned before StartPlay so that the objects are part of the level when it is played.
        extra = [this](World& w) {
            GameObject* cam = w.CreateObject("Main Camera");
            auto* s = cam->AddComponent<CrashShake>();
            // Over before the level ends, half a second after the crash.
            s->duration = 0.3f;
            GameObject* f = w.CreateObject("CrashFlash");
            image.Reset(f->AddComponent<Image>());
            auto* flash = f->AddComponent<CrashFlash>();
            flash->duration = 0.3f;
            // The shake holds the link to the flash, which is how one crash sets off both.
            s->flash.Reset(flash);
            shake.Reset(s);
        };
        StartPlay();
        manager->StartTimer();
        world.Frame(frame);
        world.RunSeconds(0.5, frame);
    }
    Ref<CrashShake> shake;  // gone with the level once it has failed
    Ref<Image> image;
};

TEST_F(CrashFeedbackTest, AnObstacleHitShakesTheCameraAndFlashesTheScreenForAMoment) {
    EXPECT_FALSE(shake->shaking());
    EXPECT_FALSE(image->enabled());
    Box(world, "Rock", tags::Obstacle, Vec3(1.6f, 0.6f, 0.0f), Vec3(1.0f, 0.6f, 1.0f));
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 1; }, 0.5));
    world.Frame(frame);
    EXPECT_TRUE(shake->shaking());
    EXPECT_GT(glm::length(shake->offset()), 0.0f);
    EXPECT_TRUE(image->enabled());
    // One frame plus 0.4 s outlasts the 0.3 s effects but ends before the fail scene replaces the
    // level at 0.5 s.
    world.RunSeconds(0.4, frame);
    ASSERT_TRUE(shake.get() && image.get()) << "the level is still there";
    EXPECT_FALSE(shake->shaking());
    EXPECT_FALSE(image->enabled());
}

// The drop logs the same line as an obstacle hit, so the message cannot tell the two apart.
// Checking after each of ten frames catches even a brief shake.
TEST_F(CrashFeedbackTest, DrivingIntoADropIsNoCrashAndDoesNotShake) {
    Box(world, "Cliff", tags::GameOverTrigger, Vec3(0, 1, 0), Vec3(12, 4, 12), true);
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 1; }, 0.5));
    for (int i = 0; i < 10; ++i) {
        world.Frame(frame);
        ASSERT_TRUE(shake.get() && image.get());
        EXPECT_FALSE(shake->shaking());
        EXPECT_FALSE(image->enabled());
    }
}

}  // namespace
