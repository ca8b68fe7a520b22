// Trigger enter, stay and exit: counts per step and per collider, who receives
// them, and exits when a collider inside goes away.
#include <cmath>

#include "physics_fixture.h"
#include "platform/time.h"

namespace ym::test {
namespace {

using Shape = detail::ShapeDesc::Type;

// A zone (a static trigger box of 4 m at the origin) and a mover that crosses
// it along z at 5 m/s. Every FixedUpdate notes whether the mover overlaps the
// zone where it stands then: that pose is what the step after it tests.
class PhysicsZoneCrossing : public PhysicsTest {
protected:
    // Half the edge of the zone, which is centred on the origin, so the zone spans -2 to 2 along
    // z. A mover that reaches 0.5 m from its centre overlaps it while |z| is below 2.5.
    static constexpr float kHalfZone = 2.0f;
    // In m/s. At the 50 steps a second these tests run at, a mover advances 0.1 m per step.
    static constexpr float kSpeed = 5.0f;

    GameObject* zone = nullptr;
    EventLog* zone_log = nullptr;
    // Fixed step numbers, in rising order, at which the mover overlapped the zone, filled by the
    // probe that Mover attaches. The first is the step where the enter is due, the last plus one
    // the step where the exit is due, and the size is the number of stays.
    std::vector<long> inside_steps;

    void SetUp() override {
        PhysicsTest::SetUp();
        zone = StaticBox("Zone", Vec3(0), Vec3(2 * kHalfZone), true);
        zone_log = Log(zone);
    }

