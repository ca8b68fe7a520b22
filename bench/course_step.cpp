// The course's components in a level-sized world: 40 parking bays and stops,
// each with a vehicle standing inside (so every physics step starts one stay
// check per zone, and about 75 are outstanding per zone), 200 path followers
// on 50 loops, and 50 traffic front sensors, each behind another car of its
// loop. One iteration is one frame of one physics step.
//
// Three worlds of the same bodies and colliders, stepped in turns in the same run:
//   all        every game component;
//   no checks  the same, but the vehicles in the zones are not tagged
//              "Player", so the zones start no checks;
//   bare       none of the game components (nothing follows a path).
// R = all / bare. The cost of a started check, from its start in the stay
// handler to its wake and comparison, is (all - no checks) / checks started.
// Once a stay has passed the zone's time every check passes: a bay reports the
// park to the finish detection each time, a stop counts itself served.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "course/car_collision_check.h"
#include "course/parking_front_check.h"
#include "course/pick_up_handler.h"
#include "course/pickup_manager.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "level/game_over_collider.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "presentation/editor_path_create.h"
#include "presentation/move_on_editor_path.h"

namespace {

using ym::GameObject;
using ym::Vec3;

constexpr int kZones = 40;
constexpr int kLoops = 50;
constexpr int kCarsPerLoop = 4;
constexpr int kWarmUpSteps = 250;  // 5 s: the zones have found their vehicles and their checks run steadily
constexpr int kSteps = 2000;
constexpr float kStep = 0.02f;

enum class Variant { All, NoChecks, Bare };

struct CourseLevel {
    ym::World world;
    ym::PhysicsWorld* physics = nullptr;  // its world's system
    std::vector<ym::ParkingFrontCheck*> bays;
    std::vector<ym::pickupManager*> stops;

    GameObject* Box(const std::string& name, const Vec3& at, const Vec3& size, bool trigger) {
        GameObject* o = world.CreateObject(name);
        o->transform().set_position(at);
        auto* box = o->AddComponent<ym::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }

