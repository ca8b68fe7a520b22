/*
 * Checks what game code may rely on about objects, components and transforms: when destroyed
 * things vanish from handles and searches, how activity and pose pass down a hierarchy, and which
 * objects the name, tag, type and path lookups return. Each test starts from a world with a fresh
 * scene, builds a small tree and steps frames by hand where Update calls matter. Many expectations
 * are read with no frame in between, so the change must already show when the call returns.
 */
#include <gtest/gtest.h>

#include "probe.h"

using namespace ym;
using namespace ym::test;

namespace {

struct ObjectsTest : ::testing::Test {
    void SetUp() override {
        // The log is one static shared by the tests of the process, so entries of an earlier test
        // would otherwise remain.
        CallLog().clear();
        world.NewScene("S");
    }
    World world;
};

TEST_F(ObjectsTest, HandleReadsEmptyInTheSameFrameAsDestroy) {
    GameObject* o = world.CreateObject("o");
    auto* c = o->AddComponent<Counter>();
    Ref<GameObject> ro(o);
    Ref<Counter> rc(c);
    ASSERT_TRUE(ro && rc);
    Destroy(o);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_EQ(GameObject::Find("o"), nullptr);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(ro);
    // A new object may take the freed slot; the old handle still reads empty.
    GameObject* fresh = world.CreateObject("fresh");
    EXPECT_FALSE(ro);
    EXPECT_TRUE(Ref<GameObject>(fresh));
}

TEST_F(ObjectsTest, DestroyedComponentGetsNoMoreCallsAndObjectKeepsOthers) {
    GameObject* o = world.CreateObject("o");
    auto* a = o->AddComponent<Counter>();
    auto* b = o->AddComponent<Counter>();
    world.Frame(1 / 60.f);
    Destroy(a);
    world.Frame(1 / 60.f);
    EXPECT_EQ(o->GetComponents<Counter>().size(), 1u);
    // The destroyed one was added first, so the lookup must now pass on to b, which has had one
    // Update in each of the two frames.
    EXPECT_EQ(o->GetComponent<Counter>(), b);
    EXPECT_EQ(b->updates, 2);
}

TEST_F(ObjectsTest, ActiveInHierarchyFollowsAncestors) {
    GameObject* a = world.CreateObject("a");
    GameObject* b = world.CreateObject("b", &a->transform());
    GameObject* c = world.CreateObject("c", &b->transform());
    b->SetActive(false);
    EXPECT_TRUE(a->active_in_hierarchy());
    EXPECT_FALSE(b->active_in_hierarchy());
    EXPECT_FALSE(c->active_in_hierarchy());
    EXPECT_TRUE(c->active_self());
    // No SetActive call follows: moving c out from under the inactive b is enough to make it
    // active, because its own flag stayed true.
    c->transform().SetParent(&a->transform());
    EXPECT_TRUE(c->active_in_hierarchy());
}

TEST_F(ObjectsTest, ReparentingKeepsWorldPoseUnlessAskedNot) {
    GameObject* parent = world.CreateObject("parent");
    parent->transform().set_position({10, 0, 0});
    parent->transform().set_rotation(math::Euler(0, 90, 0));
    parent->transform().set_local_scale({2, 2, 2});
    GameObject* child = world.CreateObject("child");
    child->transform().set_position({1, 2, 3});
    child->transform().SetParent(&parent->transform());
    // Keeping the world pose means a new local one: (1,2,3) lies (-9,2,3) from the parent, which
    // undoing the 90 degree turn and the scale of 2 makes (-1.5,1,-4.5), with a local scale of
    // 0.5.
    EXPECT_TRUE(math::Approximately(child->transform().position(), Vec3(1, 2, 3)));
    EXPECT_LT(math::Angle(child->transform().rotation(), math::Identity()), 1e-3f);
    EXPECT_TRUE(math::Approximately(child->transform().lossy_scale(), Vec3(1, 1, 1)));

    GameObject* other = world.CreateObject("other");
    other->transform().set_local_position({1, 0, 0});
    other->transform().SetParent(&parent->transform(), false);
    // Local pose kept: (1,0,0) in a parent turned 90 degrees and scaled 2 lands at (10,0,-2).
    EXPECT_TRUE(math::Approximately(other->transform().position(), Vec3(10, 0, -2)));
}

TEST_F(ObjectsTest, FindSearchesActiveObjectsInLoadOrder) {
    GameObject* first = world.CreateObject("Player");
    first->set_tag("Player");
    first->SetActive(false);
    GameObject* second = world.CreateObject("Player");
    second->set_tag("Player");
    EXPECT_EQ(GameObject::Find("Player"), second);
    EXPECT_EQ(GameObject::FindWithTag("Player"), second);
    first->SetActive(true);
    // Back in the search, first wins again, so order follows creation and not the latest
    // activation.
    EXPECT_EQ(GameObject::FindWithTag("Player"), first);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 2u);
    auto* hidden = world.CreateObject("hidden");
    hidden->AddComponent<Counter>();
    hidden->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Counter>(), nullptr);
    EXPECT_NE(FindObjectOfType<Counter>(true), nullptr);
}

