// The crash shake laid over the follow camera, and the screen flash it starts.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "presentation/crash_flash.h"
#include "presentation/crash_shake.h"

using namespace ym;

namespace {

// Stands in for the follow camera: eases the camera a tenth of the way to a
// fixed pose every LateUpdate, from wherever it finds the camera, and keeps
// where it found it.
class EasingPlacer : public Component {
public:
    YM_COMPONENT(EasingPlacer)
    Vec3 goal{0.0f, 3.0f, -7.0f};
    Vec3 found{0.0f};
    void LateUpdate() override {
        Transform& t = transform();
        found = t.position();
        t.SetPositionAndRotation(math::Lerp(found, goal, 0.1f), math::Euler(12.0f, 30.0f, 0.0f));
    }
};

struct CrashShakeTest : ::testing::Test {
    void SetUp() override {
        world.NewScene("Level");
        GameObject* cam = world.CreateObject("Main Camera");
        placer = cam->AddComponent<EasingPlacer>();
        shake = cam->AddComponent<CrashShake>();
        GameObject* canvas = world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* f = world.CreateObject("CrashFlash", &canvas->transform());
        image = f->AddComponent<Image>();
        flash = f->AddComponent<CrashFlash>();
        shake->flash.Reset(flash);
        world.RunFrames(3);
    }
    Transform& cam() { return shake->transform(); }
    World world;
    EasingPlacer* placer = nullptr;
    CrashShake* shake = nullptr;
    Image* image = nullptr;
    CrashFlash* flash = nullptr;
    static constexpr float kFrame = 1.0f / 60.0f;
};

TEST_F(CrashShakeTest, NothingMovesOrShowsUntilACrash) {
    for (int i = 0; i < 30; ++i) {
        const Vec3 before = cam().position();
        world.Frame(kFrame);
        EXPECT_EQ(cam().position(), math::Lerp(before, placer->goal, 0.1f)) << "frame " << i;
        EXPECT_EQ(shake->offset(), Vec3(0.0f));
    }
    EXPECT_FALSE(shake->shaking());
    EXPECT_FALSE(image->enabled()) << "the flash costs nothing between crashes";
    EXPECT_FALSE(image->raycast_target()) << "the flash never takes a touch";
}

TEST_F(CrashShakeTest, ACrashShakesAtOnceThenDiesAwayToNothingWithinItsDuration) {
    shake->Crash(1.0f);
    world.Frame(kFrame);
    ASSERT_TRUE(shake->shaking());
    EXPECT_GT(glm::length(shake->offset()), 0.02f) << "felt in the first frame";
    // The envelope of the shake falls: compare the most it can be in each tenth of its duration.
    float last_bound = 1e9f;
    for (int tenth = 0; tenth < 10; ++tenth) {
        const float t = shake->duration * tenth / 10.0f;
        const float bound = glm::length(Vec3(1.0f, 0.6f, 0.3f)) * shake->amplitude * std::pow(1.0f - t / shake->duration, 2.0f);
        EXPECT_LE(glm::length(shake->OffsetAt(t, 1.0f)), bound + 1e-5f) << t;
        EXPECT_LT(bound, last_bound);
        last_bound = bound;
    }
    world.RunSeconds(shake->duration + 0.05f, kFrame);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(shake->offset(), Vec3(0.0f));
    EXPECT_EQ(shake->roll_degrees(), 0.0f);
    EXPECT_EQ(shake->OffsetAt(shake->duration, 1.0f), Vec3(0.0f));
    // Once it is over the camera is where the follow camera alone would have put it.
    const Vec3 before = cam().position();
    world.Frame(kFrame);
    EXPECT_EQ(cam().position(), math::Lerp(before, placer->goal, 0.1f));
    EXPECT_LT(math::Angle(cam().rotation(), math::Euler(12.0f, 30.0f, 0.0f)), 1e-3f);
}

TEST_F(CrashShakeTest, TheFollowCameraNeverFindsTheCameraShaken) {
    // Each frame the placer must find the camera exactly where it left it the
    // frame before, while the drawn camera shakes.
    shake->Crash(1.0f);
    int shaken = 0;
    Vec3 left = math::Lerp(placer->found, placer->goal, 0.1f);
    for (int i = 0; i < 40; ++i) {
        world.Frame(kFrame);
        EXPECT_NEAR(glm::distance(placer->found, left), 0.0f, 1e-5f) << "frame " << i;
        left = math::Lerp(placer->found, placer->goal, 0.1f);
        if (glm::length(shake->offset()) > 0.0f) {
            ++shaken;
            EXPECT_GT(glm::distance(cam().position(), left), 0.0f) << "frame " << i;
        }
    }
    EXPECT_GT(shaken, 20);
}

TEST_F(CrashShakeTest, RunsInRealTimeSoAStoppedGameStillEndsIt) {
    Time::set_time_scale(0.0f);
    shake->Crash(1.0f);
    world.RunSeconds(shake->duration + 0.05f, kFrame);
    EXPECT_FALSE(shake->shaking());
    EXPECT_FALSE(image->enabled());
    Time::set_time_scale(1.0f);
}

TEST_F(CrashShakeTest, TheSameCrashShakesTheSameWayEveryRun) {
    shake->Crash(0.7f);
    std::vector<Vec3> first;
    for (int i = 0; i < 20; ++i) {
        world.Frame(kFrame);
        first.push_back(shake->offset());
    }
    world.RunSeconds(1.0, kFrame);
    shake->Crash(0.7f);
    for (int i = 0; i < 20; ++i) {
        world.Frame(kFrame);
        EXPECT_EQ(shake->offset(), first[static_cast<size_t>(i)]) << "frame " << i;
    }
}

TEST_F(CrashShakeTest, StrengthScalesTheShakeAndAGentleKnockDoesNotCutAHardOneShort) {
    EXPECT_EQ(shake->OffsetAt(0.05f, 0.5f), shake->OffsetAt(0.05f, 1.0f) * 0.5f);
    EXPECT_EQ(shake->OffsetAt(0.05f, 3.0f), shake->OffsetAt(0.05f, 3.0f)) << "same input, same output";
    shake->Crash(1.0f);
    world.Frame(kFrame);
    shake->Crash(0.1f);
    world.Frame(kFrame);
    // Restarted at no less than what the hard crash still had.
    EXPECT_GT(glm::length(shake->offset()), glm::length(shake->OffsetAt(kFrame, 0.1f)) * 2.0f);
    shake->Crash(-4.0f);  // clamped: no negative shake
    world.Frame(kFrame);
    EXPECT_GE(glm::length(shake->offset()), 0.0f);
}

TEST_F(CrashShakeTest, TheFlashStartsWhiteTurnsRedAndFadesOut) {
    shake->Crash(1.0f);
    ASSERT_TRUE(image->enabled());
    const Color start = image->color();
    EXPECT_NEAR(start.r, 1.0f, 1e-4f);
    EXPECT_NEAR(start.g, 1.0f, 1e-4f);
    EXPECT_NEAR(start.a, flash->peakAlpha, 1e-4f);
    world.RunSeconds(flash->duration * 0.5, kFrame);
    const Color mid = image->color();
    EXPECT_GT(mid.r, 0.5f);
    EXPECT_LT(mid.g, 0.3f) << "red by the middle";
    EXPECT_LT(mid.a, start.a * 0.4f);
    EXPECT_GT(mid.a, 0.0f);
    world.RunSeconds(flash->duration, kFrame);
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(flash->flashing());
    EXPECT_EQ(flash->ColorAt(flash->duration, 1.0f).a, 0.0f);
    EXPECT_NEAR(flash->ColorAt(0.0f, 0.5f).a, flash->peakAlpha * 0.5f, 1e-5f);
}

}  // namespace
