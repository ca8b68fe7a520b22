// Dust behind the player's driving wheels on loose ground.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/physics_world.h"
#include "play_fixture.h"
#include "presentation/ground_surface.h"
#include "presentation/wheel_dust.h"

using namespace ym;
using namespace ym::test;

namespace {

struct DustCase {
    const char* what;
    bool loose;
    bool paved;     // a road under the whole drive
    float throttle;
    bool dust;
};
void PrintTo(const DustCase& c, std::ostream* os) { *os << c.what; }

// Puts a truck with scripted input on a flat ground and registers it as the player's vehicle; the
// case then sets the ground and the throttle.
class WheelDustRun : public ::testing::TestWithParam<DustCase> {
protected:
    void SetUp() override {
        world.NewScene("Level");
        PhysicsWorld::Of(world);
        GameObject* ground = world.CreateObject("Ground");
        // The box is 1 m thick, so a centre at -0.5 puts its top at y = 0.
        ground->transform().set_position(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vec3(200, 1, 400);
        surface = ground->AddComponent<GroundSurface>();
        // Half of the collider's 200 x 400, so the surface covers the same area as the ground.
        surface->halfSize = Vec2(100, 200);
        GameObject* truck = MakeTruck(Vec3(0, 1, 0));
        drive = truck->GetComponent<DriveController>();
        drive->input = input;
        Drive::RegisterPlayerVehicle(drive);
        GameObject* o = world.CreateObject("WheelDust");
        o->AddComponent<MeshFilter>();
        renderer = o->AddComponent<MeshRenderer>();
        dust = o->AddComponent<WheelDust>();
    }
    World world;
    std::shared_ptr<ScriptedVehicleInput> input = std::make_shared<ScriptedVehicleInput>();
    GroundSurface* surface = nullptr;
    DriveController* drive = nullptr;
    MeshRenderer* renderer = nullptr;
    WheelDust* dust = nullptr;
};

TEST_P(WheelDustRun, RisesOnlyOnLooseGroundWhileTheVehicleMoves) {
    const DustCase& c = GetParam();
    surface->loose = c.loose;
    if (c.paved) surface->paved = {{Vec2(0, 0), Vec2(5, 200), 0.0f}};
    world.RunSeconds(0.5);  // settle on the suspension
    EXPECT_TRUE(dust->particles().empty()) << "none while standing";
    EXPECT_FALSE(renderer->enabled());
    input->controls.throttle = c.throttle;
    size_t most = 0;
    // Two seconds of driving; the peak count is kept so that dust seen in some frame counts even
    // if it has gone by the last.
    for (int i = 0; i < 120; ++i) {
        world.Frame(1.0f / 60.0f);
        most = std::max(most, dust->particles().puffs().size());
    }
    // Without real speed the paved and firm cases would show no dust merely because the truck
    // stood still.
    if (c.throttle > 0.0f) {
        ASSERT_GT(drive->speed(), 10.0f);
    }
    EXPECT_EQ(most > 0, c.dust);
    EXPECT_EQ(renderer->enabled(), c.dust) << "drawn exactly while there is dust";
    if (!c.dust) return;
    // Behind the vehicle, near the ground, by the driving (rear) wheels.
    const Vec3 car = drive->transform().position();
    // The truck sets off towards +z, so behind it means a smaller z.
    for (const auto& p : dust->particles().puffs()) {
        EXPECT_LT(p.position.z, car.z);
        EXPECT_LT(p.position.y, 2.0f);
    }
    // Stopped, the dust settles and the drawing goes off.
    input->controls.throttle = 0.0f;
    input->controls.brake = 1.0f;
    // Gives up after 600 frames, or 10 s, so a truck that fails to stop ends in a failed check and
    // not an endless loop.
    for (int i = 0; i < 600 && drive->speed() > 0.5f; ++i) world.Frame(1.0f / 60.0f);
    input->controls.brake = 0.0f;  // held still; more braking would reverse
    world.RunSeconds(2.0);
    EXPECT_LT(drive->speed(), 1.0f);
    EXPECT_TRUE(dust->particles().empty());
    EXPECT_FALSE(renderer->enabled());
}

// The three cases without dust each take away one condition of the first: movement, bare ground or
// loose ground.
INSTANTIATE_TEST_SUITE_P(Cases, WheelDustRun,
                         ::testing::Values(DustCase{"driving on dirt", true, false, 1.0f, true},
                                           DustCase{"standing on dirt", true, false, 0.0f, false},
                                           DustCase{"driving on a road over dirt", true, true, 1.0f, false},
                                           DustCase{"driving on firm ground", false, false, 1.0f, false}));

}  // namespace
