// Two worlds in one process: each keeps its own state, neither sees the
// other's objects, and World::Current() never hands out a destroyed world.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/silent_volume_manager.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "platform/ad_mediator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/video_ad_service.h"

using namespace ym;

namespace {

class Manager : public Component, public InstanceAccessor<Manager> {
public:
    YM_COMPONENT(Manager)
};

class Facade : public Component, public InstanceAccessor<Facade, InstanceLookup::RegisteredOnly> {
public:
    YM_COMPONENT(Facade)
    void Awake() override {
        if (!CachedInstance()) SetInstance(this);
    }
};

// Asks for the manager, the facade and an object by name from inside its world's frame.
class Asker : public Component {
public:
    YM_COMPONENT(Asker)
    Manager* manager = nullptr;
    Facade* facade = nullptr;
    GameObject* found = nullptr;
    void Update() override {
        manager = Manager::Instance();
        facade = Facade::Instance();
        found = GameObject::Find("only-in-first");
    }
};

struct Counted {
    static inline int alive = 0;
    int value = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};

TEST(CoreWorlds, TwoWorldsSideBySideNeverSeeEachOther) {
    World first;
    first.NewScene("S");
    Manager* first_manager = first.CreateObject("m")->AddComponent<Manager>();
    Facade* first_facade = first.CreateObject("f")->AddComponent<Facade>();
    first.CreateObject("only-in-first");
    auto* first_asker = first.CreateObject("a")->AddComponent<Asker>();

    World second;  // newer: the current world between frames
    second.NewScene("S");
    Manager* second_manager = second.CreateObject("m")->AddComponent<Manager>();
    auto* second_asker = second.CreateObject("a")->AddComponent<Asker>();

    first.Frame(1 / 60.f);
    second.Frame(1 / 60.f);
    EXPECT_EQ(first_asker->manager, first_manager);
    EXPECT_EQ(first_asker->facade, first_facade);
    EXPECT_NE(first_asker->found, nullptr);
    EXPECT_EQ(second_asker->manager, second_manager);
    EXPECT_EQ(second_asker->facade, nullptr) << "the facade registered in the first world leaked into the second";
    EXPECT_EQ(second_asker->found, nullptr);

    // Per-world systems: one each, made on first use.
    first.GetSystem<Counted>().value = 1;
    second.GetSystem<Counted>().value = 2;
    EXPECT_EQ(Counted::alive, 2);
    EXPECT_EQ(first.GetSystem<Counted>().value, 1);
    EXPECT_EQ(second.FindSystem<Counted>()->value, 2);
    {
        World third;
        EXPECT_EQ(third.FindSystem<Counted>(), nullptr);
        third.GetSystem<Counted>();
        EXPECT_EQ(Counted::alive, 3);
    }
    EXPECT_EQ(Counted::alive, 2) << "a world's systems go with it";
}

// Physics is installed on one world, and a world without it says so once,
// whatever another world of the process said before.
TEST(CoreWorlds, PhysicsAndItsMissingWarningBelongToOneWorld) {
    std::vector<std::string> lines;
    const int sink = Debug::AddSink([&lines](const std::string& l) { lines.push_back(l); });
    auto warnings = [&lines] {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("is not simulated") != std::string::npos; });
    };
    World simulated;
    simulated.NewScene("S");
    PhysicsWorld& physics = PhysicsWorld::Of(simulated);
    for (int round = 0; round < 2; ++round) {
        World bare;
        bare.NewScene("S");
        EXPECT_EQ(PhysicsWorld::Find(simulated), &physics);
        EXPECT_EQ(PhysicsWorld::Find(bare), nullptr);
        for (const char* name : {"crate", "barrel"}) bare.CreateObject(name)->AddComponent<Rigidbody>();
        bare.Frame(1 / 60.f);
        EXPECT_EQ(warnings(), round + 1) << "round " << round << ": once for each world without physics";
    }
    Debug::RemoveSink(sink);
}

