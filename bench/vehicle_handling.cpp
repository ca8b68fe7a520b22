// The vehicles' handling, measured headless on the engine's physics: the
// figures of the handling table, from the prefab files as the game loads them.
//
//   build/release/bench/vehicle_handling                 the truck and the tractor
//   build/release/bench/vehicle_handling prefabs/X.json  ...or the prefabs named
//
// Each figure comes from its own run on a flat 4 km ground, one fixed step of
// 1/50 s per frame:
//   0-30, 0-50 km/h   full throttle from a stand
//   top speed         after 90 s flat out
//   brake 50-0        full brake from 50 km/h, the distance to a stand
//   turning circle    full lock at 8 km/h: the diameter of the path of the vehicle's origin
//   cornering limit   full steering input while the speed rises by 1 km/h a second: the
//                     most sideways acceleration held before the vehicle slides (the
//                     rear axle's path leaves its heading by more than 6 degrees) or tips
//                     (its up axis leans past 45 degrees)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/drive/vehicle_prefabs.h"
#include "engine/physics/physics_world.h"
#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/physics.h"

namespace {

using ym::Vec3;

constexpr float kStep = 0.02f;
constexpr float kG = 9.81f;

struct Variant {
    const char* label;
    const char* prefab;
    float raise_com = 0.0f;  // metres added to the centre of mass: a high load
};

class Track {
public:
    explicit Track(const Variant& v) {
        world_.NewScene("Handling");
        ym::PhysicsWorld::Of(world_);
        world_.set_fixed_delta_time(kStep);
        ym::GameObject* ground = world_.CreateObject("Ground");
        ground->transform().set_position(Vec3(0, -0.5f, 0));
        ground->AddComponent<ym::BoxCollider>()->size = Vec3(4000, 1, 4000);
        std::string error;
        ym::Prefab prefab = ym::LoadPrefab(YM_CONTENT_DIR, v.prefab, error);
        if (!prefab) {
            std::fprintf(stderr, "vehicle_handling: %s\n", error.c_str());
            return;
        }
        car_ = ym::Instantiate(prefab, Vec3(0, 1, -1800), ym::Quat(1, 0, 0, 0));
        drive_ = car_->GetComponent<ym::DriveController>();
        body_ = car_->GetComponent<ym::Rigidbody>();
        drive_->tuning.centerOfMass.y += v.raise_com;
        input_ = std::make_shared<ym::ScriptedVehicleInput>();
        drive_->input = input_;
        Run(1.0f);  // settle on the suspension
    }
    bool ok() const { return drive_ != nullptr; }

    void Step() { world_.Frame(kStep); }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) Step();
    }
    ym::VehicleControls& controls() { return input_->controls; }
    ym::DriveController& drive() { return *drive_; }
    ym::Rigidbody& body() { return *body_; }
    ym::Transform& transform() { return car_->transform(); }

private:
    ym::World world_;
    ym::GameObject* car_ = nullptr;
    ym::DriveController* drive_ = nullptr;
    ym::Rigidbody* body_ = nullptr;
    std::shared_ptr<ym::ScriptedVehicleInput> input_;
};

struct Figures {
    float to30 = -1, to50 = -1, top = 0, brake50 = 0, circle = 0, limit_g = 0, lean = 0;
    const char* limit_by = "top speed";
};

void Acceleration(const Variant& v, Figures& f) {
    Track t(v);
    t.controls().throttle = 1;
    for (int i = 0; i < static_cast<int>(90 / kStep); ++i) {
        t.Step();
        const float kmh = t.drive().speed(), s = (i + 1) * kStep;
        if (f.to30 < 0 && kmh >= 30) f.to30 = s;
        if (f.to50 < 0 && kmh >= 50) f.to50 = s;
        f.top = std::max(f.top, kmh);
    }
}

void Braking(const Variant& v, Figures& f) {
    Track t(v);
    t.drive().set_speed(50);
    const Vec3 start = t.transform().position();
    t.controls().brake = 1;
    for (int i = 0; i < static_cast<int>(30 / kStep) && t.drive().forward_speed() > 0.5f; ++i) t.Step();
    f.brake50 = glm::distance(t.transform().position(), start);
}

