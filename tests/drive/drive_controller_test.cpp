// The driving controller on real Bullet: speed, stopping, engine kill, reset,
// steering, platforms and repeatability.
#include <cmath>
#include <cstring>
#include <map>

#include "drive_fixture.h"
#include "platform/time.h"

namespace ym::test {
namespace {

// Drives real vehicle prefabs in a physics world and compares speed, pose and distance with
// limits, mostly as bands rather than exact values. The fixture tests get a vehicle from MakeCar,
// usually let it settle for a second, then write its controls and advance the world in 1/60 s
// frames before measuring. Controls keep their last value until overwritten, so a test that
// changes from throttle to brake clears them first. The repeatability test stands apart: it builds
// its own world twice, so that nothing can carry over between the runs it compares.
struct SpeedCase {
    const char* name;
    const char* prefab;
    float min_top, max_top;   // km/h after half a minute flat out
    float min_at_5s;          // km/h five seconds after the start
};
// GoogleTest finds this overload by the argument's namespace and uses it to name the case in
// failure messages; otherwise it would print the struct's raw bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class DriveTopSpeed : public DriveTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(DriveTopSpeed, FullThrottleReachesAPlausibleSpeedAndDragEightStopsItShort) {
    Car car = MakeCar(GetParam().prefab);
    Seconds(1);  // settle on the suspension
    ASSERT_TRUE(car.drive->grounded());
    car.controls().throttle = 1;
    Seconds(5);
    EXPECT_GT(car.drive->speed(), GetParam().min_at_5s);
    Seconds(25);
    const float top = car.drive->speed();
    EXPECT_GT(top, GetParam().min_top);
    EXPECT_LT(top, GetParam().max_top);
    EXPECT_NEAR(car.drive->forward_speed(), top, 0.5f);  // straight ahead
    EXPECT_NEAR(car.position().x, 0.0f, 0.5f);
    EXPECT_GT(car.object->transform().up().y, 0.99f);