// The stand-in services (silent sound, ads never ready) are each world's own:
// volumes, playing sources and recorded calls do not carry over.
TEST(CoreWorlds, StandInServicesBelongToOneWorld) {
    World first;
    first.NewScene("S");
    auto* radio = first.CreateObject("radio")->AddComponent<AudioSource>();
    VolumeManager::Of(first).SetSoundVolume(0.25f);
    VolumeManager::Of(first).Play(*radio);
    AdMediator::Of(first).Initialize();
    {
        World second;
        second.NewScene("S");
        auto* other = second.CreateObject("radio")->AddComponent<AudioSource>();
        auto& silent = static_cast<SilentVolumeManager&>(VolumeManager::Of(second));
        EXPECT_EQ(silent.SoundVolume(), 1.0f);
        EXPECT_TRUE(silent.calls().empty());
        EXPECT_FALSE(silent.IsPlaying(*radio));
        EXPECT_FALSE(silent.IsPlaying(*other));
        EXPECT_FALSE(AdMediator::Of(second).IsInitialized());
        EXPECT_FALSE(VideoAdService::Of(second).IsInitialized());
    }
    EXPECT_EQ(VolumeManager::Of(first).SoundVolume(), 0.25f);
    EXPECT_TRUE(VolumeManager::Of(first).IsPlaying(*radio));
    EXPECT_TRUE(AdMediator::Of(first).IsInitialized());
}

// An installed service serves the world it was installed in, and no other.
TEST(CoreWorlds, InstalledServicesServeTheirOwnWorldOnly) {
    SilentVolumeManager installed;
    World first;
    first.Install<VolumeManager>(installed);
    World second;  // the newest: platform calls without a component reach it
    first.NewScene("S");
    auto* radio = first.CreateObject("radio")->AddComponent<AudioSource>();
    radio->Play();
    EXPECT_TRUE(installed.IsPlaying(*radio)) << "a component's sound goes to its own world's package";
    EXPECT_EQ(&VolumeManager::Of(first), &installed);
    EXPECT_NE(&VolumeManager::Of(second), &installed);
    second.NewScene("S");
    auto* other = second.CreateObject("radio")->AddComponent<AudioSource>();
    other->Play();
    EXPECT_FALSE(installed.IsPlaying(*other)) << "another world's sound never reaches it";
    first.Uninstall<VolumeManager>();
    EXPECT_NE(&VolumeManager::Of(first), &installed) << "uninstalled: the world's own stand-in again";
}

// A world that made its own stand-in keeps it: installing over a made system is refused.
TEST(CoreWorlds, InstallingOverASystemTheWorldMadeIsRefused) {
    struct Counter {
        int n = 0;
    };
    World world;
    world.GetSystem<Counter>().n = 3;
    Counter other;
    EXPECT_THROW(world.Install<Counter>(other), std::logic_error);
    EXPECT_EQ(world.GetSystem<Counter>().n, 3);
}

TEST(CoreWorlds, CurrentIsNeverADestroyedWorldWhateverTheOrderWorldsEnd) {
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    auto c = std::make_unique<World>();
    EXPECT_EQ(World::Current(), c.get());
    b.reset();  // out of creation order
    EXPECT_EQ(World::Current(), c.get());
    c.reset();
    EXPECT_EQ(World::Current(), a.get());
    {
        World::CurrentScope scope(*a);
        auto d = std::make_unique<World>();
        EXPECT_EQ(World::Current(), a.get()) << "a scope beats the newest world";
    }
    a.reset();
    EXPECT_EQ(World::Current(), nullptr);
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(CreateGameObject("nowhere"), nullptr);
}

// A miss is answered from the world's count of live instances; the count
// follows adds, destroys and scene unloads, so a found instance is never missed.
TEST(CoreWorlds, InstanceCountFollowsTheLiveComponents) {
    World world;
    world.SetBuildList({{"With", [](World& w, Scene&, std::string&) {
                             w.CreateObject("m")->AddComponent<Manager>();
                             return true;
                         }},
                        {"Without", nullptr}});
    ASSERT_TRUE(world.LoadSceneNow("Without"));
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_EQ(world.instance_slot(Manager::TypeId()).live, 0u);

    GameObject* holder = world.CreateObject("holder");
    holder->SetActive(false);
    auto* m = holder->AddComponent<Manager>();
    EXPECT_EQ(world.instance_slot(Manager::TypeId()).live, 1u);
    EXPECT_EQ(Manager::Instance(), nullptr);  // inactive: the search finds nothing
    holder->SetActive(true);
    EXPECT_EQ(Manager::Instance(), m);
    Destroy(m);
    EXPECT_EQ(world.instance_slot(Manager::TypeId()).live, 0u);
    EXPECT_EQ(Manager::Instance(), nullptr);

    SceneManager::LoadScene("With");
    world.Frame(1 / 60.f);
    ASSERT_NE(Manager::Instance(), nullptr);
    SceneManager::LoadScene("Without");
    world.Frame(1 / 60.f);
    EXPECT_EQ(world.instance_slot(Manager::TypeId()).live, 0u);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

}  // namespace
