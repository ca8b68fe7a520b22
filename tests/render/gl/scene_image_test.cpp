// A small scene drawn offscreen: not blank, like its golden image, one draw
// call per mesh, and renderers that switch off.
#include <cstdlib>
#include <set>

#include "engine/scene/content_library.h"
#include "platform/render.h"
#include "render_fixture.h"

namespace ym::test {
namespace {

// The golden image has to have this size too, as Compare rejects any mismatch; changing it means
// writing the golden again.
constexpr int kWidth = 480, kHeight = 270;

struct SceneImageTest : RenderTest {
    void SetUp() override { OpenFixtureScene(world, "RenderSmall", kWidth, kHeight); }
    World world;
};

TEST_F(SceneImageTest, MatchesTheGoldenImageWithinTheTolerance) {
    const Picture image = Render(world);
    std::set<uint32_t> colours;
    // Packs red, green and blue into one number, so (255, 128, 0) becomes 0xFF8000, and leaves
    // alpha out. Counting distinct colours catches a blank or flat picture before it can be
    // compared or saved as the golden.
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        colours.insert(uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 | image.rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "sky, ground, six shapes and their shading";

    const std::string golden_path = std::string(YM_GOLDEN_DIR) + "/small_scene.png";
    // Setting the variable to anything rewrites the golden and skips the test, so that run
    // compares nothing.
    if (std::getenv("YM_UPDATE_GOLDEN")) {
        ASSERT_TRUE(SavePng(golden_path, image));
        GTEST_SKIP() << "wrote " << golden_path;
    }
    Picture golden;
    ASSERT_TRUE(LoadPng(golden_path, golden)) << golden_path;
    EXPECT_TRUE(Alike(image, golden));

    // The tolerance still sees a real change: the ball a little to the side.
    world.FindRoot("Ball")->transform().Translate(Vec3(0.6f, 0, 0), Space::World);
    // No frame runs after the move, so Render has to pick up the changed transform by itself.
    EXPECT_FALSE(Alike(Render(world), golden));
}

TEST_F(SceneImageTest, OneDrawCallPerMeshAndEveryTriangleCounted) {
    FrameReport report;
    Render(world, &report);
    long triangles = 0;
    for (const char* shape : {"plane", "box", "sphere", "cylinder", "roundedbox", "capsule"})
        triangles += static_cast<long>(BuiltinMesh(shape)->triangle_count());
    EXPECT_EQ(report.triangles, triangles);
    EXPECT_EQ(report.scene_draw_calls, 1 + 6) << "the sky, then one per mesh";
    // The ground plane casts none: nothing in view lies below its top, the
    // only place its shadow could fall.
    EXPECT_EQ(report.shadow_draw_calls, 5);

    const Picture before = Render(world);
    world.FindRoot("Ball")->GetComponent<MeshRenderer>()->set_enabled(false);
    const Picture after = Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 1 + 5) << "a disabled renderer draws nothing";
    EXPECT_FALSE(Alike(before, after));

    // Turned away, the camera draws only the sky, and with nothing in view to
    // receive a shadow no shadow map is drawn either.
    world.FindRoot("Main Camera")->transform().SetPositionAndRotation(Vec3(0, 4, -40), math::Euler(-20, 180, 0));
    Render(world, &report);
    EXPECT_EQ(report.scene_draw_calls, 1);
    EXPECT_EQ(report.triangles, 0);
    EXPECT_EQ(report.shadow_draw_calls, 0);
}

}  // namespace
}  // namespace ym::test
