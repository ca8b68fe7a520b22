// The parking bay against the real clock and real trigger contacts: a driven
// truck parks, stays add up over visits and must exceed the bay's time, a
// pause freezes the pending checks, the back and wall zones only report.
#include "course/parking_back_check.h"
#include "course/parking_front_check.h"
#include "course/parking_wall_check_collider.h"
#include "course_fixture.h"
#include "foundation/saved_keys.h"

namespace ym::test {
namespace {

constexpr Vec3 kAway{60, 1, 60};  // far from every zone

class ParkingTest : public CourseFixture {
protected:
    Ref<ParkingFrontCheck> bay;  // empty once the level scene is gone
    GameObject* block = nullptr;  // a kinematic stand-in for the vehicle

    void StartBay(float final_stop_time, const std::string& block_tag = "Player") {
        StartCourse([&, final_stop_time, block_tag](World& w) {
            GameObject* zone = MakeZone(w, "Bay", Vec3(0, 1.5f, 0), Vec3(8, 3, 12));
            bay = zone->AddComponent<ParkingFrontCheck>();
            bay->finalStopTime = final_stop_time;
            block = MakeBlock(w, "Car", block_tag, kAway);
        });
    }
    bool MarkingShown() const {
        if (!bay) ADD_FAILURE() << "the level scene is gone";
        return bay && bay->GetComponent<Renderer>()->enabled();
    }
    void In() { block->transform().set_position(Vec3(0, 1, 0)); }
    void Out() { block->transform().set_position(kAway); }
};

TEST_F(ParkingTest, TruckDrivenIntoTheBayCompletesTheLevelAboutFinalStopTimeAfterEntering) {
    Truck truck;
    EntryClock* clock = nullptr;
    StartCourse([&](World& w) {
        truck = MakeTruck(w, Vec3(0, 1, -24));
        GameObject* zone = MakeZone(w, "Bay", Vec3(0, 1.5f, 0), Vec3(8, 3, 14));
        bay = zone->AddComponent<ParkingFrontCheck>();
        clock = zone->AddComponent<EntryClock>();
    });
    prefs.SetInt(keys::CurrentLevel, 7);
    prefs.SetInt(keys::TotalUnlockLevels, 7);
    Play();
    Run(3.1);  // the bay finds the vehicle 3 s after it starts
    ASSERT_EQ(bay->player.get(), truck.object);
    EXPECT_FLOAT_EQ(truck.body->drag, 0.05f);

    // Drive in; brake once the bay holds the truck.
    truck.object->AddComponent<FixedHook>()->fn = [&] {
        const bool held = truck.body->drag == 8.0f;
        truck.controls().throttle = held ? 0.0f : 0.7f;
        // Braking reverses a truck that stands; with no pedal it holds.
        truck.controls().brake = held && truck.drive->speed() > 1.0f ? 1.0f : 0.0f;
    };
    ASSERT_TRUE(RunUntil([&] { return !clock->entries.empty(); }, 15.0)) << "the truck never reached the bay";
    const double entered = clock->entries.front();
    EXPECT_FLOAT_EQ(truck.body->drag, 8.0f);
    EXPECT_FALSE(manager->ControllerButtonOnOff->active_self());

    ASSERT_TRUE(RunUntil([&] { return !MarkingShown(); }, 5.0));
    const double parked = Time::time();
    // The first check that wakes after the stay has passed finalStopTime: one
    // started in the entering step, give or take the steps of one frame.
    EXPECT_GE(parked - entered, 1.5 - 1e-6);
    EXPECT_LE(parked - entered, 1.5 + 0.04 + frame);
    EXPECT_GT(bay->stay_time(), 1.5f);
    EXPECT_LT(bay->stay_time(), 1.5f + 0.1f);
    EXPECT_LT(truck.drive->speed(), 0.5f) << "the truck stands in the bay";
    EXPECT_GT(truck.position().z, -7.0f - 3.2f) << "its chassis overlaps the bay";
    EXPECT_EQ(clock->entries.size(), 1u);
    EXPECT_GE(Logged("Parked"), 1);
    EXPECT_EQ(ActiveScene(), "Level7");

    ASSERT_TRUE(RunUntil([&] { return ActiveScene() == "LevelComplete"; }, 1.0));
    EXPECT_NEAR(Time::time() - parked, 0.5, 1.5 * frame);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 1000);
    EXPECT_EQ(prefs.GetInt(keys::TotalUnlockLevels), 8);
}

// Steps of exactly 1/32 s, a bay of 0.25 s (8 steps): the stay must exceed it,
// summed over every visit.
struct BayStayCase {
    const char* name;
    std::vector<int> visits;  // steps inside, per visit
    bool parks;
};
void PrintTo(const BayStayCase& c, std::ostream* os) { *os << c.name; }

class ParkingBayStay : public ParkingTest, public ::testing::WithParamInterface<BayStayCase> {};

TEST_P(ParkingBayStay, StayMustExceedFinalStopTimeSummedOverVisits) {
    const BayStayCase& c = GetParam();
    UseExactSteps();
    StartBay(0.25f);
    Play();
    Run(3.1);
    ASSERT_TRUE(bay->player) << c.name;
    for (int steps : c.visits) {
        In();
        Run(steps / 32.0);
        Out();
        Run(0.3);  // away long enough for the visit's checks to wake, not for the level to end
    }
    EXPECT_FLOAT_EQ(bay->stay_time(), [&] {
        int n = 0;
        for (int s : c.visits) n += s;
        return n / 32.0f;
    }()) << c.name;
    EXPECT_EQ(!MarkingShown(), c.parks) << c.name;
    EXPECT_EQ(Logged("Parked") > 0, c.parks) << c.name;
    EXPECT_FLOAT_EQ(block->GetComponent<Rigidbody>()->drag, 8.0f) << c.name << ": leaving keeps the brake";
    Run(1.0);
    EXPECT_EQ(ActiveScene(), c.parks ? "LevelComplete" : "Level7") << c.name;
}
INSTANTIATE_TEST_SUITE_P(Cases, ParkingBayStay,
                         ::testing::ValuesIn(std::vector<BayStayCase>{
                             {"exactly the bay's time", {8}, false},
                             {"one step more", {9}, true},
                             {"two visits adding up", {5, 4}, true},
                             {"two visits short of it", {4, 4}, false},
                         }));

TEST_F(ParkingTest, ChecksStartedInAnEarlierVisitPassOnceTheStayAddsUp) {
    UseExactSteps();
    StartBay(0.25f);
    Play();
    Run(3.1);
    In();
    Run(4 / 32.0);  // 4 checks, due 8 steps after their own
    Out();
    Run(2 / 32.0);
    In();
    Run(4 / 32.0);
    EXPECT_TRUE(MarkingShown()) << "8 steps in all";
    world.Frame(frame);
    // The third check of the first visit wakes now; those of the second are due from step 14 on.
    EXPECT_FALSE(MarkingShown());
}

TEST_F(ParkingTest, PauseFreezesAPendingCheck) {
    UseExactSteps();
    StartBay(1.5f);
    Play();
    Run(3.1);
    In();
    Run(1.0);
    Time::set_time_scale(0.0f);
    Run(5.0);
    EXPECT_TRUE(MarkingShown());
    EXPECT_FLOAT_EQ(bay->stay_time(), 1.0f);
    EXPECT_EQ(ActiveScene(), "Level7");
    Time::set_time_scale(1.0f);
    const double resumed = world.unscaled_time();
    ASSERT_TRUE(RunUntil([&] { return !MarkingShown(); }, 2.0));
    // 1.0 s of stay before the pause: the first check wakes 0.5 s of game time after it.
    EXPECT_NEAR(world.unscaled_time() - resumed, 0.5, 2.0 / 32) << "the pause counted";
    EXPECT_NEAR(bay->stay_time(), 1.5f + 1.0f / 32, 1e-5f);
}

struct BayEntryCase {
    const char* name;
    const char* tag;
    double wait;  // game seconds before entering; the bay finds the vehicle at 3
    bool braked, buttons_hidden, counts;
};
void PrintTo(const BayEntryCase& c, std::ostream* os) { *os << c.name; }

class ParkingBayEntry : public ParkingTest, public ::testing::WithParamInterface<BayEntryCase> {};

TEST_P(ParkingBayEntry, WhoEntersTheBayAndWhen) {
    const BayEntryCase& c = GetParam();
    UseExactSteps();
    std::vector<GameObject*> passengers, drops;
    StartCourse([&](World& w) {
        GameObject* zone = MakeZone(w, "Bay", Vec3(0, 1.5f, 0), Vec3(8, 3, 12));
        bay = zone->AddComponent<ParkingFrontCheck>();
        for (int i = 0; i < 2; ++i) {
            GameObject* p = w.CreateObject("Passenger" + std::to_string(i));
            p->transform().set_position(Vec3(6.0f + i, 0, 0));
            p->AddComponent<Animator>();
            GameObject* d = w.CreateObject("Drop" + std::to_string(i));
            d->transform().set_position(Vec3(6.0f + i, 0, 10));
            bay->DropUpObjects.emplace_back(p);
            bay->Droppoint.emplace_back(d);
            passengers.push_back(p);
            drops.push_back(d);
        }
        block = MakeBlock(w, "Car", c.tag, kAway);
    });
    for (GameObject* p : passengers) EXPECT_FALSE(p->active_self()) << c.name << ": passengers wait hidden";
    Play();
    Run(c.wait);
    In();
    Run(0.5);  // 16 steps
    const bool player = std::string(c.tag) == "Player";
    for (GameObject* p : passengers) {
        EXPECT_EQ(p->active_self(), player) << c.name;
        EXPECT_EQ(p->GetComponent<Animator>()->GetBool("isWalk"), player) << c.name;
        // Walking one unit per second of counted stay, straight at the drop point.
        EXPECT_NEAR(p->transform().position().z, c.counts ? 0.5f : 0.0f, 1e-4f) << c.name;
    }
    EXPECT_EQ(Logged("Finding Player"), player ? 2 : 0) << c.name;
    EXPECT_EQ(block->GetComponent<Rigidbody>()->drag, c.braked ? 8.0f : 0.0f) << c.name;
    EXPECT_EQ(manager->ControllerButtonOnOff->active_self(), !c.buttons_hidden) << c.name;
    EXPECT_FLOAT_EQ(bay->stay_time(), c.counts ? 0.5f : 0.0f) << c.name;
    Out();
    Run(2.0);
    EXPECT_TRUE(MarkingShown()) << c.name << ": half a second is not enough";
}
INSTANTIATE_TEST_SUITE_P(Cases, ParkingBayEntry,
                         ::testing::ValuesIn(std::vector<BayEntryCase>{
                             {"the vehicle", "Player", 3.1, true, true, true},
                             {"the vehicle before the bay has found it", "Player", 1.0, false, false, false},
                             {"a traffic car", "AICar", 3.1, false, false, false},
                         }));

struct BackZoneCase {
    const char* tag;
    bool back_done, wrong_park;
    const char* line;
};
void PrintTo(const BackZoneCase& c, std::ostream* os) { *os << c.tag; }

class ParkingBackZone : public ParkingTest, public ::testing::WithParamInterface<BackZoneCase> {};

TEST_P(ParkingBackZone, BackZoneRecordsWhichEndReachedIt) {
    const BackZoneCase& c = GetParam();
    ParkingBackCheck* back = nullptr;
    StartCourse([&](World& w) {
        back = MakeZone(w, "Back", Vec3(0, 1.5f, 0), Vec3(8, 3, 2))->AddComponent<ParkingBackCheck>();
        block = MakeBlock(w, "Marker", c.tag, kAway, Vec3(1.9f, 0.5f, 0.3f));
    });
    Play();
    In();
    Run(0.2);
    EXPECT_EQ(back->isParkingBackDone, c.back_done) << c.tag;
    EXPECT_EQ(back->isWrongParkBack, c.wrong_park) << c.tag;
    EXPECT_EQ(Logged("BackCollided") + Logged("WrongPark"), *c.line ? 1 : 0) << c.tag;
    if (*c.line) {
        EXPECT_EQ(Logged(c.line), 1) << c.tag;
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, ParkingBackZone,
                         ::testing::Values(BackZoneCase{"CarBack", true, false, "BackCollided"},
                                           BackZoneCase{"CarFront", false, true, "WrongPark"},
                                           BackZoneCase{"Player", false, false, ""}));

class ParkingWallContact : public ParkingTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ParkingWallContact, WallShowsTheWarningInEveryStepOfAPlayerContact) {
    const char* tag = GetParam();
    UseExactSteps();
    StartCourse([&](World& w) {
        MakeZone(w, "Wall", Vec3(0, 1.5f, 0), Vec3(8, 3, 1))->AddComponent<ParkingWallCheckCollider>();
        block = MakeBlock(w, "Car", tag, kAway);
    });
    Play();
    GameObject* warning = InGameHandler::Instance()->WallHitImage.get();
    ASSERT_NE(warning, nullptr);
    In();
    int shown = 0;
    for (int i = 0; i < 10; ++i) {
        warning->SetActive(false);
        world.Frame(frame);
        shown += warning->active_self() ? 1 : 0;
    }
    EXPECT_EQ(shown, std::string(tag) == "Player" ? 10 : 0) << tag;
}
INSTANTIATE_TEST_SUITE_P(Cases, ParkingWallContact, ::testing::Values("Player", "AICar"));

}  // namespace
}  // namespace ym::test
