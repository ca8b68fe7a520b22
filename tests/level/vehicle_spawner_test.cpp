/*
 * Plays a level that holds a spawner and checks which vehicle the player has one second after the
 * countdown starts, where it stands and what was logged. The fixture loads three tractor prefabs
 * as templates. A test saves its keys or swaps the templates first, then starts play with an
 * `extra` hook that adds the spawner, calls StartTimer and steps the world past the one-second
 * mark. The outcome is read back through the registered player vehicle, the scene's roots and the
 * log count.
 */
#include <gtest/gtest.h>

#include "engine/scene/content_library.h"
#include "foundation/saved_keys.h"
#include "level/vehicle_spawner.h"
#include "play_fixture.h"

using namespace ym;
using namespace ym::test;

namespace {

class VehicleSpawnerTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        library = ContentLibrary::Create(YM_FIXTURES_DIR "/level");
        templates = Tractors(*library, false);
    }
    // The fixture's three tractors, read and checked, or only named as a level's scene names them.
    static std::vector<Prefab> Tractors(ContentLibrary& from, bool named) {
        std::vector<Prefab> out;
        for (int i = 0; i < 3; ++i) {
            std::string path = "prefabs/Tractor" + std::to_string(i) + ".json", reason;
            // A failed load is recorded but its entry is still added, so position i in the list
            // stays the tractor of file i.
            auto t = named ? from.NamePrefab(path, reason) : from.GetPrefab(path, reason);
            EXPECT_TRUE(t) << reason;
            out.emplace_back(path, t);
        }
        return out;
    }
    // The level with a spawner of three templates; the scene's truck stands at a tilted heading.
    void StartSpawnLevel() {
        // The hook reads `templates` when it runs, so a test that wants other templates must
        // assign them before calling this.
        extra = [this](World& w) {
            w.CreateObject("Spawner")->AddComponent<VehicleSpawner>()->selectableVehicles = templates;
            GameObject* truck = w.FindRoot("Truck");
            if (!truck) truck = Drive::PlayerVehicle() ? &Drive::PlayerVehicle()->gameObject() : nullptr;
            if (truck) truck->transform().SetPositionAndRotation(Vec3(4, 1, 12), math::Euler(5, 30, 3));
        };
        StartPlay();
    }
    // Until the swap this is the scene's own vehicle, so the tests tell the two apart by name.
    GameObject* Spawned() {
        DriveController* c = Drive::PlayerVehicle();
        return c ? &c->gameObject() : nullptr;
    }

    // Declared before `templates`, so the library is destroyed after the prefabs taken from it.
    std::shared_ptr<ContentLibrary> library;
    std::vector<Prefab> templates;
};

struct SpawnCase {
    int car_index;  // -100: key absent
    const char* spawned;
    bool logged;
};
// gtest finds this by argument-dependent lookup to describe a failing case, so it has to stay in
// the namespace of SpawnCase.
void PrintTo(const SpawnCase& c, std::ostream* os) {
    *os << (c.car_index == -100 ? std::string("absent") : "CarIndex " + std::to_string(c.car_index));
}

class VehicleSpawnerIndex : public VehicleSpawnerTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(VehicleSpawnerIndex, SpawnsTheSavedIndexOneSecondAfterTheCountdownStartsInPlaceAndUpright) {
    const SpawnCase& c = GetParam();
    SCOPED_TRACE(c.car_index);
    if (c.car_index != -100) prefs.SetInt(keys::CarIndex, c.car_index);
    StartSpawnLevel();
    Ref<DriveController> original(Drive::PlayerVehicle());
    ASSERT_TRUE(original);
    world.RunSeconds(3.0, frame);  // behind the mission panel time stands still
    EXPECT_TRUE(original);

