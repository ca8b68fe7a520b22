#pragma once
// Vector and rotation helpers on GLM. Space: left-handed, Y up, +Z forward, +X right;
// metres; angles in degrees. Euler angles apply Z, then X, then Y.
// Quaternions are glm::quat, stored (x, y, z, w).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ym {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

float Clamp01(float t);
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
float MoveTowards(float current, float target, float max_delta);  // never overshoots
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float max_delta);

// Equality within a squared distance of 1e-10, as positions are compared in game logic.
bool Approximately(const Vec3& a, const Vec3& b);
bool Approximately(float a, float b);

Quat Identity();
Quat Euler(float x_deg, float y_deg, float z_deg);  // Z first, then X, then Y
Quat Euler(const Vec3& degrees);
Vec3 EulerAngles(const Quat& q);  // each in [0, 360)
Quat AngleAxis(float degrees, const Vec3& axis);
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);  // zero forward: identity
Quat Lerp(const Quat& a, const Quat& b, float t);   // normalised, shortest arc, t clamped
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped
Quat RotateTowards(const Quat& from, const Quat& to, float max_degrees);
float Angle(const Quat& a, const Quat& b);  // degrees between two rotations
float Angle(const Vec3& a, const Vec3& b);  // degrees between two directions
Quat Normalize(const Quat& q);

Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace math
}  // namespace ym
