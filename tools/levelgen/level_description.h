#pragma once
// One level, as its description file in content/levels/ says it: where the
// vehicle starts, the roads, the course zones, what moves, what stands around,
// the time limit and the route the autopilot drives. Ground positions are
// [x, z] in metres (y is the ground); headings are degrees about the vertical
// axis, 0 along +Z, 90 along +X. The file format is documented in
// content/levels/README.md.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/diagnostics.h"
#include "platform/math.h"

namespace ym::levelgen {

struct Placement {
    Vec2 at{0.0f};  // x, z
    float heading = 0.0f;
};

struct Road {
    Vec2 from{0.0f}, to{0.0f};
    float width = 8.0f;
};

struct Bay {
    Placement place;
    bool reverse = false;   // entered backwards: the back of the bay faces the approach
    bool walls = false;     // low walls on three sides, with the wall warning
    float stay = 1.5f;      // finalStopTime
    int passengers = 0;
};

struct Stop {
    Placement place;
    int passengers = 2;
    int stay = 8;  // busStopDuaration
};

struct Gate {
    Placement place;
    int delay = 1;
    float width = 8.0f;
};

struct Zone {  // game-over zones and falling objects
    Placement place;
    Vec3 size{4.0f, 1.0f, 4.0f};
    std::string kind;  // game-over: "water" or "drop"; falling: "crate" or "rock"
};

// A deck that carries the vehicle once it has driven onto its front end: a
// slide (5 x 9 m) 24 m along the heading, or a lift (5 x 12 m) 5 m down. It leaves `delay` seconds
// after the vehicle reached the front end and comes back when it has left.
struct Platform {
    std::string kind = "slide";  // "slide" or "lift"
    Placement place;             // the deck's centre where it waits for the vehicle
    float height = 0.0f;         // of the deck's top there
    float speed = 2.0f;          // m/s for a slide, 1 m/s for a lift at 1
    int delay = 2;
};

struct Mover {  // traffic cars and pedestrians
    std::vector<Vec2> path;
    float speed = 8.0f;
};

struct Prop {
    std::string kind;  // building, wall, fence, crate, hay, cone, barrier, shelter, canopy, silo, tower, deck, ramp
    Placement place;
    Vec3 size{0.0f};   // 0: the kind's own size
    float base = 0.0f; // height it stands on (the top of a deck)
};

struct TreeGroup {
    Vec2 at{0.0f};
    int count = 5;
    float radius = 6.0f;
};

struct FarProp {
    Prop prop;
    float range = 150.0f;  // shown while the camera is nearer than this
};

struct RoutePoint {
    Vec2 at{0.0f};
    float speed = 20.0f;  // km/h
    bool reverse = false;
    float wait = 0.0f;    // seconds held after reaching it
};

struct LevelDescription {
    int level = 0;
    std::string teaches;
    std::string mission;
    std::string ground = "grass";   // a palette name
    Vec2 groundSize{120.0f, 240.0f};
    Vec2 groundCenter{0.0f, 60.0f};
    float timeLimit = 60.0f;
    std::string timeNote;
    Placement start;
    float startHeight = 0.0f;  // of the ground under the start (a raised quay)
    std::vector<Road> roads;
    std::optional<Bay> bay;
    std::vector<Stop> stops;
    std::optional<Placement> pump;
    std::vector<Gate> gates;
    std::vector<Platform> platforms;
    std::vector<Placement> savePoints;
    std::vector<Zone> gameOver;
    std::vector<Zone> falling;
    std::vector<Mover> traffic;
    std::vector<Mover> pedestrians;
    std::vector<Prop> props;
    std::vector<TreeGroup> trees;
    std::vector<FarProp> farProps;
    std::vector<RoutePoint> route;
};

// Reads a description; problems go to `diag` as "file: /json/pointer: reason".
// Returns nullopt when there was any.
std::optional<LevelDescription> ReadLevelDescription(const nlohmann::json& doc, Diagnostics& diag);

}  // namespace ym::levelgen