    manager->StartTimer();
    // The two runs bracket the swap: the old vehicle must still stand at 0.99 s and be gone by
    // 1.04 s.
    world.RunSeconds(0.99, frame);
    ASSERT_TRUE(original);
    // Read just before the swap, because the truck can have moved since it was placed.
    Vec3 was = original->transform().position();
    world.RunSeconds(0.05, frame);
    EXPECT_FALSE(original);
    GameObject* car = Spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), c.spawned);
    EXPECT_EQ(world.FindRoot("Truck"), nullptr);
    EXPECT_NEAR(car->transform().position().x, was.x, 0.02f);
    EXPECT_NEAR(car->transform().position().z, was.z, 0.02f);
    EXPECT_NEAR(car->transform().euler_angles().y, 30.0f, 0.5f);
    Vec3 up = car->transform().up();
    // The truck was placed with 5 and 3 degrees of tilt, an up.y of about cos 5 x cos 3 = 0.995,
    // so a car that took over that tilt would fail.
    EXPECT_GT(up.y, 0.999f);  // tilt dropped, heading kept
    EXPECT_TRUE(Drive::PlayerVehicle()->canControl);
    EXPECT_TRUE(Drive::PlayerVehicle()->engineRunning);
    EXPECT_EQ(GameOverCollider::Instance(), car->GetComponent<GameOverCollider>());
    std::string why = "VehicleSpawner: CarIndex " + std::to_string(c.car_index) +
                      " is outside the 3 selectable vehicles; spawning vehicle 0";
    EXPECT_EQ(Count(why), c.logged ? 1 : 0);
}
// Index 2 is the last in range and 3 the first past the end. Both 3 and -1 fall back to vehicle 0
// with a message, while an absent key gives vehicle 0 silently.
INSTANTIATE_TEST_SUITE_P(Cases, VehicleSpawnerIndex,
                         ::testing::Values(SpawnCase{-100, "Tractor0", false}, SpawnCase{1, "Tractor1", false},
                                           SpawnCase{2, "Tractor2", false}, SpawnCase{3, "Tractor0", true},
                                           SpawnCase{-1, "Tractor0", true}));

// The truck page's choice ("GaragePick") against "CarIndex"; trucks 0 and 1
// are stand-ins, the fixture's Tractor2 and Tractor1.
struct PickCase {
    // Pick n means truck n - 1, so 1 spawns truck 0 and 2 spawns truck 1; 0 leaves the choice to
    // CarIndex.
    int pick;  // "GaragePick"; -100: key absent
    int car_index;
    const char* spawned;
    // Serves as a yes or no; the text that is counted stands in the test body.
    const char* logged;  // nullptr: nothing to log
};
void PrintTo(const PickCase& c, std::ostream* os) {
    *os << (c.pick == -100 ? std::string("absent") : "GaragePick " + std::to_string(c.pick)) << ", CarIndex "
        << c.car_index;
}

class VehicleSpawnerPick : public VehicleSpawnerTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(VehicleSpawnerPick, TheTruckPagesChoiceComesInsteadOfTheTractorAndCarIndexIsReadAsEver) {
    const PickCase& c = GetParam();
    prefs.SetInt(keys::CarIndex, c.car_index);
    if (c.pick != -100) prefs.SetInt(keys::GaragePick, c.pick);
    extra = [this](World& w) {
        auto* spawner = w.CreateObject("Spawner")->AddComponent<VehicleSpawner>();
        spawner->selectableVehicles = templates;
        // In reverse order, so that pick 1 with CarIndex 1 gives Tractor2, where CarIndex alone
        // would give Tractor1.
        spawner->selectableTrucks = {templates[2], templates[1]};
    };
    StartPlay();
    manager->StartTimer();
    world.RunSeconds(1.1, frame);
    GameObject* car = Spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), c.spawned);
    EXPECT_EQ(world.FindRoot("Spawner")->GetComponent<VehicleSpawner>()->car_count(), c.car_index);
    EXPECT_EQ(Count("VehicleSpawner: no truck template at index 4; spawning by CarIndex"), c.logged ? 1 : 0);
    EXPECT_TRUE(Drive::PlayerVehicle()->canControl);
}
// Pick 5 asks for truck 4, which a list of two lacks, so it is logged and CarIndex decides; 11 and
// -3 go to CarIndex without that message.
INSTANTIATE_TEST_SUITE_P(
    Cases, VehicleSpawnerPick,
    ::testing::Values(PickCase{-100, 1, "Tractor1", nullptr}, PickCase{0, 2, "Tractor2", nullptr},
                      PickCase{1, 1, "Tractor2", nullptr}, PickCase{2, 2, "Tractor1", nullptr},
                      PickCase{5, 2, "Tractor2", "VehicleSpawner: no truck template at index 4; spawning by CarIndex"},
                      PickCase{11, 1, "Tractor1", nullptr}, PickCase{-3, 0, "Tractor0", nullptr}));

