// Raycasts and overlap queries: nearest hit, filters, compound children.
#include "physics_fixture.h"

namespace ym::test {
namespace {

// Lays out one row of colliders along +z and checks what rays and overlap shapes report from it.
// SetUp builds the row, and the tests then query it through the static Physics calls with no world
// passed in. Expected distances follow from the layout: a box's near face is its centre minus half
// its depth, so the wall at 5 is met at 4.5. The parameterised suite steps once, applies one
// change and queries before another step. The last two tests leave the row aside, one for
// precision on a huge slab, the other for a world without physics.
class PhysicsQueries : public PhysicsTest {
public:  // open to the table cases below
    using PhysicsTest::Make;
    using PhysicsTest::StaticBox;
    using PhysicsTest::Steps;
    // The pointers are null until SetUp has run, and public because the change functions of the
    // table below get the fixture from outside. A case that destroys an object must not use its
    // pointer afterwards.
    GameObject* near_wall = nullptr;
    GameObject* far_wall = nullptr;
    GameObject* zone = nullptr;
    GameObject* car = nullptr;
    GameObject* cab = nullptr;
    GameObject* trailer = nullptr;

    // Along +z from the origin: a zone at 2, a wall at 5, a car with two boxes at 10 and 14, a wall at 20.
    void SetUp() override {
        // Must come first: it creates the scene and the physics world that the objects below are
        // built in.
        PhysicsTest::SetUp();
        zone = StaticBox("Zone", Vec3(0, 0, 2), Vec3(1), true);
        near_wall = StaticBox("NearWall", Vec3(0, 0, 5), Vec3(4, 4, 1));
        near_wall->set_tag("Obstacle");
        car = Make("Car", Vec3(0, 0, 12));
        // Kinematic, so gravity does not pull the car out of the ray's path in the cases that run
        // steps.
        Body(car, true);
        // Make sets a world position after parenting, so the cab sits at local z = -2 and follows
        // the car: with the car at 5 its centre is at 3.
        cab = Make("Cab", Vec3(0, 0, 10), &car->transform());
        cab->AddComponent<BoxCollider>();
        trailer = Make("Trailer", Vec3(0, 0, 14), &car->transform());
        trailer->AddComponent<BoxCollider>();
        far_wall = StaticBox("FarWall", Vec3(0, 0, 20), Vec3(4, 4, 1));
        far_wall->set_tag("Obstacle");
    }
};

TEST_F(PhysicsQueries, RaycastFindsTheNearestSolidWithDistanceAndNormal) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 2), hit));  // direction need not be unit
    EXPECT_EQ(hit.collider->gameObject().name(), "NearWall");
    // The distance is in world units, not multiples of the direction's length of 2, which would
    // give 2.25.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_LT(hit.normal.z, -0.99f);
    // The wall's face at 4.5 lies beyond the 4.0 limit, so even the nearest solid is out of reach.
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 4.0f));
}

TEST_F(PhysicsQueries, FiltersPickWhatCounts) {
    struct Case {
        const char* name;
        Vec3 origin;
        QueryFilter filter;
        const char* expected;
    };
    Rigidbody* car_body = car->GetComponent<Rigidbody>();
    // Origins at z = 6 lie past the near wall, which ends at 5.5, so without a filter the cab
    // comes first. The origin at 12 lies between the car's two boxes, leaving the trailer as the
    // next solid. Ignoring the body skips both of its child boxes, not just the first.
    const Case cases[] = {
        {"triggers when asked", Vec3(0), {"", true, nullptr}, "Zone"},
        {"by tag", Vec3(0, 0, 6), {"Obstacle", false, nullptr}, "FarWall"},
        {"compound child", Vec3(0, 0, 6), {}, "Cab"},
        {"the second child", Vec3(0, 0, 12), {}, "Trailer"},
        {"ignoring a body", Vec3(0, 0, 6), {"", false, car_body}, "FarWall"},
        {"only colliders of no body", Vec3(0, 0, 6), {"", false, nullptr, true}, "FarWall"},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, Vec3(0, 0, 1), hit, Physics::kInfinity, c.filter)) << c.name;
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected) << c.name;
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 6), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.rigidbody, car_body);
    // A hit on a child box reports the transform of the object holding the body, while the
    // collider still identifies the child.
    EXPECT_EQ(hit.transform(), &car->transform());
}

