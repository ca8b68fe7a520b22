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
    // Chase: behind and above, looking slightly down at the vehicle.
    const Vec3 back = CameraPos() - car.position();
    EXPECT_NEAR(glm::dot(back, -car.object->transform().forward()), camera->chaseDistance, 0.5f);
    EXPECT_NEAR(back.y, camera->chaseHeight, 0.5f);
    EXPECT_LT(camera->transform().forward().y, -0.1f);
    EXPECT_GT(camera->transform().forward().y, -0.4f);

    // Keyboard C and the gamepad's Y step through the views, as NextView does.
    world.input().SetKey(Key::C, true);
    world.Frame(1.0f / 60.0f);
    world.input().SetKey(Key::C, false);
    EXPECT_EQ(camera->view, CameraView::Near);
    Seconds(0.1);  // held or not, one press is one step
    EXPECT_EQ(camera->view, CameraView::Near);
    // Near: on the vehicle, looking where it heads.
    EXPECT_LT(glm::distance(CameraPos(), car.position()), 4.0f);
    EXPECT_GT(glm::dot(camera->transform().forward(), car.object->transform().forward()), 0.99f);

    world.input().SetPadButton(PadButton::Y, true);
    world.Frame(1.0f / 60.0f);
    world.input().SetPadButton(PadButton::Y, false);
    EXPECT_EQ(camera->view, CameraView::TopDown);
    Seconds(2);
    // Top-down: straight above, the vehicle's front towards the top of the screen.
    const Vec3 above = CameraPos() - car.position();
    EXPECT_NEAR(above.y, camera->topDownHeight, 0.5f);
    EXPECT_LT(glm::length(Vec3(above.x, 0, above.z)), 0.5f);
    EXPECT_LT(camera->transform().forward().y, -0.99f);
    EXPECT_GT(glm::dot(camera->transform().up(), car.object->transform().forward()), 0.99f);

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

TEST_F(DriveCameraTest, ChaseViewStaysInFrontOfFixedCollidersOnly) {
    Seconds(1);
    const Vec3 pivot = car.position() + Vec3(0, camera->lookHeight, 0);
    const Vec3 free_spot = CameraPos();
    const float free_range = glm::distance(free_spot, pivot);
    // A moving body in the way (a passing car) does not pull the camera in: it would jump.
    GameObject* crate = world.CreateObject("Crate");
    crate->transform().set_position(car.position() + Vec3(0, 2.2f, -4.0f));
    crate->AddComponent<BoxCollider>()->size = Vec3(6, 1.5f, 0.5f);
    crate->AddComponent<Rigidbody>()->isKinematic = true;
    Seconds(0.5);
    EXPECT_NEAR(glm::distance(CameraPos(), pivot), free_range, 0.2f);
    crate->SetActive(false);

    // A wall 4 m behind the vehicle, higher than the camera: the camera stands just in front of it.
    GameObject* wall = world.CreateObject("Wall");
    const float wall_z = car.position().z - 4.0f;
    wall->transform().set_position(Vec3(car.position().x, 3, wall_z));
    wall->AddComponent<BoxCollider>()->size = Vec3(20, 6, 0.5f);
    world.Frame(1.0f / 60.0f);  // at once, not eased through the wall
    EXPECT_GT(CameraPos().z, wall_z + 0.25f);
    Seconds(1);
    EXPECT_GT(CameraPos().z, wall_z + 0.25f);
    EXPECT_LT(CameraPos().z, car.position().z);
    Vec3 to_car = glm::normalize(pivot - CameraPos());
    EXPECT_GT(glm::dot(camera->transform().forward(), to_car), 0.99f);

    // Wall gone: back out to the chase distance, gliding rather than jumping.
    wall->SetActive(false);
    Vec3 last = CameraPos();
    float biggest = 0;
    for (int i = 0; i < 180; ++i) {
        world.Frame(1.0f / 60.0f);
        biggest = std::max(biggest, glm::distance(CameraPos(), last));
        last = CameraPos();
    }
    EXPECT_NEAR(glm::distance(CameraPos(), free_spot), 0.0f, 0.2f);
    EXPECT_LT(biggest, 0.5f);
}

}  // namespace
}  // namespace ym::test
