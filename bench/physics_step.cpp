// A level-sized physics world stepped 10,000 times through the engine (fixed
// step, FixedUpdate of path followers and the driver, sync, Bullet, write-back,
// trigger and collision events to counting components), against a bare Bullet
// world of the same bodies moved the same way, in the same run: the same
// Bullet settings, the same pair filter, the same wheel rays (exact on boxes,
// solids only), and a truck built from the same tuning (the truck prefab's)
// that drives the same route with the same steering. Each variant runs seven
// times, interleaved with the other; the median counts.
//
// The level: a 600 m ground and 499 buildings in a grid of blocks, 40 trigger
// zones on the roads, 50 kinematic traffic cars (a body box and a "Front"
// sensor each; `--cars N` sets another count) circling blocks, and the player's truck (the truck prefab: two
// boxes, two end markers, a raycast vehicle) driving a loop of the streets.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bench_support.h"
#include "engine/core/world.h"
#include "engine/drive/vehicle_prefabs.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_caster.h"
#include "platform/drive.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace {

using ym::Quat;
using ym::Vec3;

constexpr int kSteps = 10000;
constexpr float kStep = 0.02f;
int g_cars = 50;  // traffic cars, from --cars

// The size is the full edge length; BareLevel::BoxShape halves it for Bullet. The centre is in
// world space for scenery and zones, and in the truck's own space for TruckShape.
struct Box {
    Vec3 center, size;
};
struct Loop {
    std::vector<Vec3> points;
    float speed;
    size_t start;  // index of the first point to head for
};

// The truck as its prefab has it: the tuning and the boxes.
struct TruckShape {
    ym::VehicleTuning tuning;
    float drag = 0.0f;
    std::vector<Box> solids;   // in the truck's local space
    std::vector<Box> sensors;  // the end markers
};

// Both variants are built from one Level and keep pointers into it (loops, route, tuning), so it
// must outlive them, and its vectors must not change once a variant has been built.
struct Level {
    std::vector<Box> statics;  // ground first
    std::vector<Box> zones;
    std::vector<Loop> cars;
    std::vector<Vec3> route;  // the truck's
    ym::Prefab truck;
    TruckShape shape;
};

// Reads the truck prefab in a world of its own.
bool ReadTruck(Level& l) {
    std::string error;
    l.truck = ym::LoadPrefab(YM_CONTENT_DIR, ym::kTruckPrefab, error);
    if (!l.truck) {
        std::fprintf(stderr, "physics_step: %s\n", error.c_str());
        return false;
    }
    ym::World world;
    world.NewScene("Read");
    // Placed at the origin without rotation, so a world position read from the truck below is at
    // the same time a position in its local space.
    ym::GameObject* truck = ym::Instantiate(l.truck, Vec3(0), Quat(1, 0, 0, 0));
    auto* drive = truck ? truck->GetComponent<ym::DriveController>() : nullptr;
    if (!drive) return false;
    l.shape.tuning = drive->tuning;
    l.shape.drag = truck->GetComponent<ym::Rigidbody>()->drag;
    for (auto* box : truck->GetComponentsInChildren<ym::BoxCollider>(true)) {
        // The centre goes through the child's transform into truck space, while the size is taken
        // as the collider has it. The boxes are therefore treated as aligned with the truck's
        // axes.
        Box b{box->transform().TransformPoint(box->center), box->size};
        (box->isTrigger ? l.shape.sensors : l.shape.solids).push_back(b);
    }
    return true;
}

// A deterministic little generator: the same level every run.
uint32_t Next(uint32_t& s) { return s = s * 1664525u + 1013904223u; }
// Drops the low 8 bits and divides the remaining 24 by 2^24, which gives a fraction from 0 up to
// just under 1. A 24-bit integer fits a float exactly, so nothing is rounded before the scaling.
float Uniform(uint32_t& s, float lo, float hi) { return lo + (hi - lo) * ((Next(s) >> 8) / 16777216.0f); }

