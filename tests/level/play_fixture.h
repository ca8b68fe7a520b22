#pragma once
// A playable level for the crash, finish and display tests: the persistent
// managers, a level scene with its LevelManager, InGameHandler and resume
// panel on flat ground with real physics, a truck on scripted input carrying
// GameOverCollider, and counting end scenes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/drive/vehicle_prefabs.h"
#include "engine/physics/physics_world.h"
#include "foundation/tags.h"
#include "level/course_links.h"
#include "level/game_over_collider.h"
#include "level/in_game_handler.h"
#include "level_fixture.h"
#include "platform/drive.h"
#include "platform/physics.h"

namespace ym::test {

// The content folder's truck prefab, instantiated in the current world.
inline GameObject* MakeTruck(const Vec3& position) {
    std::string error;
    Prefab truck = LoadPrefab(YM_CONTENT_DIR, kTruckPrefab, error);
    EXPECT_TRUE(truck) << error;
    return truck ? Instantiate(truck, position, math::Identity()) : nullptr;
}

// Stands in for the course's save-point record.
class SavePointProbe : public Component, public SavePointRecord {
public:
    YM_COMPONENT(SavePointProbe)
    Ref<GameObject> current;
    GameObject* CurrentSavePoint() const override { return current.get(); }
};

class PlayFixture : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        log.clear();
        fail_loads = complete_loads = env_loads = 0;
        extra = fail_scene = complete_scene = nullptr;
        physics = &PhysicsWorld::Of(world);
    }

    // Extra objects of the level scene, made after the standard ones, and the end scenes' objects.
    std::function<void(World&)> extra;
    std::function<void(World&)> fail_scene;
    std::function<void(World&)> complete_scene;

    // Boot, then "Level4" through its wake-up (time frozen by the display) and its first Start.
    void StartPlay() {
        auto empty = [](World&, Scene&, std::string&) { return true; };
        auto counting = [](int& count, std::function<void(World&)>& fill) {
            return [&count, &fill](World& w, Scene&, std::string&) {
                ++count;
                if (fill) fill(w);
                return true;
            };
        };
        world.SetBuildList({
            {"Boot", [this](World& w, Scene&, std::string&) {
                 w.CreateObject("GameManager")->AddComponent<GameManagerDontDestroy>();
                 if (with_audio) BuildAudio(w);
                 return true;
             }},
            {"Level4", [this](World& w, Scene&, std::string&) {
                 BuildPlayLevel(w);
                 if (extra) extra(w);
                 return true;
             }},
            {"Env4", [this](World& w, Scene&, std::string&) {
                 ++env_loads;
                 w.CreateObject("Scenery");
                 return true;
             }},
            {"LevelFail", counting(fail_loads, fail_scene)}, {"LevelComplete", counting(complete_loads, complete_scene)},
            {"MainMenu", empty}, {"VehicleSelection", empty}, {"LevelSelection", empty},
        });
        ASSERT_TRUE(world.LoadSceneNow("Boot"));
        world.Frame(frame);
        ASSERT_TRUE(SceneManager::LoadScene("Level4"));
        world.Frame(frame);  // loads and wakes at the end of this frame
        world.Frame(frame);  // first Start of the level
        manager = LevelManager::Instance();
        display = InGameHandler::Instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(display, nullptr);
    }

    void BuildPlayLevel(World& w) {
        LevelManager* lm = built = BuildLevel(w, {60.0f, false});
        Transform* canvas = lm->MissionPanel->transform().parent();
        auto* handler = w.CreateObject("InGameHandler")->AddComponent<InGameHandler>();
        handler->LevelENV.name = "Env4";
        auto panel = [&](const char* name) { return w.CreateObject(name, canvas); };
        handler->WatchVideoResumePanel = panel("ResumePanel");
        handler->WatchVideoResumePanel->SetActive(false);
        handler->WallHitImage = panel("WallHitImage");
        handler->ParkedImage = panel("ParkedImage");
        handler->WrongParkText = panel("WrongParkText");
        handler->FillImageBg = panel("FillImageBg");
        handler->FillImage = panel("Fill")->AddComponent<Image>();

        GameObject* ground = w.CreateObject("Ground");
        ground->transform().set_position(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 400);

        GameObject* truck = MakeTruck(Vec3(0, 1, 0));
        // One collider tagged "Player": the chassis.
        truck->transform().Find("Cabin")->gameObject().set_tag("Untagged");
        truck->AddComponent<GameOverCollider>();
        auto* drive = truck->GetComponent<DriveController>();
        drive->input = input;
        Drive::RegisterPlayerVehicle(drive);
    }

    // A box at a world position, tagged, solid or a trigger.
    static GameObject* Box(World& w, const char* name, const char* tag, const Vec3& position, const Vec3& size,
                           bool trigger = false) {
        GameObject* o = w.CreateObject(name);
        o->set_tag(tag);
        o->transform().set_position(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return o;
    }

    GameObject* Truck() { return world.FindRoot("Truck"); }
    GameOverCollider* Crash() { return GameOverCollider::Instance(); }
    std::string ActiveScene() { return SceneManager::GetActiveSceneName(); }
    int Count(const std::string& line) { return static_cast<int>(std::count(log.begin(), log.end(), line)); }
    // Runs frames of `dt` real seconds until the condition holds or `limit` real seconds pass.
    bool RunUntil(const std::function<bool()>& done, double limit, float dt = 1.0f / 60.0f) {
        double end = world.unscaled_time() + limit;
        while (world.unscaled_time() < end) {
            world.Frame(dt);
            if (done()) return true;
        }
        return false;
    }

    PhysicsWorld* physics = nullptr;  // its world's, made in SetUp
    std::shared_ptr<ScriptedVehicleInput> input = std::make_shared<ScriptedVehicleInput>();
    InGameHandler* display = nullptr;
    int fail_loads = 0;
    int complete_loads = 0;
    int env_loads = 0;
    bool with_audio = false;
    LevelManager* built = nullptr;  // the level's manager while the level scene is being built
};

}  // namespace ym::test
