/*
 * Exercises scene loading against a build list of four named scenes, whose builders put a Probe
 * into what they create so that the log and name lookups show which scene lived and which went.
 * LoadScene and LoadSceneAsync do not switch scenes on the spot; the tests run frames to have the
 * request carried out and compare the state before and after. Keeper, Loader and AwaitLoad play
 * the game components that outlive a load, ask for one and wait for one.
 */
#include <gtest/gtest.h>

#include "probe.h"

using namespace ym;
using namespace ym::test;

namespace {

struct Keeper : Component {
    // Each run books the next one 0.1 s ahead, so a ticking Keeper has one pending call until
    // something cancels it.
    void Tick() { ++ticks; Invoke(&Keeper::Tick, 0.1f); }
    int ticks = 0;
};

struct Loader : Component {
    std::string target;
    void Click() { SceneManager::LoadScene(target); scene_after_call = SceneManager::GetActiveSceneName(); }
    std::string scene_after_call;
};


bool WithProbe(World& w, Scene& s, std::string&) {
    w.CreateObject("in_" + s.name())->AddComponent<Probe>();
    return true;
}

struct ScenesTest : ::testing::Test {
    void SetUp() override {
        CallLog().clear();
        world.SetBuildList({{"Title", WithProbe}, {"MainMenu", WithProbe}, {"Env", WithProbe},
                            {"Broken", [](World& w, Scene&, std::string& err) {
                                 // An object is made before the failure, so there is something
                                 // half-built to throw away.
                                 w.CreateObject("half")->AddComponent<Probe>();
                                 err = "Broken.json: /objects/0: bad";
                                 return false;
                             }}});
        // A fatal failure here makes gtest skip the test body, so no test runs without its
        // starting scene.
        ASSERT_TRUE(world.LoadSceneNow("Title"));
    }
    World world;
};

TEST_F(ScenesTest, NamesOutsideTheBuildListAreRefused) {
    EXPECT_FALSE(SceneManager::LoadScene("../../etc/passwd"));
    EXPECT_FALSE(SceneManager::LoadScene("Level99"));
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    world.Frame(1 / 60.f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Title");
}

TEST_F(ScenesTest, LoadTakesEffectAtEndOfFrameAfterTheCallerReturns) {
    auto* loader = world.CreateObject("ui")->AddComponent<Loader>();
    loader->target = "MainMenu";
    loader->Click();
    // Read before the frame runs, since the loader belongs to Title and goes away with it.
    EXPECT_EQ(loader->scene_after_call, "Title");
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Title");
    world.Frame(1 / 60.f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "MainMenu");
    EXPECT_EQ(GameObject::Find("in_Title"), nullptr);
    EXPECT_NE(GameObject::Find("in_MainMenu"), nullptr);
    EXPECT_GE(IndexOf("in_Title.OnDestroy"), 0);
}

TEST_F(ScenesTest, SurvivorKeepsComponentsAndDelayedCallsOthersAreCancelled) {
    GameObject* keep = world.CreateObject("keep");
    auto* keeper = keep->AddComponent<Keeper>();
    DontDestroyOnLoad(keep);
    keeper->Tick();
    GameObject* gone = world.CreateObject("gone");
    auto* doomed = gone->AddComponent<Keeper>();
    doomed->Tick();
    // The raw pointer may not be used after the unload, so a handle has to tell whether the
    // component is gone.
    Ref<Keeper> doomed_ref(doomed);
    SceneManager::LoadScene("MainMenu");
    world.Frame(1 / 60.f);
    EXPECT_FALSE(doomed_ref);
    int ticks = keeper->ticks;
    world.RunSeconds(1);
    // Ten ticks of 0.1 s fit into one second; asking for nine leaves room for one that falls just
    // past the end.
    EXPECT_GE(keeper->ticks, ticks + 9);
    EXPECT_EQ(keep->GetComponent<Keeper>(), keeper);
    EXPECT_EQ(world.scheduler().pending_items(), 1u);  // only the survivor's next tick
}

TEST_F(ScenesTest, AdditiveLoadKeepsActiveScene) {
    SceneManager::LoadSceneAdditive("Env");
    world.Frame(1 / 60.f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Title");
    EXPECT_EQ(SceneManager::LoadedSceneNames(), (std::vector<std::string>{"Title", "Env"}));
    EXPECT_NE(GameObject::Find("in_Env"), nullptr);
}

TEST_F(ScenesTest, BackgroundLoadHoldsAtNineTenthsUntilAllowed) {
    auto op = SceneManager::LoadSceneAsync("MainMenu");
    ASSERT_TRUE(op);
    op->set_allowSceneActivation(false);
    float last = 0;
    for (int i = 0; i < 30; ++i) {
        world.Frame(1 / 60.f);
        EXPECT_GE(op->progress(), last);
        last = op->progress();
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Title");
    op->set_allowSceneActivation(true);
    world.Frame(1 / 60.f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "MainMenu");
}

TEST_F(ScenesTest, BrokenSceneLeavesCurrentSceneAndWakesNothing) {
    SceneManager::LoadScene("Broken");
    world.Frame(1 / 60.f);
    EXPECT_EQ(SceneManager::GetActiveSceneName(), "Title");
    EXPECT_NE(GameObject::Find("in_Title"), nullptr);
    EXPECT_EQ(GameObject::Find("half"), nullptr);
    // An empty log means that not even Awake or OnDestroy ran on the discarded object: callbacks
    // must wait until the builder has succeeded.
    EXPECT_TRUE(CallsOf("half").empty());
    EXPECT_EQ(world.last_load_error(), "Broken.json: /objects/0: bad");
}

struct AwaitLoad : Component {
    Sequence Run() {
        auto op = SceneManager::LoadSceneAsync("Env", true);
        co_await WaitForOperation(op);
        done_frame = world().frame_count();
    }
    long done_frame = -1;
};

TEST_F(ScenesTest, SequenceCanAwaitBackgroundLoad) {
    GameObject* o = world.CreateObject("waiter");
    DontDestroyOnLoad(o);
    auto* a = o->AddComponent<AwaitLoad>();
    a->StartSequence(a->Run());
    world.RunFrames(6);
    // The sequence starts in frame 0, so a wait that ended at once would leave 0 here, and one
    // that never ended would leave -1.
    EXPECT_GT(a->done_frame, 0);
    EXPECT_NE(GameObject::Find("in_Env"), nullptr);
}

}  // namespace
