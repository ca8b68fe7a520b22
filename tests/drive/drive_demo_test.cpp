// The drive demo scene of the content folder: throttle held, the zone logs the
// truck passing through, and the truck's final pose is pinned.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "drive_fixture.h"
#include "engine/scene/content_library.h"

namespace ym::test {
namespace {

constexpr const char* kDriveDemo = "DriveDemo";

// Loads the demo into `w` from the content folder; the player's truck or nullptr.
DriveController* LoadDemo(World& w) {
    std::string error;
    auto list = MakeBuildList(YM_CONTENT_DIR, error);
    EXPECT_TRUE(list) << error;
    if (!list) return nullptr;
    w.SetBuildList(*list);
    LogCapture log;
    EXPECT_TRUE(w.LoadSceneNow(kDriveDemo)) << (log.lines.empty() ? "" : log.lines.front());
    w.Frame(1.0f / 60.0f);  // the spawn runs in its Start
    return Drive::PlayerVehicle();
}

TEST(DriveDemo, LogsEnterStayAndExitOfTheTrucksColliders) {
    Drive::RegisterPlayerVehicle(nullptr);
    World w;
    PhysicsWorld::Of(w);
    LogCapture log;
    DriveController* truck = LoadDemo(w);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->gameObject().name(), "Truck");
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

TEST(DriveDemo, OnlyTheChassisIsTaggedPlayerAndTheEndMarkersAreTaggedTriggers) {
    for (const char* prefab : {kTruckPrefab, kTractorPrefab}) {
        World w;
        w.NewScene("Tags");
        PhysicsWorld::Of(w);
        GameObject* car = MakeVehicle(prefab, Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(car, nullptr) << prefab;
        int players = 0;
        for (Collider* c : car->GetComponentsInChildren<Collider>(true)) {
            const GameObject& o = c->gameObject();
            players += o.CompareTag("Player");
            if (o.name() == "CarFront" || o.name() == "CarBack") {
                EXPECT_TRUE(o.CompareTag(o.name())) << prefab << " " << o.name();
                EXPECT_TRUE(c->isTrigger) << prefab << " " << o.name();
                EXPECT_NE(&o, car) << prefab;
            }
        }
        EXPECT_EQ(players, 1) << prefab;
        EXPECT_TRUE(car->CompareTag("Player")) << prefab;
        // The tuning's mass and centre of mass reach the body.
        auto* drive = car->GetComponent<DriveController>();
        auto* body = car->GetComponent<Rigidbody>();
        EXPECT_EQ(body->mass, drive->tuning.mass) << prefab;
        EXPECT_EQ(body->centerOfMass, drive->tuning.centerOfMass) << prefab;
    }
}

// FNV-1a over the bits of the truck's final pose after a fixed run of the demo.
uint64_t DemoHash(std::vector<float>& pose) {
    Drive::RegisterPlayerVehicle(nullptr);
    World w;
    PhysicsWorld::Of(w);
    DriveController* truck = LoadDemo(w);
    if (!truck) return 0;
    for (int frame = 0; frame < 600; ++frame) {
        const double t = frame / 60.0;
        w.input().SetKey(Key::Up, t < 6);
        w.input().SetKey(Key::Right, t > 3 && t < 3.4);
        w.input().SetKey(Key::Left, t > 3.4 && t < 3.8);
        w.input().SetKey(Key::Down, t > 8);
        w.Frame(1.0f / 60.0f);
    }
    const Transform& tr = truck->transform();
    const Vec3 p = tr.position();
    const Quat q = tr.rotation();
    pose = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    uint64_t h = 1469598103934665603ull;
    for (float f : pose) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) h = (h ^ ((bits >> (8 * i)) & 0xff)) * 1099511628211ull;
    }
    return h;
}

TEST(DriveDemo, FinalPoseMatchesTheGoldenHash) {
    // Pinned: any change to the physics, the vehicle or the demo scene that moves
    // the truck shows here. When the change is meant, run the test and take the
    // new hash from its output.
    constexpr uint64_t kGolden = 0xb6c3f916e8c409a7ull;
    std::vector<float> pose;
    const uint64_t h = DemoHash(pose);
    std::vector<float> again;
    EXPECT_EQ(DemoHash(again), h);
    ASSERT_EQ(pose.size(), 7u);
    EXPECT_GT(pose[2], 20.0f);  // it went somewhere, and stayed on the road
    EXPECT_LT(std::fabs(pose[0]), 15.0f);
    EXPECT_NEAR(pose[1], 0.77f, 0.1f);  // resting on its wheels
    EXPECT_EQ(h, kGolden) << "final pose " << pose[0] << " " << pose[1] << " " << pose[2] << ", hash 0x" << std::hex << h;
}

}  // namespace
}  // namespace ym::test