    // Start off-grid so that no step lands exactly on a boundary.
    GameObject* Mover(Shape shape, bool kinematic) {
        // In steps of 0.1 m from -6.05 the mover stands at -2.55 and then -2.45 around the near
        // limit of -2.5, and at 2.45 and then 2.55 around the far one. The 0.05 m to spare keeps
        // rounding from moving a step across the limit.
        GameObject* o = Make("Mover", Vec3(0, 0, -6.05f));
        switch (shape) {
            case Shape::Box: o->AddComponent<BoxCollider>(); break;
            case Shape::Sphere: o->AddComponent<SphereCollider>(); break;
            default: o->AddComponent<CapsuleCollider>(); break;  // radius 0.5, upright
        }
        Rigidbody* rb = Body(o, kinematic, false);
        auto* probe = o->AddComponent<FixedProbe>();
        probe->fn = [this, o, kinematic] {
            // The move must come before the check below, since the coming step tests the pose
            // after the move. Checked first, the list would be one step late for kinematic movers.
            // A dynamic mover still stands here where the previous step left it.
            if (kinematic) o->transform().Translate(Vec3(0, 0, kSpeed * Time::fixed_delta_time()), Space::World);
            // Every shape reaches 0.5 m along z from its centre.
            if (std::fabs(o->transform().position().z) < kHalfZone + 0.5f) inside_steps.push_back(world.fixed_step_count());
        };
        // A dynamic mover gets its speed once and the steps carry it on; a kinematic one is moved
        // by the probe instead.
        if (!kinematic) rb->set_velocity(Vec3(0, 0, kSpeed));
        return o;
    }
};

struct CrossingCase {
    const char* name;
    Shape shape;
    bool kinematic;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages, not the raw bytes of the struct.
void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

// The parameter is added in a subclass so that plain TEST_F tests can use the zone and the mover
// without one.
class PhysicsZoneCrossingCases : public PhysicsZoneCrossing, public ::testing::WithParamInterface<CrossingCase> {};

// Nominally the mover is inside at z = -2.45, -2.35 and so on up to 2.45, which makes 50 steps:
// one enter, 50 stays and one exit on either side. The expected numbers come from the probe's list
// and are not written out.
TEST_P(PhysicsZoneCrossingCases, StaysMatchTheStepsInsideAndBothSidesHearIt) {
    GameObject* mover = Mover(GetParam().shape, GetParam().kinematic);
    EventLog* mover_log = Log(mover);
    Steps(150);  // 3 s: from z = -6 to +9

    // Must stop the test when nothing was noted, because front() and back() below are undefined on
    // an empty vector.
    ASSERT_FALSE(inside_steps.empty());
    EXPECT_EQ(zone_log->Count("enter", "Mover"), 1);
    EXPECT_EQ(zone_log->Count("exit", "Mover"), 1);
    // The step that sends the enter sends a stay too, so the stays equal the steps inside with
    // none taken off for the first.
    EXPECT_EQ(zone_log->Count("stay", "Mover"), static_cast<int>(inside_steps.size()));
    EXPECT_EQ(zone_log->First("enter")->step, inside_steps.front());
    EXPECT_EQ(zone_log->First("stay")->step, inside_steps.front());
    // The exit belongs to the first step that no longer finds the overlap, one after the last
    // stay.
    EXPECT_EQ(zone_log->First("exit")->step, inside_steps.back() + 1);
    // The mover's side of the same pairs.
    EXPECT_EQ(mover_log->Count("enter", "Zone"), 1);
    EXPECT_EQ(mover_log->Count("stay", "Zone"), static_cast<int>(inside_steps.size()));
    EXPECT_EQ(mover_log->Count("exit", "Zone"), 1);
}

// The lambda at the end supplies the test name's suffix. GoogleTest wants these unique and made of
// letters, digits and underscores, which limits what a case may be called.
INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsZoneCrossingCases,
                         ::testing::Values(CrossingCase{"DynamicBox", Shape::Box, false},
                                           CrossingCase{"DynamicSphere", Shape::Sphere, false},
                                           CrossingCase{"DynamicCapsule", Shape::Capsule, false},
                                           CrossingCase{"KinematicBox", Shape::Box, true},
                                           CrossingCase{"KinematicSphere", Shape::Sphere, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsZoneCrossing, EachColliderOfABodyStaysOnItsOwnAndEventsReachBodyAndChild) {
    // A body with a box on its own object and a sphere on a child 1.5 m ahead.
    GameObject* car = Make("Car", Vec3(0, 0, -6.05f));
    car->AddComponent<BoxCollider>();
    Rigidbody* rb = Body(car, false, false);
    // The child has no Rigidbody of its own, so its sphere counts as a collider of the car's body.
    // Being 1.5 m ahead, it enters and leaves 15 steps before the box, and for 35 steps both are
    // inside.
    GameObject* nose = Make("Nose", Vec3(0, 0, -4.55f), &car->transform());
    nose->AddComponent<SphereCollider>();
    EventLog* car_log = Log(car);
    EventLog* nose_log = Log(nose);
    rb->set_velocity(Vec3(0, 0, kSpeed));
    int car_inside = 0, nose_inside = 0;
    // Counts each collider by its own object's position, before the step that tests it. Both
    // counters are locals captured by reference, so the steps have to run within this test body.
    car->AddComponent<FixedProbe>()->fn = [&] {
        if (std::fabs(car->transform().position().z) < kHalfZone + 0.5f) ++car_inside;
        if (std::fabs(nose->transform().position().z) < kHalfZone + 0.5f) ++nose_inside;
    };
    Steps(150);

    ASSERT_GT(car_inside, 0);
    ASSERT_GT(nose_inside, 0);
    EXPECT_EQ(zone_log->Count("stay", "Car"), car_inside);
    EXPECT_EQ(zone_log->Count("stay", "Nose"), nose_inside);
    // Without a name the count takes in every stay the zone heard, so this also rules out stays
    // reported under any other object.
    EXPECT_EQ(zone_log->Count("stay"), car_inside + nose_inside);
    EXPECT_EQ(zone_log->Count("enter"), 2);
    EXPECT_EQ(zone_log->Count("exit"), 2);
    // The body's object hears both of its colliders; the child only its own.
    EXPECT_EQ(car_log->Count("stay", "Zone"), car_inside + nose_inside);
    EXPECT_EQ(car_log->Count("enter", "Zone"), 2);
    EXPECT_EQ(nose_log->Count("stay", "Zone"), nose_inside);
    EXPECT_EQ(nose_log->Count("enter", "Zone"), 1);
    EXPECT_EQ(nose_log->Count("exit", "Zone"), 1);
}

// Ways for a collider inside a zone to go away.
enum class Leave { DisableCollider, DeactivateObject, DestroyObject, DestroyCollider, DisableBody, DestroyInUpdate };

// Destroys its own object from Update, which runs after the fixed step of the same frame. The
// other ways of leaving act between frames, before the next step.
class DestroyInUpdate : public Component {
public:
    YM_COMPONENT(DestroyInUpdate)
    bool armed = false;
    void Update() override {
        if (armed) Destroy(&gameObject());
    }
};

struct LeaveCase {
    const char* name;
    Leave how;
    bool paused = false;  // at time scale 0: the exit waits until time runs again
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class PhysicsLeavingInside : public PhysicsZoneCrossing, public ::testing::WithParamInterface<LeaveCase> {};

// The enter and the first stay share a step, so five steps give five stays. The collider is then
// removed while it overlaps, and the exit has to come from the removal, as the object never moves
// out.
TEST_P(PhysicsLeavingInside, GivesOneExitAndNoMoreStays) {
    GameObject* parked = Make("Parked", Vec3(0, 0, 0.5f));
    auto* box = parked->AddComponent<BoxCollider>();
    Rigidbody* rb = Body(parked, false, false);
    // Present in every case but inert until armed, so the other ways are not affected by it.
    auto* killer = parked->AddComponent<DestroyInUpdate>();
    Steps(5);
    ASSERT_EQ(zone_log->Count("stay", "Parked"), 5);

    // Time has to stop before the collider goes, so that the removal itself falls within the
    // pause.
    if (GetParam().paused) world.set_time_scale(0.0f);
    switch (GetParam().how) {
        case Leave::DisableCollider: box->set_enabled(false); break;
        case Leave::DeactivateObject: parked->SetActive(false); break;
        case Leave::DestroyObject: Destroy(parked); break;
        case Leave::DestroyCollider: Destroy(box); break;
        case Leave::DisableBody: rb->set_enabled(false); break;  // the box turns static: no pair left
        case Leave::DestroyInUpdate: killer->armed = true; break;
    }
    // More frames than the exit needs: the rest would show a second exit or a late stay.
    Steps(3);
    if (GetParam().paused) {
        EXPECT_EQ(zone_log->Count("exit", "Parked"), 0) << "no event while time stands still";
        EXPECT_EQ(zone_log->Count("stay", "Parked"), 5);
        world.set_time_scale(1.0f);
        Steps(3);
    }

    EXPECT_EQ(zone_log->Count("exit", "Parked"), 1);
    // Armed while time runs, the next frame first does its fixed step, with the box still there
    // and a sixth stay sent, and only then the Update that destroys it. In a pause that frame has
    // no step but still runs Update, so the count remains 5, as it does for the ways that act
    // before the step.
    EXPECT_EQ(zone_log->Count("stay", "Parked"), GetParam().how == Leave::DestroyInUpdate && !GetParam().paused ? 6 : 5);
    EXPECT_EQ(zone_log->Count("enter", "Parked"), 1);
}

// Each way of leaving appears twice, once with time running and once during a pause.
INSTANTIATE_TEST_SUITE_P(Ways, PhysicsLeavingInside,
                         ::testing::Values(LeaveCase{"DisableCollider", Leave::DisableCollider},
                                           LeaveCase{"DeactivateObject", Leave::DeactivateObject},
                                           LeaveCase{"DestroyObject", Leave::DestroyObject},
                                           LeaveCase{"DestroyCollider", Leave::DestroyCollider},
                                           LeaveCase{"DisableBody", Leave::DisableBody},
                                           LeaveCase{"DestroyInUpdate", Leave::DestroyInUpdate},
                                           LeaveCase{"PausedDisableCollider", Leave::DisableCollider, true},
                                           LeaveCase{"PausedDeactivateObject", Leave::DeactivateObject, true},
                                           LeaveCase{"PausedDestroyObject", Leave::DestroyObject, true},
                                           LeaveCase{"PausedDestroyCollider", Leave::DestroyCollider, true},
                                           LeaveCase{"PausedDisableBody", Leave::DisableBody, true},
                                           LeaveCase{"PausedDestroyInUpdate", Leave::DestroyInUpdate, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The zone itself goes away while time stands still: what was inside hears
// its exit once time runs again, never during the pause.
enum class ZoneGoes { DisableCollider, DeactivateObject, DestroyObject, DestroyCollider };
struct ZoneCase {
    const char* name;
    ZoneGoes how;
};
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class PhysicsZoneRemovedInAPause : public PhysicsZoneCrossing, public ::testing::WithParamInterface<ZoneCase> {};

// Here the listener is the body that remains, as the zone's own log may go away with the zone. The
// pause puts whole frames between the removal and the exit, so the handler is given a collider
// that was removed some frames earlier.
TEST_P(PhysicsZoneRemovedInAPause, ExitArrivesWhenTimeRunsAgain) {
    GameObject* parked = Make("Parked", Vec3(0, 0, 0.5f));
    parked->AddComponent<BoxCollider>();
    Body(parked, false, false);
    EventLog* parked_log = Log(parked);
    std::string exit_from;
    parked_log->on_event = [&](const EventLog::Entry& e, Collider* other) {
        if (e.what == "exit") exit_from = other->gameObject().name();  // the zone's memory is still there
    };
    Steps(5);
    ASSERT_EQ(parked_log->Count("stay", "Zone"), 5);

    world.set_time_scale(0.0f);
    switch (GetParam().how) {
        case ZoneGoes::DisableCollider: zone->GetComponent<BoxCollider>()->set_enabled(false); break;
        case ZoneGoes::DeactivateObject: zone->SetActive(false); break;
        case ZoneGoes::DestroyObject: Destroy(zone); break;
        // Only the component goes; the zone's object stays active.
        case ZoneGoes::DestroyCollider: Destroy(zone->GetComponent<BoxCollider>()); break;
    }
    Steps(3);
    EXPECT_EQ(parked_log->Count("exit"), 0) << "no event while time stands still";
    world.set_time_scale(1.0f);
    Steps(3);
    EXPECT_EQ(parked_log->Count("exit", "Zone"), 1);
    EXPECT_EQ(exit_from, "Zone");
    EXPECT_EQ(parked_log->Count("stay", "Zone"), 5);
}

INSTANTIATE_TEST_SUITE_P(Ways, PhysicsZoneRemovedInAPause,
                         ::testing::Values(ZoneCase{"DisableCollider", ZoneGoes::DisableCollider},
                                           ZoneCase{"DeactivateObject", ZoneGoes::DeactivateObject},
                                           ZoneCase{"DestroyObject", ZoneGoes::DestroyObject},
                                           ZoneCase{"DestroyCollider", ZoneGoes::DestroyCollider}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both handlers' side effects happen while the events of one step are being delivered, so this
// pins down what later deliveries of that same step still do.
TEST_F(PhysicsZoneCrossing, HandlersMayDestroyTheOtherAndDeactivateThemselves) {
    // A second zone where the first is; the first kills whatever enters and hides itself.
    GameObject* zone_b = StaticBox("ZoneB", Vec3(0), Vec3(4), true);
    EventLog* b_log = Log(zone_b);
    zone_log->on_event = [&](const EventLog::Entry& e, Collider* other) {
        // Acts on the enter alone; an exit or a stay must not destroy or deactivate anything
        // again.
        if (e.what != "enter") return;
        Destroy(&other->gameObject());
        zone->SetActive(false);
    };
    GameObject* mover = Mover(Shape::Box, false);
    // Counted in a local because the mover's log is destroyed along with the mover and could not
    // be read afterwards.
    int mover_stays = 0;
    Log(mover)->on_event = [&](const EventLog::Entry& e, Collider*) { mover_stays += e.what == "stay"; };
    // 60 steps would bring the mover only to about z = -0.05, still well inside both zones. The
    // exit that the second zone hears can therefore come only from the destruction, not from the
    // mover driving out.
    Steps(60);

    EXPECT_EQ(zone_log->Count("enter"), 1);
    EXPECT_EQ(zone_log->Count("stay"), 0);  // the zone was inactive by the time its stay came up
    EXPECT_FALSE(zone->active_self());
    // The other zone saw the mover arrive in the same step, then leave when it was destroyed.
    EXPECT_EQ(b_log->Count("enter", "Mover"), 1);
    EXPECT_EQ(b_log->Count("exit", "Mover"), 1);
    EXPECT_EQ(mover_stays, 0);  // its object was gone before its stays came
}

// The box stays in place, so only switching it makes events: two steps on give an enter and two
// stays, two steps off give the exit, and two more on give a second enter and two more stays.
TEST_F(PhysicsZoneCrossing, ReenablingAColliderEntersAgain) {
    GameObject* parked = Make("Parked", Vec3(0));
    auto* box = parked->AddComponent<BoxCollider>();
    Body(parked, true);
    Steps(2);
    box->set_enabled(false);
    Steps(2);
    box->set_enabled(true);
    Steps(2);
    EXPECT_EQ(zone_log->Count("enter"), 2);
    EXPECT_EQ(zone_log->Count("exit"), 1);
    EXPECT_EQ(zone_log->Count("stay"), 4);
}

struct PairCase {
    const char* name;
    bool trigger_on_body;  // else a static trigger
    int other;             // 0 static solid, 1 kinematic solid, 2 dynamic solid, 3 static trigger
    int expected_enters;
};
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class PhysicsTriggerPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// The pair overlaps in every case, so the kinds of the two colliders alone decide. With both
// static no enter comes; a body on either side, kinematic or dynamic, is enough for one.
TEST_P(PhysicsTriggerPairs, NeedARigidBodyOnOneSide) {
    const PairCase& p = GetParam();
    GameObject* sensor = StaticBox("Sensor", Vec3(0), Vec3(2), true);
    if (p.trigger_on_body) Body(sensor, true);
    EventLog* log = Log(sensor);
    // Spans 0 to 1 along x, within the sensor's -1 to 1.
    GameObject* other = StaticBox("Other", Vec3(0.5f, 0, 0), Vec3(1), p.other == 3);
    if (p.other == 1) Body(other, true);
    if (p.other == 2) Body(other, false, false);
    Steps(3);
    // The overlap lasts all three steps, so a count of 1 also shows that the enter is not
    // repeated.
    EXPECT_EQ(log->Count("enter", "Other"), p.expected_enters);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhysicsTriggerPairs,
                         ::testing::Values(PairCase{"StaticTriggerStaticSolid", false, 0, 0},
                                           PairCase{"StaticTriggerStaticTrigger", false, 3, 0},
                                           PairCase{"StaticTriggerKinematic", false, 1, 1},
                                           PairCase{"StaticTriggerDynamic", false, 2, 1},
                                           PairCase{"BodyTriggerStaticSolid", true, 0, 1},
                                           PairCase{"BodyTriggerStaticTrigger", true, 3, 1},
                                           PairCase{"BodyTriggerKinematic", true, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The car's box spans -0.5 to 0.5 along z and the sensor 0 to 1, so they do overlap. They stay
// silent because the sensor, with no Rigidbody of its own, belongs to the same body as the box.
TEST_F(PhysicsTest, TriggersOfABodyIgnoreTheBodysOwnColliders) {
    GameObject* car = Make("Car", Vec3(0));
    car->AddComponent<BoxCollider>();
    Body(car, true);
    GameObject* sensor = Make("Front", Vec3(0, 0, 0.5f), &car->transform());
    sensor->AddComponent<BoxCollider>()->isTrigger = true;
    EventLog* log = Log(sensor);
    Steps(3);
    EXPECT_TRUE(log->entries.empty());
}

TEST_F(PhysicsZoneCrossing, TimeScaleZeroRunsNoStepAndSendsNothing) {
    GameObject* mover = Mover(Shape::Box, false);
    world.set_time_scale(0.0f);
    // With time running, 200 frames would take the mover 20 m, right through the zone and out, so
    // a single step that slipped through would show in the position.
    Steps(200);
    EXPECT_EQ(physics->steps(), 0);
    EXPECT_TRUE(zone_log->entries.empty());
    EXPECT_FLOAT_EQ(mover->transform().position().z, -6.05f);
    world.set_time_scale(1.0f);
    // The mover kept its velocity over the pause: it was set once, before time stopped, and still
    // carries the mover into the zone.
    Steps(150);
    EXPECT_EQ(zone_log->Count("enter"), 1);
}

// Uses a world of its own, since the fixture's already has its physics.
TEST_F(PhysicsTest, ZonesBuiltBeforeThePhysicsWorldArePickedUp) {
    World other;
    other.NewScene("Late");
    GameObject* zone = other.CreateObject("Zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    EventLog* log = zone->AddComponent<EventLog>();
    GameObject* box = other.CreateObject("Box");
    box->AddComponent<BoxCollider>();
    box->AddComponent<Rigidbody>()->useGravity = false;
    // Has to come after the colliders and the Rigidbody are in place; created earlier, it would
    // not have to find existing ones, which is what is tested.
    PhysicsWorld::Of(other);
    // One frame as long as a fixed step, enough for the step that finds the overlap and sends the
    // enter.
    other.Frame(other.fixed_delta_time());
    EXPECT_EQ(log->Count("enter", "Box"), 1);
}

}  // namespace
}  // namespace ym::test
