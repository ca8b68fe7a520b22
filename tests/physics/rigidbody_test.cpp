// Rigid bodies: drag per step, fields applied at the next step, transforms
// moved by code, and kinematic bodies that carry what stands on them.
#include <cmath>

#include "physics_fixture.h"
#include "platform/time.h"

namespace ym::test {
namespace {

// Steps single bodies and small stacks for a known time and compares where they end up with values
// worked out by hand. Each test sets fields or transforms between frames, or from a FixedProbe
// that runs before physics in each step, then reads the result back through the transform or the
// Rigidbody. The expected numbers rest on a fixed step of 0.02 s, so 50 steps make one second.
struct DragCase {
    float drag;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << "drag " << c.drag; }

class PhysicsDrag : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PhysicsDrag, ScalesVelocityByOneOverOnePlusDragTimesStepEachStep) {
    GameObject* o = StaticBox("Puck", Vec3(0), Vec3(1));
    Rigidbody* rb = Body(o, false, false);
    rb->drag = GetParam().drag;
    rb->angularDrag = GetParam().drag;
    rb->set_velocity(Vec3(10, 0, 0));
    rb->set_angular_velocity(Vec3(0, 90, 0));
    const int n = 25;
    Steps(n);
    // For drag 8 the factor is 1 / 1.16 = 0.862 per step, or about 0.0245 after 25 steps, so 10
    // m/s falls to about 0.245. Continuous decay, exp(-8 * 0.5), would give 0.183, which is
    // outside the tolerance of 0.01, so the test pins this exact formula.
    const float k = std::pow(1.0f / (1.0f + GetParam().drag * 0.02f), static_cast<float>(n));
    EXPECT_NEAR(rb->velocity().x, 10.0f * k, 1e-3f * 10.0f);
    EXPECT_NEAR(rb->angular_velocity().y, 90.0f * k, 1e-3f * 90.0f);
}

INSTANTIATE_TEST_SUITE_P(Values, PhysicsDrag, ::testing::Values(DragCase{0.0f}, DragCase{0.05f}, DragCase{8.0f}));

TEST_F(PhysicsTest, FieldsTakeEffectAtTheNextStep) {
    GameObject* o = StaticBox("Crate", Vec3(0, 10, 0), Vec3(1));
    Rigidbody* rb = Body(o, true);
    Steps(10);
    EXPECT_FLOAT_EQ(o->transform().position().y, 10.0f);  // kinematic: held
    rb->isKinematic = false;                                // a falling object let go
    Steps(10);
    // Ten steps are 0.2 s, in which a free fall covers about 0.2 m.
    EXPECT_LT(o->transform().position().y, 9.9f);
    rb->useGravity = false;
    // Switching gravity off does not stop the fall already under way, so the velocity has to be
    // cleared too.
    rb->set_velocity(Vec3(0));
    float y = o->transform().position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(o->transform().position().y, y);
    rb->useGravity = true;
    rb->constraints = RigidbodyConstraints::FreezePositionY;
    Steps(10);
    EXPECT_FLOAT_EQ(o->transform().position().y, y);
}

TEST_F(PhysicsTest, MovingADynamicBodyByCodeTeleportsItAndKeepsItsVelocity) {
    GameObject* o = StaticBox("Puck", Vec3(0), Vec3(1));
    Rigidbody* rb = Body(o, false, false);
    rb->set_velocity(Vec3(0, 0, 5));
    Steps(10);
    o->transform().set_position(Vec3(100, 0, 0));
    Steps(1);
    EXPECT_NEAR(o->transform().position().x, 100.0f, 1e-4f);
    // The teleport also put z back to 0, so this is the travel of one step: 5 m/s * 0.02 s. The
    // 100 m jump in x must not turn into speed.
    EXPECT_NEAR(o->transform().position().z, 0.1f, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-4f);
    // Interpolation starts afresh from the new place, with no trail from the old one.
    EXPECT_NEAR(rb->interpolated_position().x, 100.0f, 1e-3f);
}

TEST_F(PhysicsTest, ABodyUnderAMovingParentIsCarriedAlong) {
    // A puzzle platform without a body, moved by code; the vehicle re-parented under it.
    GameObject* platform = Make("In", Vec3(0));
    GameObject* rider = StaticBox("Rider", Vec3(0, 1, 0), Vec3(1));
    Body(rider, false, false);
    Steps(2);
    rider->transform().SetParent(&platform->transform());
    platform->AddComponent<FixedProbe>()->fn = [platform] {
        platform->transform().Translate(Vec3(2 * Time::fixed_delta_time(), 0, 0), Space::World);
    };
    Steps(50);
    // 50 steps of 2 m/s * 0.02 s make 2 m. The local x stays at 0 because the rider has no motion
    // of its own against the platform.
    EXPECT_NEAR(rider->transform().position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(rider->transform().local_position().x, 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, AKinematicPlatformMovedByCodeCarriesACrateByFriction) {
    GameObject* platform = StaticBox("Platform", Vec3(0, 0, 0), Vec3(6, 0.5f, 6));
    Rigidbody* platform_body = Body(platform, true);
    // The platform's top is at y = 0.25, so a 1 m crate centred at 0.75 starts just touching it.
    GameObject* crate = StaticBox("Crate", Vec3(0, 0.75f, 0), Vec3(1));
    Body(crate);
    Steps(25);  // settle
    const float speed = 1.0f;
    platform->AddComponent<FixedProbe>()->fn = [platform, speed] {
        platform->transform().Translate(Vec3(speed * Time::fixed_delta_time(), 0, 0), Space::World);
    };
    Steps(150);
    // Nothing sets this velocity: it has to come from the distance the transform was moved in each
    // step.
    EXPECT_NEAR(platform_body->velocity().x, speed, 1e-3f);
    EXPECT_NEAR(platform->transform().position().x, 3.0f, 1e-3f);
    // The wider tolerance leaves room for the crate to slip while friction brings it up to speed.
    EXPECT_NEAR(crate->transform().position().x, 3.0f, 0.2f);
    EXPECT_NEAR(crate->transform().position().y, 0.75f, 0.05f);
}

TEST_F(PhysicsTest, AScaledObjectScalesItsShapes) {
    GameObject* slab = StaticBox("Slab", Vec3(0), Vec3(1));
    slab->transform().set_local_scale(Vec3(10, 2, 10));
    // At x = z = 3 the ball is above the slab only if its width is scaled as well: a 1 m box would
    // end at 0.5.
    GameObject* ball = Make("Ball", Vec3(3, 3, 3));
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    Body(ball);
    Steps(100);
    // Resting on the top face at y = 1 (half of the scaled height of 2).
    EXPECT_NEAR(ball->transform().position().y, 1.5f, 0.05f);
    // The top rises from 1 to 2 while the ball rests on it, so the ball has to be pushed out of
    // the overlap.
    slab->transform().set_local_scale(Vec3(10, 4, 10));
    Steps(100);
    EXPECT_NEAR(ball->transform().position().y, 2.5f, 0.05f);
}

TEST_F(PhysicsTest, ACollidersCentreAndAChangedSizeMoveItsSurface) {
    GameObject* floor = StaticBox("Floor", Vec3(0), Vec3(10, 1, 10));
    auto* box = floor->GetComponent<BoxCollider>();
    box->center = Vec3(0, -1, 0);  // top face at y = -0.5
    GameObject* ball = Make("Ball", Vec3(0, 2, 0));
    ball->AddComponent<SphereCollider>();
    Body(ball);
    Steps(100);
    EXPECT_NEAR(ball->transform().position().y, 0.0f, 0.05f);
    // The box grows about its own centre, which stays at y = -1, so the top is at -1 + 1.5.
    box->size = Vec3(10, 3, 10);  // top face at y = 0.5: the ball is pushed up
    Steps(100);
    EXPECT_NEAR(ball->transform().position().y, 1.0f, 0.05f);
}

}  // namespace
}  // namespace ym::test
