#include "game/autopilot/autopilot_driver.h"

#include <algorithm>
#include <cmath>

#include "course/character_anim_controller.h"
#include "foundation/tags.h"
#include "game/autopilot/level_watch.h"
#include "level/level_status.h"
#include "level/vehicle_spawner.h"
#include "presentation/move_on_editor_path.h"
#include "platform/registry.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace ym {

namespace {

constexpr float kKmh = 3.6f;
// Frames to let the level start (its mission panel is set up in Start) before the click.
constexpr long kFramesBeforeClick = 3;
// The spawner replaces the scene's vehicle one second after the start; wait for it.
constexpr double kSpawnWait = 1.1;
constexpr float kEase = 1.2f;         // m/s², the slowing down before a standing point
constexpr float kCrawl = 5.0f;        // km/h: slower than this, letting go parks the vehicle
constexpr float kBrakeAbove = 4.5f;   // km/h: below it the brake key would start driving the other way
constexpr float kStoodStill = 0.3f;   // km/h, horizontal
constexpr float kPassRadius = 2.0f;   // m: a point passed on the way counts as reached this close
constexpr float kSteerDeadband = 0.9f;  // degrees, half a step of the wheels' steering speed
constexpr int kLookEvery = 3;          // frames between looks ahead while the way is clear
// Traffic cars and walkers are foreseen this many seconds ahead, on their heading at their speed.
constexpr float kTrafficHorizon = 3.0f;
constexpr float kCarHalfLength = 2.4f;  // a traffic car's body, from its centre
constexpr float kCarHalfWidth = 1.0f;
constexpr float kWalkerHalfSize = 0.5f;

Vec3 Flat(Vec3 v) {
    v.y = 0.0f;
    return v;
}

float FlatDistance(const Vec3& a, const Vec3& b) { return glm::length(Flat(a - b)); }

std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

bool IsStartButton(const Button& button) {
    for (const PersistentCall& call : button.persistent_calls())
        if (auto* level = dynamic_cast<const LevelStatus*>(call.target.get()); level && level->StartsLevel(call))
            return true;
    return false;
}

// Whether the object or one of its ancestors carries a T.
template <class T>
bool Carries(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().GetComponent<T>()) return true;
    return false;
}

bool TaggedUp(const GameObject& object, const std::string& tag) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag(tag)) return true;
    return false;
}

}  // namespace

void AutopilotDriver::BeforeFrame(World& world) {
    if (!problem_.empty()) return;
    if (phase_ == Phase::Briefing) {
        ClickStart(world);
        return;
    }
    if (phase_ == Phase::Driving && world.time() < wait_until_) {
        SetKeys(world, false, false, false, false);
        return;
    }
    if (!route_) {
        route_.Reset(AutopilotRoute::Find());
        if (!route_ || route_->points.empty()) {
            problem_ = "the level has no AutopilotRoute with points";
            SetKeys(world, false, false, false, false);
            return;
        }
    }
    DriveController* vehicle = FindVehicle();
    if (!vehicle) {
        SetKeys(world, false, false, false, false);
        return;
    }
    if (measured_.get() != vehicle) MeasureVehicle(*vehicle);
    Drive(world, *vehicle);
}

void AutopilotDriver::ClickStart(World& world) {
    if (world.frame_count() < kFramesBeforeClick) return;
    if (!start_button_) {
        world.ForEachObject(false, [&](GameObject& object) {
            if (Button* b = object.GetComponent<Button>(); b && IsStartButton(*b)) {
                start_button_.Reset(b);
                return false;
            }
            return true;
        });
        if (!start_button_) {
            problem_ = "no active button calls LevelManager.StartTimer";
            return;
        }
    }
    if (!click_ || !click_(PathOf(start_button_->gameObject()))) {
        problem_ = "the start button '" + PathOf(start_button_->gameObject()) + "' cannot be clicked";
        return;
    }
    phase_ = Phase::Driving;
    // The countdown starts with the click; a spawner's vehicle arrives a second later.
    wait_until_ = FindImplementer<VehicleSpawner>(world) ? world.time() + kSpawnWait : world.time();
}

DriveController* AutopilotDriver::FindVehicle() {
    if (DriveController* registered = Drive::PlayerVehicle()) {
        vehicle_.Reset(registered);
        return registered;
    }
    if (vehicle_) return vehicle_.get();
    if (GameObject* tagged = GameObject::FindWithTag(tags::Player)) {
        DriveController* found = tagged->GetComponentInParent<DriveController>();
        if (!found) found = tagged->GetComponentInChildren<DriveController>();
        vehicle_.Reset(found);
    }
    return vehicle_.get();
}

