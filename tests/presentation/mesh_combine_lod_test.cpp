// Tree merging into leaf and wood sub-meshes, and distance switching.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "presentation/combine_children_new.h"
#include "presentation/lod.h"

using namespace ym;

namespace {

// The position is relative to the parent, so a part moves with its tree.
GameObject* Part(World& w, Transform& parent, const char* name, const char* shape, const char* material, Vec3 at) {
    GameObject* o = w.CreateObject(name, &parent);
    o->transform().set_local_position(at);
    o->AddComponent<MeshFilter>()->mesh.path = shape;
    o->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{material, ""});
    return o;
}

// The trunk is child 0 and the crown child 1, an order that a test below relies on. The two
// materials are written differently, "builtin:Wood" and "materials/Leaf.json", so the combiner has
// to recognise the kind from either form.
GameObject* Tree(World& w, Vec3 at) {
    GameObject* t = w.CreateObject("Tree");
    t->transform().set_position(at);
    Part(w, t->transform(), "Trunk", "builtin:cylinder", "builtin:Wood", {0, 1, 0});
    Part(w, t->transform(), "Crown", "builtin:sphere", "materials/Leaf.json", {0, 3, 0});
    return t;
}

struct CombineTest : ::testing::Test {
    void SetUp() override { world.NewScene("Level"); }
    CombineChildrenNew* Combiner(const std::vector<GameObject*>& trees, Vec3 combined_at, Quat rot = math::Identity()) {
        GameObject* combined = world.CreateObject("Combined");
        combined->transform().SetPositionAndRotation(combined_at, rot);
        // Replaced on each call, so WorldCentre looks at the most recently built combined object.
        filter = combined->AddComponent<MeshFilter>();
        combined->AddComponent<MeshRenderer>();
        GameObject* o = world.CreateObject("Combiner");
        // Kept inactive until the trees and the target object are assigned, so the component does
        // not start with empty fields.
        o->SetActive(false);
        auto* c = o->AddComponent<CombineChildrenNew>();
        for (GameObject* t : trees) c->treesArray.emplace_back(t);
        c->combinedObj.Reset(combined);
        o->SetActive(true);
        return c;
    }
    // Centre of a sub-mesh's vertices in world space, drawn with combinedObj's transform.
    Vec3 WorldCentre(size_t sub) {
        const Mesh& m = *filter->shared_mesh();
        Vec3 sum(0);
        // Averages over the indices, so a vertex counts once for each triangle corner that uses
        // it. The sub-mesh must not be empty, as its size is the divisor below.
        for (uint32_t i : m.submeshes[sub]) sum += m.vertices[i];
        return filter->transform().TransformPoint(sum / static_cast<float>(m.submeshes[sub].size()));
    }
    World world;
    MeshFilter* filter = nullptr;
};

TEST_F(CombineTest, LeavesGoToSubMeshZeroWoodToOneAndTheTreesHide) {
    GameObject* a = Tree(world, {5, 0, 0});
    GameObject* b = Tree(world, {-5, 0, 10});
    b->transform().GetChild(1)->gameObject().SetActive(false);  // a hidden part is merged too
    Combiner({a, b}, Vec3(0));
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(a->active_self());
    EXPECT_FALSE(b->active_self());
    const Mesh& m = *filter->shared_mesh();
    ASSERT_EQ(m.submeshes.size(), 2u);
    // Two trees with one crown each give twice the indices of a single sphere, the hidden crown
    // included.
    EXPECT_EQ(m.submeshes[0].size(), 2 * BuiltinMesh("sphere")->submeshes[0].size());
    EXPECT_EQ(m.submeshes[1].size(), 2 * BuiltinMesh("cylinder")->submeshes[0].size());
    // The crowns stand at (5, 3, 0) and (-5, 3, 10), and the middle between them is (0, 3, 5).
    EXPECT_NEAR(glm::distance(WorldCentre(0), Vec3(0, 3, 5)), 0.0f, 1e-3f);
}