Level MakeLevel() {
    Level l;
    uint32_t seed = 12345;
    l.statics.push_back({Vec3(0, -0.5f, 0), Vec3(620, 1, 620)});
    // Blocks of 60 m between roads 16 m wide on the lines x, z = -300 + 60 k.
    for (int bx = 0; bx < 10; ++bx)
        for (int bz = 0; bz < 10; ++bz)
            for (int k = 0; k < 5 && l.statics.size() < 500; ++k) {
                float x0 = -300.0f + 60.0f * bx, z0 = -300.0f + 60.0f * bz;
                Vec3 size(Uniform(seed, 4, 10), Uniform(seed, 3, 15), Uniform(seed, 4, 10));
                Vec3 at(Uniform(seed, x0 + 14, x0 + 46), size.y * 0.5f, Uniform(seed, z0 + 14, z0 + 46));
                l.statics.push_back({at, size});
            }
    // Traffic: 50 cars around the 36 inner blocks (two on some, from opposite corners), 4 m
    // out from the block, on its own half of the roads. It keeps off the truck's streets,
    // so that both trucks drive the whole route alike.
    for (int i = 0; i < g_cars; ++i) {
        int bx = 2 + i % 6, bz = 2 + (i / 6) % 6;
        float x0 = -300.0f + 60.0f * bx, z0 = -300.0f + 60.0f * bz;
        Loop loop;
        loop.points = {Vec3(x0 + 4, 0.8f, z0 + 4), Vec3(x0 + 4, 0.8f, z0 + 56), Vec3(x0 + 56, 0.8f, z0 + 56),
                       Vec3(x0 + 56, 0.8f, z0 + 4)};
        loop.speed = Uniform(seed, 8, 12);
        loop.start = static_cast<size_t>((i + 2 * (i / 36)) % 4);
        l.cars.push_back(loop);
    }
    // The truck drives the street on x = -240, z = 240, x = 240, z = -240.
    l.route = {Vec3(-240, 0, -240), Vec3(-240, 0, 240), Vec3(240, 0, 240), Vec3(240, 0, -240)};
    ReadTruck(l);
    for (int side = 0; side < 4; ++side)
        for (int k = 1; k <= 4; ++k) {
            Vec3 a = l.route[side], b = l.route[(side + 1) % 4];
            l.zones.push_back({a + (b - a) * (k / 5.0f) + Vec3(0, 1.5f, 0), Vec3(8, 3, 6)});
        }
    // The rest on the traffic loops.
    for (int i = 0; l.zones.size() < 40; ++i) {
        const Loop& c = l.cars[(i * 7) % l.cars.size()];
        Vec3 a = c.points[i % 4], b = c.points[(i + 1) % 4];
        l.zones.push_back({(a + b) * 0.5f + Vec3(0, 0.7f, 0), Vec3(6, 3, 6)});
    }
    return l;
}

// Moves a point along a loop as the game's path follower does: straight at its speed, turning smoothly.
struct PathState {
    Vec3 position;
    Quat rotation{1, 0, 0, 0};
    size_t target = 0;
    void Advance(const Loop& loop, float dt) {
        const Vec3 p = loop.points[target];
        float d = glm::distance(position, p);
        // The distance was taken before this move. At 12 m/s a step covers 0.24 m, so a corner is
        // given up while the car is still about half a metre or more short of it. The direction
        // passed to LookRotation below therefore does not shrink to zero at a corner.
        position = ym::math::MoveTowards(position, p, dt * loop.speed);
        // With a step of 0.02 s the factor is 0.1: a tenth of the remaining turn per step, so the
        // car swings round a corner gradually.
        rotation = ym::math::Slerp(rotation, ym::math::LookRotation(p - position), dt * 5.0f);
        if (d <= 1.0f) target = (target + 1) % loop.points.size();
    }
};

PathState StartOf(const Loop& loop) {
    PathState s;
    // The car stands on the point before its target: for start 0 that is (0 + 3) % 4 = point 3.
    // This relies on loops having exactly four points.
    s.position = loop.points[(loop.start + 3) % 4];
    s.target = loop.start;
    s.rotation = ym::math::LookRotation(loop.points[s.target] - s.position);
    return s;
}

