// What the tyres and the body do: a parked vehicle riding a moving deck, the
// parking hold after a speed change, brakes within the tyres' grip, the
// velocity of a standing vehicle, holds beyond grip, body roll and tipping.
#include <cmath>

#include "drive_fixture.h"
#include "platform/time.h"

namespace ym::test {
namespace {

constexpr float kG = 9.81f;

// Moves an object at a constant velocity once per frame, as an animator does,
// while `running` is set.
class FrameMover : public Component {
public:
    YM_COMPONENT(FrameMover)
    Vec3 velocity{0, 0, 0};
    bool running = false;
    void LateUpdate() override {
        if (running) transform().Translate(velocity * Time::delta_time(), Space::World);
    }
};

// ---------------------------------------------------------------- a moving deck

struct DeckCase {
    const char* name;
    const char* prefab;
    Vec3 velocity;   // of the deck, m/s
    bool handbrake;  // otherwise the parking hold (no pedal)
};
void PrintTo(const DeckCase& c, std::ostream* os) { *os << c.name; }

class MovingDeck : public DriveTest, public ::testing::WithParamInterface<DeckCase> {};

TEST_P(MovingDeck, AVehicleStandingStillOnItStaysWhereItStandsOnIt) {
    // A 5 x 9 m kinematic deck moved once a frame (frames of 1/60 s over steps
    // of 1/50 s, so its motion in a step jerks between one and two frames').
    const DeckCase& c = GetParam();
    GameObject* deck = world.CreateObject("Deck");
    deck->transform().set_position(Vec3(0, 10.3f, -1000));
    auto* box = deck->AddComponent<BoxCollider>();
    box->size = Vec3(5, 0.4f, 9);
    box->center = Vec3(0, -0.2f, 0);
    deck->AddComponent<Rigidbody>()->isKinematic = true;
    auto* mover = deck->AddComponent<FrameMover>();
    mover->velocity = c.velocity;
    Car car = MakeCar(c.prefab, Vec3(0, 11.5f, -1000));
    car.controls().handbrake = c.handbrake;
    // Where the vehicle stands on the deck as each step found it: the deck as
    // the last step saw it, the vehicle as that step left it.
    Vec3 deck_in_step = deck->transform().position(), on_deck(0);
    world.CreateObject("Watch")->AddComponent<FixedHook>()->fn = [&] {
        on_deck = car.position() - deck_in_step;
        deck_in_step = deck->transform().position();
    };
    Seconds(2);
    ASSERT_TRUE(car.drive->holding());
    const Vec3 start = on_deck;
    mover->running = true;
    float worst = 0.0f, worst_under_way = 0.0f;
    for (int frame = 0; frame < 12 * 60; ++frame) {  // a 12 s ride
        world.Frame(1.0f / 60.0f);
        worst = std::max(worst, glm::length(on_deck - start));
        if (frame >= 2 * 60) worst_under_way = std::max(worst_under_way, glm::length(on_deck - start));
    }
    mover->running = false;
    Seconds(1);
    const float off = glm::length(on_deck - start);
    EXPECT_LT(off, 0.03f) << "ended " << off << " m from where it stood on the deck";
    // The deck sets off at once, faster than the tyres can follow: a slip, taken back.
    EXPECT_LT(worst, 0.4f) << "was up to " << worst << " m off during the ride";
    EXPECT_LT(worst_under_way, 0.03f) << "was up to " << worst_under_way << " m off once under way";
    EXPECT_TRUE(car.drive->holding());
}

INSTANTIATE_TEST_SUITE_P(
    Rides, MovingDeck,
    ::testing::Values(DeckCase{"TractorSlideParked", kTractorPrefab, Vec3(0, 0, 2), false},
                      DeckCase{"TractorSlideHandbrake", kTractorPrefab, Vec3(0, 0, 2), true},
                      DeckCase{"TractorSlideSidewaysParked", kTractorPrefab, Vec3(2, 0, 0), false},
                      DeckCase{"TruckSlideParked", kTruckPrefab, Vec3(0, 0, -2), false},
                      DeckCase{"TractorLiftParked", kTractorPrefab, Vec3(0, 1, 0), false},
                      DeckCase{"TractorLiftHandbrake", kTractorPrefab, Vec3(0, 1, 0), true},
                      DeckCase{"TruckLiftDownParked", kTruckPrefab, Vec3(0, -0.5f, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the hold and speed changes

TEST_F(DriveTest, AMotionGivenFromAStandRollsOnInsteadOfBeingHeld) {
    struct Case {
        const char* name;
        const char* prefab;
        float kmh;
        void (*give)(Car& car, float kmh);
    };
    const Case cases[] = {
        {"truck, speed set", kTruckPrefab, 50, [](Car& car, float kmh) { car.drive->set_speed(kmh); }},
        {"tractor, speed set", kTractorPrefab, 30, [](Car& car, float kmh) { car.drive->set_speed(kmh); }},
        {"truck, velocity set on the body", kTruckPrefab, 50,
         [](Car& car, float kmh) { car.body->set_velocity(car.object->transform().forward() * (kmh / 3.6f)); }},
        {"tractor, pushed", kTractorPrefab, 30,
         [](Car& car, float kmh) {
             car.body->AddForce(car.object->transform().forward() * (kmh / 3.6f), ForceMode::VelocityChange);
         }},
    };
    for (const Case& c : cases) {
        Car car = MakeCar(c.prefab);
        Seconds(2);
        ASSERT_TRUE(car.drive->holding()) << c.name;
        c.give(car, c.kmh);
        const Vec3 start = car.position();
        Seconds(2);
        EXPECT_FALSE(car.drive->holding()) << c.name;
        // Coasting on rolling resistance alone: well over half the speed after two seconds.
        EXPECT_GT(car.drive->speed(), c.kmh * 0.6f) << c.name;
        EXPECT_GT(glm::distance(car.position(), start), c.kmh / 3.6f * 2 * 0.7f) << c.name;
        Destroy(car.object);
        Seconds(0.1);
    }
}

TEST_F(DriveTest, AStandingVehicleReportsNoVelocityAndASpeedChangeCopiesNone) {
    for (const char* prefab : {kTruckPrefab, kTractorPrefab}) {
        Car car = MakeCar(prefab);
        Seconds(3);
        ASSERT_TRUE(car.drive->holding()) << prefab;
        EXPECT_LT(glm::length(car.body->velocity()), 1e-3f) << prefab << " vertical " << car.body->velocity().y;
        car.drive->set_speed(20);
        EXPECT_NEAR(car.body->velocity().y, 0.0f, 1e-3f) << prefab;
        // The vehicle moves with what it reports.
        const Vec3 p = car.position();
        const Vec3 v = car.body->velocity();
        world.Frame(Time::fixed_delta_time());
        EXPECT_NEAR(car.position().y, p.y, 2e-3f) << prefab;
        EXPECT_NEAR(car.position().z - p.z, v.z * Time::fixed_delta_time(), 2e-3f) << prefab;
        Destroy(car.object);
        Seconds(0.1);
    }
}

// ---------------------------------------------------------------- brakes and grip

// Where the vehicle's weight sits between its axles: the share on the wheels that `pick` selects.
float LoadShare(const DriveController& d, bool (*pick)(const WheelSetup&)) {
    float front = -1e9f, rear = 1e9f;
    for (const WheelSetup& w : d.tuning.wheels) front = std::max(front, w.position.z), rear = std::min(rear, w.position.z);
    float share = 0;
    int front_n = 0, rear_n = 0;
    for (const WheelSetup& w : d.tuning.wheels) (w.position.z > 0.5f * (front + rear) ? front_n : rear_n) += 1;
    const float front_share = (d.tuning.centerOfMass.z - rear) / (front - rear);
    for (const WheelSetup& w : d.tuning.wheels)
        if (pick(w)) share += w.position.z > 0.5f * (front + rear) ? front_share / front_n : (1 - front_share) / rear_n;
    return share;
}

struct BrakeCase {
    const char* name;
    const char* prefab;
    float kmh;
    bool handbrake;  // the handbrake alone; otherwise the full brake pedal
};
void PrintTo(const BrakeCase& c, std::ostream* os) { *os << c.name; }

class BrakeGrip : public DriveTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(BrakeGrip, NoBrakeStopsHarderThanTheGripOfTheWheelsItActsOn) {
    const BrakeCase& c = GetParam();
    Car car = MakeCar(c.prefab);
    Seconds(1);
    car.controls().throttle = 1;
    while (car.drive->forward_speed() < c.kmh) world.Frame(Time::fixed_delta_time());
    car.controls().throttle = 0;
    if (c.handbrake)
        car.controls().handbrake = true;
    else
        car.controls().brake = 1;
    // The hardest a quarter of a second slows it, and the average, down to the
    // walking pace where the parking hold takes over.
    std::vector<float> speeds{car.drive->forward_speed() / 3.6f};
    while (speeds.back() > 1.5f && speeds.size() < 1500) {
        world.Frame(Time::fixed_delta_time());
        speeds.push_back(car.drive->forward_speed() / 3.6f);
    }
    const float dt = Time::fixed_delta_time();
    const size_t window = 12;
    float hardest = 0;
    for (size_t i = 0; i + window < speeds.size(); ++i)
        hardest = std::max(hardest, (speeds[i] - speeds[i + window]) / (window * dt));
    const float average = (speeds.front() - speeds.back()) / ((speeds.size() - 1) * dt);
    const VehicleTuning& t = car.drive->tuning;
    // The braked wheels' grip on their (static) share of the weight, the
    // rolling resistance of the others when only the handbrake is pulled, and
    // the body's drag at the starting speed.
    const float share = c.handbrake ? LoadShare(*car.drive, [](const WheelSetup& w) { return w.handbrake; }) : 1.0f;
    const float limit = t.frictionSlip * kG * share + (c.handbrake ? t.idleBrakeForce / t.mass : 0.0f) +
                        car.body->drag * speeds.front();
    EXPECT_LT(hardest, limit * 1.05f) << "slowed at up to " << hardest << " m/s2 where the grip allows " << limit;
    EXPECT_LT(average, limit * 1.02f) << "stopped at " << average << " m/s2 where the grip allows " << limit;
    EXPECT_GT(average, limit * 0.7f) << "stopped at " << average << " m/s2 where the grip allows " << limit;
    EXPECT_GT(car.object->transform().up().y, 0.98f);
}

INSTANTIATE_TEST_SUITE_P(Stops, BrakeGrip,
                         ::testing::Values(BrakeCase{"TractorPedal", kTractorPrefab, 35, false},
                                           BrakeCase{"TruckPedal", kTruckPrefab, 50, false},
                                           BrakeCase{"TruckHandbrake", kTruckPrefab, 50, true},
                                           BrakeCase{"TractorHandbrake", kTractorPrefab, 35, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- holds beyond grip

struct SteepCase {
    const char* prefab;
    float degrees;
    bool handbrake;
};
void PrintTo(const SteepCase& c, std::ostream* os) {
    *os << c.prefab << " " << c.degrees << (c.handbrake ? " degrees, handbrake" : " degrees, parked");
}

class TooSteep : public DriveTest, public ::testing::WithParamInterface<SteepCase> {};

TEST_P(TooSteep, AHoldTheTyresCannotKeepLetsGoAndTheVehicleSlides) {
    const SteepCase& c = GetParam();
    GameObject* ramp = world.CreateObject("Ramp");
    ramp->transform().SetPositionAndRotation(Vec3(0, 40, 1000), math::Euler(-c.degrees, 0, 0));
    ramp->AddComponent<BoxCollider>()->size = Vec3(60, 1, 200);
    Car car = MakeCar(c.prefab, ramp->transform().TransformPoint(Vec3(0, 2.0f, 40)), ramp->transform().rotation());
    car.controls().handbrake = c.handbrake;
    Seconds(1);
    ASSERT_TRUE(car.drive->grounded());
    const Vec3 start = car.position();
    bool held = false;
    for (int i = 0; i < 3 * 60; ++i) {
        Seconds(1.0 / 60.0);
        held = held || car.drive->holding();
    }
    EXPECT_FALSE(held);
    // Down the slope, slower than a free roll.
    const float down = start.y - car.position().y;
    const float s = std::sin(c.degrees * math::kDeg2Rad);
    EXPECT_GT(down, 1.0f);
    EXPECT_LT(down, 0.5f * kG * s * 16 * s);  // 4 s of free fall along the slope, in height
}

INSTANTIATE_TEST_SUITE_P(Slopes, TooSteep,
                         ::testing::Values(SteepCase{kTruckPrefab, 50, false}, SteepCase{kTruckPrefab, 50, true},
                                           SteepCase{kTractorPrefab, 50, false}, SteepCase{kTractorPrefab, 40, true}),
                         [](const auto& info) {
                             const std::string prefab = info.param.prefab;
                             return std::string(prefab.find("Truck") != std::string::npos ? "Truck" : "Tractor") +
                                    std::to_string(static_cast<int>(info.param.degrees)) +
                                    (info.param.handbrake ? "Handbrake" : "Parked");
                         });

// ---------------------------------------------------------------- roll and tipping

struct TurnCase {
    const char* name;
    const char* prefab;
    float raise_com;  // metres added to the centre of mass: a high load
    bool tips;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class HardTurn : public DriveTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(HardTurn, TheBodyRollsAndOnlyAHighLoadTips) {
    // Full lock at top speed, throttle held, on flat ground.
    const TurnCase& c = GetParam();
    Car car = MakeCar(c.prefab);
    car.drive->tuning.centerOfMass.y += c.raise_com;
    Seconds(1);
    car.drive->set_speed(car.drive->tuning.topSpeed * 0.95f);
    car.controls().throttle = 1;
    car.controls().steer = 1;
    float roll = 0, lowest_up = 1;
    for (int i = 0; i < 4 * 60; ++i) {
        Seconds(1.0 / 60.0);
        const Vec3 up = car.object->transform().up();
        lowest_up = std::min(lowest_up, up.y);
        if (up.y > 0.7f) roll = std::max(roll, std::fabs(car.object->transform().right().y));
    }
    const float roll_degrees = std::asin(std::min(roll, 1.0f)) * math::kRad2Deg;
    if (c.tips) {
        EXPECT_LT(lowest_up, std::cos(45 * math::kDeg2Rad));
    } else {
        EXPECT_GT(lowest_up, std::cos(20 * math::kDeg2Rad));
        EXPECT_GT(roll_degrees, 1.5f) << "rolls only " << roll_degrees << " degrees";
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, HardTurn,
                         ::testing::Values(TurnCase{"EmptyTruck", kTruckPrefab, 0, false},
                                           TurnCase{"Tractor", kTractorPrefab, 0, false},
                                           TurnCase{"TruckLoadedHigh", kTruckPrefab, 1.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ym::test