void AutopilotDriver::MeasureVehicle(DriveController& vehicle) {
    measured_.Reset(&vehicle);
    Shape s;
    float steer_z = 0.0f, fixed_z = 0.0f;
    int steer_n = 0, fixed_n = 0;
    for (const WheelSetup& w : vehicle.tuning.wheels) {
        if (w.steer) {
            steer_z += w.position.z;
            ++steer_n;
        } else {
            fixed_z += w.position.z;
            ++fixed_n;
        }
        s.half_width = std::max(s.half_width, std::fabs(w.position.x) + 0.3f);
    }
    if (steer_n && fixed_n) {
        s.rear_axle = fixed_z / fixed_n;
        s.wheelbase = std::max(std::fabs(steer_z / steer_n - s.rear_axle), 0.5f);
    }
    // The solid boxes of the vehicle give its ends, in its own space.
    bool any = false;
    Transform& root = vehicle.transform();
    for (BoxCollider* box : vehicle.gameObject().GetComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger) continue;
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 local(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
            Vec3 world_point = box->transform().TransformPoint(box->center.get() + local * box->size.get());
            Vec3 p = root.InverseTransformPoint(world_point);
            if (!any) {
                s.front = s.back = p.z;
                any = true;
            }
            s.front = std::max(s.front, p.z);
            s.back = std::min(s.back, p.z);
            s.half_width = std::max(s.half_width, std::fabs(p.x));
        }
    }
    shape_ = s;
}

bool AutopilotDriver::MustStandAt(size_t i) const {
    const auto& points = route_->points;
    return points[i].wait > 0.0f || i + 1 >= points.size() || points[i + 1].reverse != points[i].reverse;
}

