// The small course zones against real trigger contacts and game time: the
// pump's nozzle, gates, puzzle zones, save points, the object switch and the
// reset button.
#include "course/gate_open_close.h"
#include "course/manual_reset.h"
#include "course/object_on.h"
#include "course/pump_handler.h"
#include "course/puzzle_trigger.h"
#include "course/save_point_handler.h"
#include "course/save_point_setter.h"
#include "course_fixture.h"

namespace ym::test {
namespace {

// Parking spot outside the zones built below: the farthest, the second pump station, reaches only
// to z = 33.
constexpr Vec3 kAway{60, 1, 60};

// Shared moves for one block in and out of zones. A test must set block in its StartCourse build
// before it calls Enter or Leave, since both dereference it.
class CourseTriggersTest : public CourseFixture {
protected:
    GameObject* block = nullptr;
    // Takes the zone's centre. For a centre at y = 1.5 the block, 1 high, ends up between 0.5 and
    // 1.5, clear of the ground's top at 0. Only the transform moves here; the trigger contact
    // needs a Run afterwards.
    void Enter(const Vec3& zone) { block->transform().set_position(zone + Vec3(0, -0.5f, 0)); }
    void Leave() { block->transform().set_position(kAway); }
};

class CourseTriggersPumpNozzle : public CourseTriggersTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CourseTriggersPumpNozzle, PumpNozzleDropsForTrafficAndRisesSevenSecondsAfterEachEntry) {
    const char* tag = GetParam();
    GameObject* nozzle = nullptr;
    // The build runs during the level load inside StartCourse, so the locals it captures by
    // reference are filled once the call returns.
    StartCourse([&](World& w) {
        GameObject* pump = w.CreateObject("Pump");
        pump->transform().set_position(Vec3(20, 0, 0));
        nozzle = w.CreateObject("PumpFill", &pump->transform());
        // Two stations: both move the first nozzle of the scene.
        MakeZone(w, "Station", Vec3(0, 1.5f, 0), Vec3(6, 3, 6))->AddComponent<PumpHandler>();
        MakeZone(w, "Station2", Vec3(0, 1.5f, 30), Vec3(6, 3, 6))->AddComponent<PumpHandler>();
        block = MakeBlock(w, "Car", tag, kAway);
    });
    // Checked before Play, with time scale still 0, so the raised position cannot depend on game
    // time passing.
    EXPECT_EQ(nozzle->transform().local_position(), PumpHandler::kRaised) << "raised from the start";
    Play();
    Enter(Vec3(0, 1.5f, 0));
    Run(0.1);
    const bool traffic = std::string(tag) == "AICar";
    EXPECT_EQ(nozzle->transform().local_position(), traffic ? PumpHandler::kFilling : PumpHandler::kRaised) << tag;
    EXPECT_EQ(Logged("Petrol Pump"), traffic ? 1 : 0) << tag;
    if (!traffic) return;
    Leave();
    Run(5.0);
    // This entry comes 5.1 s after the first, counting the 0.1 s run before leaving, so its own
    // rise is due at about 12.1 s.
    Enter(Vec3(0, 1.5f, 30));  // the second station, 5 s later
    Run(1.0);
    EXPECT_EQ(nozzle->transform().local_position(), PumpHandler::kFilling);
    // 5.1 + 1.0 + 1.1 = 7.2 s: the first entry's rise is due although the second is only 2.1 s
    // old. A later entry does not extend an earlier one's time.
    Run(1.1);  // 7 s after the first entry: up, while the second car is still in
    EXPECT_EQ(nozzle->transform().local_position(), PumpHandler::kRaised);
    Run(5.0);  // past the second entry's rise
    // A pause holds a rise back by its length.
    Enter(Vec3(0, 1.5f, 0));
    Run(0.1);
    Time::set_time_scale(0.0f);
    Run(10.0);
    Time::set_time_scale(1.0f);
    // 0.1 + 6.8 = 6.9 s of game time, while about 17 s of real time have passed. A rise timed on
    // the real clock would already have happened during the pause.
    Run(6.8);
    EXPECT_EQ(nozzle->transform().local_position(), PumpHandler::kFilling);
    Run(0.2);
    EXPECT_EQ(nozzle->transform().local_position(), PumpHandler::kRaised);
}
INSTANTIATE_TEST_SUITE_P(Cases, CourseTriggersPumpNozzle, ::testing::Values("AICar", "Player"));

TEST_F(CourseTriggersTest, GateOpensDelaySecondsAfterEachEntryAndClosesOnLeaving) {
    Animator* anim = nullptr;
    StartCourse([&](World& w) {
        GameObject* gate = MakeZone(w, "Gate", Vec3(0, 1.5f, 0), Vec3(6, 3, 2));
        auto* g = gate->AddComponent<GateOpenClose>();
        anim = w.CreateObject("GateArm", &gate->transform())->AddComponent<Animator>();
        g->anim = anim;
        // Longer than the 0.5 s the block first stays inside, so that it leaves while the opening
        // is still pending.
        g->Delay = 2;
        block = MakeBlock(w, "Car", "Player", kAway);
    });
    Play();
    Enter(Vec3(0, 1.5f, 0));
    Run(0.5);
    Leave();
    Run(0.5);  // left before the opening: the gate is told to close first
    EXPECT_TRUE(anim->IsTriggerSet("isClose"));
    EXPECT_FALSE(anim->IsTriggerSet("isOpen"));
    Enter(Vec3(0, 1.5f, 0));  // a second entry, 1 s after the first
    // 2.1 s after the first entry and 1.1 s after the second: only the first opening is due.
    // Leaving in between closed the gate but did not cancel that opening.
    Run(1.1);
    EXPECT_TRUE(anim->IsTriggerSet("isOpen")) << "the first entry's opening";
    // Cleared so that the next check can pass only if the trigger is set again, at 3 s, by the
    // second entry.
    anim->ResetTrigger("isOpen");
    Run(1.0);
    EXPECT_TRUE(anim->IsTriggerSet("isOpen")) << "the second entry's own opening";
    EXPECT_EQ(Logged("Cartrggered"), 2);
    EXPECT_EQ(Logged("InTrigggerExit"), 1);
    // Compares the first occurrence of each line: the exit must directly follow the first entry,
    // with nothing logged between. The counts above ensure that both lines exist.
    EXPECT_EQ(std::find(log.begin(), log.end(), "InTrigggerExit") - log.begin(),
              std::find(log.begin(), log.end(), "Cartrggered") - log.begin() + 1);
}

// One zone pass and its expected result. The zone's name is also the line expected in the log.
struct PuzzleZoneCase {
    const char* zone;
    const char* tag;
    bool with_after;     // the scene has "CarPosAfterPuzzle"
    const char* parent;  // "" for none
    int lines;           // of the zone's name in the log
};
// GoogleTest finds this overload by the type's namespace and uses it to print the parameter;
// otherwise it would dump the struct's bytes, pointers included.
void PrintTo(const PuzzleZoneCase& c, std::ostream* os) {
    *os << (std::string(c.zone) + " " + c.tag + (c.with_after ? "" : " without after"));
}

class CourseTriggersPuzzleZone : public CourseTriggersTest, public ::testing::WithParamInterface<PuzzleZoneCase> {};

TEST_P(CourseTriggersPuzzleZone, PuzzleZonesChangeTheVehiclesParentKeepingItsPose) {
    const PuzzleZoneCase& c = GetParam();
    GameObject* zone = nullptr;
    StartCourse([&](World& w) {
        zone = MakeZone(w, c.zone, Vec3(0, 1.5f, 0), Vec3(6, 3, 6));
        zone->transform().set_rotation(math::Euler(0, 30, 0));
        zone->AddComponent<PuzzleTrigger>();
        // Well away from the zone, so a vehicle snapped to its new parent would fail the position
        // check.
        if (c.with_after) w.CreateObject("CarPosAfterPuzzle")->transform().set_position(Vec3(5, 2, 7));
        block = MakeBlock(w, "Car", c.tag, kAway);
    });
    Play();
    Enter(Vec3(0, 1.5f, 0));
    const Vec3 at = block->transform().position();
    Run(0.1);
    Transform* parent = block->transform().parent();
    EXPECT_EQ(parent ? parent->gameObject().name() : "", c.parent) << c.zone << " " << c.tag;
    // The world position must survive the change of parent. Under "In", whose height is 1.5, a
    // local height of 1 merely carried over would put the block at 2.5.
    EXPECT_TRUE(math::Approximately(block->transform().position(), at)) << c.zone;
    EXPECT_EQ(Logged(c.zone), c.lines) << c.zone;
    if (std::string(c.parent) == "In") {
        // A moving "In" object carries the vehicle along.
        zone->transform().set_position(Vec3(0, 1.5f, 10));
        // No frame runs between the move and this check, so the parent link alone has to carry the
        // block.
        EXPECT_TRUE(math::Approximately(block->transform().position(), at + Vec3(0, 0, 10)));
    }
}
// The last two rows are the controls: a zone with another name, and traffic in a valid zone,
// change no parent and log nothing.
INSTANTIATE_TEST_SUITE_P(Cases, CourseTriggersPuzzleZone,
                         ::testing::ValuesIn(std::vector<PuzzleZoneCase>{
                             {"In", "Player", true, "In", 1},
                             {"Out", "Player", true, "CarPosAfterPuzzle", 1},  // without an "In" before
                             {"Out", "Player", false, "", 1},
                             {"Middle", "Player", true, "", 0},
                             {"In", "AICar", true, "", 0},
                         }));

class CourseTriggersSavePoints : public CourseTriggersTest, public ::testing::WithParamInterface<bool> {};

// The parameter says whether the scene has a SavePointHandler; passes must be counted on the
// display either way.
TEST_P(CourseTriggersSavePoints, EverySavePointPassCountsAndTheLastIsCurrent) {
    bool with_record = GetParam();
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* start = nullptr;
    SavePointHandler* record = nullptr;
    StartCourse([&](World& w) {
        a = MakeZone(w, "SaveA", Vec3(0, 1.5f, 0), Vec3(6, 3, 2));
        b = MakeZone(w, "SaveB", Vec3(0, 1.5f, 20), Vec3(6, 3, 2));
        a->AddComponent<SavePointSetter>();
        b->AddComponent<SavePointSetter>();
        start = w.CreateObject("Start");
        if (with_record) {
            record = w.CreateObject("SavePoints")->AddComponent<SavePointHandler>();
            record->mg_CurrentSavepoint = start;
        }
        block = MakeBlock(w, "Car", "Player", kAway);
        // If its contact counted as a pass, the totals below would be 4 instead of 3.
        MakeBlock(w, "Traffic", "AICar", Vec3(0, 1, 20));  // sits in B all along
    });
    Play();
    if (with_record) {
        EXPECT_EQ(record->CurrentSavePoint(), start);
    }
    // A comes up twice, so the record must hold three entries, repeats included, and not two
    // distinct points. Leaving after each pass makes the next one a new entry.
    for (GameObject* point : {a, b, a}) {
        Enter(point->transform().position());
        Run(0.1);
        Leave();
        Run(0.1);
    }
    InGameHandler* display = InGameHandler::Instance();
    EXPECT_EQ(display->SavePointCount, 3) << with_record;
    EXPECT_EQ(Logged("---- SavePoint Setting"), 3) << with_record;
    if (!with_record) return;
    ASSERT_EQ(record->mt_Savepoints.size(), 3u);
    EXPECT_EQ(record->mt_Savepoints[0].get(), a);
    EXPECT_EQ(record->mt_Savepoints[1].get(), b);
    EXPECT_EQ(record->mt_Savepoints[2].get(), a);
    EXPECT_EQ(record->mg_CurrentSavepoint.get(), a);
    EXPECT_EQ(SavePointHandler::_instance(), record);
    // The display resumes the vehicle on it.
    display->InstantiateCar();
    // The block was last parked at kAway, so it matches only if the display moved it, and to the
    // zone's centre at y = 1.5, not to the height of 1 that Enter uses.
    EXPECT_TRUE(math::Approximately(block->transform().position(), a->transform().position()));
}
INSTANTIATE_TEST_SUITE_P(Cases, CourseTriggersSavePoints, ::testing::Values(true, false));

class CourseTriggersObjectOn : public CourseTriggersTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CourseTriggersObjectOn, ObjectOnShowsItsObjectWhileTheVehicleIsInside) {
    const char* tag = GetParam();
    GameObject* sign = nullptr;
    StartCourse([&](World& w) {
        sign = w.CreateObject("Sign");
        MakeZone(w, "Zone", Vec3(0, 1.5f, 0), Vec3(6, 3, 6))->AddComponent<ObjectOn>()->ObjectYouWantToShow = sign;
        block = MakeBlock(w, "Car", tag, kAway);
    });
    // Nothing in the build hides the sign, so ObjectOn does it, before time runs.
    EXPECT_FALSE(sign->active_self()) << "hidden from the start";
    Play();
    Enter(Vec3(0, 1.5f, 0));
    Run(0.1);
    const bool player = std::string(tag) == "Player";
    EXPECT_EQ(sign->active_self(), player) << tag;
    Leave();
    Run(0.1);
    EXPECT_FALSE(sign->active_self()) << tag;
    // The "AICar" case expects 0 although its sign was hidden at the start too: the line belongs
    // to the player's leaving, not to that first hiding.
    EXPECT_EQ(Logged("SetActiveFalse"), player ? 1 : 0) << tag;
}
INSTANTIATE_TEST_SUITE_P(Cases, CourseTriggersObjectOn, ::testing::Values("Player", "AICar"));

