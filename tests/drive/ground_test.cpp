// The vehicle and what it stands on: platforms that go away under the wheels,
// slopes, lifts, moving parents and speeds over a moving ground.
#include <cmath>

#include "drive_fixture.h"
#include "platform/time.h"

namespace ym::test {
namespace {

// A 30 x 40 m slab with its top at `top`, kinematic when asked.
GameObject* Platform(World& world, float top, bool body, const Vec3& at = Vec3(0)) {
    GameObject* p = world.CreateObject("Platform");
    // The box is 1 m thick and centred on its object, so the centre sits half a metre below the
    // top: top = 1 gives y = 0.5. `at` is added to that, so a height in it raises the top as well.
    p->transform().set_position(at + Vec3(0, top - 0.5f, 0));
    p->AddComponent<BoxCollider>()->size = Vec3(30, 1, 40);
    // Without a Rigidbody the slab is a bare collider, which the cases below call scenery.
    if (body) p->AddComponent<Rigidbody>()->isKinematic = true;
    return p;
}

// Moves an object by a constant velocity in every fixed step.
void Move(GameObject* o, const Vec3& velocity) {
    // The hook sits on the object it moves, so the captured pointer is used only while that object
    // runs its updates. Velocity is captured by value and stays constant.
    o->AddComponent<FixedHook>()->fn = [o, velocity] {
        // World space keeps the direction independent of the object's own rotation. With steps of
        // 1/50 s, 2 m/s is 0.04 m a step.
        o->transform().Translate(velocity * Time::fixed_delta_time(), Space::World);
    };
}

// ---------------------------------------------------------------- removal

struct RemovalCase {
    const char* name;
    bool body;     // the platform has a kinematic Rigidbody
    bool moving;   // and moves sideways at 2 m/s
    // A plain function pointer, so the lambdas given for it can capture nothing and work only on
    // the platform they are handed.
    void (*remove)(GameObject& platform);
};
// GoogleTest picks this up for its messages, so a failing case shows its name instead of raw
// bytes.
void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class PlatformRemoved : public DriveTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(PlatformRemoved, TheVehicleDropsToTheGroundAndDrivesOn) {
    // Clean under the sanitizer build: nothing reads the platform's freed body.
    const RemovalCase& c = GetParam();
    // The top is at y = 1, exactly one metre above the fixture's ground, which is the drop
    // measured after the removal.
    GameObject* platform = Platform(world, 1.0f, c.body, Vec3(0, 0, -1500));
    Car car = MakeCar(kTruckPrefab, Vec3(0, 2, -1500));
    if (c.moving) Move(platform, Vec3(2, 0, 0));
    // Time to land. A moving platform slides 2 m meanwhile, well within its 15 m half width, so
    // the truck is still on it.
    Seconds(1);
    ASSERT_TRUE(car.drive->grounded());
    const float on_platform = car.position().y;
    c.remove(*platform);
    Seconds(2);
    EXPECT_NEAR(car.position().y, on_platform - 1.0f, 0.1f);  // a metre down, on the ground
    EXPECT_TRUE(car.drive->grounded());
    EXPECT_LT(car.drive->speed(), 1.0f);
    // An exact zero: anything left over from the platform's 2 m/s would show here.
    EXPECT_EQ(car.drive->ground_velocity(), Vec3(0));
    car.controls().throttle = 1;
    Seconds(2);
    // speed() is in km/h, so this is a little over 4 m/s. It shows that the wheels grip the new
    // ground and do not merely touch it.
    EXPECT_GT(car.drive->speed(), 15.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PlatformRemoved,
    ::testing::Values(
        RemovalCase{"Deactivated", true, true, [](GameObject& p) { p.SetActive(false); }},
        RemovalCase{"BodyDisabled", true, true,
                    [](GameObject& p) {
                        // The body and the collider are both switched off while the object stays
                        // active, so this takes another path than deactivating the whole object.
                        p.GetComponent<Rigidbody>()->set_enabled(false);
                        p.GetComponent<BoxCollider>()->set_enabled(false);
                    }},
        RemovalCase{"Destroyed", true, true, [](GameObject& p) { Destroy(&p); }},
        RemovalCase{"BodyDestroyedColliderDisabled", true, false,
                    [](GameObject& p) {
                        // Only the component is destroyed and the object lives on. The collider is
                        // switched off too, so that nothing is left to stand on.
                        Destroy(p.GetComponent<Rigidbody>());
                        p.GetComponent<BoxCollider>()->set_enabled(false);
                    }},
        RemovalCase{"SceneryDestroyed", false, true, [](GameObject& p) { Destroy(&p); }},
        RemovalCase{"SceneryDeactivated", false, false, [](GameObject& p) { p.SetActive(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTest, ABodyRemovedBetweenTheStepAndTheControllersReadIsNotRead) {
    // The platform goes in a FixedUpdate that runs before the controller's in the
    // same step: the controller reads the wheel grounds of the step before.
    GameObject* platform = Platform(world, 1.0f, true, Vec3(0, 0, -1500));
    Move(platform, Vec3(0, 0, 2));
    Car car = MakeCar(kTruckPrefab, Vec3(0, 2, -1500));
    // Gives the controller a moving platform under its wheels, at 2 m/s along z, before that
    // platform is taken away.
    Seconds(1);
    GameObject* remover = world.CreateObject("Remover");
    auto* hook = remover->AddComponent<FixedHook>();
    hook->fn = [platform, hook] {
        platform->SetActive(false);
        hook->fn = nullptr;
    };
    Seconds(1);
    EXPECT_EQ(car.drive->ground_velocity(), Vec3(0));
}

// ---------------------------------------------------------------- slopes

struct SlopeCase {
    float degrees;
    bool handbrake;  // otherwise the parking hold (no pedal)
};
void PrintTo(const SlopeCase& c, std::ostream* os) {
    *os << c.degrees << (c.handbrake ? " degrees, handbrake" : " degrees, parked");
}

class SlopeHold : public DriveTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeHold, AParkedVehicleMovesLessThanAMillimetreInTenSeconds) {
    const SlopeCase& c = GetParam();
    // Both vehicles at both headings run in one world, so each round has to clear away what it
    // built.
    for (const char* prefab : {kTruckPrefab, kTractorPrefab}) {
        // A ramp rising towards +z, the vehicle across it facing uphill, then turned sideways.
        for (float heading : {0.0f, 90.0f}) {
            GameObject* ramp = world.CreateObject("Ramp");
            // A negative pitch lifts the +z end. The centre is 20 m up because at 20 degrees the
            // low end lies 40 m x sin 20 = 13.7 m below it, which still clears the ground.
            ramp->transform().SetPositionAndRotation(Vec3(0, 20, 1000), math::Euler(-c.degrees, 0, 0));
            ramp->AddComponent<BoxCollider>()->size = Vec3(60, 1, 80);
            // The heading is applied first, in the ramp's own frame, and the tilt after it. That
            // keeps the wheels parallel to the surface at 90 degrees as well; the other order
            // would set the vehicle at an angle to the slope.
            const Quat along = ramp->transform().rotation() * math::Euler(0, heading, 0);
            // Two metres along the ramp's normal from its centre, so 1.5 m off the surface, as the
            // slab is half a metre thick above the centre.
            Car car = MakeCar(prefab, ramp->transform().TransformPoint(Vec3(0, 2.0f, 0)), along);
            car.controls().handbrake = c.handbrake;
            Seconds(3);  // settle on the suspension and come to a stand
            ASSERT_TRUE(car.drive->grounded()) << prefab;
            // Expected in the handbrake cases too, not just in those without a pedal.
            EXPECT_TRUE(car.drive->holding()) << prefab << " heading " << heading;
            const Vec3 start = car.position();
            Seconds(10);
            // A millimetre in ten seconds allows an average creep of 0.1 mm/s, so even a slow
            // slide down the slope fails.
            EXPECT_LT(glm::distance(car.position(), start), 0.001f) << prefab << " heading " << heading;
            Destroy(car.object);
            Destroy(ramp);
            // Lets the destruction take effect before the next ramp is built in the same place.
            Seconds(0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, SlopeHold,
                         ::testing::Values(SlopeCase{5, false}, SlopeCase{10, false}, SlopeCase{15, false},
                                           SlopeCase{20, false}, SlopeCase{5, true}, SlopeCase{10, true},
                                           SlopeCase{15, true}, SlopeCase{20, true}),
                         [](const auto& info) {
                             // Test names may not contain a dot, and to_string of a float would
                             // give "5.000000". The cast makes it "5Parked" or "20Handbrake".
                             return std::to_string(static_cast<int>(info.param.degrees)) +
                                    (info.param.handbrake ? "Handbrake" : "Parked");
                         });

TEST_F(DriveTest, TheHoldLetsGoWithTheThrottle) {
    GameObject* ramp = world.CreateObject("Ramp");
    ramp->transform().SetPositionAndRotation(Vec3(0, 20, 1000), math::Euler(-10, 0, 0));
    ramp->AddComponent<BoxCollider>()->size = Vec3(60, 1, 80);
    Car car = MakeCar(kTruckPrefab, ramp->transform().TransformPoint(Vec3(0, 2.0f, 0)), ramp->transform().rotation());
    Seconds(3);
    ASSERT_TRUE(car.drive->holding());
    car.controls().throttle = 1;
    Seconds(2);
    EXPECT_FALSE(car.drive->holding());
    // Signed along the truck's nose, which points uphill here, so a truck that rolled back once
    // released would read negative.
    EXPECT_GT(car.drive->forward_speed(), 5.0f);  // uphill
}

// ---------------------------------------------------------------- moving ground

TEST_F(DriveTest, ALiftCarriesTheVehicleAtItsNormalRideHeight) {
    struct Case {
        const char* name;
        bool body;
        float speed;  // up, m/s
    };
    const Case cases[] = {{"kinematic lift 1 m/s", true, 1.0f},
                          {"kinematic lift 2 m/s", true, 2.0f},
                          {"kinematic lift 2 m/s down", true, -2.0f},
                          {"scenery lift 2 m/s", false, 2.0f}};
    for (const Case& c : cases) {
        // The top is at y = 41, high enough that the case going down, about 6 m in 3 s, stays far
        // from the ground.
        GameObject* lift = Platform(world, 1.0f, c.body, Vec3(0, 40, 0));
        Car car = MakeCar(kTruckPrefab, Vec3(0, 42, 0));
        Seconds(2);
        // The 0.5 leads from the slab's centre to its top face. This is the ride height on a lift
        // at rest, which the moving lift must match.
        const float rest = car.position().y - (lift->transform().position().y + 0.5f);
        Move(lift, Vec3(0, c.speed, 0));
        Seconds(1);  // under way
        // Started the wrong way round so that the first sample replaces both.
        float lowest = 1e9f, highest = -1e9f;
        // Sixty samples 1/30 s apart cover two seconds of travel. Keeping both extremes catches a
        // brief bounce or sag that a single reading at the end would miss.
        for (int i = 0; i < 60; ++i) {
            Seconds(1.0 / 30.0);
            const float h = car.position().y - (lift->transform().position().y + 0.5f);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
        EXPECT_NEAR(lowest, rest, 0.02f) << c.name;
        EXPECT_NEAR(highest, rest, 0.02f) << c.name;
        // Speed is taken relative to the lift: 2 m/s would otherwise read as 7.2 km/h.
        EXPECT_LT(car.drive->speed(), 0.5f) << c.name;
        Destroy(car.object);
        Destroy(lift);
        Seconds(0.1);
    }
}

struct ParentCase {
    const char* name;
    bool body;  // the moving parent has a kinematic Rigidbody; otherwise it is a collider moved by code
    // The vehicle is a child of the platform in the hierarchy, so the parent's transform could
    // carry it as well as the ground under its wheels.
    bool parented;
};
void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.name; }

class MovingPlatform : public DriveTest, public ::testing::WithParamInterface<ParentCase> {};

// A parented vehicle must not be moved once by its parent and again by the ground. Over the 4 s
// measured the platform travels about 8.9 m, so a second helping would show as metres of drift
// against the 0.05 m allowed.
TEST_P(MovingPlatform, CarriesAParkedVehicleOnceAndSmoothly) {
    const ParentCase& c = GetParam();
    GameObject* platform = Platform(world, 1.0f, c.body, Vec3(0, 0, -1000));
    Car car = MakeCar(kTruckPrefab, Vec3(0, 2, -1000), Quat(1, 0, 0, 0), c.parented ? &platform->transform() : nullptr);
    Seconds(1);
    const Vec3 velocity(2, 0, 1);
    Move(platform, velocity);
    Seconds(1);
    // The truck's place relative to the platform, taken once both are moving, so the jolt of the
    // start does not count as drift.
    const Vec3 start = car.position() - platform->transform().position();
    // Frames of 1/60 s over steps of 1/50 s: the interpolated pose advances evenly.
    Vec3 last = car.body->interpolated_position();
    // The length of (2, 0, 1) is about 2.24 m/s, which makes 0.037 m a frame.
    const float expected = glm::length(velocity) / 60.0f;
    float worst = 0.0f;
    for (int frame = 0; frame < 240; ++frame) {
        world.Frame(1.0f / 60.0f);
        const Vec3 now = car.body->interpolated_position();
        // Keeps the largest miss of any frame, since an average would hide a stutter.
        worst = std::max(worst, std::fabs(glm::distance(now, last) - expected));
        last = now;
    }
    const Vec3 drift = car.position() - platform->transform().position() - start;
    EXPECT_LT(glm::length(drift), 0.05f) << "carried " << glm::length(drift) << " m off the platform's path";
    // About 9 mm. A pose that moved only with the physics steps would stand still in some frames
    // and miss by the full 37 mm.
    EXPECT_LT(worst, expected * 0.25f);
    EXPECT_LT(car.drive->speed(), 0.2f);  // standing, as seen from the platform
    EXPECT_TRUE(car.drive->holding());
    // Allows a tilt of about 2.5 degrees.
    EXPECT_GT(car.object->transform().up().y, 0.999f);
}

INSTANTIATE_TEST_SUITE_P(Platforms, MovingPlatform,
                         ::testing::Values(ParentCase{"KinematicStandingOn", true, false},
                                           ParentCase{"KinematicParented", true, true},
                                           ParentCase{"SceneryStandingOn", false, false},
                                           ParentCase{"SceneryParented", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriveTest, SpeedIsMeasuredOverTheGroundUnderTheWheels) {
    GameObject* platform = Platform(world, 1.0f, true, Vec3(0, 0, -1000));
    platform->transform().set_local_scale(Vec3(1, 1, 20));  // 800 m long
    Move(platform, Vec3(0, 0, 3));
    Car car = MakeCar(kTruckPrefab, Vec3(0, 2, -1000));
    Seconds(2);
    EXPECT_LT(car.drive->speed(), 0.2f);
    // Ground velocity is in m/s, unlike speed(), and is compared with the 3 m/s given to Move.
    EXPECT_NEAR(car.drive->ground_velocity().z, 3.0f, 0.01f);
    car.controls().throttle = 1;
    Seconds(3);
    const float over_ground = car.drive->speed();
    EXPECT_GT(over_ground, 20.0f);
    EXPECT_NEAR(car.drive->forward_speed(), over_ground, 0.5f);
    // The body's velocity is in world space and m/s, hence the 3.6. The platform adds 10.8 km/h,
    // so a truck doing 30 over it moves at 40.8 in the world.
    EXPECT_NEAR(car.body->velocity().z * 3.6f, over_ground + 3.0f * 3.6f, 1.0f);
    // Stopping means stopping on the platform.
    car.controls() = {};
    // Sets the speed over the ground, so the body keeps the platform's 3 m/s and does not stop in
    // the world. No frame runs before the checks, so the change has to show at once.
    car.drive->set_speed(0);
    EXPECT_NEAR(car.body->velocity().z, 3.0f, 0.01f);
    EXPECT_LT(car.drive->speed(), 0.01f);
}

}  // namespace
}  // namespace ym::test
