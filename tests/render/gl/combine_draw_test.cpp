// A group of trees merged into one mesh draws as two draw calls and looks
// the same as the separate trees.
#include "platform/camera.h"
#include "platform/render.h"
#include "presentation/combine_children_new.h"
#include "render_fixture.h"

namespace ym::test {
namespace {

// Position and scale are relative to the parent, so a part follows its tree's place and turn. Each
// part has a single material and therefore costs one draw call when drawn separately.
GameObject* Part(World& w, Transform& parent, const char* shape, const char* material, Vec3 at, Vec3 scale) {
    GameObject* o = w.CreateObject("Part", &parent);
    o->transform().set_local_position(at);
    o->transform().set_local_scale(scale);
    o->AddComponent<MeshFilter>()->mesh.path = shape;
    o->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{material, ""});
    return o;
}

struct CombineDrawTest : RenderTest {
    void SetUp() override {
        world.app().screen_width = 400;
        world.app().screen_height = 300;
        world.NewScene("Trees");
        GameObject* cam = world.CreateObject("Main Camera");
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        cam->transform().SetPositionAndRotation(Vec3(0, 6, -16), math::Euler(18, 0, 0));
        GameObject* ground = world.CreateObject("Ground");
        ground->transform().set_local_scale(Vec3(4, 1, 4));
        ground->AddComponent<MeshFilter>()->mesh.path = "builtin:plane";
        ground->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:grass", ""});
        for (int i = 0; i < 12; ++i) {
            GameObject* t = world.CreateObject("Tree");
            // Two rows of six: i % 6 gives x from -9 to 6 in steps of 3, and the integer division
            // i / 6 gives z = 2 or 6. Tree 7 stands at (-6, 0, 6).
            t->transform().set_position(Vec3(-9.0f + 3.0f * (i % 6), 0, 2.0f + 4.0f * (i / 6)));
            // A different turn for each tree, so a merge that dropped the rotation would place or
            // light the parts wrongly.
            t->transform().set_rotation(math::Euler(0, 25.0f * i, 0));
            Part(world, t->transform(), "builtin:cylinder", "builtin:Wood", {0, 1, 0}, {0.4f, 1, 0.4f});
            Part(world, t->transform(), "builtin:sphere", "builtin:Leaf", {0, 2.8f, 0}, {2, 2.4f, 2});
            trees.push_back(t);
        }
        // combinedObj sits off the origin, turned: the merged trees must still stand where they stood.
        combined = world.CreateObject("Combined");
        combined->transform().SetPositionAndRotation(Vec3(5, 0.5f, -3), math::Euler(0, 70, 0));
        combined->AddComponent<MeshFilter>();
        auto* r = combined->AddComponent<MeshRenderer>();
        r->materials = {MaterialRef{"builtin:Leaf", ""}, MaterialRef{"builtin:Wood", ""}};
        world.Frame(1.0f / 60.0f);
    }
    World world;
    std::vector<GameObject*> trees;
    GameObject* combined = nullptr;
};

TEST_F(CombineDrawTest, TwoDrawCallsAndTheSamePixels) {
    FrameReport separate_report, merged_report;
    // Has to be taken before the combiner exists, since it is the reference for the merged
    // picture.
    const Picture separate = Render(world, &separate_report);
    // The first frame: the renderer has not merged the still trees itself yet.
    EXPECT_EQ(separate_report.scene_draw_calls, 1 + 1 + 24) << "sky, ground, two parts per tree";

    GameObject* o = world.CreateObject("Combiner");
    auto* c = o->AddComponent<CombineChildrenNew>();
    for (GameObject* t : trees) c->treesArray.emplace_back(t);
    c->combinedObj.Reset(combined);
    // The combiner received its trees and target only after it was added, so this frame is where
    // it can merge them.
    world.Frame(1.0f / 60.0f);

    const Picture merged = Render(world, &merged_report);
    // One call for each material of the merged mesh replaces the 24 separate ones.
    EXPECT_EQ(merged_report.scene_draw_calls, 1 + 1 + 2) << "sky, ground, leaves and wood";
    // Equal counts show that no part was lost and that the original trees are not drawn a second
    // time beneath the merged ones, which the picture alone might hide.
    EXPECT_EQ(merged_report.triangles, separate_report.triangles);
    EXPECT_TRUE(Alike(separate, merged));
}

}  // namespace
}  // namespace ym::test