TEST_F(ObjectsTest, TransformFindByPath) {
    GameObject* a = world.CreateObject("a");
    GameObject* b = world.CreateObject("b", &a->transform());
    GameObject* c = world.CreateObject("c", &b->transform());
    c->SetActive(false);
    // The path starts below a, whose own name is left out, and it reaches c although c is
    // inactive.
    EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
    EXPECT_EQ(a->transform().Find("b/x"), nullptr);
    EXPECT_EQ(a->transform().GetChild(0), &b->transform());
    EXPECT_EQ(a->transform().GetChild(1), nullptr);
}

TEST_F(ObjectsTest, WorldFindsRootsAndPathsOverLoadedScenes) {
    GameObject* canvas = world.CreateObject("Canvas");
    GameObject* panel = world.CreateObject("Panel", &canvas->transform());
    GameObject* button = world.CreateObject("Start", &panel->transform());
    panel->SetActive(false);  // paths reach inactive objects too
    EXPECT_EQ(world.FindRoot("Canvas"), canvas);
    EXPECT_EQ(world.FindPath("Canvas"), canvas);
    EXPECT_EQ(world.FindPath("Canvas/Panel/Start"), button);
    EXPECT_EQ(world.FindPath("Canvas/Start"), nullptr);
    EXPECT_EQ(world.FindPath("Panel"), nullptr);  // not a root
    Destroy(canvas);
    EXPECT_EQ(world.FindRoot("Canvas"), nullptr);
}

// Counts frame starts and takes itself off the world's system list during the first one; when it
// is added again the count moves past 1, so it stays.
struct Joiner : WorldSystem {
    explicit Joiner(World& w) : world(w) {}
    void OnFrameBegin(World&) override {
        ++begins;
        if (begins == 1) world.RemoveSystem(this);  // leaving while the list is walked
    }
    World& world;
    int begins = 0;
};

TEST_F(ObjectsTest, SystemsMayLeaveDuringTheFrame) {
    Joiner a(world), b(world);
    world.AddSystem(&a);
    world.AddSystem(&b);
    world.RunFrames(3);
    EXPECT_EQ(a.begins, 1);
    EXPECT_EQ(b.begins, 1);
    world.AddSystem(&a);
    world.Frame(1 / 60.f);
    EXPECT_EQ(a.begins, 2);
}

class Singleton : public Component, public InstanceAccessor<Singleton> {};

TEST_F(ObjectsTest, InstanceAccessorCachesAndSearchesAgainAfterDestroy) {
    // This empty answer must not stick: the same call has to find first once it exists.
    EXPECT_EQ(Singleton::Instance(), nullptr);
    GameObject* a = world.CreateObject("a");
    auto* first = a->AddComponent<Singleton>();
    auto* second = world.CreateObject("b")->AddComponent<Singleton>();
    EXPECT_EQ(Singleton::Instance(), first);
    // The cached instance goes with its object, so the next call must give up the cache and
    // search, which finds the one left.
    Destroy(a);
    EXPECT_EQ(Singleton::Instance(), second);
}

}  // namespace