TEST_F(PhysicsQueries, RaycastAllIsSortedAndOverlapsListWhatTheyTouch) {
    auto hits = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1));
    // The trigger zone is left out by default. Stopping here on a wrong count also keeps the loop
    // below within its array of four names.
    ASSERT_EQ(hits.size(), 4u);
    const char* order[] = {"NearWall", "Cab", "Trailer", "FarWall"};
    for (size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].collider->gameObject().name(), order[i]);

    // The sphere spans z = 9.3 to 14.7, reaching both car boxes, whereas the walls' nearest faces
    // at 5.5 and 19.5 stay well outside.
    auto around_car = Physics::OverlapSphere(Vec3(0, 0, 12), 2.7f);
    ASSERT_EQ(around_car.size(), 2u);
    EXPECT_EQ(around_car[0]->gameObject().name(), "Cab");
    EXPECT_EQ(around_car[1]->gameObject().name(), "Trailer");
    EXPECT_EQ(Physics::OverlapBox(Vec3(0, 0, 2), Vec3(0.2f)).size(), 0u);  // only a trigger there
    EXPECT_EQ(Physics::OverlapBox(Vec3(0, 0, 2), Vec3(0.2f), Quat(1, 0, 0, 0), {"", true, nullptr}).size(), 1u);
}

// The nearest-hit query answers what the sorted list of all hits starts with.
TEST_F(PhysicsQueries, RaycastGivesTheFirstOfRaycastAll) {
    Rigidbody* car_body = car->GetComponent<Rigidbody>();
    struct Case {
        Vec3 origin, direction;
        QueryFilter filter;
    };
    // The backward rays meet far faces: from 30 the far wall is hit at 20.5, a distance of 9.5.
    // The one from 14 starts inside the trailer, which therefore does not count, and meets the cab
    // at 10.5. At x = 3 the ray passes the walls, which end at x = 2, so both queries must come
    // back empty.
    const Case cases[] = {
        {Vec3(0), Vec3(0, 0, 1), {}},
        {Vec3(0), Vec3(0, 0, 1), {"", true, nullptr}},
        {Vec3(0, 0, 6), Vec3(0, 0, 1), {}},
        {Vec3(0, 0, 12), Vec3(0, 0, 1), {}},
        {Vec3(0, 0, 6), Vec3(0, 0, 1), {"Obstacle", false, nullptr}},
        {Vec3(0, 0, 6), Vec3(0, 0, 1), {"", false, car_body}},
        {Vec3(0, 0, 6), Vec3(0, 0, 1), {"", false, nullptr, true}},
        {Vec3(0, 0, 30), Vec3(0, 0, -1), {}},
        {Vec3(0, 0, 14), Vec3(0, 0, -1), {}},
        {Vec3(3, 0, 0), Vec3(0, 0, 1), {}},  // past everything
    };
    for (const Case& c : cases) {
        const auto all = Physics::RaycastAll(c.origin, c.direction, Physics::kInfinity, c.filter);
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, Physics::kInfinity, c.filter);
        // Once both agree, a found hit guarantees that the list has a front element to compare
        // with.
        ASSERT_EQ(found, !all.empty()) << c.origin.z;
        if (!found) continue;
        EXPECT_EQ(hit.collider, all.front().collider) << c.origin.z;
        EXPECT_EQ(hit.rigidbody, all.front().rigidbody) << c.origin.z;
        // Compared exactly, without a tolerance: both queries must arrive at the same
        // floating-point values.
        EXPECT_EQ(hit.distance, all.front().distance) << c.origin.z;
        EXPECT_EQ(hit.point, all.front().point) << c.origin.z;
        EXPECT_EQ(hit.normal, all.front().normal) << c.origin.z;
    }
}

// Between steps a query sees what moved, came, went or had its shape written since the step, and
// what did not change is not gone over again (the same answer twice).
struct ChangeCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and reach the
    // scene through the fixture argument.
    void (*change)(PhysicsQueries&);
    const char* expected;  // the first solid along +z from the origin
    float distance;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// PhysicsQueries is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PhysicsQueriesBetweenSteps : public PhysicsQueries, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(PhysicsQueriesBetweenSteps, SeeWhatChangedSinceTheStep) {
    // Lets physics take in the scene first, so that the change below is the only thing new to the
    // query.
    Steps(1);
    GetParam().change(*this);
    for (int twice = 0; twice < 2; ++twice) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
        EXPECT_EQ(hit.collider->gameObject().name(), GetParam().expected);
        EXPECT_NEAR(hit.distance, GetParam().distance, 1e-3f);
    }
}

