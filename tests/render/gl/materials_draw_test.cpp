// Textures, emission and vertex colours reach the screen.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/camera.h"
#include "platform/render.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

namespace ym::test {
namespace {

struct MaterialsDrawTest : RenderTest {
    void SetUp() override {
        dir = folder.path();
        world.app().screen_width = 200;
        world.app().screen_height = 100;
        world.NewScene("Swatches");
        GameObject* cam = world.CreateObject("Main Camera");
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        // Looking along +z from here, the camera faces the walls, which stand at the origin.
        cam->transform().set_position(Vec3(0, 0, -10));
        GameObject* sun = world.CreateObject("Sun");
        sun->transform().set_rotation(math::Euler(20, 10, 0));
        sun->AddComponent<Light>()->shadows = false;
    }
    // A 10 m square facing the camera, covering the view.
    MeshFilter* Wall(const std::string& material_path, const std::string& file) {
        // Returns the mesh filter so that a test can swap the mesh or reach the object's other
        // components.
        GameObject* o = world.CreateObject("Wall");
        // The built-in plane lies flat facing up; this turn stands it upright with its face
        // towards the camera.
        o->transform().set_rotation(math::Euler(-90, 0, 0));
        o->transform().set_local_scale(Vec3(3, 1, 3));
        auto* f = o->AddComponent<MeshFilter>();
        f->mesh.path = "builtin:plane";
        o->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{material_path, file});
        return f;
    }
    std::string Write(const char* name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is handed on.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    World world;
    ym::test::TempDir folder{"ym-material-draw"};
    std::filesystem::path dir;
};

TEST_F(MaterialsDrawTest, ATextureShowsItsTexels) {
    // 2x1 texels: red on the left, blue on the right.
    std::string error;
    ASSERT_TRUE(gl::WritePng((dir / "split.png").string(), 2, 1, {255, 0, 0, 255, 0, 0, 255, 255}, error)) << error;
    // The material names its texture without a directory; both files are written to the same
    // folder.
    Wall("materials/Split.json", Write("Split.json", R"({"texture": "split.png"})"));
    world.Frame(1.0f / 60.0f);
    const Picture p = Render(world);
    // Sampled well inside each half of the 200-pixel-wide picture, away from the seam at 100.
    // Channels are compared with each other because lighting changes their absolute values.
    const uint8_t* left = p.at(40, 50);
    const uint8_t* right = p.at(160, 50);
    EXPECT_GT(left[0], left[2] + 60) << "left reads red";
    EXPECT_GT(right[2], right[0] + 60) << "right reads blue";
}

TEST_F(MaterialsDrawTest, EmissionGlowsAndVertexColoursTint) {
    // Black reflects no light, so whatever brightness appears must come from the emission.
    Wall("materials/Lamp.json", Write("Lamp.json", R"({"color": "#000000", "emission": "#FFFFFF"})"));
    world.Frame(1.0f / 60.0f);
    const Picture lamp = Render(world);
    for (int c = 0; c < 3; ++c) EXPECT_GE(lamp.at(100, 50)[c], 250) << "a black lamp glows white";

    Destroy(world.FindRoot("Wall"));
    // Lets the destroyed wall go before another with the same name takes its place.
    world.Frame(1.0f / 60.0f);
    MeshFilter* f = Wall("builtin:vertexcolor", "");
    // A copy, so the colours are not painted onto the built-in plane that other objects use.
    auto painted = std::make_shared<Mesh>(*BuiltinMesh("plane"));
    // One colour for each vertex, so the array must be as long as the vertex array.
    painted->colors.assign(painted->vertices.size(), Vec4(0.05f, 0.8f, 0.05f, 1));
    f->set_shared_mesh(painted);
    world.Frame(1.0f / 60.0f);
    const Picture painted_wall = Render(world);
    const uint8_t* px = painted_wall.at(100, 50);
    EXPECT_GT(px[1], px[0] + 60);
    EXPECT_GT(px[1], px[2] + 60);
}

TEST_F(MaterialsDrawTest, WaterMovesWithGameTimeAndOtherGroundStaysStill) {
    // Looking down onto a floor of each material in turn, over a second of game time.
    world.FindRoot("Main Camera")->transform().SetPositionAndRotation(Vec3(0, 6, -6), math::Euler(45, 0, 0));
    GameObject* sun = world.FindRoot("Sun");
    sun->transform().set_rotation(math::Euler(35, 0, 0));  // towards the camera: a glint off the ripples
    MeshFilter* floor = Wall("builtin:water", "");
    // The identity rotation (w comes first) undoes the upright turn made by Wall and lays the
    // plane flat as a floor.
    floor->transform().set_rotation(Quat(1, 0, 0, 0));
    auto* renderer = floor->GetComponent<MeshRenderer>();
    struct Case { const char* material; bool moves; };
    for (const Case& c : {Case{"builtin:water", true}, Case{"builtin:grass", false}, Case{"builtin:blue", false}}) {
        // The same floor is reused, so the material is the only thing that differs between rounds.
        renderer->materials[0].path = c.material;
        world.Frame(1.0f / 60.0f);
        const Picture before = Render(world);
        // No frame runs between these two renders, so drawing by itself must not advance the
        // water.
        EXPECT_EQ(before.rgba, Render(world).rgba) << c.material << ": the same game time draws the same picture";
        // Thirty frames of 1/30 s add up to the one second of game time.
        for (int f = 0; f < 30; ++f) world.Frame(1.0f / 30.0f);
        EXPECT_EQ(Alike(before, Render(world)), !c.moves) << c.material;
    }
}

// Blending mixes the colour only: what a translucent draw covers stays opaque
// in the frame, so a screenshot (or a window that shows the frame's alpha)
// has no see-through holes where dust or a bay's marking lies.
TEST_F(MaterialsDrawTest, ATranslucentDrawLeavesTheFrameOpaque) {
    Wall("builtin:#2050C0", "");
    GameObject* front = world.CreateObject("Glass");
    // At z = -2 the glass stands between the camera at -10 and the wall at 0.
    front->transform().set_position(Vec3(0, 0, -2));
    front->transform().set_rotation(math::Euler(-90, 0, 0));
    front->transform().set_local_scale(Vec3(3, 1, 3));
    front->AddComponent<MeshFilter>()->mesh.path = "builtin:plane";
    // The last two digits are the opacity: B0 is 176 of 255, about 0.69, so roughly a third of the
    // wall's blue still comes through.
    front->AddComponent<MeshRenderer>()->materials.push_back(MaterialRef{"builtin:#FF0000B0", ""});
    world.Frame(1.0f / 60.0f);
    const Picture p = Render(world);
    const uint8_t* px = p.at(100, 50);
    EXPECT_GT(px[0], px[2]) << "the red glass tints the blue wall";
    // Blending alpha like the colours would leave 0.69 * 0.69 + 0.31 * 1, about 0.79 or 200 of
    // 255, so a full 255 shows that the frame's alpha was left alone.
    EXPECT_EQ(px[3], 255) << "and the frame stays opaque there";
}

}  // namespace
}  // namespace ym::test