// Steering for the truck: head for the next corner, keep to about 40 km/h.
// Stuck against traffic or a wall for two seconds, it backs off for two.
struct Driving {
    // The truck is set down at route point 0, so the first corner to head for is point 1.
    size_t next = 1;
    // Seconds in a row below 3 km/h; one faster step sets it back to zero.
    float stuck = 0.0f;
    // Seconds of reversing still to go; zero or less means driving forward.
    float backing = 0.0f;
};
// Computes the controls for one step and advances the state in d, so it has to be called exactly
// once per step. Both variants drive through it, each with a Driving of its own.
ym::VehicleControls Steer(const Vec3& at, const Quat& facing, float kmh, const std::vector<Vec3>& route, Driving& d) {
    Vec3 goal = route[d.next];
    // Height is left out because the route lies at y = 0. The corner is dropped 12 m early to
    // leave room for the turn, and the steering below already aims at the new one in the same
    // step.
    if (glm::distance(Vec3(at.x, 0, at.z), goal) < 12.0f) d.next = (d.next + 1) % route.size();
    Vec3 to = route[d.next] - at;
    Vec3 fwd = facing * ym::math::kForward;
    // The signed angle on the ground plane between heading and target, from cross and dot product:
    // facing +z with the target towards +x gives +90 degrees. Full steering is reached at 25
    // degrees, so 10 degrees off gives 0.4.
    float angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * ym::math::kRad2Deg;
    ym::VehicleControls c;
    c.steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
    // While backing, the stuck timer is left alone and the steering is mirrored, so that reversing
    // still swings the nose towards the corner.
    if (d.backing > 0.0f) {
        d.backing -= kStep;
        c.brake = 0.6f;  // reverses from a stand
        c.steer = -c.steer;
        return c;
    }
    d.stuck = kmh < 3.0f ? d.stuck + kStep : 0.0f;
    // Clearing the timer gives the truck a fresh two seconds after the manoeuvre. Backing starts
    // with the next call; this one still returns throttle.
    if (d.stuck > 2.0f) d.backing = 2.0f, d.stuck = 0.0f;
    c.throttle = kmh < 40.0f ? 0.8f : 0.0f;
    return c;
}

// ---------------------------------------------------------------- through the engine

class PathFollower : public ym::Component {
public:
    YM_COMPONENT(PathFollower)
    const Loop* loop = nullptr;
    PathState state;
    void FixedUpdate() override {
        // The fixed step is set to kStep in EngineLevel, so this advances the same PathState by
        // the same amounts as BareLevel::Step does.
        state.Advance(*loop, ym::Time::fixed_delta_time());
        transform().SetPositionAndRotation(state.position, state.rotation);
    }
};

class Driver : public ym::Component {
public:
    YM_COMPONENT(Driver)
    const std::vector<Vec3>* route = nullptr;
    // Shared with the truck's DriveController: the driver writes the controls here and the
    // controller reads them through the same object.
    std::shared_ptr<ym::ScriptedVehicleInput> input;
    Driving driving;
    void FixedUpdate() override {
        auto* d = GetComponent<ym::DriveController>();
        input->controls = Steer(transform().position(), transform().rotation(), d->speed(), *route, driving);
    }
};

class EventCounter : public ym::Component {
public:
    // The count is one static for all counters in the process. Run sets it to zero after building
    // a level and copies it out before the level is destroyed.
    YM_COMPONENT(EventCounter)
    static inline long events = 0;
    void OnTriggerEnter(ym::Collider&) override { ++events; }
    void OnTriggerStay(ym::Collider&) override { ++events; }
    void OnTriggerExit(ym::Collider&) override { ++events; }
    void OnCollisionEnter(const ym::Collision&) override { ++events; }
};

struct EngineLevel {
    ym::World world;
    ym::PhysicsWorld* physics = nullptr;  // its world's system
    ym::GameObject* truck = nullptr;

