// Traffic cars and pedestrians on their path followers, against real sensor
// contacts and the frame clock: slowing behind the vehicle and starting again,
// queues, vanishing on "AICollider", and the pedestrian whose death fails the
// level four seconds later.
#include <cmath>

#include "course/car_body_collision_check.h"
#include "course/car_collision_check.h"
#include "course/character_anim_controller.h"
#include "course_fixture.h"
#include "level/fail_texts.h"
#include "presentation/editor_path_create.h"
#include "presentation/move_on_editor_path.h"

namespace ym::test {
namespace {

constexpr Vec3 kAway{60, 1, 60};
// The change advances by 0.9 of its whole per second, whatever the car's speed, so it takes about
// 1.11 s.
constexpr float kChange = 1.0f / 0.9f;  // seconds of a full slow-down or speed-up

// Builds traffic cars that drive along +z on a path of their own, with a sensor in front that
// changes the follower's speed. The tests read that speed back through Car::speed().
class TrafficTest : public CourseFixture {
protected:
    struct Car {
        GameObject* carrier = nullptr;
        MoveOnEditorPath* follower = nullptr;
        CarCollisionCheck* sensor = nullptr;
        float speed() const { return follower->speed; }
    };

    // A path along +z from `start` to far ahead.
    static EditorPathCreate* StraightPath(World& w, const std::string& name, const Vec3& start) {
        GameObject* path = w.CreateObject(name);
        auto* p = path->AddComponent<EditorPathCreate>();
        GameObject* end = w.CreateObject("End", &path->transform());
        end->transform().set_position(start + Vec3(0, 0, 500));
        p->RebuildPath();
        return p;
    }