    explicit CourseLevel(Variant v) {
        world.NewScene("Bench");
        physics = &ym::PhysicsWorld::Of(world);
        world.set_fixed_delta_time(kStep);
        const bool game = v != Variant::Bare;
        Box("Ground", Vec3(0, -0.5f, 0), Vec3(1400, 1, 1400), false);
        if (game) {
            // What a level has for its zones to report to: the finish detection
            // (its vehicle stays out of the way) and the record of the stops.
            world.CreateObject("Finish")->AddComponent<ym::GameOverCollider>();
            world.CreateObject("PickUpHandler")->AddComponent<ym::PickUpHandler>();
        }

        // Zones in a grid west of the traffic; bays and stops alternate.
        for (int i = 0; i < kZones; ++i) {
            const Vec3 at(-40.0f - 25.0f * (i % 8), 1.5f, -100.0f + 40.0f * (i / 8));
            GameObject* zone = Box(i % 2 ? "Stop" : "Bay", at, Vec3(8, 3, 12), true);
            zone->AddComponent<ym::MeshRenderer>();
            std::vector<ym::Ref<GameObject>> walkers, goals;
            for (int k = 0; k < 2; ++k) {
                GameObject* p = world.CreateObject("Passenger");
                p->transform().set_position(at + Vec3(6.0f + k, -1.5f, 0));
                p->AddComponent<ym::Animator>();
                GameObject* g = world.CreateObject("Goal");
                g->transform().set_position(at + Vec3(6.0f + k, -1.5f, 500));  // never reached
                walkers.emplace_back(p);
                goals.emplace_back(g);
            }
            if (game && i % 2 == 0) {
                auto* bay = zone->AddComponent<ym::ParkingFrontCheck>();
                bay->DropUpObjects = walkers;
                bay->Droppoint = goals;
                bays.push_back(bay);
            } else if (game) {
                auto* stop = zone->AddComponent<ym::pickupManager>();
                stop->PickUpObjects = walkers;
                stop->doorPoint = goals[0];
                stop->busStopDuaration = (i / 2) % 2 ? 2 : 1;  // 50 and 100 checks outstanding: 75 on average
                stops.push_back(stop);
            }
            // The vehicle standing in the zone: one body, one collider.
            GameObject* car = Box("Vehicle", Vec3(at.x, 0.5f, at.z), Vec3(2.4f, 1, 6.4f), false);
            car->set_tag(v == Variant::NoChecks ? "Untagged" : "Player");
            car->AddComponent<ym::Rigidbody>()->mass = 4000.0f;
        }

        // Traffic: 50 square loops of 40 m, four cars on each; the first one,
        // with the front sensor, starts 8 m behind the second.
        for (int l = 0; l < kLoops; ++l) {
            const float x0 = 40.0f + 60.0f * (l % 10), z0 = -150.0f + 60.0f * (l / 10);
            const Vec3 corners[4] = {{x0, 0.8f, z0}, {x0, 0.8f, z0 + 40}, {x0 + 40, 0.8f, z0 + 40}, {x0 + 40, 0.8f, z0}};
            ym::EditorPathCreate* path = nullptr;
            if (game) {
                GameObject* p = world.CreateObject("Path");
                path = p->AddComponent<ym::EditorPathCreate>();
                for (const Vec3& c : corners) world.CreateObject("Point", &p->transform())->transform().set_position(c);
                path->RebuildPath();
            }
            for (int k = 0; k < kCarsPerLoop; ++k) {
                const float along = k == 0 ? 2.0f : 10.0f + 10.0f * k;  // metres along the first side
                GameObject* car = world.CreateObject("TrafficCar");
                car->set_tag("AICar");
                car->transform().set_position(corners[0] + Vec3(0, 0, along));
                auto* rb = car->AddComponent<ym::Rigidbody>();
                rb->isKinematic = true;
                rb->useGravity = false;
                car->AddComponent<ym::BoxCollider>()->size = Vec3(2, 1.5f, 4.5f);
                if (game) {
                    auto* follower = car->AddComponent<ym::MoveOnEditorPath>();
                    follower->pathToFollow = path;
                    follower->CurretWayPointID = 1;
                    follower->speed = 10.0f;
                }
                if (k == 0) {
                    GameObject* model = world.CreateObject("Model", &car->transform());
                    GameObject* front = world.CreateObject("Front", &model->transform());
                    front->transform().set_local_position(Vec3(0, 0, 6));
                    auto* sensor = front->AddComponent<ym::BoxCollider>();
                    sensor->size = Vec3(1.8f, 1.2f, 8);
                    sensor->isTrigger = true;
                    if (game) front->AddComponent<ym::CarCollisionCheck>();
                }
            }
        }
        for (int i = 0; i < kWarmUpSteps; ++i) Step();
    }
    void Step() { world.Frame(kStep); }  // one frame, one fixed step
};

double g_best[3] = {0, 0, 0};  // fastest run of each variant, seconds
size_t g_outstanding = 0;
float g_bay_stay = 0;
constexpr int kRounds = 5;

// One timed run of kSteps steps on a fresh level of the variant.
double TimedRun(Variant v) {
    auto level = std::make_unique<CourseLevel>(v);
    const float stay_before = level->bays.empty() ? 0.0f : level->bays[0]->stay_time();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) level->Step();
    auto end = std::chrono::steady_clock::now();
    if (v == Variant::All) {
        g_outstanding = level->world.scheduler().pending_items();
        g_bay_stay = level->bays[0]->stay_time() - stay_before;
    }
    return std::chrono::duration<double>(end - start).count();
}

// The three variants take turns, round after round, so that a busy spell of
// the machine (others build on it too) falls on all of them; the fastest run
// of each counts. The reported time is the game's.
void BM_CourseStep(benchmark::State& state) {
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round)
            for (Variant v : {Variant::Bare, Variant::NoChecks, Variant::All}) {
                const double seconds = TimedRun(v);
                double& best = g_best[static_cast<int>(v)];
                if (best == 0 || seconds < best) best = seconds;
            }
        state.SetIterationTime(g_best[static_cast<int>(Variant::All)]);
    }
}
BENCHMARK(BM_CourseStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    ym_bench::RunAll(&argc, argv);
    const double bare = g_best[static_cast<int>(Variant::Bare)];
    const double none = g_best[static_cast<int>(Variant::NoChecks)];
    const double all = g_best[static_cast<int>(Variant::All)];
    if (bare <= 0 || all <= 0) return 0;
    const double per_step = 1e6 / kSteps;  // microseconds per step, from seconds per run
    std::printf("step: bare %.1f us, game without checks %.1f us, game %.1f us\n", bare * per_step, none * per_step,
                all * per_step);
    // One check per zone and step: a bay's stay grows by one step length per step.
    const double started = static_cast<double>(kZones) * kSteps;
    std::printf("stay counted per bay: %.2f s over %d steps (%.2f s expected)\n", g_bay_stay, kSteps, kSteps * kStep);
    std::printf("checks outstanding: %zu, %.1f per zone\n", g_outstanding, g_outstanding / static_cast<double>(kZones));
    if (none > 0) std::printf("per started check: %.0f ns\n", (all - none) * 1e9 / started);
    std::printf("course_step: %.2f (target 1.5)\n", all / bare);
    return 0;
}