    explicit EngineLevel(const Level& l) {
        world.NewScene("Bench");
        physics = &ym::PhysicsWorld::Of(world);
        world.set_fixed_delta_time(kStep);
        for (const Box& b : l.statics) {
            auto* o = world.CreateObject("Building");
            o->transform().set_position(b.center);
            o->AddComponent<ym::BoxCollider>()->size = b.size;
        }
        for (const Box& z : l.zones) {
            auto* o = world.CreateObject("Zone");
            o->transform().set_position(z.center);
            auto* box = o->AddComponent<ym::BoxCollider>();
            box->size = z.size;
            box->isTrigger = true;
            o->AddComponent<EventCounter>();
        }
        for (const Loop& loop : l.cars) {
            auto* car = world.CreateObject("AICar");
            car->set_tag("AICar");
            auto* follower = car->AddComponent<PathFollower>();
            follower->loop = &loop;
            follower->state = StartOf(loop);
            car->transform().SetPositionAndRotation(follower->state.position, follower->state.rotation);
            car->AddComponent<ym::Rigidbody>()->isKinematic = true;
            car->AddComponent<ym::BoxCollider>()->size = Vec3(2, 1.5f, 4.5f);
            auto* front = world.CreateObject("Front", &car->transform());
            front->transform().set_local_position(Vec3(0, 0, 3.8f));
            auto* sensor = front->AddComponent<ym::BoxCollider>();
            sensor->size = Vec3(2, 1, 3);
            sensor->isTrigger = true;
            front->AddComponent<EventCounter>();
        }
        truck = ym::Instantiate(l.truck, l.route[0] + Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        auto* driver = truck->AddComponent<Driver>();
        driver->route = &l.route;
        driver->input = std::make_shared<ym::ScriptedVehicleInput>();
        truck->GetComponent<ym::DriveController>()->input = driver->input;
        truck->AddComponent<EventCounter>();
    }
    void Step() { world.Frame(kStep); }  // one frame, one fixed step
    Vec3 truck_position() const { return truck->transform().position(); }
};

// ---------------------------------------------------------------- bare Bullet

// The engine's wheel rays: exact on boxes, solid colliders only, never the truck itself.
class WheelRays final : public btVehicleRaycaster {
public:
    WheelRays(const btCollisionObject& self) : self_(self) {}
    // Has to be set before the first step, since castRay dereferences it; BareLevel does so right
    // after construction.
    btCollisionWorld* world = nullptr;
    // Null tells the raycast vehicle that the wheel touches nothing. Otherwise the result must
    // carry hit point, unit normal and fraction, and any non-null pointer counts as ground
    // contact.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Solid final : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* self;
            Solid(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {
                m_collisionFilterGroup = ym::PhysicsWorld::kGroupQuery;
                m_collisionFilterMask = ym::PhysicsWorld::kGroupDynamic | ym::PhysicsWorld::kGroupKinematic |
                                        ym::PhysicsWorld::kGroupStatic;
            }
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                // The wheel rays start at the truck, so without the first test they could hit its
                // own boxes. The second drops zones and sensors, which have no contact response,
                // and the base class then applies the group mask.
                return o != self && o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
            }
        } ray(from, to, &self_);
        ym::RayCaster::Cast(*world, from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = ray.m_hitPointWorld;
        result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
        result.m_distFraction = ray.m_closestHitFraction;
        return const_cast<btCollisionObject*>(ray.m_collisionObject);
    }

private:
    const btCollisionObject& self_;
};

