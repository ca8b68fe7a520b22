#include <cmath>

#include "engine/core/world.h"
#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace ym {

namespace {
// Drops the vertical part and normalizes. A vector pointing almost straight up or down has no
// usable heading, so the fallback is returned unchanged.
Vec3 Flat(const Vec3& v, const Vec3& fallback) {
    Vec3 f(v.x, 0.0f, v.z);
    float len = glm::length(f);
    return len > 1e-3f ? f / len : fallback;
}
}  // namespace

void DriveCamera::OnEnable() {
    rearView = PrefsStore::Of(gameObject().world()).GetInt(kRearViewOffKey) == 0;
    if (!Drive::PlayerCamera()) Drive::RegisterPlayerCamera(this);
}

void DriveCamera::SetView(CameraView v) {
    if (v == view) return;  // asked again: no jump
    view = v;
    has_spot_ = false;
    placed_ = false;
}

void DriveCamera::NextView() {
    switch (view) {
        case CameraView::Chase: SetView(CameraView::Near); break;
        case CameraView::Near: SetView(CameraView::TopDown); break;
        case CameraView::TopDown: SetView(CameraView::Cinematic); break;
        default: SetView(CameraView::Chase); break;
    }
}

Vec3 DriveCamera::ClearOfColliders(const Vec3& pivot, const Vec3& wanted) const {
    const Vec3 way = wanted - pivot;
    const float length = glm::length(way);
    if (length < 1e-3f) return wanted;
    // Only fixed colliders pull the camera in: a passing car or walker would make it jump.
    QueryFilter filter;
    filter.onlyStatic = true;
    RaycastHit hit;
    if (!Physics::Raycast(pivot, way, hit, length + chaseClearance, filter)) return wanted;
    return pivot + way / length * std::max(0.0f, hit.distance - chaseClearance);
}

void DriveCamera::SwitchToCinematic() { SetView(CameraView::Cinematic); }

void DriveCamera::TrackRearView(const DriveController& car, float dt) {
    // Counted in game time: a paused level turns nothing.
    const float step = Time::delta_time();
    const float along = car.forward_speed();
    // Reversing counts while the driver powers it, the brake held going
    // backwards, summed over one backward move so that a feathered pedal
    // counts too; coasting back in between neither counts nor starts afresh.
    // A roll back down a slope or a rebound off a wall does not turn the view.
    if (along < -rearViewMoving) {
        if (car.controls().brake > 0.0f) reversing_for_ += step;
        forward_for_ = 0.0f;
    } else if (along > rearViewMoving) {
        forward_for_ += step;
        reversing_for_ = 0.0f;
    } else {
        reversing_for_ = forward_for_ = 0.0f;  // standing or slowing: the view stays as it is
    }
    if (!rearView)
        looking_back_ = false;
    else if (reversing_for_ >= rearViewDelay)
        looking_back_ = true;
    else if (forward_for_ >= rearViewDelay)
        looking_back_ = false;
    const float target = looking_back_ ? 1.0f : 0.0f;
    if (!placed_ || rearViewSwing <= 0.0f)
        swing_ = target;
    else
        swing_ = math::MoveTowards(swing_, target, dt / rearViewSwing);
}

