// Still objects merged into a few draws until one moves; the quality levels,
// followed from the saved key, all drawing the small scene as it should look.
#include "engine/scene/content_library.h"
#include "platform/camera.h"
#include "platform/prefs_store.h"
#include "platform/render.h"
#include "engine/render/gl/still_batcher.h"
#include "render_fixture.h"

namespace ym::test {
namespace {

// Ten equal red boxes in a row before a fixed camera, built in code so that the draw and triangle
// counts can be worked out by hand.
struct StillBatchTest : RenderTest {
    void SetUp() override {
        world.app().screen_width = 320;
        world.app().screen_height = 180;
        world.NewScene("Posts");
        GameObject* cam = world.CreateObject("Main Camera");
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        cam->transform().SetPositionAndRotation(Vec3(0, 3, -12), math::Euler(10, 0, 0));
        for (int i = 0; i < 10; ++i) {
            GameObject* post = world.CreateObject("Post");
            // x runs from -9 to 9 in steps of 2, which puts posts 0 to 4 left of x = 0 and posts 5
            // to 9 right of it, with no centre on the boundary.
            post->transform().set_position(Vec3(-9.0f + 2.0f * i, 1, 4));
            post->AddComponent<MeshFilter>()->mesh.path = "builtin:box";
            post->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:#D03020", ""});
            posts.push_back(post);
        }
        world.Frame(1.0f / 60.0f);
    }
    World world;
    std::vector<GameObject*> posts;
};

TEST_F(StillBatchTest, StillPostsAreMergedAndAMovedOneIsDrawnByItselfWhereItNowStands) {
    FrameReport report;
    const Picture first = Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 10 + 1) << "not yet settled: each post, then the sky";
    // Starts at 1 because the render above was the first. After kSettleFrames renders in all, the
    // next one is expected to show the merged draws. No world frame runs in between, so the
    // settling has to be counted in renders.
    for (long f = 1; f < gl::StillBatcher::kSettleFrames; ++f) Render(world, &report);
    const Picture still = Render(world, &report);
    // The row straddles x = 0, a patch boundary.
    EXPECT_EQ(report.scene_draw_calls, 2 + 1) << "the posts merged in their two patches, then the sky";
    // A box is 12 triangles, two on each of six faces. Merging changes the number of draws and not
    // the number of triangles.
    EXPECT_EQ(report.triangles, 10 * 12);
    EXPECT_TRUE(Alike(first, still));

    // Post 0 leaves four posts in the left patch and five in the right, so both patches still need
    // a draw: 2 + 1 + 1 = 4 with the moved post and the sky.
    posts[0]->transform().set_position(Vec3(-9, 1, 4) + Vec3(0, 2.5f, 0));  // lifted
    world.Frame(1.0f / 60.0f);
    const Picture moved = Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 2 + 1 + 1) << "the rest merged again, the moved one, the sky";
    EXPECT_EQ(report.triangles, 10 * 12);
    EXPECT_FALSE(Alike(still, moved)) << "the merged mesh must not keep the post where it stood";

    // Drawn by itself until it has stood still long enough again.
    world.Frame(1.0f / 60.0f);
    Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 2 + 1 + 1);

    // Post 5 stands at x = 1, in the right patch, and has not moved before. The nine boxes left,
    // 108 triangles, include the lifted one that is still drawn by itself.
    posts[5]->SetActive(false);
    world.Frame(1.0f / 60.0f);
    Render(world, &report);
    EXPECT_EQ(report.triangles, 9 * 12) << "a post switched off leaves the merged mesh";
}

TEST_F(StillBatchTest, PlainColoursShareTheirPatchsDrawAndAColourSwapShows) {
    const char* colours[] = {"builtin:#D03020", "builtin:#2060D0", "builtin:grass", "builtin:yellow", "builtin:white"};
    // With i % 5, posts 0 to 4 take the five colours once and posts 5 to 9 take them again, so
    // each patch holds all five. Were draws split by colour, the settled count would be ten for
    // the posts instead of two.
    for (int i = 0; i < 10; ++i) posts[i]->GetComponent<MeshRenderer>()->materials[0].path = colours[i % 5];
    // A glowing post keeps its own material (and draw).
    GameObject* lamp = world.CreateObject("Lamp");
    // At x = 3 the lamp shares the right patch with posts 5 to 9, so its separate draw comes from
    // its material and not from its place.
    lamp->transform().set_position(Vec3(3, 3, 4));
    lamp->AddComponent<MeshFilter>()->mesh.path = "builtin:box";
    lamp->AddComponent<MeshRenderer>()->materials.push_back(
        MaterialRef{"materials/Lamp.json", std::string(YM_CONTENT_DIR) + "/materials/headlight.json"});
    world.Frame(1.0f / 60.0f);
    FrameReport report;
    const Picture first = Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 11 + 1);
    for (long f = 1; f < gl::StillBatcher::kSettleFrames; ++f) Render(world, &report);
    const Picture still = Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 2 + 1 + 1) << "one draw per patch for five colours, the lamp, the sky";
    EXPECT_TRUE(Alike(first, still)) << "each post keeps its colour in the merged mesh";

    // Only the material path changes; the post stays where it was. A merged mesh rebuilt only on
    // movement would still show the old colour here.
    posts[2]->GetComponent<MeshRenderer>()->materials[0].path = "builtin:dark";
    world.Frame(1.0f / 60.0f);
    const Picture swapped = Render(world, &report);
    EXPECT_FALSE(Alike(still, swapped)) << "the merged mesh must show the post's new colour";
}

