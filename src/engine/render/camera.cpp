/*
 * Finds a world's main camera and converts points between world space, camera space and screen
 * pixels. The main camera is searched for once and kept in a MainCameraCache owned by the world;
 * the enable, disable and destroy hooks drop that answer, and a changed tag counter outdates it.
 * Both screen conversions use the same field of view, aspect and unscaled pose, so one undoes the
 * other. Loaded lens values are checked at registration, since the maths divides by them.
 */
#include "platform/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "platform/application.h"
#include "platform/game_object.h"
#include "platform/registry.h"

namespace ym {
namespace {

constexpr const char* kMainCameraTag = "MainCamera";

// The answer of Camera::main() in one world, good while no camera came or went
// and no tag changed since.
struct MainCameraCache {
    // May be null while known is true: "no main camera" is an answer worth keeping too.
    Ref<Camera> camera;
    bool known = false;
    uint64_t tag_changes = 0;
};

void ForgetMainCamera(const Component& c) {
    // A world that was never asked for its main camera may have no cache yet, and then there is
    // nothing to forget.
    if (MainCameraCache* cache = c.gameObject().world().FindSystem<MainCameraCache>()) cache->known = false;
}

// Example: 90 degrees gives tan(45°) = 1, so at distance 10 the view reaches 10 above and below
// its centre.
float HalfHeightAtUnitDistance(float fov_degrees) {
    return std::tan(0.5f * fov_degrees * math::kDeg2Rad);
}

}  // namespace

Camera* Camera::main() {
    World* world = World::Current();
    if (!world) return nullptr;
    MainCameraCache& cache = world->GetSystem<MainCameraCache>();
    if (cache.known && cache.tag_changes == world->tag_changes()) return cache.camera.get();
    Camera* found = nullptr;
    // With several enabled cameras carrying the tag, the first one found wins.
    for (Camera* camera : FindObjectsOfType<Camera>())
        if (camera->enabled() && camera->gameObject().CompareTag(kMainCameraTag)) {
            found = camera;
            break;
        }
    cache.camera.Reset(found);
    cache.known = true;
    cache.tag_changes = world->tag_changes();
    return found;
}

void Camera::OnEnable() { ForgetMainCamera(*this); }
void Camera::OnDisable() { ForgetMainCamera(*this); }
void Camera::OnDestroy() { ForgetMainCamera(*this); }

float Camera::aspect() const {
    const int w = Screen::width();
    const int h = Screen::height();
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 16.0f / 9.0f;
}

Mat4 Camera::world_to_camera() const {
    // Rigid inverse of the camera's pose: scale on a camera object does not
    // change what it sees.
    const Quat inverse_rotation = glm::inverse(transform().rotation());
    Mat4 m = glm::mat4_cast(inverse_rotation);
    // glm::translate multiplies on the right, so a point is first moved by the negated position
    // and only then rotated.
    m = glm::translate(m, -transform().position());
    return m;
}

Mat4 Camera::projection() const {
    // GL looks down -Z; our cameras look down +Z, so negate Z going in.
    Mat4 p = glm::perspective(fieldOfView * math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
    return p * glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
}

// Example at 90 degrees on 1920x1080: local (0, 5, 10) has ndc_y = 5 / 10 = 0.5 and lands at (960,
// 810, 10). The returned z is the unadjusted depth along the view axis; when it is negative the
// point lies behind the camera and x and y are mirrored, so callers must check it.
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec3 local = Vec3(world_to_camera() * Vec4(world, 1.0f));
    const float half_h = HalfHeightAtUnitDistance(fieldOfView);
    const float half_w = half_h * aspect();
    // A point on the camera plane has no projection; keep it finite and far off.
    const float z = std::fabs(local.z) < 1e-6f ? (local.z < 0 ? -1e-6f : 1e-6f) : local.z;
    const float ndc_x = local.x / (z * half_w);
    const float ndc_y = local.y / (z * half_h);
    return Vec3((ndc_x + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
                (ndc_y + 1.0f) * 0.5f * static_cast<float>(Screen::height()), local.z);
}

// screen.z is depth along the view axis, not straight-line distance; at 0 every pixel gives the
// camera's own position.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const float half_h = HalfHeightAtUnitDistance(fieldOfView);
    const float half_w = half_h * aspect();
    const float w = static_cast<float>(Screen::width() > 0 ? Screen::width() : 1);
    const float h = static_cast<float>(Screen::height() > 0 ? Screen::height() : 1);
    const float ndc_x = screen.x / w * 2.0f - 1.0f;
    const float ndc_y = screen.y / h * 2.0f - 1.0f;
    const Vec3 local(ndc_x * half_w * screen.z, ndc_y * half_h * screen.z, screen.z);
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::ScreenPointToDirection(const Vec2& screen) const {
    // Any positive depth gives the same direction; 0 would leave a zero vector to normalize.
    const Vec3 far_point = ScreenToWorldPoint(Vec3(screen, 1.0f));
    return glm::normalize(far_point - transform().position());
}

}  // namespace ym

YM_REGISTER(ym::Camera, [](auto& t) {
    t.Field("fieldOfView", &ym::Camera::fieldOfView);
    t.Field("nearClipPlane", &ym::Camera::nearClipPlane);
    t.Field("farClipPlane", &ym::Camera::farClipPlane);
    t.Field("depth", &ym::Camera::depth);
    t.AfterLoad([](ym::Camera& c, std::string& error) {
        // The tests are negated comparisons so that NaN is rejected as well.
        if (!(c.fieldOfView > 0.0f && c.fieldOfView < 180.0f)) error = "fieldOfView must be within (0, 180) degrees";
        else if (!(c.nearClipPlane > 0.0f)) error = "nearClipPlane must be above 0";
        else if (!(c.farClipPlane > c.nearClipPlane)) error = "farClipPlane must be beyond nearClipPlane";
        return error.empty();
    });
})
