/*
 * Supplies the scalar, vector and quaternion helpers, with angles in degrees at the interface and
 * radians inside. Degenerate input such as a zero axis or a zero-length direction gets a defined
 * result instead of a division by zero. The rotation functions build on each other: RotateTowards
 * measures with Angle and moves with Slerp, which hands small arcs to Lerp.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace ym::math {

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Clamping t prevents extrapolation: from 10 to 20 with t = 1.5 gives 20, not 25.
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

float MoveTowards(float current, float target, float max_delta) {
    // The last step lands exactly on the target: from 0 to 10 in steps of 3 gives 3, 6, 9, 10.
    if (std::fabs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float max_delta) {
    Vec3 delta = target - current;
    float dist = glm::length(delta);
    // The zero test matters when max_delta is negative, where the first test fails and the
    // division would be by zero.
    if (dist <= max_delta || dist == 0.0f) return target;
    return current + delta / dist * max_delta;
}

bool Approximately(const Vec3& a, const Vec3& b) {
    Vec3 d = a - b;
    // This compares squared length, so the points must be less than about 1e-5 apart.
    return glm::dot(d, d) < 1e-10f;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the values, about 0.001 near 1000, but does not fall below 1e-6.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

Quat Identity() { return Quat(1, 0, 0, 0); }

Quat AngleAxis(float degrees, const Vec3& axis) {
    float len = glm::length(axis);
    if (len == 0.0f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(float x_deg, float y_deg, float z_deg) {
    // Applied to a vector: Z first, then X, then Y.
    return AngleAxis(y_deg, kUp) * AngleAxis(x_deg, kRight) * AngleAxis(z_deg, kForward);
}

Quat Euler(const Vec3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign, so -90 stays -90 and becomes 270 here. A tiny negative can round up to
    // exactly 360, which the next line folds to 0.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 EulerAngles(const Quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; for R = Ry * Rx * Rz the forward column is (cx*sy, -sx, cx*cy).
    float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Within about 0.26 degrees of vertical, both atan2 arguments for yaw are close to zero and
    // would give a noisy angle.
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float flen = glm::length(forward);
    if (flen < 1e-6f) return Identity();
    Vec3 z = forward / flen;
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < 1e-6f) {
        // Up parallel to forward: pick any perpendicular axis.
        x = glm::cross(std::fabs(z.y) < 0.99f ? kUp : kRight, z);
    }
    x = glm::normalize(x);
    // Recomputing y makes the axes perpendicular even when `up` was tilted towards `forward`.
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat Normalize(const Quat& q) {
    float len = glm::length(q);
    if (len < 1e-12f) return Identity();
    return q / len;
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign picks the shorter arc.
    Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return Normalize(Quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                          a.z + (bb.z - a.z) * t));
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    Quat bb = b;
    float cos_theta = glm::dot(a, b);
    if (cos_theta < 0.0f) {
        bb = -b;
        cos_theta = -cos_theta;
    }
    // For nearly equal rotations sin(theta) approaches zero, so the weights below would divide by
    // almost nothing.
    if (cos_theta > 0.9995f) return Lerp(a, bb, t);
    float theta = std::acos(std::clamp(cos_theta, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Normalize(a * wa + bb * wb);
}

float Angle(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(Normalize(a), Normalize(b))), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, which makes RotateTowards snap to
    // its target.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float max_degrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is one third.
    return Slerp(from, to, std::min(1.0f, max_degrees / angle));
}

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns means a point is scaled first, then rotated, then moved.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace ym::math