TEST_F(StillBatchTest, FarAwayAPatchDropsItsSmallPartsThatWouldBeUnderAPixel) {
    // Each post gets a small stud in front of it, in the same patch and colour.
    for (GameObject* post : posts) {
        // Studs are root objects, not children of their posts, so the stretch of the post to three
        // times its height below leaves their size and place alone.
        GameObject* stud = world.CreateObject("Stud");
        stud->transform().set_position(post->transform().position() + Vec3(0, -0.3f, -0.7f));
        stud->transform().set_local_scale(Vec3(0.2f));
        stud->AddComponent<MeshFilter>()->mesh.path = "builtin:box";
        stud->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:#D03020", ""});
        post->transform().set_local_scale(Vec3(1, 3, 1));
    }
    GameObject* cam = world.FindRoot("Main Camera");
    FrameReport report;
    // Runs kSettleFrames + 1 times, so the last report is the first one expected to show merged
    // draws.
    for (long f = 0; f <= gl::StillBatcher::kSettleFrames; ++f) {
        world.Frame(1.0f / 60.0f);
        Render(world, &report);
    }
    EXPECT_EQ(report.scene_draw_calls, 2 + 1);
    EXPECT_EQ(report.triangles, 20 * 12) << "near: posts and studs";

    struct Case { float back; long triangles; const char* what; };
    const Case cases[] = {
        {80.0f, 20 * 12, "studs still a few pixels: drawn"},
        {250.0f, 10 * 12, "studs under a pixel: the far meshes, posts only"},
    };
    for (const Case& c : cases) {
        // The posts stand at z = 4, so the camera ends up c.back units in front of them, at z =
        // -76 and then -246. Moving the camera does not unsettle the posts, so no new settling
        // loop is needed.
        cam->transform().set_position(Vec3(0, 3, 4.0f - c.back));
        world.Frame(1.0f / 60.0f);
        Render(world, &report);
        EXPECT_EQ(report.triangles, c.triangles) << c.what;
        // The far meshes save triangles, not draws: each patch is still one draw, plus the sky.
        EXPECT_EQ(report.scene_draw_calls, 2 + 1) << c.what;
    }
}

TEST_F(StillBatchTest, PartsFixedOnAMovingRootAreOneDrawThatFollowsIt) {
    // With the posts off, the counts below come from the cart's parts and the sky alone.
    for (GameObject* post : posts) post->SetActive(false);
    GameObject* cart = world.CreateObject("Cart");
    for (int i = 0; i < 4; ++i) {
        GameObject* part = world.CreateObject("Part", &cart->transform());
        part->transform().set_local_position(Vec3(-1.5f + i, 0.5f, 0));
        part->AddComponent<MeshFilter>()->mesh.path = "builtin:box";
        part->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:#2060D0", ""});
    }
    FrameReport report;
    Picture first;
    for (long f = 0; f <= gl::StillBatcher::kSettleFrames + 1; ++f) {
        // The cart moves 0.1 along x before each render, so no part ever stands still in the
        // world. Only their places relative to the root stay fixed, and the settling has to go by
        // those for the parts to merge.
        cart->transform().set_position(Vec3(-4.0f + 0.1f * static_cast<float>(f), 0, 2));
        world.Frame(1.0f / 60.0f);
        const Picture p = Render(world, &report);
        if (f == 0) {
            EXPECT_EQ(report.scene_draw_calls, 4 + 1);
            first = p;
        }
    }
    EXPECT_EQ(report.scene_draw_calls, 1 + 1) << "the cart's parts merged, then the sky";
    EXPECT_EQ(report.triangles, 4 * 12);
    EXPECT_FALSE(Alike(first, Render(world))) << "the merged cart is drawn where the cart now is";

    // Drawn where the cart stands: the same picture as the parts drawn one by one there.
    GameObject* twin = world.CreateObject("Twin");
    twin->transform().set_position(cart->transform().position());
    // The twin repeats the parts' local positions under a root at the cart's position. Being new,
    // its parts have not settled and are drawn singly, which gives the unmerged picture to compare
    // with.
    for (GameObject* part : cart->transform().children()) {
        const Transform* t = &part->transform();
        GameObject* copy = world.CreateObject("Part", &twin->transform());
        copy->transform().set_local_position(t->local_position());
        copy->AddComponent<MeshFilter>()->mesh.path = "builtin:box";
        copy->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:#2060D0", ""});
    }
    const Picture merged = Render(world);
    // Switching the cart off leaves the twin's four boxes and the sky, hence the five draws
    // expected below.
    cart->SetActive(false);
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(Alike(merged, Render(world, &report)));
    EXPECT_EQ(report.scene_draw_calls, 4 + 1) << "the twin, not yet settled";
}

