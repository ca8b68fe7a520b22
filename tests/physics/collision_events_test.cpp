// Collision enter and exit: what each side is told, and which pairs make none.
#include <cmath>

#include "physics_fixture.h"

namespace ym::test {
namespace {

class PhysicsLanding : public PhysicsTest {
protected:
    GameObject* ground = nullptr;
    GameObject* crate = nullptr;
    EventLog* ground_log = nullptr;
    EventLog* crate_log = nullptr;
    Rigidbody* crate_body = nullptr;

    // A 1 m crate dropped from 2 m above a ground slab whose top is at y = 0.
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
        ground->set_tag("Obstacle");
        ground_log = Log(ground);
        crate = StaticBox("Crate", Vec3(0, 2.5f, 0), Vec3(1));
        crate->set_tag("Crate");
        crate_body = Body(crate);
        crate_log = Log(crate);
    }
};

TEST_F(PhysicsLanding, BothSidesHearOneEnterWithPointNormalAndImpactVelocity) {
    Steps(60);
    ASSERT_EQ(crate_log->Count("collide"), 1);
    ASSERT_EQ(ground_log->Count("collide"), 1);
    const Collision& seen_by_crate = crate_log->First("collide")->collision;
    EXPECT_EQ(seen_by_crate.gameObject, ground);
    EXPECT_EQ(seen_by_crate.gameObject->tag(), "Obstacle");
    EXPECT_EQ(seen_by_crate.rigidbody, nullptr);
    EXPECT_EQ(seen_by_crate.thisCollider, crate->GetComponent<Collider>());
    ASSERT_FALSE(seen_by_crate.contacts.empty());
    EXPECT_NEAR(seen_by_crate.contacts[0].point.y, 0.0f, 0.1f);
    EXPECT_GT(seen_by_crate.contacts[0].normal.y, 0.99f);  // from the ground up into the crate
    // A 2 m fall: about sqrt(2 g h) = 6.3 m/s downwards, relative to the ground.
    EXPECT_NEAR(seen_by_crate.relativeVelocity.y, -std::sqrt(2 * 9.81f * 2.0f), 0.4f);

    const Collision& seen_by_ground = ground_log->First("collide")->collision;
    EXPECT_EQ(seen_by_ground.gameObject, crate);
    EXPECT_EQ(seen_by_ground.rigidbody, crate_body);
    EXPECT_LT(seen_by_ground.contacts[0].normal.y, -0.99f);
    EXPECT_NEAR(seen_by_ground.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.0f), 0.4f);
    EXPECT_EQ(crate_log->Count("separate"), 0);  // resting contact is no new collision
}

TEST_F(PhysicsLanding, LiftingOrDestroyingTheCrateSeparatesThem) {
    Steps(60);
    crate_body->useGravity = false;
    crate_body->set_velocity(Vec3(0));
    crate->transform().set_position(Vec3(0, 5, 0));  // a teleport by code
    Steps(2);
    EXPECT_EQ(crate_log->Count("separate", "Ground"), 1);
    EXPECT_EQ(ground_log->Count("separate", "Crate"), 1);
    EXPECT_NEAR(crate->transform().position().y, 5.0f, 1e-4f);

    crate_body->useGravity = true;
    Steps(60);
    ASSERT_EQ(ground_log->Count("collide", "Crate"), 2);
    Destroy(crate);
    Steps(1);
    EXPECT_EQ(ground_log->Count("separate", "Crate"), 2);
}

TEST_F(PhysicsTest, ABodysObjectIsWhatWasHitAndItsChildColliderIsTheCollider) {
    // A traffic car: kinematic body tagged on its root, the solid box on a child.
    GameObject* car = Make("TrafficCar", Vec3(0, 0.5f, 0));
    car->set_tag("AICar");
    Rigidbody* car_body = Body(car, true);
    GameObject* bumper = Make("Bumper", Vec3(0, 0.5f, 0), &car->transform());
    bumper->AddComponent<BoxCollider>()->size = Vec3(2, 1, 4);
    GameObject* ball = Make("Ball", Vec3(0, 0.5f, -4));
    ball->AddComponent<SphereCollider>();
    Rigidbody* ball_body = Body(ball, false, false);
    ball_body->set_velocity(Vec3(0, 0, 5));
    EventLog* ball_log = Log(ball);
    EventLog* car_log = Log(car);
    Steps(40);
    ASSERT_GE(ball_log->Count("collide"), 1);
    const Collision& c = ball_log->First("collide")->collision;
    EXPECT_EQ(c.gameObject, car);
    EXPECT_EQ(c.gameObject->tag(), "AICar");
    EXPECT_EQ(c.collider, bumper->GetComponent<Collider>());
    EXPECT_EQ(c.rigidbody, car_body);
    EXPECT_EQ(c.transform(), &car->transform());
    EXPECT_EQ(car_log->Count("collide", "Ball"), 1);  // delivered to the body's object too
}

TEST_F(PhysicsTest, KinematicBodiesMakeNoCollisionsWithScenery) {
    GameObject* wall = StaticBox("Wall", Vec3(0), Vec3(2));
    EventLog* wall_log = Log(wall);
    GameObject* mover = StaticBox("Mover", Vec3(0, 0, -3), Vec3(1));
    Body(mover, true);
    mover->AddComponent<FixedProbe>()->fn = [mover] { mover->transform().Translate(Vec3(0, 0, 0.1f), Space::World); };
    Steps(60);
    EXPECT_TRUE(wall_log->entries.empty());
}

}  // namespace
}  // namespace ym::test
