// The chase view's rear view: it turns to look back over the vehicle's back
// end after half a second of reversing, and back after driving forward; never
// for a tap, while standing, while rolling back by itself or with the saved
// switch off; smoothly, and in front of the walls as the chase view is.
#include <algorithm>
#include <cmath>
#include <string>

#include "drive_fixture.h"
#include "platform/prefs_store.h"

namespace ym::test {
namespace {

class RearViewTest : public DriveTest {
protected:
    Car car;
    DriveCamera* camera = nullptr;

    // The saved switch as the settings panel leaves it: -1 absent, else the stored value.
    void Start(int rear_view_off = -1) {
        if (rear_view_off >= 0) PrefsStore::Of(world).SetInt(DriveCamera::kRearViewOffKey, rear_view_off);
        car = MakeCar();
        Drive::RegisterPlayerVehicle(car.drive);
        camera = world.CreateObject("Main Camera")->AddComponent<DriveCamera>();
        Seconds(1);  // settled behind the vehicle
    }
    void Reverse() { car.controls() = VehicleControls{0.0f, 1.0f, 0.0f, false}; }
    void Forward() { car.controls() = VehicleControls{1.0f, 0.0f, 0.0f, false}; }
    void LetGo() { car.controls() = VehicleControls{}; }

    Vec3 Heading() const { return car.object->transform().forward(); }
    // How the camera looks along the vehicle's heading on the ground: 1 straight ahead, -1 straight back.
    float LookAlongHeading() const {
        Vec3 f = camera->transform().forward();
        f.y = 0.0f;
        return glm::dot(glm::normalize(f), Heading());
    }
    // Where the camera stands along the heading from the vehicle: negative behind it.
    float StandsAlongHeading() const { return glm::dot(camera->transform().position() - car.position(), Heading()); }
    void Frame() { world.Frame(1.0f / 60.0f); }
};

TEST_F(RearViewTest, TurnsHalfASecondIntoReversingAndBackHalfASecondIntoDrivingForward) {
    Start();
    EXPECT_GT(LookAlongHeading(), 0.95f);
    EXPECT_LT(StandsAlongHeading(), -camera->chaseDistance + 0.5f);

    Reverse();
    double reversing_since = -1, turned_at = -1;
    for (int i = 0; i < 60 * 3 && turned_at < 0; ++i) {
        Frame();
        if (reversing_since < 0 && car.drive->forward_speed() < -camera->rearViewMoving) reversing_since = world.time();
        if (camera->looking_back()) turned_at = world.time();
    }
    ASSERT_GE(reversing_since, 0.0) << "the truck never reversed";
    ASSERT_GE(turned_at, 0.0) << "the view never turned";
    EXPECT_NEAR(turned_at - reversing_since, 0.5, 1.5 / 60.0);

    // The swing: no jump, the camera round the side and then above the front, looking back.
    Vec3 last = camera->transform().position();
    float biggest_move = 0.0f, biggest_turn = 0.0f;
    Quat last_rotation = camera->transform().rotation();
    for (int i = 0; i < 120; ++i) {
        Frame();
        biggest_move = std::max(biggest_move, glm::distance(camera->transform().position(), last));
        biggest_turn = std::max(biggest_turn, math::Angle(camera->transform().rotation(), last_rotation));
        last = camera->transform().position();
        last_rotation = camera->transform().rotation();
    }
    EXPECT_LT(biggest_move, 0.6f);   // about 20 m in 0.8 s at most, spread over the frames
    EXPECT_LT(biggest_turn, 12.0f);  // degrees a frame
    EXPECT_LT(LookAlongHeading(), -0.95f);
    EXPECT_GT(StandsAlongHeading(), camera->chaseDistance - 1.0f);
    EXPECT_GT(camera->transform().position().y - car.position().y, camera->chaseHeight);

    // Stopping holds the view: the same pedal from a stand is more reversing.
    LetGo();
    car.drive->set_speed(0.0f);
    Seconds(2);
    EXPECT_TRUE(camera->looking_back());

    // Driving forward: still looking back a little under half a second in, turned after it, and glided home.
    Forward();
    double forward_since = -1;
    turned_at = -1;
    for (int i = 0; i < 60 * 3 && turned_at < 0; ++i) {
        Frame();
        if (forward_since < 0 && car.drive->forward_speed() > camera->rearViewMoving) forward_since = world.time();
        if (forward_since >= 0 && !camera->looking_back()) turned_at = world.time();
    }
    ASSERT_GE(turned_at, 0.0) << "the view never turned back";
    EXPECT_NEAR(turned_at - forward_since, 0.5, 1.5 / 60.0);
    Seconds(2);
    EXPECT_GT(LookAlongHeading(), 0.95f);
    EXPECT_LT(StandsAlongHeading(), -camera->chaseDistance + 1.5f);
}

// A feathered pedal, as many players keep a slow speed backwards: held to get
// going, then let go one frame in four; the held time of the move adds up
// (about a frame either way: the camera reads the pedal of the last physics step).
TEST_F(RearViewTest, AFeatheredPedalTurnsItOnceItsHeldTimeReachesHalfASecond) {
    Start();
    float held = 0.0f;
    for (int i = 0; i < 60 * 6 && !camera->looking_back(); ++i) {
        const bool pressed = i < 24 || i % 4 != 0;
        if (pressed) {
            Reverse();
        } else {
            LetGo();
        }
        if (pressed && car.drive->forward_speed() < -camera->rearViewMoving) held += 1.0f / 60.0f;
        Frame();
        if (!camera->looking_back()) {
            ASSERT_LT(held, camera->rearViewDelay + 3.0f / 60.0f) << "frame " << i;
        }
    }
    EXPECT_TRUE(camera->looking_back());
    EXPECT_GT(held, camera->rearViewDelay - 3.0f / 60.0f);
    EXPECT_LT(car.drive->forward_speed(), -camera->rearViewMoving);  // still on the way back
}

struct StaysCase {
    const char* name;
    int rear_view_off;   // the saved switch: -1 absent
    float brake_seconds; // how long the pedal is held (reversing once the truck stands)
    float rolling_back;  // km/h the truck is set rolling backwards at, pedals off; 0: none
};
void PrintTo(const StaysCase& c, std::ostream* os) { *os << c.name; }

class RearViewStaysAhead : public RearViewTest, public ::testing::WithParamInterface<StaysCase> {};

TEST_P(RearViewStaysAhead, TheWholeTime) {
    const StaysCase& c = GetParam();
    Start(c.rear_view_off);
    if (c.rolling_back != 0.0f) car.drive->set_speed(-c.rolling_back);
    float worst = 1.0f;
    for (int i = 0; i < 60 * 4; ++i) {
        if (static_cast<float>(i) < c.brake_seconds * 60.0f)
            Reverse();
        else
            LetGo();
        Frame();
        worst = std::min(worst, LookAlongHeading());
        ASSERT_FALSE(camera->looking_back()) << "frame " << i;
    }
    EXPECT_GT(worst, 0.95f);
    if (c.brake_seconds > 1.0f) {
        EXPECT_LT(car.drive->forward_speed(), -5.0f);  // it did reverse
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RearViewStaysAhead,
    ::testing::Values(StaysCase{"switched off, reversing 4 s", 1, 4.0f, 0.0f},
                      StaysCase{"switched off by any value but 0", 7, 4.0f, 0.0f},
                      StaysCase{"a tap of 0.3 s on the pedal", -1, 0.3f, 0.0f},
                      StaysCase{"a tap with the switch on", 0, 0.3f, 0.0f},
                      StaysCase{"standing with no pedal", -1, 0.0f, 0.0f},
                      StaysCase{"rolling back by itself", -1, 0.0f, 8.0f}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The switch is read whenever the camera is enabled.
TEST_F(RearViewTest, FollowsTheSavedSwitchAtEachEnabling) {
    Start();
    EXPECT_TRUE(camera->rearView);
    PrefsStore::Of(world).SetInt(DriveCamera::kRearViewOffKey, 1);
    camera->set_enabled(false);
    camera->set_enabled(true);
    EXPECT_FALSE(camera->rearView);
    PrefsStore::Of(world).SetInt(DriveCamera::kRearViewOffKey, 0);
    camera->set_enabled(false);
    camera->set_enabled(true);
    EXPECT_TRUE(camera->rearView);
}

// Looking back, a wall ahead of the vehicle pulls the camera in front of it as
// one behind does for the chase view: the swing never eases through it.
TEST_F(RearViewTest, LookingBackStaysOnTheVehiclesSideOfAWallAhead) {
    Start();
    GameObject* wall = world.CreateObject("Wall");
    const float wall_z = car.position().z + 3.8f;  // its face 0.35 m before the truck's front
    wall->transform().set_position(Vec3(car.position().x, 3, wall_z));
    wall->AddComponent<BoxCollider>()->size = Vec3(30, 10, 0.5f);
    Reverse();
    for (int i = 0; i < 60 * 3; ++i) {
        Frame();
        // The truck moves away from the wall: the camera never stands beyond it.
        ASSERT_LT(camera->transform().position().z, wall_z - 0.25f) << "frame " << i;
    }
    EXPECT_TRUE(camera->looking_back());
    EXPECT_LT(LookAlongHeading(), -0.9f);
}

}  // namespace
}  // namespace ym::test