// The merged mesh is placed with the inverse of combinedObj's transform, so
// the trees stay where they stood wherever combinedObj sits.
TEST_F(CombineTest, TreesStayInPlaceWhereverTheCombinedObjectSits) {
    struct Case { Vec3 at; Quat rot; };
    // The first placement would pass even without the inverse transform; the second, moved and
    // turned, would not.
    for (const Case& k : {Case{Vec3(0), math::Identity()}, Case{Vec3(30, 2, -7), math::Euler(0, 90, 0)}}) {
        GameObject* tree = Tree(world, {4, 0, 8});
        Combiner({tree}, k.at, k.rot);
        world.Frame(1.0f / 60.0f);
        // The tree at (4, 0, 8) has its crown 3 up, giving (4, 3, 8), and the centre of its trunk
        // 1 up.
        EXPECT_NEAR(glm::distance(WorldCentre(0), Vec3(4, 3, 8)), 0.0f, 1e-3f) << k.at.x;
        EXPECT_NEAR(glm::distance(WorldCentre(1), Vec3(4, 1, 8)), 0.0f, 1e-3f) << k.at.x;
    }
}

TEST_F(CombineTest, OtherMaterialsAreLeftOutAndAMissingKindLeavesAnEmptySubMesh) {
    GameObject* bare = world.CreateObject("Bare");
    Part(world, bare->transform(), "Rock", "builtin:box", "builtin:concrete", {0, 0, 0});
    GameObject* trunk_only = world.CreateObject("Stump");
    // The " (Instance)" suffix must not keep the trunk from being recognised as wood.
    Part(world, trunk_only->transform(), "Trunk", "builtin:cylinder", "builtin:Wood (Instance)", {0, 1, 0});
    Combiner({bare, trunk_only}, Vec3(0));
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(bare->active_self()) << "hidden even though nothing of it is merged";
    const Mesh& m = *filter->shared_mesh();
    // Both sub-meshes exist even without a leaf, so wood keeps index 1.
    ASSERT_EQ(m.submeshes.size(), 2u);
    EXPECT_TRUE(m.submeshes[0].empty());
    EXPECT_EQ(m.submeshes[1].size(), BuiltinMesh("cylinder")->submeshes[0].size());
    EXPECT_EQ(CombineChildrenNew::PlainMaterialName("Leaf (Instance) (Instance)"), "Leaf");
}

struct LodTest : ::testing::Test {
    void SetUp() override {
        world.NewScene("Level");
        GameObject* cam = world.CreateObject("Main Camera");
        cam->set_tag("MainCamera");
        camera = cam->AddComponent<Camera>();
        GameObject* holder = world.CreateObject("Props");
        model = world.CreateObject("Hut", &holder->transform());
        model->transform().set_position(Vec3(0, 0, 50));
        // Sits on the parent and not on the model, so hiding the model does not switch off the
        // component that has to show it again.
        lod = holder->AddComponent<LOD>();
        lod->distanceRange = 40.0f;
        lod->OnOffModel.Reset(model);
    }
    World world;
    Camera* camera = nullptr;
    GameObject* model = nullptr;
    LOD* lod = nullptr;
};

TEST_F(LodTest, HiddenAtExactlyTheRangeShownAnyNearerAndBackAgain) {
    struct Step { float camera_z; bool shown; };
    // The model stands at z 50, so the distances are 50, 40, 39.999, 5, 55 and 20 against a range
    // of 40. At exactly 40 it is hidden. The steps cross the limit in both directions.
    const Step steps[] = {{0.0f, false}, {10.0f, false}, {10.001f, true}, {45.0f, true}, {-5.0f, false}, {30.0f, true}};
    for (const Step& s : steps) {
        camera->transform().set_position(Vec3(0, 0, s.camera_z));
        world.Frame(1.0f / 60.0f);
        EXPECT_EQ(model->active_self(), s.shown) << "camera at z " << s.camera_z;
    }
}

TEST_F(LodTest, WithoutAMainCameraNothingChanges) {
    // The tag is what makes this the main camera; the Camera component itself stays in place.
    camera->gameObject().set_tag("Untagged");
    world.Frame(1.0f / 60.0f);
    EXPECT_FALSE(model->active_self()) << "hidden at start";
    // Shown by hand. With no camera to measure from, the next frame must leave it so.
    model->SetActive(true);
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(model->active_self());
}

}  // namespace