void DriveCamera::LateUpdate() {
    if (Input::GetKeyDown(Key::C) || gameObject().world().input().pad_button_down(PadButton::Y)) NextView();
    DriveController* car = target.get();
    if (!car) car = Drive::PlayerVehicle();
    if (!car) return;
    if (followed_.get() != car || !body_) {
        if (followed_.get() != car) reversing_for_ = forward_for_ = 0.0f;  // a new vehicle's motion starts afresh
        followed_.Reset(car);
        body_.Reset(car->GetComponent<Rigidbody>());
    }
    Vec3 pos;
    Quat rot;
    if (const Rigidbody* rb = body_.get()) {
        // Between the last two physics steps: smooth however steps and frames fall.
        pos = rb->interpolated_position();
        rot = rb->interpolated_rotation();
    } else {
        pos = car->transform().position();
        rot = car->transform().rotation();
    }
    const float dt = Time::unscaled_delta_time();
    float kp = 1.0f - std::exp(-positionSmoothing * dt);
    float kr = 1.0f - std::exp(-rotationSmoothing * dt);
    const Vec3 facing = Flat(rot * math::kForward, heading_);
    if (!placed_) {
        heading_ = facing;
        kp = kr = 1.0f;
    }
    heading_ = Flat(math::Lerp(heading_, facing, kr), facing);
    TrackRearView(*car, dt);
    const Vec3 up = math::kUp;
    Transform& cam = transform();

    switch (view) {
        case CameraView::Chase: {
            // The rear view carries the chase spot round the vehicle's side,
            // eased at both ends, to above its front: never through the vehicle.
            const float turn = swing_ * swing_ * (3.0f - 2.0f * swing_);
            const Vec3 behind = math::AngleAxis(180.0f * turn, up) * -heading_;
            Vec3 desired = pos + behind * chaseDistance + up * (chaseHeight + rearViewLift * turn);
            const Vec3 pivot = pos + up * lookHeight;
            // Smoothed first, then pulled in: it never eases through a wall, and glides back out.
            const Vec3 at = ClearOfColliders(pivot, math::Lerp(cam.position(), desired, kp));
            cam.set_position(at);
            // Looking back, the eye goes past the vehicle to the ground behind its back end.
            const Vec3 look = pivot - heading_ * (rearViewReach * turn);
            cam.set_rotation(math::Slerp(cam.rotation(), math::LookRotation(look - at), kr));
            break;
        }
        case CameraView::TopDown: {
            // Looking straight down with the vehicle's heading as the screen's up.
            const Vec3 above = pos + up * topDownHeight;
            cam.set_position(math::Lerp(cam.position(), above, kp));
            cam.set_rotation(math::Slerp(cam.rotation(), math::LookRotation(-up, heading_), kr));
            break;
        }
        case CameraView::Near: {
            cam.set_position(pos + rot * nearOffset);
            cam.set_rotation(math::LookRotation(heading_));
            break;
        }
        case CameraView::Cinematic: {
            if (!has_spot_ || glm::distance(spot_, pos) > cinematicRange) {
                // A fixed spot ahead and to the side; the vehicle drives past it.
                Vec3 right = glm::cross(up, heading_);
                spot_ = pos + heading_ * (cinematicRange * 0.6f) + right * cinematicSide + up * cinematicHeight;
                has_spot_ = true;
                kr = 1.0f;
            }
            cam.set_position(spot_);
            cam.set_rotation(math::Slerp(cam.rotation(), math::LookRotation(pos + up * lookHeight - spot_), kr));
            break;
        }
    }
    placed_ = true;
}

}  // namespace ym

YM_REGISTER(ym::DriveCamera, [](auto& t) {
    using ym::DriveCamera;
    t.Field("target", &DriveCamera::target);
    // Writing this field directly skips SetView, so placed_ and has_spot_ keep their old values
    // and there is no cut.
    t.Field("view", &DriveCamera::view);
    t.Field("chaseDistance", &DriveCamera::chaseDistance);
    t.Field("chaseHeight", &DriveCamera::chaseHeight);
    t.Field("lookHeight", &DriveCamera::lookHeight);
    t.Field("chaseClearance", &DriveCamera::chaseClearance);
    t.Field("nearOffset", &DriveCamera::nearOffset);
    t.Field("topDownHeight", &DriveCamera::topDownHeight);
    t.Field("cinematicRange", &DriveCamera::cinematicRange);
    t.Field("cinematicHeight", &DriveCamera::cinematicHeight);
    t.Field("cinematicSide", &DriveCamera::cinematicSide);
    t.Field("positionSmoothing", &DriveCamera::positionSmoothing);
    t.Field("rotationSmoothing", &DriveCamera::rotationSmoothing);
    t.Method("NextView", &DriveCamera::NextView);
    t.Method("SwitchToCinematic", &DriveCamera::SwitchToCinematic);
});
