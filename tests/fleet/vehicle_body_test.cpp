// The vehicles' bodies: shaped parts merged into one mesh of two sub-meshes
// (paint and lamps), checked when a file loads; and the garage's showcase,
// which shows a vehicle prefab's look without anything that drives.
#include <algorithm>
#include <string>
#include <vector>

#include "drive/drive_fixture.h"
#include "engine/drive/vehicle_body.h"
#include "engine/drive/vehicle_showcase.h"
#include "engine/render/material.h"
#include "fleet_table.h"
#include "platform/render.h"

namespace ym::test {
namespace {

// Leaves position, rotation, bevel, taper and lamp at BodyPart's defaults, so a test sets just the
// property it examines. The default colour is well-formed, which keeps a refusal test from failing
// on colour by accident.
BodyPart Part(const char* shape, Vec3 size, const char* colour = "#C8322B") {
    BodyPart p;
    p.shape = shape;
    p.size = size;
    p.color = colour;
    return p;
}

// The extent of a sub-mesh's vertices.
struct Extent {
    // Starts inside out, so the first vertex replaces both ends. A sub-mesh without indices stays
    // that way, with low above high.
    Vec3 low{1e9f}, high{-1e9f};
};
Extent ExtentOf(const Mesh& m, size_t submesh) {
    Extent e;
    // Goes through the sub-mesh's indices, because the vertex array is shared by both sub-meshes.
    // A vertex met several times does no harm to a minimum or maximum.
    for (uint32_t i : m.submeshes[submesh]) {
        e.low = glm::min(e.low, m.vertices[i]);
        e.high = glm::max(e.high, m.vertices[i]);
    }
    return e;
}

TEST(VehicleBody, PaintedPartsAndLampsGoToTheirOwnSubMeshesInTheirColours) {
    BodyPart cab = Part("box", {2, 1, 1}), tank = Part("cylinder", {1, 3, 1}, "#3D7FB8"), lamp = Part("box", {0.3f, 0.2f, 0.05f});
    tank.position = {0, 2, -2};
    // The quarter turn about x swings the 3 m height onto z. Centred on z = -2, the tank then
    // reaches from -3.5 to -0.5.
    tank.rotation = {90, 0, 0};  // lying along z
    lamp.position = {0, 0, 0.55f};
    lamp.lamp = true;
    const auto mesh = VehicleBody::Build({cab, tank, lamp});
    ASSERT_EQ(mesh->submeshes.size(), 2u);
    ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    EXPECT_GT(mesh->submeshes[0].size(), 0u);
    EXPECT_EQ(mesh->submeshes[1].size(), 12u * 3) << "a plain box lamp: six faces of two triangles";
    const Extent lamps = ExtentOf(*mesh, 1);
    // The lamp's centre at 0.55 plus half its 0.05 depth gives 0.575; half its 0.3 width gives
    // -0.15 on x.
    EXPECT_NEAR(lamps.high.z, 0.575f, 1e-5f);
    EXPECT_NEAR(lamps.low.x, -0.15f, 1e-5f);
    // The tank lies along z, 3 m long, and wears its own colour (linear).
    const Vec4 blue = *ParseHexColor("#3D7FB8");
    // The tank's vertices are picked out by exact colour, which works because the cab and the lamp
    // keep the default one. With no match the start values remain and both checks below fail.
    float tank_low = 1e9f, tank_high = -1e9f;
    for (size_t i = 0; i < mesh->vertices.size(); ++i)
        if (mesh->colors[i] == blue) tank_low = std::min(tank_low, mesh->vertices[i].z), tank_high = std::max(tank_high, mesh->vertices[i].z);
    EXPECT_NEAR(tank_low, -3.5f, 1e-4f);
    EXPECT_NEAR(tank_high, -0.5f, 1e-4f);
}

TEST(VehicleBody, ABevelRoundsTheEdgesWithinTheBoxAndATaperNarrowsAndShiftsTheTop) {
    BodyPart box = Part("box", {2, 1, 4});
    box.bevel = 0.1f;
    const auto bevelled = VehicleBody::Build({box});
    const Extent e = ExtentOf(*bevelled, 0);
    EXPECT_NEAR(e.high.x, 1.0f, 1e-5f);
    EXPECT_NEAR(e.low.z, -2.0f, 1e-5f);
    // Half the size is 1, 0.5 and 2. Vertices may still reach one or two of those limits; only all
    // three together would be an uncut corner.
    for (const Vec3& v : bevelled->vertices)  // a corner is cut: no vertex at the box's own corner
        EXPECT_FALSE(std::abs(v.x) > 0.999f && std::abs(v.y) > 0.499f && std::abs(v.z) > 1.999f);

    BodyPart lean = Part("box", {2, 1, 4});
    // In order: width factor, length factor and shift along z. The top's half length becomes 2 *
    // 0.75 = 1.5 around z = -0.5, so its ends lie at 1.0 and -2.0.
    lean.taper = {0.5f, 0.75f, -0.5f};
    const auto tapered = VehicleBody::Build({lean});
    for (size_t i = 0; i < tapered->vertices.size(); ++i) {
        const Vec3& v = tapered->vertices[i];
        // Only the top, at y = 0.5, is examined; the bottom keeps its full size.
        if (v.y < 0.49f) continue;
        EXPECT_NEAR(std::abs(v.x), 0.5f, 1e-5f) << "the top is half as wide";
        EXPECT_NEAR(v.z, v.z > -0.5f ? 1.0f : -2.0f, 1e-5f) << "three quarters as long, half a metre back";
        // The side faces lean in, so their normals tilt up.
        const Vec3& n = tapered->normals[i];
        // Picks the side faces. They lean in 0.5 over a height of 1, so the normal is about (0.89,
        // 0.45, 0), well above the 0.3 asked for.
        if (std::abs(n.x) > 0.5f) {
            EXPECT_GT(n.y, 0.3f);
        }
    }
}

TEST(VehicleBody, BodiesWithTheSamePartsShareOneMesh) {
    const std::vector<BodyPart> parts = {Part("sphere", {1, 2, 1}), Part("box", {1, 1, 1})};
    const auto a = VehicleBody::Build(parts), b = VehicleBody::Build(parts);
    // Compares the meshes' identity, not their contents. The list below holds just one of the two
    // parts and must get a mesh of its own.
    EXPECT_EQ(a, b);
    EXPECT_NE(VehicleBody::Build({Part("box", {1, 1, 1})}), a);
}

TEST(VehicleBody, APartThatCannotBeBuiltIsRefusedWithTheReason) {
    struct Case {
        BodyPart part;
        const char* reason;
    };
    // Half of the thinnest side, 0.2, is exactly the bevel of 0.1, so this tests that the limit
    // itself is refused.
    BodyPart fat = Part("box", {1, 0.2f, 1});
    fat.bevel = 0.1f;
    BodyPart flat = Part("box", {1, 1, 1});
    flat.taper = {0, 1, 0};
    const Case cases[] = {
        {Part("cone", {1, 1, 1}), "unknown shape 'cone'"},
        {Part("box", {1, 1, 1}, "red"), "color 'red' is not #RRGGBB"},
        {Part("box", {1, 0, 1}), "size must be above 0"},
        {fat, "bevel must be at least 0 and less than half"},
        {flat, "taper's width and length factors must be above 0"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(VehicleBody::CheckPart(c.part, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The counterpart of the refusals: a plain part passes, with a fresh string so no earlier
    // reason shows up in the message.
    std::string error;
    EXPECT_TRUE(VehicleBody::CheckPart(Part("cylinder", {1, 1, 1}), error)) << error;
}

class ShowcaseTest : public DriveTest {};

// Every vehicle of the table: the showcase holds the prefab's body, wheels
// and lights, and nothing that drives, collides, sounds or ends a level.
TEST_F(ShowcaseTest, ShowsEachVehiclesLookAndNothingThatDrives) {
    std::vector<const fleet::VehicleRow*> rows;
    for (const auto& r : fleet::kTractors) rows.push_back(&r);
    for (const auto& r : fleet::kTrucks) rows.push_back(&r);
    for (const fleet::VehicleRow* row : rows) {
        const std::string path = std::string("prefabs/") + row->file + ".json";
        SCOPED_TRACE(path);
        // Counted anew for each vehicle, before its stand exists.
        const size_t bodies = physics->body_count(), colliders = physics->collider_count();
        std::string error;
        GameObject* stand = world.CreateObject("Stand");
        // The stand is inactive while the component is added, so the prefab is already assigned
        // when the stand turns active.
        stand->SetActive(false);
        auto* showcase = stand->AddComponent<VehicleShowcase>();
        showcase->vehicle = LoadPrefab(YM_CONTENT_DIR, path, error);
        ASSERT_TRUE(showcase->vehicle) << error;
        stand->SetActive(true);
        world.Frame(1.0f / 60.0f);
        ASSERT_NE(showcase->model(), nullptr);
        // Has to come before MakeVehicle, whose vehicle brings physics of its own and would raise
        // the counts.
        EXPECT_EQ(physics->body_count(), bodies);
        EXPECT_EQ(physics->collider_count(), colliders);

        GameObject* driven = MakeVehicle(path.c_str(), Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(driven, nullptr);
        world.Frame(1.0f / 60.0f);
        // Lists object name and first material path per renderer; comparing the lists also
        // compares their number and order.
        auto look = [](const GameObject& root) {
            std::vector<std::string> out;
            for (const MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true))
                out.push_back(r->gameObject().name() + " " + r->materials[0].path);
            return out;
        };
        EXPECT_EQ(look(*showcase->model()), look(*driven)) << "the same parts as the vehicle a level spawns";
        const VehicleBody* shown = showcase->model()->GetComponentInChildren<VehicleBody>();
        ASSERT_NE(shown, nullptr);
        const MeshFilter* filter = shown->GetComponent<MeshFilter>();
        // The very same mesh, not just an equal one: the showcase and the driven vehicle share
        // what Build returned for their parts.
        EXPECT_EQ(filter->shared_mesh(), driven->GetComponentInChildren<VehicleBody>()->GetComponent<MeshFilter>()->shared_mesh());
        for (const Component* c : showcase->model()->GetComponentsInChildren<Component>(true)) {
            const bool drawn = dynamic_cast<const MeshFilter*>(c) || dynamic_cast<const Renderer*>(c) ||
                               dynamic_cast<const VehicleBody*>(c);
            // A component that draws nothing may still be listed, provided it is no longer alive.
            EXPECT_TRUE(drawn || !c->alive()) << "left on the showcase: " << c->gameObject().name();
        }
        Destroy(driven);
        Destroy(stand);
        world.Frame(1.0f / 60.0f);
    }
}

}  // namespace
}  // namespace ym::test
