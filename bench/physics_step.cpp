// A level-sized physics world stepped 10,000 times through the engine (fixed
// step, FixedUpdate of path followers and the driver, sync, Bullet, write-back,
// trigger and collision events to counting components), against a bare Bullet
// world of the same bodies moved the same way, with the same Bullet settings,
// in the same run. Each variant runs six times, interleaved; the fastest counts.
//
// The level: a 600 m ground and 499 buildings in a grid of blocks, 40 trigger
// zones on the roads, 50 kinematic traffic cars (a body box and a "Front"
// sensor each) circling blocks, and the player's truck (two boxes, two end
// markers, a raycast vehicle) driving a loop of the streets.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "bench_support.h"
#include "engine/core/world.h"
#include "engine/drive/drive_vehicle.h"
#include "engine/drive/vehicle_data.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_world.h"
#include "platform/drive.h"
#include "platform/physics.h"
#include "platform/time.h"

namespace {

using ym::Quat;
using ym::Vec3;

constexpr int kSteps = 10000;
constexpr float kStep = 0.02f;

struct Box {
    Vec3 center, size;
};
struct Loop {
    std::vector<Vec3> points;
    float speed;
    size_t start;  // index of the first point to head for
};

struct Level {
    std::vector<Box> statics;  // ground first
    std::vector<Box> zones;
    std::vector<Loop> cars;
    std::vector<Vec3> route;  // the truck's
};

// A deterministic little generator: the same level every run.
uint32_t Next(uint32_t& s) { return s = s * 1664525u + 1013904223u; }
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
    // Traffic: one car around each of 50 blocks, 4 m out from the block, on its own half of the roads.
    for (int i = 0; i < 50; ++i) {
        int bx = i % 10, bz = 1 + (i / 10) * 2;
        float x0 = -300.0f + 60.0f * bx, z0 = -300.0f + 60.0f * bz;
        Loop loop;
        loop.points = {Vec3(x0 + 4, 0.8f, z0 + 4), Vec3(x0 + 4, 0.8f, z0 + 56), Vec3(x0 + 56, 0.8f, z0 + 56),
                       Vec3(x0 + 56, 0.8f, z0 + 4)};
        loop.speed = Uniform(seed, 8, 12);
        loop.start = static_cast<size_t>(i % 4);
        l.cars.push_back(loop);
    }
    // The truck drives the street on x = -240, z = 240, x = 240, z = -240.
    l.route = {Vec3(-240, 0, -240), Vec3(-240, 0, 240), Vec3(240, 0, 240), Vec3(240, 0, -240)};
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
        position = ym::math::MoveTowards(position, p, dt * loop.speed);
        rotation = ym::math::Slerp(rotation, ym::math::LookRotation(p - position), dt * 5.0f);
        if (d <= 1.0f) target = (target + 1) % loop.points.size();
    }
};

PathState StartOf(const Loop& loop) {
    PathState s;
    s.position = loop.points[(loop.start + 3) % 4];
    s.target = loop.start;
    s.rotation = ym::math::LookRotation(loop.points[s.target] - s.position);
    return s;
}

// Steering for the truck: head for the next corner, keep to about 40 km/h.
ym::VehicleControls Steer(const Vec3& at, const Quat& facing, float kmh, const std::vector<Vec3>& route, size_t& next) {
    Vec3 goal = route[next];
    if (glm::distance(Vec3(at.x, 0, at.z), goal) < 12.0f) next = (next + 1) % route.size();
    Vec3 to = route[next] - at;
    Vec3 fwd = facing * ym::math::kForward;
    float angle = std::atan2(fwd.z * to.x - fwd.x * to.z, fwd.x * to.x + fwd.z * to.z) * ym::math::kRad2Deg;
    ym::VehicleControls c;
    c.steer = std::clamp(angle / 25.0f, -1.0f, 1.0f);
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
        state.Advance(*loop, ym::Time::fixed_delta_time());
        transform().SetPositionAndRotation(state.position, state.rotation);
    }
};

class Driver : public ym::Component {
public:
    YM_COMPONENT(Driver)
    const std::vector<Vec3>* route = nullptr;
    std::shared_ptr<ym::ScriptedVehicleInput> input;
    size_t next = 1;
    void FixedUpdate() override {
        auto* d = GetComponent<ym::DriveController>();
        input->controls = Steer(transform().position(), transform().rotation(), d->speed(), *route, next);
    }
};

