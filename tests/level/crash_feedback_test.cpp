// A crash of the player's vehicle shakes the level camera and flashes the screen.
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "presentation/crash_flash.h"
#include "presentation/crash_shake.h"

using namespace ym;
using namespace ym::test;

namespace {

class CrashFeedbackTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        extra = [this](World& w) {
            GameObject* cam = w.CreateObject("Main Camera");
            shake = cam->AddComponent<CrashShake>();
            GameObject* f = w.CreateObject("CrashFlash");
            image = f->AddComponent<Image>();
            shake->flash.Reset(f->AddComponent<CrashFlash>());
        };
        StartPlay();
        manager->StartTimer();
        world.Frame(frame);
        world.RunSeconds(0.5, frame);
    }
    CrashShake* shake = nullptr;
    Image* image = nullptr;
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
    world.RunSeconds(shake->duration + 0.1, frame);
    EXPECT_FALSE(shake->shaking());
    EXPECT_FALSE(image->enabled());
}

TEST_F(CrashFeedbackTest, DrivingIntoADropIsNoCrashAndDoesNotShake) {
    Box(world, "Cliff", tags::GameOverTrigger, Vec3(0, 1, 0), Vec3(12, 4, 12), true);
    ASSERT_TRUE(RunUntil([&] { return Count("YOU  JUST  CRASHED!") >= 1; }, 0.5));
    for (int i = 0; i < 10; ++i) {
        world.Frame(frame);
        EXPECT_FALSE(shake->shaking());
        EXPECT_FALSE(image->enabled());
    }
}

}  // namespace