    // A zone brakes the vehicle: drag 8, foot off the throttle.
    car.controls().throttle = 0;
    // At 87 km/h the truck covers about 24 m each second, so the 5 m limit below demands that
    // nearly all the speed goes early in the two seconds, not just by their end.
    car.body->drag = 8;
    const float z0 = car.position().z;
    Seconds(2);
    EXPECT_LT(car.drive->speed(), 0.5f);
    EXPECT_LT(car.position().z - z0, 5.0f);
}

// The lambda turns the case name into the test's suffix, so names must be unique and hold only
// characters valid in a test name.
INSTANTIATE_TEST_SUITE_P(Vehicles, DriveTopSpeed,
                         ::testing::Values(SpeedCase{"Truck", kTruckPrefab, 80, 87, 35},
                                           SpeedCase{"Tractor", kTractorPrefab, 36, 39, 25}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTest, KillEngineStopsTheDriveUntilStarted) {
    Car car = MakeCar();
    Seconds(1);
    car.controls().throttle = 1;
    Seconds(4);
    car.drive->KillEngine();
    EXPECT_FALSE(car.drive->engineRunning);
    EXPECT_EQ(car.drive->fuelInput, 0.0f);
    float last = car.drive->speed();
    // Each pass needs a further loss of more than 0.5 km/h, so the truck must still be rolling in
    // the fifth second. Stopping sooner would fail the test as surely as not slowing down.
    for (int i = 0; i < 5; ++i) {  // throttle still held: nothing pushes any more
        Seconds(1);
        EXPECT_LT(car.drive->speed(), last - 0.5f);
        last = car.drive->speed();
    }
    // The throttle is still held and nothing here puts fuelInput back from 0, so StartEngine alone
    // has to bring the drive back.
    car.drive->StartEngine();
    Seconds(2);
    EXPECT_GT(car.drive->speed(), last + 5.0f);
}

TEST_F(DriveTest, FuelInputScalesTheDrive) {
    // Both trucks run in the same world, 40 m apart, so they go through the same steps without
    // touching and differ only in fuelInput.
    Car full = MakeCar(kTruckPrefab, Vec3(-20, 1, -1500));
    Car half = MakeCar(kTruckPrefab, Vec3(20, 1, -1500));
    half.drive->fuelInput = 0.5f;
    Seconds(1);
    full.controls().throttle = half.controls().throttle = 1;
    Seconds(2);
    EXPECT_NEAR(half.drive->speed() / full.drive->speed(), 0.5f, 0.1f);
}

TEST_F(DriveTest, SettingTheSpeedToZeroStopsTheVehicle) {
    Car car = MakeCar();
    Seconds(1);
    car.controls().throttle = 1;
    // Steering while accelerating gives the truck a turn rate, so that the check on angular
    // velocity has something to clear.
    car.controls().steer = 0.5f;
    Seconds(4);
    // Controls go first: a throttle still held would drive the truck off again during the second
    // in which it must stay within 5 cm.
    car.controls() = {};
    car.drive->set_speed(0);
    EXPECT_EQ(car.drive->speed(), 0.0f);
    EXPECT_EQ(glm::length(car.body->angular_velocity()), 0.0f);
    const Vec3 p = car.position();
    Seconds(1);
    EXPECT_LT(glm::distance(car.position(), p), 0.05f);

    car.drive->set_speed(36);  // along the heading
    EXPECT_NEAR(car.drive->forward_speed(), 36.0f, 0.01f);
}

TEST_F(DriveTest, ManualResetLevelsKeepsHeadingLowersBy03AndKeepsVelocity) {
    struct Case {
        const char* name;
        Vec3 tilt;  // euler angles put on by code before the reset
    };
    const Case cases[] = {{"upright", Vec3(0)}, {"on its side", Vec3(10, 0, 85)}, {"nose up", Vec3(-30, 0, 20)}};
    for (const Case& c : cases) {
        // A heading of 37 degrees makes a reset that simply returned to the identity rotation
        // fail.
        Car car = MakeCar(kTruckPrefab, Vec3(0, 1, -1500), math::Euler(0, 37, 0));
        Seconds(1);
        car.controls().throttle = 1;
        Seconds(3);
        car.controls() = {};
        Transform& t = car.object->transform();
        if (c.tilt != Vec3(0)) t.set_rotation(math::Euler(c.tilt.x, 37, c.tilt.z));
        // The heading is read back rather than taken as 37, because the upright case keeps the
        // rotation the drive left it with, which may have drifted slightly.
        const float heading = math::EulerAngles(t.rotation()).y;
        const Vec3 p = t.position();
        const Vec3 v = car.body->velocity();
        const Vec3 w = car.body->angular_velocity();
        // Guards the checks below: with a truck standing still, keeping the velocity would prove
        // nothing.
        ASSERT_GT(glm::length(v), 5.0f) << c.name;

        car.drive->ManualReset();
        EXPECT_FLOAT_EQ(t.position().x, p.x) << c.name;
        EXPECT_FLOAT_EQ(t.position().y, p.y - 0.3f) << c.name;
        EXPECT_FLOAT_EQ(t.position().z, p.z) << c.name;
        EXPECT_LT(math::Angle(t.rotation(), math::Euler(0, heading, 0)), 1e-3f) << c.name;
        // Exact equality is possible because no physics step has run since v and w were read.
        EXPECT_EQ(car.body->velocity(), v) << c.name;
        EXPECT_EQ(car.body->angular_velocity(), w) << c.name;
        // The next step starts from there, still moving.
        world.Frame(Time::fixed_delta_time());
        // One step lasts 0.02 s, so a truck doing 10 m/s along z should move 0.2 m. This shows
        // that the physics body took over the new pose instead of returning to the old one.
        EXPECT_NEAR(t.position().x, p.x + v.x * 0.02f, 0.02f) << c.name;
        EXPECT_NEAR(t.position().z, p.z + v.z * 0.02f, 0.02f) << c.name;
        EXPECT_GT(glm::length(car.body->velocity()), glm::length(v) * 0.9f) << c.name;
        // The next case spawns at the same place, so this truck is removed and a few frames pass
        // first.
        Destroy(car.object);
        Seconds(0.1);
    }
}

TEST_F(DriveTest, SteeringNarrowsWithSpeedAndTurnsRightForPositiveSteer) {
    Car car = MakeCar();
    Seconds(1);
    car.controls().steer = 1;
    Seconds(1);
    EXPECT_NEAR(car.drive->steer_angle(), car.drive->tuning.maxSteerAngle, 0.5f);
    car.controls().steer = 0;
    car.controls().throttle = 1;
    Seconds(20);
    car.controls().steer = 1;
    Seconds(1);
    // The expected angle runs linearly from maxSteerAngle at standstill to highSpeedSteerAngle at
    // topSpeed; at half the top speed it lies midway between them. The speed is read after the
    // turn has begun, since turning may change it.
    const float fraction = car.drive->speed() / car.drive->tuning.topSpeed;
    const float expected = car.drive->tuning.maxSteerAngle + (car.drive->tuning.highSpeedSteerAngle - car.drive->tuning.maxSteerAngle) * fraction;
    EXPECT_NEAR(car.drive->steer_angle(), expected, 1.5f);
    EXPECT_LT(car.drive->steer_angle(), car.drive->tuning.maxSteerAngle * 0.6f);
    EXPECT_GT(car.position().x, 0.5f);  // right is +x
}

TEST_F(DriveTest, BrakeStopsThenReversesAndTheHandbrakeStopsShorterThanCoasting) {
    Car car = MakeCar();
    Seconds(1);
    car.controls().throttle = 1;
    Seconds(4);
    car.controls() = {};
    car.controls().brake = 1;
    // The brake stays fully on for all six seconds: the same pedal first stops the truck and then
    // drives it backwards.
    Seconds(2);
    EXPECT_LT(car.drive->forward_speed(), 1.0f);
    Seconds(4);
    EXPECT_LT(car.drive->forward_speed(), -5.0f);
    EXPECT_GT(car.drive->forward_speed(), -car.drive->tuning.reverseTopSpeed - 0.5f);

    // Two trucks at the same speed: one lets go, the other pulls the handbrake.
    Car coasting = MakeCar(kTruckPrefab, Vec3(-20, 1, -1000));
    // The first truck still has its brake held and keeps reversing towards -z, away from this
    // pair, which starts some 450 m further along and 20 m to either side.
    Car braking = MakeCar(kTruckPrefab, Vec3(20, 1, -1000));
    Seconds(1);
    coasting.controls().throttle = braking.controls().throttle = 1;
    Seconds(4);
    coasting.controls() = {};
    braking.controls() = {};
    braking.controls().handbrake = true;
    // Distances count from the moment of release, so any small difference in the run-up does not
    // enter the comparison.
    const float z_coast = coasting.position().z, z_brake = braking.position().z;
    Seconds(8);
    EXPECT_LT(braking.drive->speed(), 0.5f);
    EXPECT_LT(braking.position().z - z_brake, 0.5f * (coasting.position().z - z_coast));
}

TEST_F(DriveTest, AtFullLockTheTyresLetGoBelowOneG) {
    // Full steering at speed: the sideways grip gives out (the vehicle slides
    // wide) instead of holding well over 1 g, the truck's near 0.8 g, the tractor's lower.
    struct Case {
        const char* prefab;
        float kmh;
        float min_g, max_g;
    };
    for (const Case& c : {Case{kTruckPrefab, 60, 0.6f, 0.95f}, Case{kTractorPrefab, 35, 0.2f, 0.7f}}) {
        Car car = MakeCar(c.prefab, Vec3(0, 1, -1500));
        Seconds(1);
        // Sets the entry speed directly, without a run-up; with no throttle the vehicle then turns
        // on its momentum alone, which is why the peak is judged and not the average.
        car.drive->set_speed(c.kmh);
        car.controls().steer = 1;
        float peak = 0;
        for (int i = 0; i < 180; ++i) {
            Seconds(1.0 / 60.0);
            const Vec3 v = car.body->velocity();
            const float yaw = std::fabs(car.body->angular_velocity().y) * math::kDeg2Rad;
            // Sideways acceleration is speed times turn rate in radians. At 60 km/h (16.7 m/s) and
            // 27 degrees per second (0.47 rad/s) that is about 7.9 m/s², or 0.8 g. Vertical speed
            // is left out, so bouncing on the suspension does not count.
            peak = std::max(peak, std::hypot(v.x, v.z) * yaw / 9.81f);
        }
        EXPECT_GT(peak, c.min_g) << c.prefab;
        EXPECT_LT(peak, c.max_g) << c.prefab;
        EXPECT_GT(car.object->transform().up().y, 0.9f) << c.prefab;  // on its wheels
        Destroy(car.object);
        Seconds(0.1);
    }
}

struct PlatformCase {
    const char* name;
    Vec3 velocity;  // of the platform
};
void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class DrivePlatform : public DriveTest, public ::testing::WithParamInterface<PlatformCase> {};

TEST_P(DrivePlatform, CarriesAParkedVehicleAlong) {
    GameObject* platform = world.CreateObject("Platform");
    platform->transform().set_position(Vec3(0, 0.5f, 0));
    platform->AddComponent<BoxCollider>()->size = Vec3(30, 1, 40);
    platform->AddComponent<Rigidbody>()->isKinematic = true;
    // The platform's top face is at y = 1, so the truck is dropped from the same 1 m as on the
    // plain ground.
    Car car = MakeCar(kTruckPrefab, Vec3(0, 2, 0));
    Seconds(1);
    const Vec3 start = car.position();
    const Vec3 v = GetParam().velocity;
    // Added only after settling, so start is taken at rest. At 2 m/s the platform shifts 0.04 m
    // before each 0.02 s step, which makes 8 m over the four seconds.
    platform->AddComponent<FixedHook>()->fn = [platform, v] {
        platform->transform().Translate(v * Time::fixed_delta_time(), Space::World);
    };
    Seconds(4);
    const Vec3 moved = car.position() - start;
    EXPECT_NEAR(moved.x, v.x * 4, 0.5f);
    EXPECT_NEAR(moved.z, v.z * 4, 0.5f);
    EXPECT_NEAR(car.position().y, start.y, 0.1f);
    EXPECT_GT(car.object->transform().up().y, 0.99f);
}

INSTANTIATE_TEST_SUITE_P(Directions, DrivePlatform,
                         ::testing::Values(PlatformCase{"Sideways", Vec3(2, 0, 0)}, PlatformCase{"AlongTheWheels", Vec3(0, 0, 2)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Drives a truck on a fixed script in a fresh world and returns where it ends.
std::vector<float> ScriptedRun() {
    World w;
    w.NewScene("Run");
    PhysicsWorld::Of(w);
    GameObject* g = w.CreateObject("Ground");
    g->transform().set_position(Vec3(0, -0.5f, 0));
    g->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);
    GameObject* zone = w.CreateObject("Zone");
    zone->transform().set_position(Vec3(0, 1, 30));
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject* truck = MakeVehicle(kTruckPrefab, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
    auto input = std::make_shared<ScriptedVehicleInput>();
    auto* drive = truck->GetComponent<DriveController>();
    drive->input = input;
    std::vector<float> out;
    for (int frame = 0; frame < 600; ++frame) {
        // Time comes from the frame number, so a given frame gets the same input in both runs.
        double t = frame / 60.0;
        input->controls.throttle = t > 0.5 && t < 6 ? 1.0f : 0.0f;
        input->controls.steer = t > 3 && t < 4.5 ? 0.7f : (t > 7 ? -1.0f : 0.0f);
        input->controls.brake = t > 8 ? 0.6f : 0.0f;
        w.Frame(1.0f / 60.0f);
        // Samples the last frame of each second: ten poses of seven floats, 70 values in all.
        if (frame % 60 == 59) {
            Vec3 p = truck->transform().position();
            Quat q = truck->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
    }
    return out;
}

TEST(DriveRepeatability, TheSameScriptGivesBitIdenticalPositions) {
    std::vector<float> a = ScriptedRun();
    std::vector<float> b = ScriptedRun();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    // These two are x and z of the last pose, at indices 63 and 65 of 70. Two runs in which the
    // truck never moved would also match bit for bit.
    EXPECT_GT(std::fabs(a[a.size() - 7]) + std::fabs(a[a.size() - 5]), 20.0f);  // it went somewhere
}

TEST_F(DriveTest, AZoneCountsStaysPerColliderOfTheVehicle) {
    // A 10 m zone across the road, from z = -1455 to -1445.
    GameObject* zone = world.CreateObject("Zone");
    zone->transform().set_position(Vec3(0, 1.5f, -1450));
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(8, 3, 10);
    struct Counts {
        int enter = 0, stay = 0, exit = 0;
        long first = -1, last = -1;
    };
    std::map<std::string, Counts> by_collider;
    class Counter : public Component {
    public:
        std::map<std::string, Counts>* out = nullptr;
        // Entries appear on a collider's first event and are keyed by object name, so colliders
        // sharing a name would share one count.
        Counts& Of(Collider& c) { return (*out)[c.gameObject().name()]; }
        void OnTriggerEnter(Collider& c) override { ++Of(c).enter; }
        void OnTriggerStay(Collider& c) override {
            Counts& k = Of(c);
            ++k.stay;
            if (k.first < 0) k.first = world().fixed_step_count();
            k.last = world().fixed_step_count();
        }
        void OnTriggerExit(Collider& c) override { ++Of(c).exit; }
    };
    zone->AddComponent<Counter>()->out = &by_collider;
    Car car = MakeCar();
    std::map<long, float> z_at_step;  // where the truck stood when each step tested it
    // Recorded in FixedUpdate, before the step moves the truck, under the same step number that
    // the stay callback stores, so the two can be matched below.
    car.object->AddComponent<FixedHook>()->fn = [&] { z_at_step[world.fixed_step_count()] = car.position().z; };
    Seconds(1);
    car.controls().throttle = 1;
    Seconds(12);

    // Chassis and cabin (both tagged "Player") and the two end markers.
    ASSERT_EQ(by_collider.size(), 4u);
    for (auto& [name, k] : by_collider) {
        EXPECT_EQ(k.enter, 1) << name;
        EXPECT_EQ(k.exit, 1) << name;
        // With first = 300 and last = 420 there must be 121 stays; a skipped step or a doubled
        // call breaks the equality.
        EXPECT_EQ(k.stay, k.last - k.first + 1) << name;  // once in every step inside
    }
    // Each collider stayed exactly while its own extent overlapped the zone: the
    // chassis reaches 3.2 m either side of the truck's origin, the cabin from 1 to 3 m ahead.
    struct Extent {
        const char* name;
        float back, front;
    };
    for (const Extent& e : {Extent{"Truck", -3.2f, 3.2f}, Extent{"Cabin", 1.0f, 3.0f}}) {
        const Counts& k = by_collider[e.name];
        const float z_first = z_at_step.at(k.first), z_last = z_at_step.at(k.last);
        // The distance covered in one step is the finest precision the entry and exit positions
        // can have.
        const float step = z_at_step.at(k.last) - z_at_step.at(k.last - 1);
        EXPECT_GT(z_first + e.front, -1455.0f - 0.05f) << e.name;
        // On the first stay the front edge has passed the near face by at most one step. With 0.3
        // m steps it must lie between -1455.05 and -1454.65.
        EXPECT_LT(z_first + e.front, -1455.0f + step + 0.05f) << e.name;
        EXPECT_LT(z_last + e.back, -1445.0f + 0.05f) << e.name;
        // Likewise the rear edge on the last stay is at most one step short of the far face:
        // between -1445.35 and -1444.95 for 0.3 m steps.
        EXPECT_GT(z_last + e.back, -1445.0f - step - 0.05f) << e.name;
    }
}

}  // namespace
}  // namespace ym::test