class EventCounter : public ym::Component {
public:
    YM_COMPONENT(EventCounter)
    static inline long events = 0;
    void OnTriggerEnter(ym::Collider&) override { ++events; }
    void OnTriggerStay(ym::Collider&) override { ++events; }
    void OnTriggerExit(ym::Collider&) override { ++events; }
    void OnCollisionEnter(const ym::Collision&) override { ++events; }
};

struct EngineLevel {
    ym::World world;
    std::unique_ptr<ym::PhysicsWorld> physics;
    ym::GameObject* truck = nullptr;

    EngineLevel(const Level& l, bool) {
        world.NewScene("Bench");
        physics = std::make_unique<ym::PhysicsWorld>(world);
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
        truck = ym::BuildVehicle(world, ym::TruckData(), l.route[0] + Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        auto* driver = truck->AddComponent<Driver>();
        driver->route = &l.route;
        driver->input = std::make_shared<ym::ScriptedVehicleInput>();
        truck->GetComponent<ym::DriveController>()->input = driver->input;
        truck->AddComponent<EventCounter>();
    }
    void Step() { world.Frame(kStep); }  // one frame, one fixed step
};

// ---------------------------------------------------------------- bare Bullet

struct BareLevel {
    using Group = ym::PhysicsWorld::Group;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    struct Car {
        const Loop* loop;
        PathState state;
        btRigidBody* body;
        btCollisionObject* front;
    };
    std::vector<Car> cars;
    btRigidBody* chassis = nullptr;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    const std::vector<Vec3>* route = nullptr;
    size_t next = 1;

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
        int group = trigger ? Group::kGroupStaticTrigger : Group::kGroupStatic;
        world.addCollisionObject(o.get(), group, ym::PhysicsWorld::MaskOf(group));
        o->forceActivationState(ISLAND_SLEEPING);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btCollisionObject* Sensor(const Vec3& size, const btTransform& at, btCollisionObject* owner) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(BoxShape(size));
        o->setWorldTransform(at);
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o->setIgnoreCollisionCheck(owner, true);
        world.addCollisionObject(o.get(), Group::kGroupBodyTrigger, ym::PhysicsWorld::MaskOf(Group::kGroupBodyTrigger));
        o->forceActivationState(DISABLE_DEACTIVATION);
        objects.push_back(std::move(o));
        return objects.back().get();
    }
    btRigidBody* Body(btCompoundShape* shape, float mass, const btTransform& at, int group) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        auto b = std::make_unique<btRigidBody>(info);
        b->setWorldTransform(at);
        b->setInterpolationWorldTransform(at);
        if (mass == 0) b->setCollisionFlags((b->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(b.get(), group, ym::PhysicsWorld::MaskOf(group));
        b->forceActivationState(DISABLE_DEACTIVATION);
        auto* raw = b.get();
        objects.push_back(std::move(b));
        return raw;
    }
    btCompoundShape* Compound(std::initializer_list<std::pair<Vec3, Vec3>> boxes) {
        auto c = std::make_unique<btCompoundShape>();
        for (auto& [at, size] : boxes) c->addChildShape(btTransform(btQuaternion::getIdentity(), ym::ToBt(at)), BoxShape(size));
        auto* raw = c.get();
        shapes.push_back(std::move(c));
        return raw;
    }

    // exact_wheel_rays: the engine's wheel rays (exact on boxes) instead of Bullet's default ones.
    BareLevel(const Level& l, bool exact_wheel_rays) : route(&l.route) {
        ym::PhysicsWorld::Configure(broadphase, world);  // the same Bullet settings as the engine's
        for (const Box& b : l.statics) Fixed(b, false);
        for (const Box& z : l.zones) Fixed(z, true);
        for (const Loop& loop : l.cars) {
            Car c{&loop, StartOf(loop), nullptr, nullptr};
            btTransform at = ym::ToBt(c.state.position, c.state.rotation);
            c.body = Body(Compound({{Vec3(0), Vec3(2, 1.5f, 4.5f)}}), 0, at, Group::kGroupKinematic);
            c.front = Sensor(Vec3(2, 1, 3), at * btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 3.8f)), c.body);
            cars.push_back(c);
        }
        // The truck: the same boxes, markers, mass and wheels as the engine's.
        ym::VehicleData d = ym::TruckData();
        Vec3 com = d.centerOfMass;
        btTransform at(btQuaternion::getIdentity(), ym::ToBt(l.route[0] + Vec3(0, 1, 0) + com));
        chassis = Body(Compound({{d.chassisCenter - com, d.chassisSize}, {d.cabinPosition - com, d.cabinSize}}), d.mass, at,
                       Group::kGroupDynamic);
        for (float z : {d.chassisSize.z * 0.5f - 0.2f, -d.chassisSize.z * 0.5f + 0.2f})
            Sensor(Vec3(d.chassisSize.x * 0.8f, 0.5f, 0.3f), at * btTransform(btQuaternion::getIdentity(), btVector3(0, d.chassisCenter.y - com.y, z - com.z)), chassis);
        if (exact_wheel_rays)
            raycaster = std::make_unique<ym::detail::WheelRaycaster>(world, *chassis);
        else
            raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        ym::DriveController defaults;
        tuning.m_suspensionStiffness = defaults.suspensionStiffness;
        tuning.m_suspensionCompression = defaults.suspensionCompression;
        tuning.m_suspensionDamping = defaults.suspensionDamping;
        tuning.m_frictionSlip = defaults.frictionSlip;
        tuning.m_maxSuspensionForce = d.mass * 9.81f * 3;
        tuning.m_maxSuspensionTravelCm = defaults.suspensionRestLength * 90;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (const ym::WheelSetup& w : d.wheels)
            vehicle->addWheel(ym::ToBt(w.position - com), btVector3(0, -1, 0), btVector3(-1, 0, 0), defaults.suspensionRestLength,
                              d.wheelRadius, tuning, w.steer).m_rollInfluence = defaults.rollInfluence;
        world.addAction(vehicle.get());
    }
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
        const btTransform& t = chassis->getWorldTransform();
        float kmh = chassis->getLinearVelocity().length() * 3.6f;
        ym::VehicleControls c = Steer(ym::ToVec(t.getOrigin()), ym::ToQuat(t.getRotation()), kmh, *route, next);
        for (int i = 0; i < vehicle->getNumWheels(); ++i) {
            bool rear = i >= 2;
            vehicle->applyEngineForce(rear ? c.throttle * 6000.0f : 0.0f, i);
            vehicle->setBrake(c.throttle > 0 ? 0.0f : 500.0f * kStep, i);
            vehicle->setSteeringValue(rear ? 0.0f : c.steer * 0.4f, i);
        }
        world.stepSimulation(kStep, 0, kStep);
    }
};