void TurningCircle(const Variant& v, Figures& f) {
    Track t(v);
    t.controls().steer = 1;
    float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
    for (int i = 0; i < static_cast<int>(40 / kStep); ++i) {
        t.controls().throttle = t.drive().speed() < 8 ? 0.4f : 0.0f;
        t.Step();
        if (i * kStep < 15) continue;  // up to speed and on the circle
        const Vec3 p = t.transform().position();
        lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
        lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
    }
    f.circle = 0.5f * ((hi_x - lo_x) + (hi_z - lo_z));
}

void CorneringLimit(const Variant& v, Figures& f) {
    Track t(v);
    t.controls().steer = 1;
    // The middle of the rear wheels, which follow their heading until the tyres let go.
    Vec3 rear(0), front(0);
    int n = 0, m = 0;
    for (const ym::WheelSetup& w : t.drive().tuning.wheels) {
        if (w.steer)
            front += w.position, ++m;
        else
            rear += w.position, ++n;
    }
    if (n) rear /= static_cast<float>(n);
    if (m) front /= static_cast<float>(m);
    float target = 5.0f;
    for (int i = 0; i < static_cast<int>(120 / kStep); ++i) {
        target += kStep;  // 1 km/h a second
        const float kmh = t.drive().speed();
        t.controls().throttle = kmh < target ? 1.0f : 0.0f;
        t.Step();
        if (i * kStep < 3) continue;
        f.lean = std::max(f.lean, std::acos(std::clamp(t.transform().up().y, -1.0f, 1.0f)) * ym::math::kRad2Deg);
        if (t.transform().up().y < std::cos(45.0f * ym::math::kDeg2Rad)) {
            f.limit_by = "tips";
            return;
        }
        const Vec3 omega = t.body().angular_velocity() * ym::math::kDeg2Rad;
        const Vec3 centre = t.transform().TransformPoint(t.body().centerOfMass);
        // How far an axle's path leaves the way its wheels point, in degrees.
        auto slip = [&](const Vec3& axle, float steer) {
            const Vec3 v = t.body().velocity() + glm::cross(omega, t.transform().TransformPoint(axle) - centre);
            const Vec3 flat(v.x, 0, v.z);
            const Vec3 fwd = t.transform().rotation() * ym::math::Euler(0, steer, 0) * ym::math::kForward;
            const Vec3 heading = glm::normalize(Vec3(fwd.x, 0, fwd.z));
            const float speed = glm::length(flat);
            return speed > 1.0f ? std::acos(std::clamp(glm::dot(flat / speed, heading), -1.0f, 1.0f)) * ym::math::kRad2Deg
                                : 0.0f;
        };
        if (slip(rear, 0.0f) > 6.0f) {
            f.limit_by = "the rear slides";
            return;
        }
        if (slip(front, t.drive().steer_angle()) > 6.0f) {
            f.limit_by = "the front slides";
            return;
        }
        const Vec3 vel = t.body().velocity();
        f.limit_g = std::max(f.limit_g, glm::length(Vec3(vel.x, 0, vel.z)) * std::fabs(omega.y) / kG);
        if (kmh >= t.drive().tuning.topSpeed * 0.99f && target > t.drive().tuning.topSpeed + 5) return;
    }
}

std::string Seconds(float s) {
    if (s < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Variant> variants = {{"truck", ym::kTruckPrefab},
                                     {"truck, loaded high (+1.5 m)", ym::kTruckPrefab, 1.5f},
                                     {"tractor", ym::kTractorPrefab}};
    if (argc > 1) {
        variants.clear();
        for (int i = 1; i < argc; ++i) variants.push_back({argv[i], argv[i]});
    }
    std::printf("| vehicle | 0-30 km/h | 0-50 km/h | top speed | brake 50-0 | turning circle | cornering limit | most lean |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Variant& v : variants) {
        if (!Track(v).ok()) return 1;
        Figures f;
        Acceleration(v, f);
        Braking(v, f);
        TurningCircle(v, f);
        CorneringLimit(v, f);
        std::printf("| %s | %s | %s | %.1f km/h (tuned %.0f) | %.1f m | %.1f m | %.2f g, then %s | %.0f deg |\n",
                    v.label, Seconds(f.to30).c_str(), Seconds(f.to50).c_str(), f.top,
                    Track(v).drive().tuning.topSpeed, f.brake50, f.circle, f.limit_g, f.limit_by, f.lean);
    }
    return 0;
}
