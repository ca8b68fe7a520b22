#pragma once
// A level with real physics for the course tests: the boot scene and level
// scene of the level tests, plus ground, an in-level display and whatever a
// test builds into the level scene; vehicles driven by scripted input, and
// plain kinematic stand-ins that a test moves in and out of zones.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drive/drive_fixture.h"  // FixedHook
#include "engine/drive/vehicle_prefabs.h"
#include "engine/physics/physics_world.h"
#include "level/game_over_collider.h"
#include "level/in_game_handler.h"
#include "level/level_fixture.h"
#include "platform/drive.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ym::test {

// Notes the game time of every trigger entry of a collider tagged "Player".
class EntryClock : public Component {
public:
    YM_COMPONENT(EntryClock)
    std::vector<double> entries;
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().CompareTag("Player")) entries.push_back(Time::time());
    }
};

class CourseFixture : public LevelFixture {
protected:
    PhysicsWorld* physics = nullptr;  // its world's, made in SetUp

    void SetUp() override {
        LevelFixture::SetUp();
        log.clear();
        physics = &PhysicsWorld::Of(world);
    }

    // Boots, loads "Level7" with `build` run inside the level scene, and stops
    // in the briefing (time scale 0) like a real level.
    void StartCourse(std::function<void(World&)> build, LevelOptions options = {300.0f, true}) {
        auto empty = [](World&, Scene&, std::string&) { return true; };
        world.SetBuildList({
            {"Boot", [options](World& w, Scene&, std::string&) {
                 w.CreateObject("GameManager")->AddComponent<GameManagerDontDestroy>();
                 if (options.with_audio) BuildAudio(w);
                 return true;
             }},
            {"Level7", [options, build](World& w, Scene&, std::string&) {
                 BuildLevel(w, options);
                 BuildDisplay(w);
                 GameObject* ground = w.CreateObject("Ground");
                 ground->transform().set_position(Vec3(0, -0.5f, 0));
                 ground->AddComponent<BoxCollider>()->size = Vec3(400, 1, 400);
                 if (build) build(w);
                 return true;
             }},
            {"LevelFail", empty}, {"LevelComplete", empty}, {"MainMenu", empty}, {"VehicleSelection", empty},
        });
        ASSERT_TRUE(world.LoadSceneNow("Boot"));
        world.Frame(frame);
        ASSERT_TRUE(SceneManager::LoadScene("Level7"));
        world.Frame(frame);
        world.Frame(frame);  // starts, under the display's frozen time
        manager = LevelManager::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(world.time_scale(), 0.0f);
    }

    static void BuildDisplay(World& w) {
        auto* display = w.CreateObject("InGameHandler")->AddComponent<InGameHandler>();
        display->WallHitImage = w.CreateObject("WallHitImage");
        display->WatchVideoResumePanel = w.CreateObject("ResumePanel");
        display->WatchVideoResumePanel->SetActive(false);
    }

    // The mission panel's start button: time runs from here.
    void Play() { manager->StartTimer(); }

    // Frames of `frame` real seconds until `done` holds (true) or `seconds` of real time passed (false).
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const long frames = static_cast<long>(seconds / frame) + 1;
        for (long i = 0; i < frames; ++i) {
            world.Frame(frame);
            if (done()) return true;
        }
        return false;
    }
    void Run(double seconds) { world.RunSeconds(seconds, frame); }
    std::string ActiveScene() const { return SceneManager::GetActiveSceneName(); }

    // Steps of exactly one fixed step each, on a step length that sums exactly.
    void UseExactSteps() {
        world.set_fixed_delta_time(1.0f / 32.0f);
        frame = 1.0f / 32.0f;
    }

    // A truck on scripted input with one collider tagged "Player" (the
    // chassis), the finish detection on it, facing +z.
    struct Truck {
        GameObject* object = nullptr;
        DriveController* drive = nullptr;
        Rigidbody* body = nullptr;
        std::shared_ptr<ScriptedVehicleInput> input;
        VehicleControls& controls() { return input->controls; }
        Vec3 position() const { return object->transform().position(); }
    };
    static Truck MakeTruck(World& w, const Vec3& position) {
        Truck t;
        (void)w;  // the truck goes into the current world, which is this one
        t.object = MakeVehicle(kTruckPrefab, position, Quat(1, 0, 0, 0));
        if (Transform* cabin = t.object->transform().Find("Cabin")) cabin->gameObject().set_tag("Untagged");
        t.object->AddComponent<GameOverCollider>();
        t.drive = t.object->GetComponent<DriveController>();
        t.body = t.object->GetComponent<Rigidbody>();
        t.input = std::make_shared<ScriptedVehicleInput>();
        t.drive->input = t.input;
        return t;
    }

    // A kinematic box with the tag, for the rules that only need a collider
    // inside a zone; tests move it by its transform.
    static GameObject* MakeBlock(World& w, const std::string& name, const std::string& tag, const Vec3& position,
                                 const Vec3& size = Vec3(2, 1, 4)) {
        GameObject* o = w.CreateObject(name);
        o->set_tag(tag);
        o->transform().set_position(position);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        o->AddComponent<BoxCollider>()->size = size;
        if (tag == "Player") o->AddComponent<GameOverCollider>();
        return o;
    }

    // A trigger zone with a marking (a mesh renderer) at `position`.
    static GameObject* MakeZone(World& w, const std::string& name, const Vec3& position, const Vec3& size) {
        GameObject* o = w.CreateObject(name);
        o->transform().set_position(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = true;
        o->AddComponent<MeshRenderer>();
        return o;
    }

    int Logged(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
};

}  // namespace ym::test
