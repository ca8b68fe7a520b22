// The follow camera: views, and smooth motion at any time scale.
#include <algorithm>
#include <cmath>

#include "drive_fixture.h"

namespace ym::test {
namespace {

class DriveCameraTest : public DriveTest {
protected:
    Car car;
    DriveCamera* camera = nullptr;
    void SetUp() override {
        DriveTest::SetUp();
        car = MakeCar();
        Drive::RegisterPlayerVehicle(car.drive);
        camera = world.CreateObject("Main Camera")->AddComponent<DriveCamera>();
    }
    Vec3 CameraPos() const { return camera->transform().position(); }
};

TEST_F(DriveCameraTest, NextViewCyclesAndCinematicIsAFixedSpotWatchingTheVehicle) {
    Seconds(1);
    EXPECT_EQ(camera->view, CameraView::Chase);
    camera->NextView();
    EXPECT_EQ(camera->view, CameraView::Near);
    Seconds(0.1);
    // Near: on the vehicle, looking where it heads.
    EXPECT_LT(glm::distance(CameraPos(), car.position()), 4.0f);
    EXPECT_GT(glm::dot(camera->transform().forward(), car.object->transform().forward()), 0.99f);
    camera->NextView();
    EXPECT_EQ(camera->view, CameraView::Cinematic);
    camera->NextView();
    EXPECT_EQ(camera->view, CameraView::Chase);

    camera->SwitchToCinematic();
    Seconds(0.1);
    const Vec3 spot = CameraPos();
    camera->SwitchToCinematic();  // asked again, as the parking wall does: no jump
    car.controls().throttle = 1;
    Seconds(1);
    EXPECT_EQ(CameraPos(), spot);
    Vec3 to_car = glm::normalize(car.position() + Vec3(0, camera->lookHeight, 0) - spot);
    EXPECT_GT(glm::dot(camera->transform().forward(), to_car), 0.98f);
    Seconds(6);  // far past the spot: a new one ahead
    EXPECT_NE(CameraPos(), spot);
    EXPECT_LT(glm::distance(CameraPos(), car.position()), camera->cinematicRange + 15.0f);
}

struct ScaleCase {
    float time_scale;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << "time scale " << c.time_scale; }

class DriveCameraSmoothness : public DriveCameraTest, public ::testing::WithParamInterface<ScaleCase> {};

// Frames of 1/60 s against steps of 1/50 s (scaled) fall unevenly; the camera
// must still move by nearly the same amount every frame while the truck cruises.
TEST_P(DriveCameraSmoothness, MovesEvenlyFrameToFrame) {
    Seconds(1);
    car.controls().throttle = 1;
    Seconds(8);  // near top speed
    car.controls().throttle = 0.6f;
    world.set_time_scale(GetParam().time_scale);
    Seconds(3);
    std::vector<float> moves;
    Vec3 last = CameraPos();
    for (int i = 0; i < 120; ++i) {
        world.Frame(1.0f / 60.0f);
        moves.push_back(glm::distance(CameraPos(), last));
        last = CameraPos();
    }
    float mean = 0;
    for (float m : moves) mean += m;
    mean /= moves.size();
    ASSERT_GT(mean, 0.05f);
    float worst = 0;
    for (size_t i = 1; i < moves.size(); ++i) worst = std::max(worst, std::fabs(moves[i] - moves[i - 1]));
    EXPECT_LT(worst, 0.05f * mean) << "time scale " << GetParam().time_scale;
}

INSTANTIATE_TEST_SUITE_P(TimeScales, DriveCameraSmoothness,
                         ::testing::Values(ScaleCase{1.0f}, ScaleCase{0.5f}, ScaleCase{0.37f}));

TEST_F(DriveCameraTest, StandsStillWhenPausedAfterSettling) {
    Seconds(1);
    car.controls().throttle = 1;
    Seconds(3);
    world.set_time_scale(0);
    Seconds(3);  // glides onto its place on real time
    const Vec3 settled = CameraPos();
    const Vec3 car_at = car.position();
    Seconds(1);
    EXPECT_LT(glm::distance(CameraPos(), settled), 1e-3f);
    EXPECT_EQ(car.position(), car_at);
}

}  // namespace
}  // namespace ym::test
