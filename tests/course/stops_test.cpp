// Stops: a driven truck is held and released after the stop's time, stays add
// up over visits, the comparison is strict, and other traffic passes through.
#include "course/pick_up_handler.h"
#include "course/pickup_manager.h"
#include "course_fixture.h"

namespace ym::test {
namespace {

constexpr Vec3 kAway{60, 1, 60};

// One stop with two waiting passengers and a door, plus a block that jumps in and out of the zone.
// The pointers are raw and get their values while the scene is built, so nothing may read them
// before BuildStop has run. block stays null unless StartStop built the scene; Drag, In and Out
// depend on it.
class StopTest : public CourseFixture {
protected:
    pickupManager* stop = nullptr;
    PickUpHandler* stops = nullptr;
    GameObject* block = nullptr;
    std::vector<GameObject*> passengers;
    GameObject* door = nullptr;

    void BuildStop(World& w, int duration) {
        GameObject* zone = MakeZone(w, "Stop", Vec3(0, 1.5f, 0), Vec3(8, 3, 14));
        stop = zone->AddComponent<pickupManager>();
        stop->busStopDuaration = duration;
        door = w.CreateObject("Door");
        door->transform().set_position(Vec3(3, 0, 0));
        stop->doorPoint = door;
        for (int i = 0; i < 2; ++i) {
            GameObject* p = w.CreateObject("Passenger" + std::to_string(i));
            // The two start 7 and 8 units from the door at x = 3. At one unit per second of stay,
            // a stop of 8 s is just long enough for the farther one to arrive.
            p->transform().set_position(Vec3(10.0f + i, 0, 0));
            p->AddComponent<Animator>();
            stop->PickUpObjects.emplace_back(p);
            passengers.push_back(p);
        }
        stops = w.CreateObject("PickUpHandler")->AddComponent<PickUpHandler>();
        stops->PickupStops.emplace_back(zone);
    }
    void StartStop(int duration, const char* block_tag = "Player") {
        // BuildStop appends, so pointers from an earlier start would otherwise stay in the list.
        passengers.clear();
        StartCourse([&, duration, block_tag](World& w) {
            BuildStop(w, duration);
            block = MakeBlock(w, "Car", block_tag, kAway);
        });
    }
    // A release hides the zone's marking, which the tests take as the sign that a stay was
    // accepted.
    bool MarkingShown() const { return stop->GetComponent<Renderer>()->enabled(); }
    float Drag() const { return block->GetComponent<Rigidbody>()->drag; }
    void In() { block->transform().set_position(Vec3(0, 1, 0)); }
    void Out() { block->transform().set_position(kAway); }
};

TEST_F(StopTest, DrivenTruckIsHeldAndReleasedAfterTheStopsTime) {
    Truck truck;
    EntryClock* clock = nullptr;
    StartCourse([&](World& w) {
        BuildStop(w, 8);
        // Sits on the same zone as the stop, so its entry time is the moment the stay begins.
        clock = stop->gameObject().AddComponent<EntryClock>();
        truck = MakeTruck(w, Vec3(0, 1, -24));
    });
    EXPECT_EQ(stops->TotalPickUpStops, 1);
    for (GameObject* p : passengers) EXPECT_TRUE(p->active_self()) << "passengers wait in sight";
    Play();
    Run(3.1);
    bool leave = false;
    truck.object->AddComponent<FixedHook>()->fn = [&] {
        // Roll in gently and stand; drive off when told.
        const bool held = !leave && truck.body->drag == 8.0f;
        truck.controls().throttle = leave ? 1.0f : held ? 0.0f : 0.7f;
        truck.controls().brake = held && truck.drive->speed() > 1.0f ? 1.0f : 0.0f;
    };
    ASSERT_TRUE(RunUntil([&] { return !clock->entries.empty(); }, 15.0));
    const double entered = clock->entries.front();
    EXPECT_FLOAT_EQ(truck.body->drag, 8.0f);
    EXPECT_FALSE(manager->ControllerButtonOnOff->active_self());
    for (GameObject* p : passengers) EXPECT_TRUE(p->GetComponent<Animator>()->GetBool("isWalk"));

    ASSERT_TRUE(RunUntil([&] { return truck.body->drag != 8.0f; }, 10.0));
    EXPECT_FLOAT_EQ(truck.body->drag, 0.05f);
    EXPECT_GE(Time::time() - entered, 8.0 - 1e-6);
    EXPECT_LE(Time::time() - entered, 8.0 + 0.04 + frame);
    EXPECT_FALSE(MarkingShown());
    // One frame may wake several checks before RunUntil looks again, so the exact count is open
    // here.
    EXPECT_GE(stops->EnableStopNo, 1);
    // The passengers walked one unit per second of stay to the door, and stand there.
    for (GameObject* p : passengers) EXPECT_TRUE(math::Approximately(p->transform().position(), door->transform().position()));

    // Driving off: the exit brakes until the checks of the stay have all woken, and they all pass.
    leave = true;
    Run(10.0);
    EXPECT_GT(truck.position().z, 10.0f) << "the truck left the stop";
    EXPECT_FLOAT_EQ(truck.body->drag, 0.05f);
    EXPECT_EQ(Logged("In"), 4) << "every collider of the truck leaves: chassis, cabin and both markers";
    EXPECT_EQ(ActiveScene(), "Level7") << "no stop ends the level";
}

class StopRelease : public StopTest, public ::testing::WithParamInterface<int> {};

// 32 steps make exactly 1.0 s, which is not longer than the stop's time; 33 make 1.03125 s. Each
// step inside starts a check that wakes 1 s later, so the longer stay has 33 checks, and each of
// them finds the sum above 1 s.
TEST_P(StopRelease, ReleaseNeedsAStayLongerThanTheStopsTime) {
    const int steps = GetParam();  // steps of 1/32 s at a stop of 1 s
    UseExactSteps();
    StartStop(1);
    Play();
    Run(3.1);
    In();
    Run(steps / 32.0);
    Out();
    // The last check is due 1 s after the block leaves; 2 s let every one wake before the counts
    // are read.
    Run(2.0);
    // Picks out the passing value of this suite. A further passing length needs this condition and
    // the count of 33 below changed with it.
    const bool released = steps == 33;
    EXPECT_FLOAT_EQ(stop->stay_time(), steps / 32.0f);
    EXPECT_EQ(!MarkingShown(), released) << steps;
    EXPECT_FLOAT_EQ(Drag(), released ? 0.05f : 8.0f) << steps << ": leaving unserved keeps the brake";
    EXPECT_EQ(stops->EnableStopNo, released ? 33 : 0) << steps << ": every check of the stay passes";
}
INSTANTIATE_TEST_SUITE_P(Cases, StopRelease, ::testing::Values(32, 33));

struct ReturnCase {
    double away;
    double completes_after_return;  // the first visit's checks are still pending on a quick return
};
void PrintTo(const ReturnCase& c, std::ostream* os) {
    *os << ("away " + std::to_string(static_cast<int>(c.away)) + " s");
}

class StopReturn : public StopTest, public ::testing::WithParamInterface<ReturnCase> {};

// The 5 s stay is kept while away; what differs is which checks are still pending. Away 2 s, the
// block is back at 7 s and the sum passes 8 s at 10 s, when a check started at about 2 s wakes: 3
// s after the return. Away 10 s, the old checks have all woken by 13 s and failed, so the first
// new one decides, 8 s after the return.
TEST_P(StopReturn, ReturningAfterFiveOfEightSecondsCompletesTheStay) {
    const ReturnCase& c = GetParam();
    UseExactSteps();
    StartStop(8);
    Play();
    Run(3.1);
    In();
    Run(5.0);
    Out();
    Run(c.away);
    EXPECT_FLOAT_EQ(Drag(), 8.0f) << c.away;
    EXPECT_TRUE(MarkingShown()) << c.away;
    const double back = Time::time();
    In();
    ASSERT_TRUE(RunUntil([&] { return !MarkingShown(); }, 10.0)) << c.away;
    EXPECT_NEAR(Time::time() - back, c.completes_after_return, 2.0 / 32) << c.away;
    EXPECT_FLOAT_EQ(Drag(), 0.05f) << c.away;
    // RunUntil ends in the frame of the first passing check, before the later ones can raise the
    // count.
    EXPECT_EQ(stops->EnableStopNo, 1) << c.away;
}
INSTANTIATE_TEST_SUITE_P(Cases, StopReturn, ::testing::Values(ReturnCase{2.0, 3.0}, ReturnCase{10.0, 8.0}));

TEST_F(StopTest, TrafficPassesThroughAndOnlyTheLogHearsIt) {
    UseExactSteps();
    StartStop(1, "AICar");
    Play();
    Run(3.1);
    In();
    // Twice the stop's time, so a counted stay would have released the stop and hidden the
    // marking.
    Run(2.0);
    Out();
    Run(2.0);
    EXPECT_EQ(Logged("CharacterWalk"), 1);
    EXPECT_EQ(Logged("In"), 1);
    EXPECT_FLOAT_EQ(stop->stay_time(), 0.0f);
    EXPECT_FLOAT_EQ(Drag(), 0.0f);
    EXPECT_TRUE(MarkingShown());
    EXPECT_TRUE(manager->ControllerButtonOnOff->active_self());
    for (GameObject* p : passengers) EXPECT_FALSE(p->GetComponent<Animator>()->GetBool("isWalk"));
}

// Entry and exit are over by 2.1 s, short of the 3.1 s the other tests wait. The player's tag
// alone hides the buttons and starts the walk; the brake and the stay need the vehicle to be
// found.
TEST_F(StopTest, BeforeTheStopHasFoundTheVehicleItOnlyStartsThePassengers) {
    UseExactSteps();
    StartStop(1);
    Play();
    Run(1.0);
    In();
    Run(1.0);
    EXPECT_FALSE(manager->ControllerButtonOnOff->active_self());
    for (GameObject* p : passengers) EXPECT_TRUE(p->GetComponent<Animator>()->GetBool("isWalk"));
    EXPECT_FLOAT_EQ(Drag(), 0.0f);
    EXPECT_FLOAT_EQ(stop->stay_time(), 0.0f);
    Out();
    Run(0.1);
    EXPECT_EQ(Logged("In"), 1);
    EXPECT_FLOAT_EQ(Drag(), 0.0f) << "the exit brakes nothing yet";
}

}  // namespace
}  // namespace ym::test