// Member order matters here. The Bullet world keeps pointers to the configuration, dispatcher,
// broadphase and solver, so they come before it. Shapes, objects and vehicle come after it and are
// gone before the world is, which is why the destructor takes them out first.
struct BareLevel {
    using Group = ym::PhysicsWorld::Group;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    ym::PhysicsWorld::PairFilter filter;
    // Bullet does not take ownership of shapes, neither a body's nor a compound's children, so
    // they are kept alive here.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // What the pair filter reads: one tag per body, shared by its sensors; scenery and zones untagged as bodies.
    std::vector<std::unique_ptr<ym::detail::BodyRecord>> identities;
    std::vector<std::unique_ptr<ym::detail::ProxyTag>> tags;
    struct Car {
        const Loop* loop;
        PathState state;
        btRigidBody* body;
        btCollisionObject* front;
    };
    std::vector<Car> cars;
    btRigidBody* chassis = nullptr;
    // The offset from the truck's pivot to its centre of mass. A Bullet body has its origin at the
    // centre of mass, so everything attached to the chassis is shifted by this amount.
    btVector3 com{0, 0, 0};
    std::vector<std::pair<btCollisionObject*, btTransform>> markers;
    std::unique_ptr<WheelRays> rays;
    std::unique_ptr<btRaycastVehicle> vehicle;
    const Level* level = nullptr;
    Driving driving;
    // The current wheel angle in degrees, carried from step to step because it may turn only at a
    // limited rate.
    float steer = 0.0f;