// Distances follow from the changed box: a depth of 3 around z = 5 puts the face at 3.5, and a cab
// 12 long around 10 starts at 4.0, ahead of the near wall at 4.5. The last argument turns each
// case's name into the test's name, so names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    Changes, PhysicsQueriesBetweenSteps,
    ::testing::Values(
        ChangeCase{"Nothing", [](PhysicsQueries&) {}, "NearWall", 4.5f},
        ChangeCase{"WallMoved", [](PhysicsQueries& t) { t.near_wall->transform().set_position(Vec3(0, 0, 3)); }, "NearWall", 2.5f},
        ChangeCase{"WallDisabled", [](PhysicsQueries& t) { t.near_wall->GetComponent<BoxCollider>()->set_enabled(false); }, "Cab", 9.5f},
        ChangeCase{"WallDestroyed", [](PhysicsQueries& t) { Destroy(t.near_wall); }, "Cab", 9.5f},
        ChangeCase{"BodyMoved", [](PhysicsQueries& t) { t.car->transform().set_position(Vec3(0, 0, 5)); }, "Cab", 2.5f},
        ChangeCase{"WallsParentMoved",
                   [](PhysicsQueries& t) {
                       // Base starts where the far wall stands, so the wall has no offset from it,
                       // and moving the base to 10 brings the wall's face to 9.5.
                       GameObject* base = t.Make("Base", Vec3(0, 0, 20));
                       t.far_wall->transform().SetParent(&base->transform());
                       // Ten metres up, the near wall and the car are clear of the ray, leaving
                       // the far wall as the first solid.
                       t.near_wall->transform().set_position(Vec3(0, 10, 0));
                       t.car->transform().set_position(Vec3(0, 10, 0));
                       // This step absorbs the moves above, so the parent's move is the only
                       // change left, and the wall's own transform is not written after it.
                       t.Steps(1);
                       base->transform().set_position(Vec3(0, 0, 10));
                   },
                   "FarWall", 9.5f},
        ChangeCase{"WallAdded", [](PhysicsQueries& t) { t.StaticBox("New", Vec3(0, 0, 1), Vec3(4, 4, 1)); }, "New", 0.5f},
        ChangeCase{"WallThickened", [](PhysicsQueries& t) { t.near_wall->GetComponent<BoxCollider>()->size = Vec3(4, 4, 3); }, "NearWall", 3.5f},
        ChangeCase{"WallsCentreMoved", [](PhysicsQueries& t) { t.near_wall->GetComponent<BoxCollider>()->center = Vec3(0, 0, -2); }, "NearWall", 2.5f},
        ChangeCase{"WallMadeTrigger", [](PhysicsQueries& t) { t.near_wall->GetComponent<BoxCollider>()->isTrigger = true; }, "Cab", 9.5f},
        ChangeCase{"WallGivenItsSizeAgain", [](PhysicsQueries& t) { t.near_wall->GetComponent<BoxCollider>()->size = Vec3(4, 4, 1); }, "NearWall", 4.5f},
        ChangeCase{"CabLengthened", [](PhysicsQueries& t) { t.cab->GetComponent<BoxCollider>()->size = Vec3(1, 1, 12); }, "Cab", 4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// No step runs here at all, so the queries must also see objects placed, moved and destroyed
// before the first one.
TEST_F(PhysicsQueries, SeeObjectsMovedSinceTheLastStep) {
    near_wall->transform().set_position(Vec3(0, 0, 3));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    Destroy(near_wall);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Cab");
}

TEST_F(PhysicsTest, RaysAreExactOverALongGroundSlab) {
    // Bullet's own ray test misses by up to tens of centimetres on boxes this size; wheels ride on these rays.
    StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(400, 1, 4000));
    // The slab reaches 200 to each side in x and 2000 in z; the samples go up to x = 199 and about
    // z = 1999.3, close to its edges.
    for (float z = -1990; z < 2000; z += 97.3f)
        for (float x : {-190.0f, -3.7f, 0.0f, 55.5f, 199.0f}) {
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(Vec3(x, 0.8f, z), Vec3(0, -1, 0), hit, 2.0f)) << x << "," << z;
            EXPECT_NEAR(hit.distance, 0.8f, 1e-4f) << x << "," << z;
            EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
        }
    RaycastHit hit;  // starting inside a solid is no hit, as with Bullet's casts
    // The underside is only 0.5 below the origin, well within the 2.0 limit, so the miss comes
    // from starting inside and not from range.
    EXPECT_FALSE(Physics::Raycast(Vec3(0, -0.5f, 0), Vec3(0, -1, 0), hit, 2.0f));
}

// Uses no fixture, because PhysicsTest's SetUp would create the physics world whose absence is
// tested here.
TEST(PhysicsWithoutWorld, QueriesFindNothing) {
    World w;
    w.NewScene("Empty");
    w.CreateObject("Wall")->AddComponent<BoxCollider>();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0, 0, -5), Vec3(0, 0, 1), hit));
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0), 3).empty());
}

}  // namespace
}  // namespace ym::test
