// Built-in shapes, mesh merging and material names and files: the data side
// of drawing, checked without GL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/render/material.h"
#include "platform/render.h"
#include "support/temp_dir.h"

using namespace ym;

namespace {

TEST(BuiltinMeshes, ATreeOfCrownAndTrunkIsLowPoly) {
    // The levels stand hundreds of trees; each costs its triangles in every pass.
    const size_t tree = BuiltinMesh("builtin:crown")->triangle_count() + BuiltinMesh("builtin:trunk")->triangle_count();
    // The crown alone must have at least 64 of these triangles (checked next), which leaves the
    // trunk 56 at most.
    EXPECT_LE(tree, 120u);
    EXPECT_GE(BuiltinMesh("builtin:crown")->triangle_count(), 64u) << "still round enough to read as a crown";
}

// Each triangle's winding is compared with the normals stored at its corners: the order of the
// corners gives one direction, the normals another, and the two must lie on the same side.
TEST(BuiltinMeshes, EveryTriangleFacesOutwardWithUnitNormals) {
    // Back faces are culled, so a triangle wound the wrong way would vanish.
    for (const char* shape : {"box", "roundedbox", "plane", "sphere", "cylinder", "capsule", "crown", "trunk", "wheel", "tractorwheel", "countryside"}) {
        auto mesh = BuiltinMesh(std::string("builtin:") + shape);
        ASSERT_TRUE(mesh) << shape;
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size()) << shape;
        // at() throws when a mesh has no sub-mesh at all, so that case fails the test instead of
        // reading a bad reference.
        const auto& idx = mesh->submeshes.at(0);
        ASSERT_FALSE(idx.empty()) << shape;
        int wrong = 0;
        // Three indices make one triangle, so the list's length must be a multiple of three for
        // the reads at i + 1 and i + 2 to stay inside it.
        for (size_t i = 0; i < idx.size(); i += 3) {
            const Vec3 a = mesh->vertices[idx[i]], b = mesh->vertices[idx[i + 1]], c = mesh->vertices[idx[i + 2]];
            // Corners in counter-clockwise order give a vector towards the viewer: (0,0,0),
            // (1,0,0), (0,1,0) gives (0,0,1). Swapping two corners turns it round.
            const Vec3 face = glm::cross(b - a, c - a);
            // The sum is not normalised because only the sign of the dot product is used. Adding
            // all three corners matters on round shapes, where each corner has its own normal.
            const Vec3 n = mesh->normals[idx[i]] + mesh->normals[idx[i + 1]] + mesh->normals[idx[i + 2]];
            // The cross product's length is twice the triangle's area. A triangle with no area,
            // such as one whose corners coincide at a pole, has no direction to judge and is
            // passed over.
            if (glm::length(face) > 1e-9f && glm::dot(face, n) <= 0.0f) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << shape;
        for (const Vec3& n : mesh->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f) << shape;
    }
    // An unknown name gives null rather than some default shape, so callers have to test the
    // result.
    EXPECT_EQ(BuiltinMesh("builtin:teapot"), nullptr);
    // This compares the pointers, not the geometry: a name without the prefix and an alias of the
    // shape must both lead to the same mesh object.
    EXPECT_EQ(BuiltinMesh("cube"), BuiltinMesh("builtin:box")) << "one shared copy per shape";
}

TEST(BuiltinMeshes, WheelsShowTheirTreadAndRimInOneColouredMesh) {
    // A wheel is one draw: its tyre, rim and hub are told apart by vertex colour,
    // and its tread stands out of the groove radius so the turning shows.
    for (const char* shape : {"wheel", "tractorwheel"}) {
        auto mesh = BuiltinMesh(std::string("builtin:") + shape);
        ASSERT_TRUE(mesh) << shape;
        ASSERT_EQ(mesh->colors.size(), mesh->vertices.size()) << shape;
        // The starting values lie outside the expected range, so the first tread vertex replaces
        // both. If no vertex passed the filter, outer would stay 0 and the check against 0.5 would
        // fail.
        float outer = 0.0f, inner = 1.0f;
        for (size_t i = 0; i < mesh->vertices.size(); ++i)
            if (std::fabs(mesh->normals[i].y) < 0.5f) {  // the tread, not the two faces
                // The wheel's axle is the y axis, so the distance from it uses x and z only.
                const float r = std::hypot(mesh->vertices[i].x, mesh->vertices[i].z);
                outer = std::max(outer, r);
                inner = std::min(inner, r);
            }
        EXPECT_NEAR(outer, 0.5f, 1e-4f) << shape << " fits where the cylinder did";
        // With lugs reaching 0.5, a groove has to be more than 0.02 deep to count.
        EXPECT_LT(inner, 0.48f) << shape << " has grooves between its lugs";
        // Red alone stands for brightness here, and the extremes start reversed so that the first
        // colour sets both.
        float lightest = 0.0f, darkest = 1.0f;
        for (const Vec4& c : mesh->colors) lightest = std::max(lightest, c.r), darkest = std::min(darkest, c.r);
        EXPECT_GT(lightest - darkest, 0.4f) << shape << ": a light rim on a dark tyre";
        EXPECT_LE(mesh->triangle_count(), 800u) << shape;
    }
    EXPECT_GT(BuiltinMesh("builtin:tractorwheel")->triangle_count(), BuiltinMesh("builtin:wheel")->triangle_count())
        << "the tractor's two staggered rows of lugs";
}

TEST(BuiltinMeshes, TheCountrysideLeavesTheLevelClearAndStaysCheap) {
    // It lies under every level's ground: anything standing within 170 m of its
    // centre would poke through the level; and it is drawn in every frame.
    auto land = BuiltinMesh("builtin:countryside");
    ASSERT_TRUE(land);
    ASSERT_EQ(land->colors.size(), land->vertices.size());
    // Inside means a square, not a circle, because the larger of |x| and |z| is compared: a vertex
    // at (160, 160) counts as inside although it is about 226 m from the centre.
    int standing_inside = 0, standing_outside = 0;
    for (const Vec3& v : land->vertices) {
        // Ground that is flat or dips does not count as standing, wherever it lies; the centimetre
        // leaves room for rounding.
        if (v.y <= 0.01f) continue;
        (std::max(std::fabs(v.x), std::fabs(v.z)) < 170.0f ? standing_inside : standing_outside)++;
    }
    EXPECT_EQ(standing_inside, 0);
    // Without this lower bound, a completely flat mesh would pass the check above.
    EXPECT_GT(standing_outside, 100) << "hedges, trees and hills beyond";
    EXPECT_LE(land->triangle_count(), 8000u);
}

TEST(CombineMeshes, PlacesPartsAndKeepsOrMergesSubMeshes) {
    auto box = BuiltinMesh("box");
    // The scale of 2 gives the normals check below its point: normals put through this matrix and
    // not normalised again would come out with length 2.
    const Mat4 moved = math::TRS(Vec3(10, 0, 0), math::Euler(0, 90, 0), Vec3(2));
    // The null part sits in the middle on purpose: it must keep its slot, so that sub-mesh i still
    // belongs to part i, while adding no vertices.
    auto kept = CombineMeshes({{box, Mat4(1.0f)}, {nullptr, Mat4(1.0f)}, {box, moved}}, false);
    ASSERT_EQ(kept->submeshes.size(), 3u);
    EXPECT_TRUE(kept->submeshes[1].empty()) << "a missing part leaves its sub-mesh empty";
    EXPECT_EQ(kept->vertices.size(), 2 * box->vertices.size());
    const uint32_t first_of_second = kept->submeshes[2].front();
    EXPECT_GE(first_of_second, box->vertices.size()) << "indices of later parts are offset";
    // The same corner is looked up in the source box and moved by hand. The w of 1 makes the
    // translation apply; with 0 only the turn and the scale would.
    EXPECT_NEAR(glm::distance(kept->vertices[first_of_second], Vec3(moved * Vec4(box->vertices[box->submeshes[0][0]], 1))), 0.0f, 1e-5f);
    // The loop starts after the first box's vertices, so it looks only at the copy that was turned
    // and scaled.
    for (size_t i = box->vertices.size(); i < kept->normals.size(); ++i)
        EXPECT_NEAR(glm::length(kept->normals[i]), 1.0f, 1e-4f) << "normals stay unit under scale";
    auto merged = CombineMeshes({{box, Mat4(1.0f)}, {box, moved}}, true);
    ASSERT_EQ(merged->submeshes.size(), 1u);
    EXPECT_EQ(merged->triangle_count(), 2 * box->triangle_count());
}

TEST(Materials, NamesAsTheRendererHandsThemOut) {
    MeshRenderer r;
    // With no materials there is no last one to repeat, so the name is empty and has no suffix.
    EXPECT_EQ(r.MaterialName(), "");
    r.materials = {MaterialRef{"materials/Leaf.json", ""}, MaterialRef{"builtin:Wood", ""}};
    EXPECT_EQ(r.MaterialName(0), "Leaf (Instance)");
    EXPECT_EQ(r.MaterialName(1), "Wood (Instance)");
    EXPECT_EQ(r.MaterialName(5), "Wood (Instance)") << "the last material repeats";
}

TEST(Materials, BuiltinsAndFilesLoadAndBadOnesSayWhy) {
    const ym::test::TempDir folder("ym-materials");
    const std::filesystem::path& dir = folder.path();
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned and the loader opens it.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    std::string error;
    auto grass = LoadMaterial("builtin:grass", "", error);
    ASSERT_TRUE(grass) << error;
    // 0xA5 is 165, or about 0.647 as sRGB, which becomes about 0.376 in linear light; a colour
    // stored without the conversion would miss by far more than the tolerance.
    EXPECT_NEAR(grass->color.g, SrgbToLinear(Vec4(0, 0xA5 / 255.0f, 0, 1)).g, 1e-5f) << "palette colours are sRGB";
    EXPECT_TRUE(LoadMaterial("builtin:vertexcolor", "", error)->vertex_color);
    EXPECT_TRUE(LoadMaterial("builtin:water", "", error)->water) << "the palette's water is a water surface";
    EXPECT_FALSE(grass->water);
    auto pond = LoadMaterial("materials/Pond.json", write("Pond.json", R"({"color": "#305070", "water": true})"), error);
    ASSERT_TRUE(pond) << error;
    EXPECT_TRUE(pond->water);
    auto lamp = LoadMaterial("materials/Lamp.json",
                             write("Lamp.json", R"({"color": "#202020", "emission": "#FFD080", "texture": "lamp.png"})"), error);
    ASSERT_TRUE(lamp) << error;
    EXPECT_EQ(lamp->name, "Lamp");
    EXPECT_GT(lamp->emission.r, 0.9f);
    // The texture is named relative to the material's own file, so the loader joins it to that
    // file's folder.
    EXPECT_EQ(lamp->texture_file, (dir / "lamp.png").string());

    // A null text marks a built-in, for which no file is written and an empty file path is passed.
    struct Case { const char* what; const char* path; const char* text; const char* says; };
    const Case cases[] = {
        {"unknown built-in", "builtin:plaid", nullptr, "unknown built-in material 'plaid'"},
        {"not hex", "builtin:#12345Z", nullptr, "unknown built-in material"},
        {"bad colour", "Bad.json", R"({"color": "red"})", "/color: expected"},
        {"not an object", "List.json", "[1, 2]", "not a JSON object"},
        {"texture outside", "Escape.json", R"({"texture": "../../etc/passwd"})", "must stay inside"},
        {"vertexColor type", "Vc.json", R"({"vertexColor": 1})", "/vertexColor: expected true or false"},
        {"water type", "Wet.json", R"({"water": "yes"})", "/water: expected true or false"},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left by the case before cannot satisfy the search below.
        error.clear();
        const std::string file = c.text ? write(c.path, c.text) : "";
        EXPECT_FALSE(LoadMaterial(c.path, file, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