    // With body set, the tag gets a new BodyRecord as its identity; otherwise the caller may fill
    // one in, as Sensor does. Both are held by unique_ptr, so the raw pointers handed to Bullet
    // stay valid as the vectors grow.
    ym::detail::ProxyTag* Tag(ym::detail::ProxyKind kind, bool body) {
        auto tag = std::make_unique<ym::detail::ProxyTag>();
        tag->kind = kind;
        if (body) {
            identities.push_back(std::make_unique<ym::detail::BodyRecord>());
            tag->body = identities.back().get();
        }
        tags.push_back(std::move(tag));
        return tags.back().get();
    }
    btBoxShape* BoxShape(const Vec3& size) {
        auto s = std::make_unique<btBoxShape>(ym::ToBt(size * 0.5f));
        auto* raw = s.get();
        shapes.push_back(std::move(s));
        return raw;
    }
    btCollisionObject* Fixed(const Box& b, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(BoxShape(b.size));
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), ym::ToBt(b.center)));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o->setFriction(0.6f);
        o->setUserPointer(Tag(trigger ? ym::detail::ProxyKind::Trigger : ym::detail::ProxyKind::StaticSolid, false));
        int group = trigger ? Group::kGroupStaticTrigger : Group::kGroupStatic;
        world.addCollisionObject(o.get(), group, ym::PhysicsWorld::MaskOf(group));
        // Bullet skips a pair when neither object is active, so sleeping scenery and zones cost
        // nothing among themselves. The moving bodies and sensors are kept awake instead, so their
        // pairs with these are still tested.
        o->forceActivationState(ISLAND_SLEEPING);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btCollisionObject* Sensor(const Vec3& size, const btTransform& at, const btCollisionObject* owner) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(BoxShape(size));
        o->setWorldTransform(at);
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        auto* tag = Tag(ym::detail::ProxyKind::Trigger, false);
        // The owner must already carry its ProxyTag, so a body has to be created before its
        // sensors.
        tag->body = static_cast<ym::detail::ProxyTag*>(owner->getUserPointer())->body;  // its body's own: filtered out
        o->setUserPointer(tag);
        world.addCollisionObject(o.get(), Group::kGroupBodyTrigger, ym::PhysicsWorld::MaskOf(Group::kGroupBodyTrigger));
        o->forceActivationState(DISABLE_DEACTIVATION);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    // A mass of zero makes a kinematic body that Step moves by hand; a positive one makes a
    // dynamic body that Bullet moves.
    btRigidBody* Body(btCompoundShape* shape, float mass, const btTransform& at, int group) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 0.6f;
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(at);
        // Bullet works out a kinematic body's velocity from its interpolation transform to its
        // current one. Left at identity, the first step would see the car leap from the world
        // origin to its start.
        b->setInterpolationWorldTransform(at);
        b->setUserPointer(Tag(ym::detail::ProxyKind::Body, true));
        // Bullet marks a body of zero mass static. The flag is exchanged before the body is added,
        // so that the world lists it among the non-static ones.
        if (mass == 0) b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(b.get(), group, ym::PhysicsWorld::MaskOf(group));
        b->forceActivationState(DISABLE_DEACTIVATION);
        auto* raw = b.get();
        objects.push_back(std::move(b));
        return raw;
    }
    btCompoundShape* Compound(const std::vector<Box>& boxes, const Vec3& offset) {
        auto c = std::make_unique<btCompoundShape>();
        // Subtracting the offset puts the compound's origin at the centre of mass; the traffic
        // cars pass zero.
        for (const Box& b : boxes) c->addChildShape(btTransform(btQuaternion::getIdentity(), ym::ToBt(b.center - offset)), BoxShape(b.size));
        auto* raw = c.get();
        shapes.push_back(std::move(c));
        return raw;
    }

    explicit BareLevel(const Level& l) : level(&l) {
        ym::PhysicsWorld::Configure(broadphase, world);  // the same Bullet settings as the engine's
        // Installed before the first object is added, so that no pair is formed without passing
        // it.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        for (const Box& b : l.statics) Fixed(b, false);
        for (const Box& z : l.zones) Fixed(z, true);
        for (const Loop& loop : l.cars) {
            Car c{&loop, StartOf(loop), nullptr, nullptr};
            btTransform at = ym::ToBt(c.state.position, c.state.rotation);
            c.body = Body(Compound({{Vec3(0), Vec3(2, 1.5f, 4.5f)}}, Vec3(0)), 0, at, Group::kGroupKinematic);
            c.front = Sensor(Vec3(2, 1, 3), at * btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 3.8f)), c.body);
            cars.push_back(c);
        }
        // The truck: the prefab's boxes, markers, mass, centre of mass and wheels.
        const TruckShape& d = l.shape;
        const ym::VehicleTuning& t = d.tuning;
        const Vec3 offset = t.centerOfMass;
        com = ym::ToBt(offset);
        // The offset is added to the spawn point, so the truck's pivot starts exactly where the
        // engine variant instantiates it. Without rotation, a plain sum is enough.
        btTransform at(btQuaternion::getIdentity(), ym::ToBt(l.route[0] + Vec3(0, 1, 0) + offset));
        chassis = Body(Compound(d.solids, offset), t.mass, at, Group::kGroupDynamic);
        for (const Box& m : d.sensors) {
            btTransform local(btQuaternion::getIdentity(), ym::ToBt(m.center - offset));
            markers.push_back({Sensor(m.size, at * local, chassis), local});
        }
        rays = std::make_unique<WheelRays>(*chassis);
        rays->world = &world;
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = t.suspensionStiffness;
        tuning.m_suspensionCompression = t.suspensionCompression;
        tuning.m_suspensionDamping = t.suspensionDamping;
        tuning.m_frictionSlip = t.frictionSlip;
        tuning.m_maxSuspensionForce = t.mass * 9.81f * 3;
        // Bullet wants centimetres, so a factor of 90 on a length in metres allows nine tenths of
        // the rest length: 0.5 m gives 45 cm.
        tuning.m_maxSuspensionTravelCm = t.suspensionRestLength * 90;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, rays.get());
        // Right is x, up is y and forward is z, matching the +z heading the steering and the car
        // sensors use.
        vehicle->setCoordinateSystem(0, 1, 2);
        // Wheels are added in the order of t.wheels, which Step relies on when it pairs both lists
        // by index. A wheel without a radius of its own takes the common one. Roll influence is
        // set on the returned wheel because Bullet's tuning struct has no field for it.
        for (const ym::WheelSetup& w : t.wheels)
            vehicle->addWheel(ym::ToBt(w.position - offset), btVector3(0, -1, 0), btVector3(-1, 0, 0), t.suspensionRestLength,
                              w.radius > 0 ? w.radius : t.wheelRadius, tuning, w.steer).m_rollInfluence = t.rollInfluence;
        // As an action, the vehicle is updated inside stepSimulation, with the forces and angles
        // set just before.
        world.addAction(vehicle.get());
    }
    // Everything is taken out while the world and all objects still exist. The upcast yields null
    // for plain collision objects, which separates zones, scenery and sensors from the rigid
    // bodies.
    ~BareLevel() {
        world.removeAction(vehicle.get());
        for (auto& o : objects) {
            if (auto* b = btRigidBody::upcast(o.get()))
                world.removeRigidBody(b);
            else
                world.removeCollisionObject(o.get());
        }
    }

    void Step() {
        for (Car& c : cars) {
            c.state.Advance(*c.loop, kStep);
            btTransform at = ym::ToBt(c.state.position, c.state.rotation);
            c.body->setWorldTransform(at);
            c.front->setWorldTransform(at * btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 3.8f)));
        }
        // The same driver, and the controller's drive, brake and steering rules in short.
        const ym::VehicleTuning& t = level->shape.tuning;
        const btTransform& frame = chassis->getWorldTransform();
        // With a drag of 0.5 the factor is 1 / 1.01, a loss of about one percent per step.
        const btVector3 v = chassis->getLinearVelocity() * (1.0f / (1.0f + level->shape.drag * kStep));
        chassis->setLinearVelocity(v);  // the engine's drag
        const float kmh = std::hypot(v.x(), v.z()) * 3.6f;
        // Goes back from the centre of mass to the pivot, rotated with the truck, so that Steer is
        // given the same point as in the engine variant.
        const Vec3 origin = ym::ToVec(frame.getOrigin() - frame.getBasis() * com);
        ym::VehicleControls c = Steer(origin, ym::ToQuat(frame.getRotation()), kmh, level->route, driving);
        // Full drive up to 97% of top speed, then a linear fall to nothing: with a top speed of
        // 100, 98.5 gives 0.015 / 0.03 = 0.5.
        const float fade = std::clamp((1.0f - kmh / t.topSpeed) / 0.03f, 0.0f, 1.0f);
        // The largest wheel angle moves in a line from the low-speed to the high-speed value and
        // stays there beyond top speed; at half of top speed it is midway.
        const float lock = t.maxSteerAngle + (t.highSpeedSteerAngle - t.maxSteerAngle) * std::min(kmh / t.topSpeed, 1.0f);
        steer = ym::math::MoveTowards(steer, c.steer * lock, t.steerSpeed * kStep);
        int driven = 0;
        for (const ym::WheelSetup& w : t.wheels) driven += w.drive;
        for (int i = 0; i < vehicle->getNumWheels(); ++i) {
            const ym::WheelSetup& w = t.wheels[i];
            // Brake acts as reverse drive at half force: Steer's 0.6 while backing becomes -0.3 of
            // the maximum. If no wheel is driven, the division by zero below is not reached.
            const float force = c.throttle * t.maxMotorForce * fade - c.brake * t.maxMotorForce * 0.5f;
            vehicle->applyEngineForce(w.drive ? force / driven : 0.0f, i);
            // The idle brake works only when neither pedal is used, as when coasting above 40
            // km/h. Bullet takes it as an impulse per step, hence the factor kStep after sharing
            // the force among the wheels.
            vehicle->setBrake(c.throttle > 0 || c.brake > 0 ? 0.0f : t.idleBrakeForce / vehicle->getNumWheels() * kStep, i);
            vehicle->setSteeringValue(w.steer ? steer * ym::math::kDeg2Rad : 0.0f, i);
        }
        // Zero substeps makes Bullet advance by exactly the given time in one step, with no
        // accumulator or interpolation.
        world.stepSimulation(kStep, 0, kStep);
        // Bullet does not move plain collision objects, so the markers are set to the chassis pose
        // after the step and enter the next one there.
        for (auto& [marker, local] : markers) marker->setWorldTransform(chassis->getWorldTransform() * local);
    }
    // This is the centre of mass, not the pivot the engine variant returns. It serves the
    // odometer, which adds up distances between readings of the same truck.
    Vec3 truck_position() const { return ym::ToVec(chassis->getWorldTransform().getOrigin()); }
};

