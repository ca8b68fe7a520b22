#pragma once
// The autopilot: a driver that plays a level as a person would, through the
// same input. It clicks the mission panel's start button, then drives the
// player's vehicle along the level's AutopilotRoute with the driving keys
// (Up, Down, Left, Right), so a recorded run replays from its keys alone.
//
// Steering is pure pursuit on the rear axle towards a point ahead on the
// route; speed is held to each point's speed and eased down before every
// point where the vehicle must stand (a wait, a change of direction, the
// last point). It stands while a zone brakes it (linear drag 8), counting a
// point's wait from the moment the zone took hold, yields to traffic cars and
// pedestrians in front and to those about to cross its way, stops
// short of solid obstacles (a closed gate), and holds still at the last point
// until the level ends.
#include <functional>
#include <string>
#include <vector>

#include "game/autopilot/autopilot_hands.h"
#include "game/autopilot/autopilot_route.h"
#include "engine/core/world.h"
#include "platform/drive.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace ym {

class AutopilotDriver {
public:
    enum class Phase { Briefing, Driving, Stopping, Waiting, Holding };
    // Clicks the button at an object path ("Canvas/MissionPanel/StartButton"); true when clicked.
    using Click = std::function<bool(const std::string& path)>;

    explicit AutopilotDriver(Click click) : click_(std::move(click)), hands_(std::make_unique<KeyHands>()) {}

    // How its decisions reach the vehicle; the driving keys unless set.
    void set_hands(std::unique_ptr<AutopilotHands> hands) { hands_ = std::move(hands); }

    // Before every frame: looks at the level and sets the keys for the coming frame.
    void BeforeFrame(World& world);

    Phase phase() const { return phase_; }
    size_t point_index() const { return index_; }
    // Why the driver cannot play this level; empty while it can.
    const std::string& problem() const { return problem_; }
    // True while something in front made it stop.
    bool yielding() const { return yielding_; }

    // Zones hold a vehicle with this linear drag or more; release it below.
    static constexpr float kHeldDrag = 1.0f;

private:
    struct Shape {
        float rear_axle = 0.0f;   // local z of the axle without steering
        float wheelbase = 3.0f;
        float front = 2.5f;       // local z of the front end
        float back = -2.5f;       // local z of the back end
        float half_width = 1.1f;
    };

    void ClickStart(World& world);
    DriveController* FindVehicle();
    void MeasureVehicle(DriveController& vehicle);
    void Drive(World& world, DriveController& vehicle);
    bool MustStandAt(size_t index) const;
    Vec3 PursuitPoint(const Vec3& from, float lookahead) const;
    float DistanceToStand(const Vec3& from) const;
    bool Blocked(DriveController& vehicle, const Vec3& travel, float range) const;
    // A traffic car or walker that, going on as it goes, would meet the vehicle going on.
    bool TrafficComing(World& world, DriveController& vehicle, const Vec3& travel, float along_kmh);
    void FindMovers(World& world);
    void SetKeys(World& world, bool up, bool down, bool left, bool right);

    // What moves on a path on its own and may cross the way: traffic cars and walkers.
    struct Mover {
        Ref<GameObject> carrier;
        Ref<Component> follower;  // its MoveOnEditorPath
        float half_length = 0.5f, half_width = 0.5f;
    };

    Click click_;
    std::unique_ptr<AutopilotHands> hands_;
    Phase phase_ = Phase::Briefing;
    std::string problem_;
    Ref<Button> start_button_;
    Ref<AutopilotRoute> route_;
    Ref<DriveController> vehicle_;
    Ref<DriveController> measured_;
    Shape shape_;
    size_t index_ = 0;
    Vec3 start_{0, 0, 0};  // where driving began: the route's first leg starts here
    double wait_until_ = 0.0;
    double held_since_ = -1.0;  // game time a zone took hold on the way to this point; -1 while it has not
    bool yielding_ = false;
    bool blocked_ = false;
    int look_count_ = 0;
    std::vector<Mover> movers_;
    bool movers_looked_ = false;
};

}  // namespace ym