// Named as a level names them (found, not yet read), only the spawned one is read and checked.
TEST_F(VehicleSpawnerTest, ReadsOnlyThePrefabItSpawns) {
    // SetUp has already read the tractors through its own library, so a new one is needed to see
    // which documents stay unread.
    auto fresh = ContentLibrary::Create(YM_FIXTURES_DIR "/level");
    templates = Tractors(*fresh, true);
    prefs.SetInt(keys::CarIndex, 2);
    StartSpawnLevel();
    manager->StartTimer();
    world.RunSeconds(1.1, frame);
    GameObject* car = Spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "Tractor2");
    EXPECT_EQ(templates[0].prefab_template()->document, nullptr);
    EXPECT_EQ(templates[1].prefab_template()->document, nullptr);
    EXPECT_NE(templates[2].prefab_template()->document, nullptr);
}

TEST_F(VehicleSpawnerTest, WithoutATemplateTheScenesVehicleStays) {
    // Entry 0 exists but holds no template: the index is in range and there is still nothing to
    // spawn.
    templates = {Prefab()};
    StartSpawnLevel();
    manager->StartTimer();
    world.RunSeconds(1.5, frame);
    EXPECT_NE(world.FindRoot("Truck"), nullptr);
    EXPECT_EQ(Count("VehicleSpawner: no vehicle template at index 0; the scene's vehicle stays"), 1);
}

TEST_F(VehicleSpawnerTest, WithoutAVehicleItSpawnsAtThePlayerCamera) {
    StartSpawnLevel();
    Destroy(Truck());
    world.Frame(frame);
    GameObject* cam = world.CreateObject("Main Camera");
    cam->transform().SetPositionAndRotation(Vec3(-3, 1, 7), math::Euler(20, -45, 0));
    cam->AddComponent<DriveCamera>();
    ASSERT_NE(Drive::PlayerCamera(), nullptr);
    manager->StartTimer();
    world.RunSeconds(1.1, frame);
    GameObject* car = Spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(car->transform().position().x, -3.0f, 0.05f);
    EXPECT_NEAR(car->transform().position().z, 7.0f, 0.05f);
    // The camera's heading of -45 degrees reads back as 360 - 45 = 315; its pitch of 20 is not
    // checked here.
    EXPECT_NEAR(car->transform().euler_angles().y, 315.0f, 0.5f);
}

TEST_F(VehicleSpawnerTest, RestartSceneReloadsTheLevelBehindItsMissionPanel) {
    StartSpawnLevel();
    manager->StartTimer();
    world.RunSeconds(2.0, frame);
    // Hidden first, so that a visible banner afterwards can be put down to RestartScene.
    mediator.HideBanner();
    world.FindRoot("Spawner")->GetComponent<VehicleSpawner>()->RestartScene();
    EXPECT_EQ(Count("Restart Scene"), 1);
    EXPECT_TRUE(mediator.banner_visible);
    EXPECT_EQ(mediator.banner_position, BannerPosition::TopLeft);
    world.Frame(frame);
    world.Frame(frame);
    EXPECT_EQ(ActiveScene(), "Level4");
    EXPECT_EQ(world.time_scale(), 0.0f);
    EXPECT_TRUE(Active("Canvas/MissionPanel"));
    // The swap at one second had removed this truck, so finding it again shows that the scene was
    // loaded afresh.
    EXPECT_NE(world.FindRoot("Truck"), nullptr);
}

}  // namespace
