// The headless drive demo: throttle held, the zone logs the truck passing through.
#include <algorithm>

#include "drive_fixture.h"
#include "engine/drive/drive_demo.h"

namespace ym::test {
namespace {

TEST(DriveDemo, LogsEnterStayAndExitOfTheTrucksColliders) {
    Drive::RegisterPlayerVehicle(nullptr);
    World w;
    PhysicsWorld physics(w);
    w.SetBuildList({{kDriveDemoScene, BuildDriveDemoScene}});
    ASSERT_TRUE(w.LoadSceneNow(kDriveDemoScene));
    ASSERT_NE(Drive::PlayerVehicle(), nullptr);
    LogCapture log;
    w.input().SetKey(Key::Up, true);  // what the input script does
    w.RunSeconds(12.0);

    auto at = [&](const std::string& line) {
        return std::find(log.lines.begin(), log.lines.end(), line) - log.lines.begin();
    };
    ASSERT_TRUE(log.Has("enter Truck"));
    ASSERT_TRUE(log.Has("enter Cabin"));
    ASSERT_TRUE(log.Has("exit Truck"));
    EXPECT_LT(at("enter Truck"), at("enter Cabin"));  // the chassis reaches furthest ahead
    EXPECT_LT(at("enter Truck"), at("exit Truck"));
    // Every exit comes right after its stay count, and the counts are real stays.
    int counts = 0;
    for (size_t i = 0; i + 1 < log.lines.size(); ++i)
        if (log.lines[i].rfind("stay count ", 0) == 0) {
            ++counts;
            EXPECT_GT(std::stoi(log.lines[i].substr(11)), 0);
            EXPECT_EQ(log.lines[i + 1].rfind("exit ", 0), 0u);
        }
    EXPECT_EQ(counts, 4);  // chassis, cabin and the two end markers
}

TEST(DriveDemo, RefusesAWorldWithoutPhysics) {
    World w;
    w.SetBuildList({{kDriveDemoScene, BuildDriveDemoScene}});
    LogCapture log;
    EXPECT_FALSE(w.LoadSceneNow(kDriveDemoScene));
    EXPECT_TRUE(log.Has("DriveDemo needs a PhysicsWorld in this world"));
}

}  // namespace
}  // namespace ym::test