// ---------------------------------------------------------------- runs

const Level& SharedLevel() {
    static Level level = MakeLevel();
    return level;
}

long g_events = 0;
long g_engine_steps = 0;
// The fastest run of each, in seconds: the least disturbed by whatever else the machine does.
double g_best[3] = {0, 0, 0};

template <class L>
void Run(benchmark::State& state, int slot, bool exact_wheel_rays = false) {
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<L>(SharedLevel(), exact_wheel_rays);
        EventCounter::events = 0;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i) level->Step();
        auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        if (g_best[slot] == 0 || seconds < g_best[slot]) g_best[slot] = seconds;
        state.PauseTiming();
        if constexpr (std::is_same_v<L, EngineLevel>) {
            g_events = EventCounter::events;
            g_engine_steps = level->physics->steps();
        }
        level.reset();
        state.ResumeTiming();
    }
}

void BM_BareBulletStep(benchmark::State& state) { Run<BareLevel>(state, 0); }
void BM_PhysicsStep(benchmark::State& state) { Run<EngineLevel>(state, 1); }
void BM_BareBulletExactWheelRays(benchmark::State& state) { Run<BareLevel>(state, 2, true); }

// Interleaved, so that a slow spell of the machine hits both.
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_BareBulletExactWheelRays)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_BareBulletExactWheelRays)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    ym_bench::RunAll(&argc, argv);
    const double bare = g_best[0], ours = g_best[1];  // seconds for 10,000 steps, fastest run
    if (bare <= 0 || ours <= 0 || g_engine_steps != kSteps) {
        std::printf("physics_step: failed (target 1.3)\n");
        return 1;
    }
    const double steps_per_second = kSteps / ours;
    std::printf("physics_step: %d steps of %.0f ms with 1 vehicle, 50 kinematic cars, 500 static colliders, 40 zones\n",
                kSteps, kStep * 1000);
    std::printf("physics_step: engine %.0f steps/s, %.0fx real time (target >= 200); bare Bullet %.0f steps/s\n",
                steps_per_second, steps_per_second * kStep, kSteps / bare);
    std::printf("physics_step: %ld trigger and collision events delivered per run\n", g_events);
    // Bullet's default wheel rays are slow and imprecise on a large ground box; the engine's are
    // exact on boxes. Against a bare world that has them too, the ratio is the sync and events alone.
    if (g_best[2] > 0)
        std::printf("physics_step: against bare Bullet with the engine's wheel rays as well: %.2f\n", ours / g_best[2]);
    std::printf("physics_step: %.2f (target 1.3)\n", ours / bare);
    return 0;
}