TEST_F(CourseTriggersTest, ResetButtonWorksOnceItHasFoundTheVehicle) {
    Truck truck;
    Button* button = nullptr;
    StartCourse([&](World& w) {
        truck = MakeTruck(w, Vec3(0, 1, 0));
        auto* reset = w.CreateObject("ResetButton")->AddComponent<ManualReset>();
        button = reset->gameObject().AddComponent<Button>();
        // A failed assertion here returns from the lambda only; StartCourse and the test would
        // carry on.
        ASSERT_TRUE(button->AddPersistentCall(reset, "BtnManualReset"));
    });
    Play();
    Run(1.0);  // settled on its wheels
    // Drops what was played so far, so the last check sees only sounds made from here on.
    sound.ClearCalls();
    const Vec3 before = truck.position();
    button->InvokeClick();
    EXPECT_EQ(truck.position(), before) << "nothing before the button has found the vehicle";
    // The first click, at 1.0 s of game time, found no vehicle; the second comes at 2.1 s. The
    // search must succeed between the two.
    Run(1.1);
    truck.object->transform().set_rotation(math::Euler(0, 40, 25));  // on its side, heading 40
    const Vec3 tilted = truck.position();
    button->InvokeClick();
    // No frame runs after the click, so the 0.3 drop is the reset's own and not gravity's. The
    // rotation keeps the heading of 40 degrees and loses the 25 degrees of roll.
    EXPECT_NEAR(truck.position().y, tilted.y - 0.3f, 1e-4f);
    EXPECT_LT(math::Angle(truck.object->transform().rotation(), math::Euler(0, 40, 0)), 0.01f);
    EXPECT_TRUE(Sounds().empty()) << "the reset button plays no click";
}

}  // namespace
}  // namespace ym::test