// ---------------------------------------------------------------- runs

constexpr int kRepetitions = 7;

// Built on the first call, which main makes before any benchmark runs, so neither variant pays for
// it.
const Level& SharedLevel() {
    static Level level = MakeLevel();
    return level;
}

long g_events = 0;
long g_engine_steps = 0;
std::vector<double> g_seconds[2];  // per variant, every run: bare, engine
float g_travel[2] = {0, 0};        // how far each truck drove, in the last run

template <class L>
void Run(benchmark::State& state, int slot) {
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<L>(SharedLevel());
        // Reset after the level is built, so that only events from the timed steps are counted.
        EventCounter::events = 0;
        Vec3 last = level->truck_position();
        float travelled = 0.0f;
        state.ResumeTiming();
        double seconds = 0;
        for (int chunk = 0; chunk < kSteps / 100; ++chunk) {
            auto begin = std::chrono::steady_clock::now();
            for (int i = 0; i < 100; ++i) level->Step();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            // The odometer, read outside the timing every 100 steps (2 s, about 20 m).
            const Vec3 at = level->truck_position();
            // Adds straight lines between readings, so corners are cut slightly and the sum is a
            // little under the distance driven.
            travelled += glm::distance(Vec3(at.x, 0, at.z), Vec3(last.x, 0, last.z));
            last = at;
        }
        state.SetIterationTime(seconds);
        g_seconds[slot].push_back(seconds);
        state.PauseTiming();
        g_travel[slot] = travelled;
        // Only the engine level has a step count and events to report; the bare one has no such
        // members, so this must be decided at compile time.
        if constexpr (std::is_same_v<L, EngineLevel>) {
            g_events = EventCounter::events;
            g_engine_steps = level->physics->steps();
        }
        // Tears the level down while the benchmark's timing is paused, and before the next run
        // builds its own.
        level.reset();
        state.ResumeTiming();
    }
}

