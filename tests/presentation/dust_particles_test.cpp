// Loose ground and the dust pool: where dust may rise, and how a puff lives.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "platform/engine.h"
#include "presentation/dust_particles.h"
#include "presentation/ground_surface.h"

using namespace ym;

namespace {

struct LooseCase {
    const char* what;
    Vec3 point;
    bool loose;
};
// The instantiation gives no name generator, since these descriptions contain spaces; tests are
// numbered and the text shows up through this printer.
void PrintTo(const LooseCase& c, std::ostream* os) { *os << c.what; }

class GroundSurfaceLoose : public ::testing::TestWithParam<LooseCase> {};

// A 60 x 100 m dirt ground round (0, 20), a road 8 m wide along z and one turned 90 degrees at z = 50.
TEST_P(GroundSurfaceLoose, IsLooseOffThePavedStripsAndInsideTheGround) {
    World world;
    world.NewScene("Env");
    GameObject* g = world.CreateObject("Ground");
    g->transform().set_position(Vec3(0, -0.5f, 20));
    auto* s = g->AddComponent<GroundSurface>();
    s->loose = true;
    // Half extents about the object's position: x runs from -30 to 30 and z from 20 - 50 = -30 to
    // 70, which puts the points at x = 31 and z = 71 just outside.
    s->halfSize = Vec2(30, 50);
    // Each strip is a centre in world x and z, half extents and a turn in degrees. The first
    // covers x -4 to 4, z -10 to 50. The second, turned, covers x 0 to 20, z 47 to 53; unturned it
    // would miss the point (18, 51).
    s->paved = {{Vec2(0, 20), Vec2(4, 30), 0.0f}, {Vec2(10, 50), Vec2(3, 10), 90.0f}};
    EXPECT_EQ(s->LooseAt(GetParam().point), GetParam().loose);
    s->loose = false;
    EXPECT_FALSE(s->LooseAt(GetParam().point)) << "ground not marked loose raises none anywhere";
}

INSTANTIATE_TEST_SUITE_P(Cases, GroundSurfaceLoose,
                         ::testing::Values(LooseCase{"on the road", Vec3(2, 0, 10), false},
                                           LooseCase{"just off the road", Vec3(4.5f, 0, 10), true},
                                           LooseCase{"past the road's end", Vec3(0, 0, 55.5f), true},
                                           LooseCase{"on the turned road, across its length", Vec3(18, 0, 51), false},
                                           LooseCase{"beside the turned road", Vec3(18, 0, 54), true},
                                           LooseCase{"off the ground's edge", Vec3(31, 0, 20), false},
                                           LooseCase{"beyond its far end", Vec3(10, 0, 71), false}));

TEST(DustParticles, APuffDriftsUpGrowsFadesAndIsGoneAfterItsLife) {
    DustParticles dust;
    dust.Emit(Vec3(0, 0.1f, 0), Vec3(0, 0, -2));
    ASSERT_EQ(dust.puffs().size(), 1u);
    const auto start = dust.BuildMesh();
    // Eight triangles with three vertices each; no vertex is shared between faces.
    EXPECT_EQ(start->vertices.size(), 24u) << "eight flat faces";
    EXPECT_EQ(start->triangle_count(), 8u);
    EXPECT_NEAR(start->colors[0].a, dust.color.a, 1e-6f);
    float y = dust.puffs()[0].position.y, alpha = start->colors[0].a;
    const float life = dust.puffs()[0].life;
    // Stopping 0.05 s short of the life keeps rounding from ending the puff inside the loop.
    // Between 0.05 and 0.15 s then remain, so the final step of 0.2 s surely outlasts it.
    for (float t = 0.1f; t < life - 0.05f; t += 0.1f) {
        dust.Step(0.1f);
        ASSERT_EQ(dust.puffs().size(), 1u) << t;
        EXPECT_GT(dust.puffs()[0].position.y, y) << "rises";
        const auto mesh = dust.BuildMesh();
        EXPECT_LT(mesh->colors[0].a, alpha) << "fades";
        y = dust.puffs()[0].position.y;
        alpha = mesh->colors[0].a;
    }
    EXPECT_LT(dust.puffs()[0].position.z, -0.2f) << "thrown back the way it was sent";
    dust.Step(0.2f);
    EXPECT_TRUE(dust.empty());
    EXPECT_TRUE(dust.BuildMesh()->vertices.empty());
}

TEST(DustParticles, ThePoolKeepsItsNewestPuffsAndThrowsTheSameDustEveryRun) {
    DustParticles a, b;
    for (int i = 0; i < 100; ++i) {
        // The x position records the order of emission, so a survivor's place tells which puff it
        // is.
        a.Emit(Vec3(static_cast<float>(i), 0, 0), Vec3(0));
        b.Emit(Vec3(static_cast<float>(i), 0, 0), Vec3(0));
    }
    a.Step(0.05f);
    b.Step(0.05f);
    ASSERT_EQ(a.puffs().size(), DustParticles::kCapacity);
    // Puffs start 1 m apart, so a tolerance of 0.5 m allows for drift yet still singles out one
    // puff.
    EXPECT_NEAR(a.puffs().back().position.x, 99.0f, 0.5f) << "the newest kept";
    EXPECT_NEAR(a.puffs().front().position.x, 100.0f - DustParticles::kCapacity, 0.5f) << "the oldest gone first";
    // Compared exactly: two pools fed in turn must agree, so their scatter may not draw on a
    // random source they share.
    for (size_t i = 0; i < a.puffs().size(); ++i) {
        EXPECT_EQ(a.puffs()[i].position, b.puffs()[i].position);
        EXPECT_EQ(a.puffs()[i].velocity, b.puffs()[i].velocity);
    }
    // Spread: two puffs from one spot do not move as one.
    EXPECT_NE(a.puffs()[0].velocity, a.puffs()[1].velocity);
}

}  // namespace
