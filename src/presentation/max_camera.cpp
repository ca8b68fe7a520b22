/*
 * Turns mouse input into a camera pose in each LateUpdate. Input changes a desired angle or
 * distance, the current value eases towards it, and the position is then worked out backwards from
 * the target along the view direction. Init has to run first, since it takes the starting distance
 * and rotation from the scene; enabling the component again restarts from the pose the camera has
 * then.
 */
#include "presentation/max_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"

namespace ym {

void maxCamera::Init() {
    Transform& cam = transform();
    // A target made here lies straight ahead at `distance`; a later Init finds it and reuses it.
    if (!target) {
        GameObject* made = CreateGameObject("Cam Target");
        made->transform().set_position(cam.position() + cam.forward() * distance);
        target.Reset(made);
    }
    distance = glm::distance(cam.position(), target->transform().position());
    currentDistance = desiredDistance = distance;
    position = cam.position();
    rotation = currentRotation = desiredRotation = cam.rotation();
    xDeg = math::Angle(math::kRight, cam.right());
    yDeg = math::Angle(math::kUp, cam.up());
}

float maxCamera::ClampAngle(float angle, float min, float max) {
    // With limits -80 and 80, 370 wraps to 10 and stays, while 350 is not wrapped and clamps to
    // 80.
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void maxCamera::LateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    Transform& cam = transform();
    const float dt = Time::delta_time();
    const bool middle = Input::GetMouseButton(2);
    const bool alt = Input::GetKey(Key::LeftAlt);
    const bool control = Input::GetKey(Key::LeftControl);
    if (middle && alt && control) {
        desiredDistance -= Input::GetAxis("Mouse Y") * dt * static_cast<float>(zoomRate) * 0.125f * std::fabs(desiredDistance);
    } else if (middle && alt) {
        xDeg += Input::GetAxis("Mouse X") * xSpeed * 0.02f;
        yDeg -= Input::GetAxis("Mouse Y") * ySpeed * 0.02f;
        yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
        desiredRotation = math::Euler(yDeg, xDeg, 0.0f);
        currentRotation = cam.rotation();
        // The cap at 1 keeps a long frame from turning past the desired rotation. Easing happens
        // only in this branch, so the turn stops where it is when the keys are released.
        rotation = math::Lerp(currentRotation, desiredRotation, std::min(dt * zoomDampening, 1.0f));
        cam.set_rotation(rotation);
    } else if (middle) {
        // The target takes the camera's rotation so that the sideways move, made in its own space,
        // follows the camera's right.
        t->transform().set_rotation(cam.rotation());
        t->transform().Translate(math::kRight * -Input::GetAxis("Mouse X") * panSpeed);
        t->transform().Translate(cam.up() * -Input::GetAxis("Mouse Y") * panSpeed, Space::World);
    }
    // The step grows with the distance: at 5 units, a wheel value of 0.1, dt 0.02 and zoomRate 40
    // take off 0.4, leaving 4.6.
    desiredDistance -= Input::GetAxis("Mouse ScrollWheel") * dt * static_cast<float>(zoomRate) * std::fabs(desiredDistance);
    desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance = math::Lerp(currentDistance, desiredDistance, dt * zoomDampening);
    position = t->transform().position() - (rotation * math::kForward * currentDistance + targetOffset);
    cam.set_position(position);
}

}  // namespace ym

YM_REGISTER(ym::maxCamera, [](auto& t) {
    using ym::maxCamera;
    t.Field("target", &maxCamera::target);
    t.Field("targetOffset", &maxCamera::targetOffset);
    t.Field("distance", &maxCamera::distance);
    t.Field("maxDistance", &maxCamera::maxDistance);
    t.Field("minDistance", &maxCamera::minDistance);
    t.Field("xSpeed", &maxCamera::xSpeed);
    t.Field("ySpeed", &maxCamera::ySpeed);
    t.Field("yMinLimit", &maxCamera::yMinLimit);
    t.Field("yMaxLimit", &maxCamera::yMaxLimit);
    t.Field("zoomRate", &maxCamera::zoomRate);
    t.Field("panSpeed", &maxCamera::panSpeed);
    t.Field("zoomDampening", &maxCamera::zoomDampening);
    t.AfterLoad([](maxCamera& c, std::string& error) {
        // std::clamp needs its low bound not above its high one, so such data is refused at load;
        // the negated test also refuses NaN.
        if (!(c.minDistance <= c.maxDistance)) error = "minDistance must not exceed maxDistance";
        else if (c.yMinLimit > c.yMaxLimit) error = "yMinLimit must not exceed yMaxLimit";
        return error.empty();
    });
})
