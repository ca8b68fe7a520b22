#include <gtest/gtest.h>

#include "platform/prefab.h"
#include "scene_test_support.h"
#include "test_components.h"

namespace ym::test {
namespace {

class ScenePrefabs : public ::testing::Test {
protected:
    void SetUp() override {
        content.WriteStandardBuildList();
        world = content.MakeWorld();
        ASSERT_TRUE(world->LoadSceneNow("Main")) << world->last_load_error();
        world->Frame(1.0f / 60);
        LifecycleLog().clear();
        manager = GameObject::Find("Manager");
        ASSERT_NE(manager, nullptr);
    }
    TempContent content;
    std::unique_ptr<World> world;
    GameObject* manager = nullptr;
};

TEST_F(ScenePrefabs, InstantiateMakesAnIndependentCopyAtAPoseThatWakesAsAUnit) {
    const Prefab& truck = manager->GetComponent<Mover>()->spawn;
    ASSERT_TRUE(truck);
    GameObject* parent = GameObject::Find("Hud");
    parent->transform().set_position({10, 0, 0});

    GameObject* a = Instantiate(truck, Vec3(1, 2, 3), math::Euler(0, 180, 0), &parent->transform());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Truck");
    EXPECT_EQ(a->tag(), "Player");
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    EXPECT_TRUE(math::Approximately(a->transform().position(), {1, 2, 3}));  // a world pose
    EXPECT_NEAR(a->transform().euler_angles().y, 180.0f, 1e-3f);

    // Both Awakes ran, each seeing its references already pointing into the copy; no Start yet.
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake:Truck", "Awake:Cab"}));
    GameObject& cab = a->transform().GetChild(0)->gameObject();
    auto* root_mover = a->GetComponent<Mover>();
    auto* cab_mover = cab.GetComponent<Mover>();
    EXPECT_TRUE(root_mover->target_set_at_awake);
    EXPECT_TRUE(cab_mover->target_set_at_awake);
    EXPECT_EQ(root_mover->target.get(), &cab);
    EXPECT_EQ(root_mover->label.get(), cab.GetComponent<Label>());
    EXPECT_EQ(cab_mover->target.get(), a);
    ASSERT_EQ(root_mover->calls.size(), 1u);
    EXPECT_EQ(root_mover->calls[0].target.get(), cab_mover);
    EXPECT_NE(root_mover->calls[0].resolved, nullptr);
    EXPECT_TRUE(root_mover->spawn);     // nested prefab
    EXPECT_TRUE(cab_mover->spawn);      // the prefab naming itself
    world->Frame(1.0f / 60);
    EXPECT_EQ(LifecycleLog().size(), 4u);

    // A second copy shares nothing with the first.
    GameObject* b = Instantiate(truck);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->transform().parent(), nullptr);
    EXPECT_TRUE(math::Approximately(b->transform().position(), {5, 0, 5}));  // the template's own pose
    EXPECT_EQ(b->GetComponent<Mover>()->target.get(), &b->transform().GetChild(0)->gameObject());
    b->GetComponent<Mover>()->count = 99;
    EXPECT_EQ(root_mover->count, 0);

    EXPECT_EQ(Instantiate(Prefab()), nullptr);
}

TEST_F(ScenePrefabs, CloneCopiesFieldsAndRemapsReferencesInsideTheSubtree) {
    auto* original = manager->GetComponent<Mover>();
    original->runtime_hits = 5;
    GameObject* hud = GameObject::Find("Hud");

    GameObject* copy = Instantiate(*manager, Vec3(0, 0, 50), math::Identity());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, manager);
    EXPECT_EQ(copy->name(), "Manager");
    EXPECT_TRUE(math::Approximately(copy->transform().position(), {0, 0, 50}));
    EXPECT_TRUE(math::Approximately(copy->transform().local_scale(), {2, 2, 2}));

