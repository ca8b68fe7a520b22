// The player's vehicle and camera registry, spawning from templates, and the
// audio-source creator.
#include <filesystem>

#include "drive_fixture.h"
#include "engine/core/silent_volume_manager.h"
#include "platform/audio.h"
#include "platform/volume_manager.h"

namespace ym::test {
namespace {

// The tests spawn vehicles from templates that are plain functions and read the result back
// through the world's registry of player vehicle and camera. Spawn runs the template, then
// registers the vehicle, or removes the object if it cannot drive. Checks made without running a
// frame show what takes effect at once; Seconds runs the world on where motion, following or clip
// lengths matter. The audio tests swap in a volume manager that records its calls, and the last
// ones look at the drive settings alone.
class DriveRegistry : public DriveTest {
protected:
    // Counts template runs, so a test can tell that two spawns made two vehicles and no more.
    int made = 0;
    FunctionVehicleTemplate truck{[this](const Vec3& p, const Quat& r) {
        ++made;
        return MakeVehicle(kTruckPrefab, p, r);
    }};
};

TEST_F(DriveRegistry, SpawnRegistersAControllableRunningVehicleAtThePose) {
    const Vec3 at(5, 1, -1400);
    // A quarter turn instead of identity, so a spawn that dropped the rotation would be 90 degrees
    // off.
    const Quat facing = math::Euler(0, 90, 0);
    DriveController* car = Drive::Spawn(truck, at, facing);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(Drive::PlayerVehicle(), car);
    EXPECT_TRUE(car->canControl);
    EXPECT_TRUE(car->engineRunning);
    EXPECT_EQ(car->fuelInput, 1.0f);
    // No frame has run since Spawn, so neither gravity nor the suspension has moved the truck from
    // the requested pose.
    EXPECT_TRUE(math::Approximately(car->transform().position(), at));
    EXPECT_LT(math::Angle(car->transform().rotation(), facing), 1e-3f);

    DriveController* other = Drive::Spawn(truck, at + Vec3(20, 0, 0), facing, false, false, false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Drive::PlayerVehicle(), car);  // not registered
    EXPECT_FALSE(other->canControl);
    EXPECT_FALSE(other->engineRunning);
}

TEST_F(DriveRegistry, SpawnReplacesTheRegisteredVehicleAtItsPose) {
    // What the level's spawner does: take the pose, destroy the old one, spawn the new one there.
    DriveController* old = Drive::Spawn(truck, Vec3(0, 1, -1500), math::Identity());
    // Lets the truck settle first; the pose copied below is then one of rest, and its successor
    // should stay within 0.1 of it.
    Seconds(2);
    const Vec3 at = old->transform().position();
    const Quat facing = old->transform().rotation();
    // The raw pointer cannot tell whether its object is gone; the Ref can, and is taken while the
    // object still lives.
    Ref<GameObject> old_object(&old->gameObject());
    Destroy(&old->gameObject());
    EXPECT_EQ(Drive::PlayerVehicle(), nullptr);  // destroying clears the registration at once
    DriveController* fresh = Drive::Spawn(truck, at, facing);
    Seconds(0.1);
    EXPECT_FALSE(old_object);
    EXPECT_EQ(Drive::PlayerVehicle(), fresh);
    EXPECT_LT(glm::distance(fresh->transform().position(), at), 0.1f);
    EXPECT_EQ(made, 2);
}

TEST_F(DriveRegistry, TemplatesThatMakeNoVehicleAreRefusedAndLeaveTheRegistry) {
    // A vehicle is registered beforehand because an empty registry would look the same whether a
    // refused spawn cleared it or left it alone.
    DriveController* kept = Drive::Spawn(truck, Vec3(0, 1, -1500), math::Identity());
    struct Case {
        const char* name;
        FunctionVehicleTemplate tmpl;
        const char* log;
    };
    Ref<GameObject> crate;
    const Case cases[] = {
        {"nothing", FunctionVehicleTemplate([](const Vec3&, const Quat&) { return nullptr; }),
         "Spawn: the vehicle template made no object"},
        {"no controller", FunctionVehicleTemplate([&](const Vec3&, const Quat&) {
             GameObject* o = world.CreateObject("Crate");
             // Watches the object the template hands over, so its removal can be checked after
             // Spawn has returned null.
             crate.Reset(o);
             return o;
         }),
         "Spawn: 'Crate' has no DriveController; removed"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so one case's message cannot satisfy the next.
        LogCapture log;
        EXPECT_EQ(Drive::Spawn(c.tmpl, Vec3(0), math::Identity()), nullptr) << c.name;
        EXPECT_TRUE(log.Has(c.log)) << c.name;
        EXPECT_EQ(Drive::PlayerVehicle(), kept) << c.name;
    }
    EXPECT_FALSE(crate);  // the stray object went
    EXPECT_EQ(Drive::Spawn(Prefab(), Vec3(0), math::Identity()), nullptr);
}

TEST_F(DriveRegistry, TheFirstEnabledCameraBecomesThePlayersAndFollowsTheSpawnedVehicle) {
    GameObject* cam_a = world.CreateObject("CamA");
    auto* a = cam_a->AddComponent<DriveCamera>();
    world.CreateObject("CamB")->AddComponent<DriveCamera>();
    // CamB was enabled later and does not take over; the first camera is registered as soon as it
    // is added, before any frame.
    EXPECT_EQ(Drive::PlayerCamera(), a);
    DriveController* car = Drive::Spawn(truck, Vec3(0, 1, -1500), math::Identity());
    Seconds(1);
    // Chase view: behind and above the registered vehicle it was never told about.
    Vec3 rel = cam_a->transform().position() - car->transform().position();
    // The offset runs from vehicle to camera, so a negative projection on the heading means
    // behind: 8 m back gives -8.
    EXPECT_LT(glm::dot(rel, car->transform().forward()), -5.0f);
    EXPECT_GT(rel.y, 2.0f);
    Destroy(cam_a);
    // CamB still exists, yet the registration goes empty instead of passing to it.
    EXPECT_EQ(Drive::PlayerCamera(), nullptr);
}

class DriveAudioCreator : public DriveTest {
protected:
    SilentVolumeManager sound;
    void SetUp() override {
        DriveTest::SetUp();
        // Installed under the interface type before any source is made, so that play requests land
        // in the recorder.
        world.Install<VolumeManager>(sound);
    }
};

TEST_F(DriveAudioCreator, MakesANamedSpatialSourceThatPlaysAtOnceAndGoesWhenDone) {
    GameObject* car = world.CreateObject("Car");
    AudioSource* s = Drive::NewAudioSource(*car, "Crash Sound AudioSource", 5, 20, 0.8f, "audio/crash_2.wav", false,
                                           true, true, 1.5f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject().name(), "Crash Sound AudioSource");
    EXPECT_EQ(s->transform().parent(), &car->transform());
    EXPECT_EQ(s->clip, "audio/crash_2.wav");
    EXPECT_EQ(s->minDistance, 5.0f);
    EXPECT_EQ(s->maxDistance, 20.0f);
    EXPECT_EQ(s->volume, 0.8f);
    EXPECT_TRUE(s->spatial);
    EXPECT_FALSE(s->loop);
    // No frame has run, so the request came from within NewAudioSource. The assert also guards the
    // indexing below.
    ASSERT_EQ(sound.calls().size(), 1u);
    EXPECT_EQ(sound.calls()[0].what, "play");
    EXPECT_EQ(sound.calls()[0].object, "Crash Sound AudioSource");

    Ref<GameObject> holder(&s->gameObject());
    // The clip length given is 1.5 s: 1.4 s leaves the source alive, the 3 s at time scale 0 add
    // nothing, and the last 0.2 s bring it to 1.6 s and its end.
    Seconds(1.4);
    EXPECT_TRUE(holder);
    world.set_time_scale(0);  // paused: the clip waits too
    Seconds(3);
    EXPECT_TRUE(holder);
    world.set_time_scale(1);
    Seconds(0.2);
    EXPECT_FALSE(holder);
    EXPECT_EQ(car->transform().child_count(), 0);
}

TEST_F(DriveAudioCreator, KeepsLoopsAndSourcesNotMeantToGoAndUsesTheDefaultLength) {
    GameObject* car = world.CreateObject("Car");
    DriveSettings::Of(world).defaultClipSeconds = 0.5f;
    // Asked to go when done like the bump, but a loop has no end, so it must stay.
    Ref<GameObject> looping(&Drive::NewAudioSource(*car, "Engine", 1, 50, 1, "audio/engine.wav", true, true, true)->gameObject());
    Ref<GameObject> kept(&Drive::NewAudioSource(*car, "Horn", 1, 50, 1, "audio/horn.wav", false, false, false)->gameObject());
    // Gives no length and so gets the default of 0.5 s: still there at 0.4 s, gone by 0.6 s.
    Ref<GameObject> short_one(&Drive::NewAudioSource(*car, "Bump", 1, 50, 1, "audio/bump.wav", false, true, true)->gameObject());
    EXPECT_EQ(sound.calls().size(), 2u);  // the horn was not asked to play
    Seconds(0.4);
    EXPECT_TRUE(short_one);
    Seconds(0.2);
    EXPECT_FALSE(short_one);
    Seconds(5);
    EXPECT_TRUE(looping);
    EXPECT_TRUE(kept);
}

TEST(DriveSettingsTest, ControlTypeTakesOnlyTheFourSchemes) {
    DriveSettings s;
    // One settings object runs through the cases, so their order counts. 4 and -1 follow 3 and
    // must leave Joystick in place; clamping would have turned -1 into TouchButtons.
    const struct {
        int index;
        ControlType expected;
    } cases[] = {{1, ControlType::Tilt},   {3, ControlType::Joystick}, {4, ControlType::Joystick},
                 {-1, ControlType::Joystick}, {0, ControlType::TouchButtons}, {2, ControlType::SteeringWheel}};
    for (auto& c : cases) {
        s.SetControlType(c.index);
        EXPECT_EQ(s.controlType, c.expected) << c.index;
    }
    World world;
    EXPECT_FALSE(DriveSettings::Of(world).crashClips.empty());
}

}  // namespace
}  // namespace ym::test

// The crash sounds a run plays unless a scene names others are files the game ships.
TEST(DriveSettingsDefaults, TheCrashClipsAreShippedFiles) {
    const ym::DriveSettings defaults;
    // With an empty list the loop below would pass without checking a single file.
    ASSERT_FALSE(defaults.crashClips.empty());
    for (const std::string& clip : defaults.crashClips)
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(YM_CONTENT_DIR) / clip)) << clip;
}
