// The vehicles' handling, measured headless on the engine's physics: the
// figures of the handling table, from the prefab files as the game loads them.
//
//   build/release/bench/vehicle_handling                 the fleet (ten trucks, six tractors) and a high-loaded truck
//   build/release/bench/vehicle_handling prefabs/X.json  ...or the prefabs named
//
// Each figure comes from its own run on a flat 4 km ground, one fixed step of
// 1/50 s per frame:
//   0-30, 0-50 km/h   full throttle from a stand ("-" where the vehicle does not reach it)
//   top speed         after 90 s flat out
//   brake 30-0, 50-0  full brake from the speed, the distance to a stand (only from speeds reached)
//   turning circle    full lock at 8 km/h, kerb to kerb: the diameter of the outer front wheel's path
//   cornering limit   half and full steering input while the speed rises by 1 km/h a second: the
//                     most sideways acceleration held before the vehicle slides (an axle's path
//                     leaves its wheels' heading by more than 6 degrees) or tips (its up axis
//                     leans past 45 degrees), with the body's roll at that limit and what came past it
//   full lock at top speed  flung into full lock from 95 % of the top speed, throttle held: tips
//                     (leans past 45 degrees within 4 s) or slides, and the most roll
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

struct Limit {
    float g = 0, roll = 0;  // the most sideways acceleration held, and the body's roll then (degrees)
    const char* past = "holds to top speed";
};

struct Figures {
    float to30 = -1, to50 = -1, top = 0, brake30 = -1, brake50 = -1, circle = 0;
    Limit half, full;
    float flung_roll = 0;  // flung into full lock from near top speed: the most roll, degrees
    bool flung_tips = false;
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

// From `kmh`, full brake: the distance to a stand.
float Braking(const Variant& v, float kmh) {
    Track t(v);
    t.drive().set_speed(kmh);
    const Vec3 start = t.transform().position();
    t.controls().brake = 1;
    for (int i = 0; i < static_cast<int>(30 / kStep) && t.drive().forward_speed() > 0.5f; ++i) t.Step();
    return glm::distance(t.transform().position(), start);
}

void TurningCircle(const Variant& v, Figures& f) {
    Track t(v);
    t.controls().steer = 1;  // to the right: the left front wheel runs outside
    int outer = -1;
    for (int i = 0; i < t.drive().wheel_count(); ++i) {
        const ym::WheelSetup& w = t.drive().tuning.wheels[static_cast<size_t>(i)];
        if (w.steer && (outer < 0 || w.position.x < t.drive().tuning.wheels[static_cast<size_t>(outer)].position.x)) outer = i;
    }
    float lo_x = 1e9f, hi_x = -1e9f, lo_z = 1e9f, hi_z = -1e9f;
    for (int i = 0; i < static_cast<int>(40 / kStep); ++i) {
        t.controls().throttle = t.drive().speed() < 8 ? 0.4f : 0.0f;
        t.Step();
        if (i * kStep < 15) continue;  // up to speed and on the circle
        Vec3 p = t.transform().position();
        ym::Quat q;
        if (outer >= 0) t.drive().WheelPose(outer, p, q);
        lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
        lo_z = std::min(lo_z, p.z), hi_z = std::max(hi_z, p.z);
    }
    f.circle = 0.5f * ((hi_x - lo_x) + (hi_z - lo_z));
}

void CorneringLimit(const Variant& v, float steer, Limit& f) {
    Track t(v);
    t.controls().steer = steer;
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
        if (t.transform().up().y < std::cos(45.0f * ym::math::kDeg2Rad)) {
            f.past = "tips";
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
            f.past = "rear slide";
            return;
        }
        if (slip(front, t.drive().steer_angle()) > 6.0f) {
            f.past = "front slide";
            return;
        }
        const Vec3 vel = t.body().velocity();
        const float g = glm::length(Vec3(vel.x, 0, vel.z)) * std::fabs(omega.y) / kG;
        if (g > f.g) {
            f.g = g;
            f.roll = std::asin(std::clamp(std::fabs(t.transform().right().y), 0.0f, 1.0f)) * ym::math::kRad2Deg;
        }
        if (kmh >= t.drive().tuning.topSpeed * 0.99f && target > t.drive().tuning.topSpeed + 5) return;
    }
}

// From 95 % of the top speed, full lock at once with the throttle held: does it tip?
void HardTurn(const Variant& v, Figures& f) {
    Track t(v);
    t.drive().set_speed(t.drive().tuning.topSpeed * 0.95f);
    t.controls().throttle = 1;
    t.controls().steer = 1;
    for (int i = 0; i < static_cast<int>(4 / kStep) && !f.flung_tips; ++i) {
        t.Step();
        const Vec3 up = t.transform().up();
        f.flung_tips = up.y < std::cos(45.0f * ym::math::kDeg2Rad);
        f.flung_roll = std::max(f.flung_roll, std::asin(std::clamp(std::fabs(t.transform().right().y), 0.0f, 1.0f)) *
                                                  ym::math::kRad2Deg);
    }
}

std::string Seconds(float s) {
    if (s < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", s);
    return buf;
}

std::string Metres(float m) {
    if (m < 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f m", m);
    return buf;
}

std::string AtLimit(const Limit& l) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2f g, roll %.1f deg, then %s", l.g, l.roll, l.past);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("prefabs/Truck" + std::to_string(i) + ".json");
    for (int i = 0; i < 6; ++i) names.push_back("prefabs/Tractor" + std::to_string(i) + ".json");
    std::vector<Variant> variants;
    for (const std::string& n : names) variants.push_back({n.c_str(), n.c_str()});
    variants.push_back({"prefabs/Truck.json, loaded high (+1.5 m)", ym::kTruckPrefab, 1.5f});
    if (argc > 1) {
        variants.clear();
        for (int i = 1; i < argc; ++i) variants.push_back({argv[i], argv[i]});
    }
    std::printf("| vehicle | 0-30 km/h | 0-50 km/h | top speed | brake 30-0 | brake 50-0 | turning circle (kerb to kerb) | "
                "limit at half lock | limit at full lock | full lock at top speed |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Variant& v : variants) {
        if (!Track(v).ok()) return 1;
        Figures f;
        Acceleration(v, f);
        if (f.top >= 30) f.brake30 = Braking(v, 30);
        if (f.top >= 50) f.brake50 = Braking(v, 50);
        TurningCircle(v, f);
        CorneringLimit(v, 0.5f, f.half);
        CorneringLimit(v, 1.0f, f.full);
        HardTurn(v, f);
        char flung[64];
        if (f.flung_tips)
            std::snprintf(flung, sizeof flung, "tips");
        else
            std::snprintf(flung, sizeof flung, "slides, roll up to %.1f deg", f.flung_roll);
        std::printf("| %s | %s | %s | %.1f km/h | %s | %s | %.1f m | %s | %s | %s |\n", v.label, Seconds(f.to30).c_str(),
                    Seconds(f.to50).c_str(), f.top, Metres(f.brake30).c_str(), Metres(f.brake50).c_str(), f.circle,
                    AtLimit(f.half).c_str(), AtLimit(f.full).c_str(), flung);
    }
    return 0;
}
