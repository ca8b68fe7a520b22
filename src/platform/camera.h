#pragma once
// Cameras: what the player sees, and the projection between the world and the
// screen that the in-level indicators use. Headless runs have cameras too: the
// screen is the window's, or the run's --size.
//
// Screen points are in pixels with (0, 0) at the bottom-left corner; the z of a
// screen point is the distance in metres in front of the camera along its
// forward axis (negative for a point behind it).
#include "platform/component.h"
#include "platform/math.h"

namespace ym {

class Camera : public Component {
public:
    YM_COMPONENT(Camera)

    float fieldOfView = 60.0f;    // vertical, degrees
    float nearClipPlane = 0.3f;   // metres
    float farClipPlane = 1000.0f; // metres
    float depth = 0.0f;           // cameras draw in increasing depth order

    // The first enabled camera on an active object tagged "MainCamera", over
    // the loaded scenes in load order; nullptr when there is none. Kept per
    // world between calls: a camera that is enabled, disabled or destroyed, or
    // any tag change, makes the next call look again.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Width over height of the screen this camera draws to.
    float aspect() const;
    // Camera space is the camera's local space: +Z forward, +Y up, +X right.
    Mat4 world_to_camera() const;
    // Perspective projection for this camera's aspect (GL clip space, for the
    // renderer; it flips Z because our space is left-handed).
    Mat4 projection() const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // `screen.z` is the distance in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // The direction from the camera through a screen point, normalised.
    Vec3 ScreenPointToDirection(const Vec2& screen) const;
};

}  // namespace ym
