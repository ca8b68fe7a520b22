/*
 * Pins down the conventions of the math helpers: rotation order and handedness, angles in degrees,
 * clamping, and how near counts as equal. Rotations are compared by the angle between them, since
 * different numbers can describe the same rotation.
 */
#include <gtest/gtest.h>

#include "platform/math.h"

using namespace ym;

TEST(Math, EulerAppliesZThenXThenY) {
    // Yaw 90 turns forward to +X (left-handed, Y up).
    Vec3 f = math::Euler(0, 90, 0) * math::kForward;
    EXPECT_TRUE(math::Approximately(f, Vec3(1, 0, 0)));
    // Pitch 90 turns forward to -Y (nose down).
    EXPECT_TRUE(math::Approximately(math::Euler(90, 0, 0) * math::kForward, Vec3(0, -1, 0)));
    // Z first then X then Y: the combined rotation equals Ry * Rx * Rz.
    Quat q = math::Euler(30, 40, 50);
    // In a quaternion product the rightmost factor acts first, so roll 50 stands last and yaw 40
    // first.
    Quat expected = math::AngleAxis(40, math::kUp) * math::AngleAxis(30, math::kRight) * math::AngleAxis(50, math::kForward);
    EXPECT_LT(math::Angle(q, expected), 1e-3f);
}

TEST(Math, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {45, 135, 300}, {0, 0, 0}};
    for (const Vec3& e : cases) {
        Quat q = math::Euler(e);
        Vec3 back = math::EulerAngles(q);
        // The angles themselves may differ from the input: (45, 135, 300) and (135, 315, 120) are
        // the same rotation. Only the rotation must match, with each angle in the range 0 up to
        // but not including 360.
        EXPECT_LT(math::Angle(math::Euler(back), q), 1e-2f) << e.x << "," << e.y << "," << e.z;
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(back[i] >= 0 && back[i] < 360);
    }
}

TEST(Math, MoveTowardsNeverOvershoots) {
    EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 1.0f, 0.3f), 0.3f);
    // Only 0.1 remains, less than the step of 0.3, so the result is the target itself. The next
    // case shows that a positive step also moves downwards.
    EXPECT_FLOAT_EQ(math::MoveTowards(0.9f, 1.0f, 0.3f), 1.0f);
    EXPECT_FLOAT_EQ(math::MoveTowards(1.0f, -1.0f, 0.5f), 0.5f);
    Vec3 p = math::MoveTowards(Vec3(0, 0, 0), Vec3(0, 0, 10), 4);
    EXPECT_TRUE(math::Approximately(p, Vec3(0, 0, 4)));
    EXPECT_TRUE(math::Approximately(math::MoveTowards(Vec3(0, 0, 9), Vec3(0, 0, 10), 4), Vec3(0, 0, 10)));
}

TEST(Math, LerpClampsAndQuaternionLerpTakesShortestArc) {
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
    Quat a = math::Euler(0, 10, 0);
    // Blending the raw components would take the long way round; the halfway point must still be
    // yaw 20.
    Quat b = -math::Euler(0, 30, 0);  // same rotation, opposite hemisphere
    EXPECT_LT(math::Angle(math::Lerp(a, b, 0.5f), math::Euler(0, 20, 0)), 1e-2f);
    EXPECT_LT(math::Angle(math::Slerp(a, b, 0.5f), math::Euler(0, 20, 0)), 1e-2f);
    EXPECT_LT(math::Angle(math::Slerp(a, b, 5.0f), math::Euler(0, 30, 0)), 1e-2f);
}

TEST(Math, LookRotationAndAngle) {
    Quat q = math::LookRotation(Vec3(1, 0, 0));
    EXPECT_TRUE(math::Approximately(q * math::kForward, Vec3(1, 0, 0)));
    EXPECT_TRUE(math::Approximately(q * math::kUp, Vec3(0, 1, 0)));
    // A zero vector has no direction, so the result must be the identity rather than a division by
    // zero length.
    EXPECT_LT(math::Angle(math::LookRotation(Vec3(0, 0, 0)), math::Identity()), 1e-4f);
    EXPECT_NEAR(math::Angle(math::Identity(), math::Euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(math::Angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90.0f, 1e-3f);
}

TEST(Math, ApproximatelyUsesSquaredDistance) {
    // The gap of about 0.000009 squares to roughly 8e-11 and passes; 0.0001 squares to 1e-8 and
    // does not.
    EXPECT_TRUE(math::Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.000009f)));
    EXPECT_FALSE(math::Approximately(Vec3(1, 2, 3), Vec3(1, 2, 3.0001f)));
}