void BM_BareBulletStep(benchmark::State& state) { Run<BareLevel>(state, 0); }
void BM_PhysicsStep(benchmark::State& state) { Run<EngineLevel>(state, 1); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // For an even count this is the upper of the two middle values: 1, 2, 3, 5 gives 3.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // Our own option, taken out before the benchmark library reads the rest.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--cars") continue;
        char* end = nullptr;
        const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
        if (!end || *end || n < 1 || n > 1000) {
            std::fprintf(stderr, "physics_step: --cars needs a count from 1 to 1000\n");
            return 2;
        }
        g_cars = static_cast<int>(n);
        for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
        argc -= 2;
        break;
    }
    if (!SharedLevel().truck) {
        std::printf("physics_step: failed (target 1.15)\n");
        return 1;
    }
    // Interleaved, one run at a time, so that a slow spell of the machine hits both.
    for (int i = 0; i < kRepetitions; ++i) {
        benchmark::RegisterBenchmark("BM_BareBulletStep", BM_BareBulletStep)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
        benchmark::RegisterBenchmark("BM_PhysicsStep", BM_PhysicsStep)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
    }
    ym_bench::RunAll(&argc, argv);
    const double bare = Median(g_seconds[0]), ours = Median(g_seconds[1]);  // seconds for 10,000 steps
    if (bare <= 0 || ours <= 0 || g_engine_steps != kSteps || g_travel[0] < 1000 || g_travel[1] < 1000) {
        std::printf("physics_step: trucks travelled %.0f m (bare) and %.0f m (engine)\n", g_travel[0], g_travel[1]);
        std::printf("physics_step: failed (target 1.15)\n");
        return 1;
    }
    const double steps_per_second = kSteps / ours;
    std::printf("physics_step: %d steps of %.0f ms with 1 vehicle, %d kinematic cars, 500 static colliders, 40 zones; "
                "median of %d interleaved runs\n",
                kSteps, kStep * 1000, g_cars, kRepetitions);
    std::printf("physics_step: the trucks drove %.0f m (bare Bullet) and %.0f m (engine) of the route\n", g_travel[0],
                g_travel[1]);
    std::printf("physics_step: %ld trigger and collision events delivered per run\n", g_events);
    std::printf("physics_step: engine %.0f steps/s, bare Bullet %.0f steps/s\n", steps_per_second, kSteps / bare);
    std::printf("physics_step real time: %.0fx (target 500)\n", steps_per_second * kStep);
    std::printf("physics_step: %.2f (target 1.15)\n", ours / bare);
    return 0;
}