    // A traffic car: carrier (path follower, kinematic body, body box tagged
    // "AICar") / "Model" / sensor object with a trigger reaching 10 m ahead.
    static Car MakeCar(World& w, const Vec3& at, float speed, const char* sensor_name = "Front") {
        Car c;
        c.carrier = w.CreateObject("TrafficCar");
        c.carrier->set_tag("AICar");
        c.carrier->transform().set_position(at);
        auto* rb = c.carrier->AddComponent<Rigidbody>();
        // Kinematic, so the path follower alone moves the car and a contact cannot push it off its
        // line.
        rb->isKinematic = true;
        rb->useGravity = false;
        c.carrier->AddComponent<BoxCollider>()->size = Vec3(2, 1.5f, 4.5f);
        c.follower = c.carrier->AddComponent<MoveOnEditorPath>();
        c.follower->pathToFollow = StraightPath(w, "Path", at);
        c.follower->speed = speed;
        GameObject* model = w.CreateObject("Model", &c.carrier->transform());
        GameObject* front = w.CreateObject(sensor_name, &model->transform());
        front->transform().set_local_position(Vec3(0, 0, 6));
        auto* box = front->AddComponent<BoxCollider>();
        // Centred 6 m ahead and 8 m long, the box covers 2 to 10 m from the carrier's origin. It
        // begins 0.25 m inside the car's nose at 2.25 m, which leaves no gap between body and
        // sensor.
        box->size = Vec3(1.8f, 1.2f, 8);
        box->isTrigger = true;
        c.sensor = front->AddComponent<CarCollisionCheck>();
        return c;
    }
    static bool Whole(float v) { return v == std::trunc(v); }
};

// When the sensor's tip touches the vehicle, the nose is still 7.75 m away. Slowing from 12 in
// truncated steps of speed covers about 6.1 m, so the car stands roughly 1.6 m short. A faster car
// or a shorter sensor would use up that margin.
TEST_F(TrafficTest, CarSlowsToAStandBehindTheVehicleAndStartsAgainAfterItLeaves) {
    Car car;
    GameObject* vehicle = nullptr;
    StartCourse([&](World& w) {
        car = MakeCar(w, Vec3(0, 0.8f, -60), 12.0f);
        vehicle = MakeBlock(w, "Truck", "Player", Vec3(0, 1, 0));
    });
    Play();
    ASSERT_TRUE(RunUntil([&] { return car.sensor->slowing(); }, 10.0));
    const double seen = Time::time();
    EXPECT_EQ(Logged("Collided"), 1);
    bool whole = true;
    // Samples the speed once per frame; whole stays false after the first fractional reading, so a
    // single bad frame is enough to fail the check after the loop.
    ASSERT_TRUE(RunUntil([&] {
        whole = whole && Whole(car.speed());
        return car.speed() == 0.0f;
    }, 3.0));
    // Truncated to whole numbers, 12 m/s reads 0 once 11/12 of the change are done.
    EXPECT_NEAR(Time::time() - seen, kChange * 11 / 12, 1.5 * frame) << "a stand within about 1.11 s";
    EXPECT_TRUE(whole) << "whole numbers while it slows";
    const float stood_at = car.carrier->transform().position().z;
    // 2.25 is half the body's length, which turns the carrier's position into that of its nose.
    EXPECT_LT(stood_at + 2.25f, -2.0f) << "stops short of the vehicle";
    Run(2.0);
    EXPECT_EQ(car.speed(), 0.0f) << "waits while the vehicle stays";
    EXPECT_FLOAT_EQ(car.carrier->transform().position().z, stood_at);

    vehicle->transform().set_position(kAway);
    const double left = Time::time();
    ASSERT_TRUE(RunUntil([&] { return car.sensor->speeding_up(); }, 1.0));
    // The wait includes the step in which the contact ends, hence the extra 0.02 on top of the
    // frames.
    EXPECT_NEAR(Time::time() - left, 0.1, 1.5 * frame + 0.02) << "0.1 s after the exit";
    EXPECT_EQ(Logged("ColliderExit"), 1);
    const double started = Time::time();
    ASSERT_TRUE(RunUntil([&] {
        whole = whole && Whole(car.speed());
        return car.speed() == 12.0f;
    }, 3.0));
    // Speeding up takes the full time, not 11/12 of it: truncation holds the reading at 11 until
    // the change is complete.
    EXPECT_NEAR(Time::time() - started, kChange, 1.5 * frame);
    EXPECT_TRUE(whole);
    Run(1.0);
    EXPECT_EQ(car.speed(), 12.0f) << "the speed-up holds its end";
}

TEST_F(TrafficTest, SlowingDownAlwaysStartsFromFullSpeed) {
    Car car;
    GameObject* vehicle = nullptr;
    StartCourse([&](World& w) {
        car = MakeCar(w, Vec3(0, 0.8f, -40), 12.0f);
        vehicle = MakeBlock(w, "Truck", "Player", Vec3(0, 1, 0));
    });
    Play();
    // Time enough to reach the vehicle and stop: some 28 m at 12 m/s take about 2.3 s, and the
    // slow-down 1.1 s more.
    Run(5.0);
    ASSERT_EQ(car.speed(), 0.0f);
    vehicle->transform().set_position(kAway);
    ASSERT_TRUE(RunUntil([&] { return car.speed() >= 6.0f; }, 2.0)) << "half-way through speeding up";
    // The vehicle pulls in front again: the car jumps back to full speed and slows from there.
    vehicle->transform().set_position(car.carrier->transform().position() + Vec3(0, 0.2f, 7));
    ASSERT_TRUE(RunUntil([&] { return car.sensor->slowing(); }, 0.5));
    world.Frame(frame);
    // One frame into a slow-down from 12 the value is just below 12 and truncates to 11; starting
    // from 6 it would read 5.
    EXPECT_EQ(car.speed(), 11.0f) << "just into a slow-down from 12, not from the 6 it had reached";
    ASSERT_TRUE(RunUntil([&] { return car.speed() == 0.0f; }, 2.0));
}

// The second car's sensor meets the first car's body, which carries the tag "AICar", so a queue
// needs no logic beyond that of a single car. The second one starts 30 m behind and stands after
// roughly 6 s, within the 8 s given.
TEST_F(TrafficTest, QueuedCarWaitsForTheOneInFront) {
    Car first, second;
    GameObject* vehicle = nullptr;
    StartCourse([&](World& w) {
        first = MakeCar(w, Vec3(0, 0.8f, -40), 10.0f);
        second = MakeCar(w, Vec3(0, 0.8f, -70), 10.0f);
        vehicle = MakeBlock(w, "Truck", "Player", Vec3(0, 1, 0));
    });
    Play();
    Run(8.0);
    EXPECT_EQ(first.speed(), 0.0f);
    EXPECT_EQ(second.speed(), 0.0f) << "stopped behind the first car";
    // Compares the second car's nose with the first car's tail, each half a body length from its
    // carrier.
    EXPECT_LT(second.carrier->transform().position().z + 2.25f, first.carrier->transform().position().z - 2.25f);
    vehicle->transform().set_position(kAway);
    Run(8.0);
    EXPECT_EQ(first.speed(), 10.0f);
    EXPECT_EQ(second.speed(), 10.0f) << "moved on once the first left its sensor";
}

struct SensorCase {
    const char* sensor;
    const char* tag;
    bool reacts;
};
void PrintTo(const SensorCase& c, std::ostream* os) { *os << (std::string(c.sensor) + " " + c.tag); }

class TrafficSensor : public TrafficTest, public ::testing::WithParamInterface<SensorCase> {};

// A car that does not react drives straight through the block, as both are kinematic, and is about
// 42 m past it after 6 s. One that reacts is still standing then, so a single look at the end
// tells the two apart.
TEST_P(TrafficSensor, OnlyAFrontSensorReactsAndOnlyToTrafficOrTheVehicle) {
    const SensorCase& c = GetParam();
    Car car;
    StartCourse([&](World& w) {
        car = MakeCar(w, Vec3(0, 0.8f, -30), 12.0f, c.sensor);
        MakeBlock(w, "Thing", c.tag, Vec3(0, 1, 0));
    });
    Play();
    Run(6.0);
    EXPECT_EQ(car.sensor->slowing(), c.reacts) << c.sensor << " " << c.tag;
    EXPECT_EQ(car.speed(), c.reacts ? 0.0f : 12.0f) << c.sensor << " " << c.tag;
}
INSTANTIATE_TEST_SUITE_P(Cases, TrafficSensor,
                         ::testing::Values(SensorCase{"Front", "AICar", true}, SensorCase{"Front", "Untagged", false},
                                           SensorCase{"Nose", "Player", false},
                                           SensorCase{"Front", "CarFront", false}));

// The follower's speed is truncated even at the end of the speed-up, so 12.5 comes back as 12. The
// sensor's own full speed keeps its fraction.
TEST_F(TrafficTest, CarOfFractionalSpeedComesBackAtAWholeNumber) {
    Car car;
    GameObject* vehicle = nullptr;
    StartCourse([&](World& w) {
        car = MakeCar(w, Vec3(0, 0.8f, -40), 12.5f);
        vehicle = MakeBlock(w, "Truck", "Player", Vec3(0, 1, 0));
    });
    Play();
    Run(6.0);
    EXPECT_EQ(car.speed(), 0.0f);
    vehicle->transform().set_position(kAway);
    Run(3.0);
    EXPECT_EQ(car.speed(), 12.0f);
    EXPECT_EQ(car.sensor->full_speed(), 12.5f);
}

class TrafficBodyTrigger : public TrafficTest, public ::testing::WithParamInterface<const char*> {};

// The trigger sits below "Model", so removing the car means switching off the carrier two levels
// up, not the trigger's own object.
TEST_P(TrafficBodyTrigger, BodyTriggerOnAnAIColliderRemovesTheWholeCar) {
    const char* tag = GetParam();
    Car car;
    StartCourse([&](World& w) {
        car = MakeCar(w, Vec3(0, 0.8f, -20), 10.0f, "Sensor");
        GameObject* body = w.CreateObject("BodyTrigger", car.carrier->transform().Find("Model"));
        body->set_tag("AITrigger");
        auto* box = body->AddComponent<BoxCollider>();
        // Slightly larger than the body on each side, so it touches first: it reaches 2.35 m
        // ahead, and the road end begins at z = -0.5, which puts the first contact at a carrier
        // position of about -2.85.
        box->size = Vec3(2.2f, 1.6f, 4.7f);
        box->isTrigger = true;
        body->AddComponent<CarBodyCollisionCheck>();
        GameObject* end = w.CreateObject("RoadEnd");
        end->set_tag(tag);
        end->transform().set_position(Vec3(0, 1, 0));
        end->AddComponent<BoxCollider>()->size = Vec3(4, 2, 1);
    });
    Play();
    const bool removes = std::string(tag) == "AICollider";
    // Ends on either outcome: the car vanishes, or it has driven past the point where it would
    // have. At 10 m/s the 0.85 m from first contact to -2 leave about 85 ms for the removal.
    ASSERT_TRUE(
        RunUntil([&] { return car.carrier->transform().position().z > -2.0f || !car.carrier->active_self(); }, 5.0));
    EXPECT_EQ(!car.carrier->active_self(), removes) << tag;
    if (removes) {
        EXPECT_LT(car.carrier->transform().position().z, -2.0f) << "at the first contact";
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, TrafficBodyTrigger, ::testing::Values("AICollider", "Obstacle"));

// A truck at full throttle and a pedestrian who crosses its line. The tests differ in whether the
// pedestrian's collider is solid or a trigger, and in what follows the contact.
class PedestrianTest : public TrafficTest {
protected:
    Truck truck;
    GameObject* person = nullptr;
    MoveOnEditorPath* walker = nullptr;

    // A pedestrian crossing the road at z = 0, its model two levels below its path follower.
    void StartCrossing(bool trigger_body) {
        StartCourse([&, trigger_body](World& w) {
            truck = MakeTruck(w, Vec3(0, 1, -25));
            GameObject* carrier = w.CreateObject("Pedestrian");
            // From x = -2 at 0.5 m/s the pedestrian reaches the truck's line after 4 s. The
            // truck's start at z = -25 and its throttle have to match this; changing one alone can
            // make the two miss each other.
            carrier->transform().set_position(Vec3(-2, 0, 0));
            auto* rb = carrier->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            walker = carrier->AddComponent<MoveOnEditorPath>();
            GameObject* path = w.CreateObject("Crossing");
            auto* p = path->AddComponent<EditorPathCreate>();
            w.CreateObject("Kerb", &path->transform())->transform().set_position(Vec3(8, 0, 0));
            p->RebuildPath();
            walker->pathToFollow = p;
            walker->speed = 0.5f;
            GameObject* rig = w.CreateObject("Rig", &carrier->transform());
            person = w.CreateObject("Model", &rig->transform());
            person->transform().set_local_position(Vec3(0, 0.9f, 0));
            auto* box = person->AddComponent<BoxCollider>();
            box->size = Vec3(0.8f, 1.8f, 0.8f);
            // Chooses the kind of contact: a solid body leads to the death and the failed level, a
            // trigger makes the model vanish.
            box->isTrigger = trigger_body;
            person->AddComponent<Animator>();
            person->AddComponent<CharacterAnimController>();
        });
        Play();
        truck.controls().throttle = 1.0f;
    }
    // Read from the log; more than one line is accepted, because the truck has several colliders
    // that may touch.
    bool Hit() { return Logged("Playing dead anim") > 0; }
};

TEST_F(PedestrianTest, HitPedestrianDiesAndTheLevelFailsFourSecondsLater) {
    StartCrossing(false);
    ASSERT_TRUE(RunUntil([&] { return Hit(); }, 10.0)) << "the truck never reached the pedestrian";
    const double hit = Time::time();
    truck.controls().throttle = 0.0f;
    EXPECT_TRUE(person->GetComponent<Animator>()->GetBool("IsDead"));
    EXPECT_FALSE(walker->enabled()) << "stops where it is";
    const Vec3 lies = walker->transform().position();
    Run(1.0);
    EXPECT_EQ(walker->transform().position(), lies);
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "LevelFail"; }, 5.0));
    EXPECT_NEAR(Time::time() - hit, 4.0, 2.0 * frame);
    // Read after the level scene has been replaced, so the text has to be kept outside it.
    EXPECT_EQ(GameManagerDontDestroy::Instance()->failText, fail_texts::KilledInnocent);
}

TEST_F(PedestrianTest, CompletingTheLevelFirstCancelsThePendingFail) {
    StartCrossing(false);
    ASSERT_TRUE(RunUntil([&] { return Hit(); }, 10.0));
    Run(1.0);
    GameOverCollider::Instance()->GameOverCheck();  // parked in time: complete 0.5 s later
    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "LevelComplete"; }, 1.0));
    // The level was completed about 1.5 s after the hit, so these 5 s run well past the 4 s at
    // which the fail was due.
    Run(5.0);
    EXPECT_EQ(ActiveScene(), "LevelComplete");
    EXPECT_EQ(GameManagerDontDestroy::Instance()->failText, "");
}

TEST_F(PedestrianTest, TouchingAPedestrianThroughATriggerMakesItVanish) {
    StartCrossing(true);
    ASSERT_TRUE(RunUntil([&] { return !person->active_self(); }, 10.0));
    EXPECT_TRUE(walker->enabled()) << "its carrier walks on";
    // Longer than the 4 s delay of a death, so a fail started by this contact would have changed
    // the scene by now.
    Run(5.0);
    EXPECT_EQ(ActiveScene(), "Level7");
    EXPECT_FALSE(Hit());
}

}  // namespace
}  // namespace ym::test