struct QualityTest : RenderTest {
    void SetUp() override { OpenFixtureScene(world, "RenderSmall", 480, 270); }
    // The renderer is shared by the whole test binary, so a level left behind would change what
    // later image tests draw.
    void TearDown() override { renderer().set_quality(RenderQuality::High); }
    // Does what Render does but with the third option set as well. With it the renderer takes its
    // level from the saved key, or times frames to choose one when no key is there.
    Picture RenderFollowing(FrameReport* report = nullptr) {
        const int w = world.app().screen_width, h = world.app().screen_height;
        gl::OffscreenTarget target(w, h);
        const FrameReport& r = renderer().Render(world, target.framebuffer(), w, h, {false, true, true});
        if (report) *report = r;
        return {w, h, target.ReadPixels()};
    }
    World world;
};

TEST_F(QualityTest, EveryLevelFollowsTheSavedKeyAndDrawsTheSceneAlike) {
    Picture golden;
    ASSERT_TRUE(LoadPng(std::string(YM_GOLDEN_DIR) + "/small_scene.png", golden));
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High}) {
        // Saving the key is all that is done to switch levels; the single render after it must
        // already use the new one.
        SaveQuality(PrefsStore::Of(world), q);
        FrameReport report;
        const Picture image = RenderFollowing(&report);
        EXPECT_EQ(renderer().quality(), q) << QualityName(q);
        // Checks only whether multisampling is on, since a GL driver may grant another sample
        // count than the one asked for.
        EXPECT_EQ(renderer().samples() > 0, DetailOf(q).msaa_samples > 0) << QualityName(q);
        EXPECT_EQ(image.width, 480) << "every level draws at the full size";
        EXPECT_GT(report.shadow_draw_calls, 0) << QualityName(q);
        // Without multisampling the edges step; the rest must match.
        const ImageDifference d = Compare(image, golden);
        // Looser than Alike: of 129600 pixels, 3888 may differ by more than kSmall and 1296 by
        // more than kLarge, where Alike allows 1296 and 259.
        EXPECT_GE(d.within_small, 0.97) << QualityName(q);
        EXPECT_LE(d.beyond_large, 0.01) << QualityName(q);
    }
}

TEST_F(QualityTest, TheFirstFramesWithoutASavedLevelChooseOneAndTheKeyKeepsIt) {
    ASSERT_FALSE(SavedQuality(PrefsStore::Of(world)));
    // Stops one render short of kFramesNeeded, so the single render after the check is the one
    // that must save the choice.
    for (int i = 0; i < QualityChooser::kFramesNeeded - 1; ++i) RenderFollowing();
    EXPECT_FALSE(SavedQuality(PrefsStore::Of(world))) << "not before enough frames were timed";
    RenderFollowing();
    const auto saved = SavedQuality(PrefsStore::Of(world));
    ASSERT_TRUE(saved) << "the choice is kept under " << kQualityKey;
    // The level chosen depends on how fast the machine draws, so the test asks only that the
    // renderer and the key agree.
    EXPECT_EQ(renderer().quality(), *saved);
}

TEST_F(QualityTest, APlayersChoiceIsNeverOverwritten) {
    PrefsStore::Of(world).SetString(kQualityKey, "low");
    // Goes two renders past the count at which a choice would be saved, so a chooser that ignored
    // the key would have replaced it by then.
    for (int i = 0; i < QualityChooser::kFramesNeeded + 2; ++i) RenderFollowing();
    EXPECT_EQ(PrefsStore::Of(world).GetString(kQualityKey), "low");
    EXPECT_EQ(renderer().quality(), RenderQuality::Low);
}

}  // namespace
}  // namespace ym::test