Vec3 AutopilotDriver::PursuitPoint(const Vec3& from, float lookahead) const {
    const auto& points = route_->points;
    Vec3 a = Flat(index_ == 0 ? start_ : points[index_ - 1].position);
    Vec3 b = Flat(points[index_].position);
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 1e-6f ? std::clamp(glm::dot(Flat(from) - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
    Vec3 cur = a + ab * t;
    float remaining = lookahead;
    Vec3 dir = len2 > 1e-6f ? ab / std::sqrt(len2) : Flat(b - from);
    for (size_t j = index_; j < points.size(); ++j) {
        Vec3 end = Flat(points[j].position);
        float d = glm::length(end - cur);
        if (d > 1e-4f) dir = (end - cur) / d;
        if (d >= remaining) return cur + dir * remaining;
        remaining -= d;
        cur = end;
        // Aim straight on past a point where the vehicle will stand, so the wheels settle.
        if (MustStandAt(j)) break;
    }
    return cur + dir * remaining;
}

float AutopilotDriver::DistanceToStand(const Vec3& from) const {
    const auto& points = route_->points;
    Vec3 a = Flat(index_ == 0 ? start_ : points[index_ - 1].position);
    Vec3 b = Flat(points[index_].position);
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Along the leg: negative once the point is behind.
    float along = len2 > 1e-6f ? glm::dot(b - Flat(from), ab) / std::sqrt(len2) : FlatDistance(from, b);
    float total = along;
    for (size_t j = index_; j + 1 < points.size() && !MustStandAt(j); ++j)
        total += FlatDistance(points[j].position, points[j + 1].position);
    return total;
}

bool AutopilotDriver::Blocked(DriveController& vehicle, const Vec3& travel, float range) const {
    if (range <= 0.2f) return false;
    Transform& t = vehicle.transform();
    const bool backwards = glm::dot(travel, t.forward()) < 0.0f;
    const float end = backwards ? shape_.back : shape_.front;
    Rigidbody* body = vehicle.GetComponent<Rigidbody>();

    // Traffic cars and pedestrians in a box ahead of the bumper.
    QueryFilter any;
    any.hitTriggers = true;
    any.ignore = body;
    const Vec3 bumper = t.TransformPoint(Vec3(0.0f, 0.0f, end));
    const Vec3 box_center = bumper + travel * (range * 0.5f) + Vec3(0.0f, 0.6f, 0.0f);
    const Vec3 half(shape_.half_width + 0.5f, 1.2f, range * 0.5f);
    for (Collider* c : Physics::OverlapBox(box_center, half, math::LookRotation(travel), any)) {
        const GameObject& o = c->gameObject();
        if (Carries<CharacterAnimController>(o)) return true;
        if (!c->isTrigger && TaggedUp(o, tags::AICar)) return true;
    }

    // Anything solid standing across the way (a closed gate, a wall): not the road under it.
    QueryFilter solid;
    solid.ignore = body;
    for (float side : {-1.0f, 0.0f, 1.0f}) {
        Vec3 from = t.TransformPoint(Vec3(side * (shape_.half_width - 0.2f), 0.5f, end + (backwards ? -0.05f : 0.05f)));
        RaycastHit hit;
        // Things that fall when hit are no crash: the way through them is open.
        if (Physics::Raycast(from, travel, hit, range, solid) && std::fabs(hit.normal.y) < 0.5f &&
            !(hit.collider && TaggedUp(hit.collider->gameObject(), tags::FallingObj)))
            return true;
    }
    return false;
}

void AutopilotDriver::FindMovers(World& world) {
    movers_looked_ = true;
    world.ForEachObject(false, [&](GameObject& object) {
        MoveOnEditorPath* follower = nullptr;
        for (MoveOnEditorPath* c : object.GetComponents<MoveOnEditorPath>()) follower = c;
        if (!follower) return true;
        Mover m;
        m.carrier.Reset(&object);
        m.follower.Reset(follower);
        bool walker = false;
        for (Component* c : object.GetComponentsInChildren<Component>())
            walker = walker || dynamic_cast<CharacterAnimController*>(c);
        if (walker) {
            m.half_length = m.half_width = kWalkerHalfSize;
        } else if (object.CompareTag(tags::AICar)) {
            m.half_length = kCarHalfLength;
            m.half_width = kCarHalfWidth;
        } else {
            return true;  // a platform or another moving thing: not traffic
        }
        movers_.push_back(m);
        return true;
    });
}

bool AutopilotDriver::TrafficComing(World& world, DriveController& vehicle, const Vec3& travel, float along_kmh) {
    if (!movers_looked_) FindMovers(world);
    Transform& t = vehicle.transform();
    const Vec3 me = Flat(t.position());
    // Assume the vehicle moves on at a walking pace at least: standing is what the answer decides.
    const Vec3 my_velocity = travel * (std::max(along_kmh, kCrawl * 1.5f) / kKmh);
    const Vec3 side(travel.z, 0.0f, -travel.x);
    const bool backwards = glm::dot(travel, t.forward()) < 0.0f;
    const float my_ahead = backwards ? -shape_.back : shape_.front;
    const float my_behind = backwards ? shape_.front : -shape_.back;
    for (const Mover& m : movers_) {
        GameObject* carrier = m.carrier.get();
        auto* follower = static_cast<MoveOnEditorPath*>(m.follower.get());
        if (!carrier || !follower || !carrier->active_in_hierarchy()) continue;
        const float speed = follower->speed;
        const Vec3 at = Flat(carrier->transform().position());
        if (FlatDistance(at, me) > kTrafficHorizon * 12.0f) continue;
        const Vec3 heading = Flat(carrier->transform().forward());
        if (glm::length(heading) < 1e-4f) continue;
        // A walker that was run over stands where it fell.
        const Vec3 velocity = follower->enabled() ? glm::normalize(heading) * speed : Vec3(0.0f);
        const float lateral = shape_.half_width + m.half_width + 0.4f;
        // A walker is foreseen until the whole vehicle is past its way: a long
        // truck at a crawl takes longer than the usual horizon to clear it.
        const bool walker = m.half_length == kWalkerHalfSize;
        const float clear = (my_ahead + my_behind + 2.0f * m.half_length + 1.0f) / glm::length(my_velocity);
        const float horizon = walker ? std::max(kTrafficHorizon, clear) : kTrafficHorizon;
        for (float s = 0.0f; s <= horizon; s += 0.25f) {
            const Vec3 rel = (at + velocity * s) - (me + my_velocity * s);
            const float x = glm::dot(rel, side), z = glm::dot(rel, travel);
            if (std::fabs(x) < lateral && z > -(my_behind + m.half_length) && z < my_ahead + m.half_length) return true;
        }
    }
    return false;
}

void AutopilotDriver::SetKeys(World& world, bool up, bool down, bool left, bool right) {
    hands_->Drive(world, DriveIntent{up, down, left, right});
}

void AutopilotDriver::Drive(World& world, DriveController& vehicle) {
    const auto& points = route_->points;
    Transform& t = vehicle.transform();
    const Vec3 center = t.position();
    if (phase_ == Phase::Driving && index_ == 0 && start_ == Vec3(0, 0, 0)) start_ = center;

    const AutopilotPoint& target = points[index_];
    const float sign = target.reverse ? -1.0f : 1.0f;
    const Vec3 heading = Flat(t.forward());
    const Vec3 travel = glm::length(heading) > 1e-4f ? glm::normalize(heading) * sign : Vec3(0, 0, sign);
    const float along = vehicle.forward_speed() * sign;  // km/h in the direction of travel
    const Key go = target.reverse ? Key::Down : Key::Up;
    const Key stop = target.reverse ? Key::Up : Key::Down;
    yielding_ = false;
    if (phase_ != Phase::Driving) blocked_ = false;

    bool press_go = false, press_stop = false, left = false, right = false;
    const Rigidbody* body = vehicle.GetComponent<Rigidbody>();
    const bool held = body && body->drag >= kHeldDrag;
    // A stop's zone serves the vehicle from the moment it takes hold, often
    // short of the point: the point's wait counts from then.
    if (held && held_since_ < 0.0 && (phase_ == Phase::Driving || phase_ == Phase::Stopping)) held_since_ = world.time();

    switch (phase_) {
        case Phase::Briefing: break;
        case Phase::Driving: {
            const float d_stand = DistanceToStand(center);
            const bool stand_here = MustStandAt(index_);
            if (stand_here && d_stand < std::max(0.4f, (along / kKmh) * (along / kKmh) / 4.0f)) {
                phase_ = Phase::Stopping;
                break;
            }
            if (!stand_here) {
                Vec3 a = Flat(index_ == 0 ? start_ : points[index_ - 1].position);
                Vec3 b = Flat(target.position);
                bool passed = glm::dot(Flat(center) - b, b - a) >= 0.0f;
                if (passed || FlatDistance(center, b) < kPassRadius) {
                    ++index_;
                    held_since_ = -1.0;
                    Drive(world, vehicle);
                    return;
                }
            }
            // Steering: pure pursuit from the rear axle.
            const float kmh = std::fabs(along);
            const float lookahead = target.reverse ? std::clamp(2.5f + 0.2f * kmh, 3.0f, 6.0f)
                                                   : std::clamp(2.5f + 0.25f * kmh, 3.5f, 9.0f);
            const Vec3 aim = PursuitPoint(center, lookahead);
            const Vec3 axle = t.TransformPoint(Vec3(0.0f, 0.0f, shape_.rear_axle));
            const Vec3 local = t.InverseTransformDirection(Flat(aim - axle));
            const float ld2 = std::max(local.x * local.x + local.z * local.z, 0.25f);
            float wanted = std::atan(shape_.wheelbase * 2.0f * local.x / ld2) * math::kRad2Deg;
            const float err = wanted - vehicle.steer_angle();
            right = err > kSteerDeadband;
            left = err < -kSteerDeadband;

            // Speed: the point's speed, eased down before the next standing point.
            float wanted_speed = target.speed;
            const float ease = std::sqrt(2.0f * kEase * std::max(d_stand - 0.3f, 0.0f)) * kKmh;
            wanted_speed = std::min(wanted_speed, std::max(ease, kCrawl));
            if (std::fabs(wanted) > 12.0f) wanted_speed = std::min(wanted_speed, 14.0f);
            const float v = along / kKmh;
            const float look = std::min({v * v / 8.0f + 3.0f, d_stand - 0.2f, FlatDistance(center, target.position) + 2.0f});
            // Looking ahead every few frames is soon enough, and keeps the queries cheap.
            if (blocked_ || ++look_count_ >= kLookEvery) {
                look_count_ = 0;
                blocked_ = Blocked(vehicle, travel, look) || TrafficComing(world, vehicle, travel, along);
            }
            if (blocked_) {
                yielding_ = true;
                wanted_speed = 0.0f;
            }
            if (wanted_speed <= 0.0f)
                press_stop = along > kBrakeAbove;
            else if (along < wanted_speed - 0.5f)
                press_go = true;
            else if (along > wanted_speed + 3.0f && along > kBrakeAbove)
                press_stop = true;
            break;
        }
        case Phase::Stopping:
            press_stop = along > kBrakeAbove;
            if (vehicle.speed() < kStoodStill) {
                phase_ = index_ + 1 >= points.size() ? Phase::Holding : Phase::Waiting;
                wait_until_ = (held_since_ >= 0.0 ? held_since_ : world.time()) + target.wait;
            }
            break;
        case Phase::Waiting:
            // The stay, then as long as a zone holds the vehicle.
            if (world.time() >= wait_until_ && !held) {
                ++index_;
                held_since_ = -1.0;
                phase_ = Phase::Driving;
            }
            break;
        case Phase::Holding: break;
    }
    SetKeys(world, (go == Key::Up && press_go) || (stop == Key::Up && press_stop),
            (go == Key::Down && press_go) || (stop == Key::Down && press_stop), left, right);
}

}  // namespace ym
