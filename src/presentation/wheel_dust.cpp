/*
 * Each frame ages the puffs, throws new ones from the driving wheels that touch loose ground, and
 * passes the rebuilt mesh to the object's filter. The count of puffs due is shared by all wheels,
 * while the ground is tested wheel by wheel. Stepping and drawing do not depend on the vehicle, so
 * dust already thrown lives out its life after the vehicle stops or is gone.
 */
#include "presentation/wheel_dust.h"

#include <algorithm>
#include <cmath>

#include "platform/drive.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "presentation/ground_surface.h"

namespace ym {

void WheelDust::Awake() {
    if (auto* r = GetComponent<MeshRenderer>()) {
        // The renderer starts switched off to agree with `drawn_`, which Update relies on to
        // switch it only on a change.
        r->castShadows = false;
        r->set_enabled(false);
    }
}

bool WheelDust::OnLooseGround(const DriveController& car, int index, Vec3& at) const {
    const GroundSurface* ground = GroundSurface::Instance();
    if (!ground) return false;
    Vec3 centre;
    Quat rotation;
    if (!car.WheelPose(index, centre, rotation)) return false;
    const WheelSetup& w = car.tuning.wheels[static_cast<size_t>(index)];
    // A wheel without a radius of its own takes the shared one. The drop is along the world's
    // vertical, even when the vehicle leans.
    at = centre - Vec3(0.0f, w.radius > 0.0f ? w.radius : car.tuning.wheelRadius, 0.0f);
    return std::fabs(at.y - ground->top) <= groundClearance && ground->LooseAt(at);
}

void WheelDust::Update() {
    const float dt = Time::delta_time();
    // Stepping comes before throwing, so a new puff is first drawn at age 0, where it was thrown.
    particles_.Step(dt);
    DriveController* car = Drive::PlayerVehicle();
    const float speed = car && car->grounded() ? car->speed() : 0.0f;
    if (car && speed >= minSpeed && dt > 0.0f) {
        // Halfway between the speeds, at 17 km/h for 4 and 30, the share is 0.5. The floor of 0.2
        // gives thin dust right at minSpeed, and the 0.01 avoids dividing by zero when both speeds
        // are equal.
        const float share = std::clamp((speed - minSpeed) / std::max(fullSpeed - minSpeed, 0.01f), 0.2f, 1.0f);
        // At full speed and 60 frames a second this adds 0.4 a frame: 0.4, 0.8, then 1.2, which
        // throws one puff and keeps 0.2.
        owed_ += puffsPerSecond * share * dt;
        const int puffs = static_cast<int>(owed_);
        // Paid off before the wheels are looked at, so no puffs pile up while driving on paved
        // ground.
        owed_ -= static_cast<float>(puffs);
        // Divided by 3.6 to get metres per second; in reverse the sign flips, so dust still goes
        // against the motion.
        const Vec3 back = -car->transform().forward() * (speed / 3.6f) * throwBack *
                          (car->forward_speed() < 0.0f ? -1.0f : 1.0f);
        for (int i = 0; i < car->wheel_count(); ++i) {
            Vec3 at;
            if (!car->tuning.wheels[static_cast<size_t>(i)].drive || !OnLooseGround(*car, i, at)) continue;
            for (int k = 0; k < puffs; ++k) particles_.Emit(at + Vec3(0.0f, 0.1f, 0.0f), back);
        }
    }
    // Drawn while there is dust; one empty frame switches the drawing off.
    auto* renderer = GetComponent<MeshRenderer>();
    auto* filter = GetComponent<MeshFilter>();
    if (!renderer || !filter) return;
    if (particles_.empty()) {
        if (drawn_) renderer->set_enabled(false);
        drawn_ = false;
        return;
    }
    // A paused frame moves no puff and throws none: the mesh drawn stays.
    if (dt > 0.0f || !drawn_) filter->set_shared_mesh(particles_.BuildMesh());
    if (!drawn_) renderer->set_enabled(true);
    drawn_ = true;
}

}  // namespace ym

YM_REGISTER(ym::WheelDust, [](auto& t) {
    using ym::WheelDust;
    t.Field("minSpeed", &WheelDust::minSpeed);
    t.Field("fullSpeed", &WheelDust::fullSpeed);
    t.Field("puffsPerSecond", &WheelDust::puffsPerSecond);
    t.Field("throwBack", &WheelDust::throwBack);
    t.Field("groundClearance", &WheelDust::groundClearance);
})