    auto* m = copy->GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    GameObject& body = copy->transform().GetChild(0)->gameObject();
    GameObject& wheel = body.transform().GetChild(0)->gameObject();
    EXPECT_FALSE(wheel.active_self());
    // Values copied; state that is not a field starts afresh.
    EXPECT_EQ(m->count, 7);
    EXPECT_EQ(m->title, "Level \"One\"");
    EXPECT_EQ(m->secret(), 42);
    EXPECT_EQ(m->runtime_hits, 0);
    EXPECT_EQ(m->clip, original->clip);
    EXPECT_EQ(m->spawn, original->spawn);
    // Inside the subtree: the copies. Outside (Hud): the same target.
    EXPECT_EQ(m->any.get(), body.GetComponent<Box>());
    EXPECT_EQ(m->waypoints[0].get(), &body);
    EXPECT_EQ(m->waypoints[2].get(), &wheel);
    EXPECT_EQ(m->target.get(), hud);
    EXPECT_EQ(m->label.get(), original->label.get());
    // The copied calls were resolved again and act on the copy.
    ASSERT_EQ(m->calls.size(), 1u);
    EXPECT_EQ(m->calls[0].target.get(), m);
    ASSERT_NE(m->calls[0].resolved, nullptr);
    copy->GetComponent<Clicker>()->Click();
    EXPECT_EQ(m->speed, 0.0f);
    EXPECT_EQ(original->speed, 2.5f);
    EXPECT_FLOAT_EQ(body.GetComponent<Box>()->thickness, 0.6f);
    EXPECT_FLOAT_EQ(manager->transform().GetChild(0)->gameObject().GetComponent<Box>()->thickness, 0.3f);
    EXPECT_EQ(LifecycleLog(), (std::vector<std::string>{"Awake:Manager"}));

    // The copy outlives the original.
    Destroy(manager);
    world->Frame(1.0f / 60);
    EXPECT_TRUE(m->target);
    EXPECT_EQ(m->any.get(), body.GetComponent<Box>());
}

// Runs one after another (the autopilot sweep) share one library: a prefab is
// read and checked once for all of them, a broken one is refused every time,
// and another library reads the folder afresh.
TEST(ScenePrefabLibrary, OneLibraryServesRunsOneAfterAnother) {
    TempContent content;
    content.WriteStandardBuildList();
    std::string error;
    std::shared_ptr<ContentLibrary> library = LoadContentLibrary(content.dir(), error);
    ASSERT_TRUE(library) << error;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        World world;
        world.SetBuildList(library->MakeBuildEntries());
        ASSERT_TRUE(world.LoadSceneNow("Main")) << world.last_load_error();
        const Prefab& truck = GameObject::Find("Manager")->GetComponent<Mover>()->spawn;
        GameObject* copy = Instantiate(truck);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), "Truck");
        EXPECT_EQ(copy->transform().GetChild(0)->gameObject().name(), "Cab");
        std::string reason;
        EXPECT_EQ(library->GetPrefab("prefabs/bad_two_roots.json", reason), nullptr);
        EXPECT_NE(reason.find("prefab 'prefabs/bad_two_roots.json' does not load"), std::string::npos) << reason;
        // Spoilt between the runs: the library keeps what it checked.
        content.Write("prefabs/truck.json", "{");
    }
    std::string reason;
    EXPECT_EQ(ContentLibrary::Create(content.dir())->GetPrefab("prefabs/truck.json", reason), nullptr);
    EXPECT_NE(reason.find("malformed JSON"), std::string::npos) << reason;
}

// A small scene (a menu, the end screen) is kept parsed from its first build;
// a large one (a level) is read again until it has been built twice. A file
// spoilt after it was kept shows that it is not read again.
TEST(ScenePrefabLibrary, SmallScenesAreKeptFromTheirFirstBuildLargeOnesFromTheirSecond) {
    TempContent content;
    std::string large = R"({"format": 1, "objects": [)";
    for (int id = 1; id <= 3000; ++id) large += (id > 1 ? ", " : "") + std::string(R"({"id": )") + std::to_string(id) + R"(, "name": "Crate"})";
    large += "]}";
    ASSERT_GT(large.size(), 64u * 1024);
    content.Write("scenes/large.json", large);
    content.Write("build.json", R"({"scenes": [{"name": "Small", "file": "scenes/second.json"}, {"name": "Large", "file": "scenes/large.json"}]})");
    std::string error;
    std::shared_ptr<ContentLibrary> library = LoadContentLibrary(content.dir(), error);
    ASSERT_TRUE(library) << error;
    auto load = [&](const char* scene) {
        World world;
        world.SetBuildList(library->MakeBuildEntries());
        const bool loaded = world.LoadSceneNow(scene);
        error = world.last_load_error();
        return loaded;
    };
    ASSERT_TRUE(load("Small")) << error;
    content.Write("scenes/second.json", "{");
    EXPECT_TRUE(load("Small")) << error;

    ASSERT_TRUE(load("Large")) << error;
    content.Write("scenes/large.json", "{");
    EXPECT_FALSE(load("Large"));
    EXPECT_NE(error.find("malformed JSON"), std::string::npos) << error;
    content.Write("scenes/large.json", large);
    ASSERT_TRUE(load("Large")) << error;
    content.Write("scenes/large.json", "{");
    EXPECT_TRUE(load("Large")) << error;
}

}  // namespace
}  // namespace ym::test
