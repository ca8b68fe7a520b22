// The garage's vehicles as shipped: the prefabs' structure, wheels that spin
// and steer, the brake and reversing lights, and tractors that climb and park
// on slopes.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "drive/drive_fixture.h"
#include "engine/drive/vehicle_body.h"
#include "engine/drive/vehicle_visuals.h"
#include "level/game_over_collider.h"
#include "platform/render.h"

namespace ym::test {
namespace {

// Numbers run from zero, so Fleet("Truck", 10) gives prefabs/Truck0.json to prefabs/Truck9.json; a
// vehicle past the count is not tested.
std::vector<std::string> Fleet(const char* stem, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(std::string("prefabs/") + stem + std::to_string(i) + ".json");
    return out;
}
const std::vector<std::string> kTractors = Fleet("Tractor", 6);
const std::vector<std::string> kTrucks = Fleet("Truck", 10);

// The wheel's turn about its axle and its turn about the vehicle's up axis, in
// degrees, from its pose relative to the vehicle.
float Yaw(const Quat& local) {
    // The axle is the wheel's own x axis. Spinning about it leaves it in place, so only the
    // steering shows here. A turn of 30 degrees about y takes (1, 0, 0) to (0.87, 0, -0.5), hence
    // the minus on z: atan2(0.5, 0.87) is 30 again.
    const Vec3 axle = local * Vec3(1, 0, 0);
    return std::atan2(-axle.z, axle.x) * math::kRad2Deg;
}

class VehicleVisualsTest : public DriveTest {
protected:
    // The visuals pointer belongs to the car's object and must not be used once that object is
    // destroyed.
    struct Visual {
        Car car;
        VehicleVisuals* visuals;
        Transform& wheel(int i) { return visuals->wheels[i]->transform(); }
        std::string brake_material() { return visuals->brakeLights[0]->materials[0].path; }
        std::string reverse_material() { return visuals->reverseLights[0]->materials[0].path; }
    };
    Visual Make(const std::string& prefab) {
        Visual v{MakeCar(prefab.c_str()), nullptr};
        v.visuals = v.car.object->GetComponent<VehicleVisuals>();
        return v;
    }
};

TEST_F(VehicleVisualsTest, EveryPrefabHasOnePlayerChassisBothMarkersTheLevelsDetectionAndAVisualPerWheel) {
    for (const std::vector<std::string>* page : {&kTractors, &kTrucks}) {
        // One map per vehicle in page order, so an index here is also the index of its prefab. It
        // starts afresh for each page: a truck may share its paint with a tractor.
        std::vector<std::map<std::string, int>> worn_by;
        for (const std::string& prefab : *page) {
            SCOPED_TRACE(prefab);
            GameObject* o = MakeVehicle(prefab.c_str(), Vec3(0, 1, 0), Quat(1, 0, 0, 0));
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->tag(), "Player");
            int player_colliders = 0, front = 0, back = 0;
            // Walks the root and all its descendants, as the markers may sit on any child. Only
            // counts are taken, so the order of the visit does not matter.
            std::vector<GameObject*> stack{o};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                for (GameObject* c : g->transform().children()) stack.push_back(c);
                // Colliders are counted, not objects: a marker with two colliders counts twice,
                // and one without a collider does not count.
                for (Collider* c : g->GetComponents<Collider>()) {
                    if (g->tag() == "Player") {
                        ++player_colliders;
                        EXPECT_EQ(g, o);
                    }
                    if (g->tag() == "CarFront" || g->tag() == "CarBack") {
                        ++(g->tag() == "CarFront" ? front : back);
                        EXPECT_TRUE(c->isTrigger);
                    }
                }
            }
            EXPECT_EQ(player_colliders, 1);
            EXPECT_EQ(front, 1);
            EXPECT_EQ(back, 1);
            EXPECT_NE(o->GetComponent<GameOverCollider>(), nullptr);
            auto* drive = o->GetComponent<DriveController>();
            auto* visuals = o->GetComponent<VehicleVisuals>();
            ASSERT_NE(drive, nullptr);
            ASSERT_NE(visuals, nullptr);
            // Entry i of the visuals and entry i of the tuning stand for the same wheel; the spin
            // test below reads index 2 from both.
            ASSERT_EQ(visuals->wheels.size(), drive->tuning.wheels.size());
            for (auto& w : visuals->wheels) EXPECT_TRUE(w) << "a wheel reference resolves";
            ASSERT_EQ(visuals->brakeLights.size(), 2u);
            ASSERT_EQ(visuals->reverseLights.size(), 2u);
            // The colours the body's parts wear, by how many wear each.
            const VehicleBody* body = o->GetComponentInChildren<VehicleBody>();
            ASSERT_NE(body, nullptr);
            // This reference is valid only until the next emplace_back, which may move the maps,
            // so it is filled before the loop goes on.
            std::map<std::string, int>& worn = worn_by.emplace_back();
            for (const BodyPart& part : body->parts) ++worn[part.color];
            Destroy(o);
        }
        // One body colour per vehicle of a page: of the colours that not every
        // vehicle of the page wears (chrome, glass, tyres' dark), the one most parts wear.
        ASSERT_EQ(worn_by.size(), page->size());
        std::vector<std::string> colours;
        // With {red 5, glass 2} and {blue 4, glass 9}, glass is on both vehicles and drops out,
        // which leaves red and blue. On a tie the colour first in key order wins. A vehicle
        // wearing nothing but shared colours gets an empty paint, and two of those fail as equal.
        for (const auto& worn : worn_by) {
            std::string paint;
            int most = 0;
            for (const auto& [colour, count] : worn) {
                const bool shared = std::all_of(worn_by.begin(), worn_by.end(), [&](const auto& w) { return w.count(colour) > 0; });
                if (!shared && count > most) paint = colour, most = count;
            }
            colours.push_back(paint);
        }
        for (size_t i = 0; i < colours.size(); ++i)
            for (size_t j = i + 1; j < colours.size(); ++j)
                EXPECT_NE(colours[i], colours[j]) << (*page)[i] << " " << (*page)[j];
    }
}

// Sets the best tractor against the weakest truck, so one comparison per value covers all 60
// pairs. The starting values are extremes that the first vehicle of each kind replaces.
TEST_F(VehicleVisualsTest, TractorsAreSlowerAndHoldLessThanEveryTruck) {
    float tractor_top = 0, tractor_grip = 0, truck_top = 1e9f, truck_grip = 1e9f;
    for (const auto& p : kTractors) {
        GameObject* o = MakeVehicle(p.c_str(), Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        tractor_top = std::max(tractor_top, o->GetComponent<DriveController>()->tuning.topSpeed);
        tractor_grip = std::max(tractor_grip, o->GetComponent<DriveController>()->tuning.frictionSlip);
        Destroy(o);
    }
    for (const auto& p : kTrucks) {
        GameObject* o = MakeVehicle(p.c_str(), Vec3(0, 1, 0), Quat(1, 0, 0, 0));
        truck_top = std::min(truck_top, o->GetComponent<DriveController>()->tuning.topSpeed);
        truck_grip = std::min(truck_grip, o->GetComponent<DriveController>()->tuning.frictionSlip);
        Destroy(o);
    }
    EXPECT_LT(tractor_top, truck_top);
    EXPECT_LT(tractor_grip, truck_grip);
}

TEST_F(VehicleVisualsTest, WheelsStayOnTheirSuspensionSpinWithTheSpeedAndTheFrontOnesSteer) {
    for (const char* prefab : {"prefabs/Truck0.json", "prefabs/Tractor0.json"}) {
        SCOPED_TRACE(prefab);
        Visual v = Make(prefab);
        const Vec3 rest = v.wheel(2).local_position();
        Seconds(1);
        // Standing: where the prefab drew it, upright and not turned.
        EXPECT_LT(glm::distance(v.wheel(2).local_position(), rest), 0.05f);
        EXPECT_NEAR(Yaw(v.wheel(0).local_rotation()), 0.0f, 0.5f);

        v.car.controls().throttle = 1;
        Seconds(3);
        // Forward, the top of the wheel turns towards the front: the wheel's up axis tilts to +z.
        // Over half a second the wheel rolls as far as the vehicle goes (frames without a
        // physics step leave it where it was).
        auto pitch = [&](int i) {
            // Zero when the wheel is upright, a quarter turn when its up axis points forward. It
            // reads y and z only, so it suits a wheel that does not steer, such as rear wheel 2.
            const Vec3 up = v.wheel(i).local_rotation() * Vec3(0, 1, 0);
            return std::atan2(up.z, up.y);
        };
        const Vec3 from = v.car.position();
        float turned = 0;
        for (int frame = 0; frame < 30; ++frame) {
            const float before = pitch(2);
            world.Frame(1.0f / 60.0f);
            // The angle jumps at half a turn, and the remainder folds that jump away: from 3.1 to
            // -3.1 is -6.2, which becomes about 0.08 forward. This holds while a wheel turns less
            // than half a turn per frame, which is why the half second is summed over 30 frames
            // and not measured at its ends.
            turned += std::remainder(pitch(2) - before, 2.0f * math::kPi);
        }
        const float radius = v.car.drive->tuning.wheels[2].radius;
        // Rolling without slip turns the wheel by distance over radius, in radians: 5 units on a
        // radius of 0.5 make 10. The distance is a straight line, so the steering has to wait
        // until after this measurement.
        const float expected = glm::distance(v.car.position(), from) / radius;
        // The tolerance below is a share of this value, so a vehicle that hardly moved would prove
        // nothing.
        ASSERT_GT(expected, 1.0f);
        EXPECT_NEAR(turned, expected, 0.25f * expected);

        v.car.controls().throttle = 0.3f;
        v.car.controls().steer = 1;
        Seconds(1);
        const float steer = v.car.drive->steer_angle();
        // With hardly any steering the front wheels would pass the rear wheels' check too, so a
        // real angle is required first.
        ASSERT_GT(steer, 5.0f);
        for (int front : {0, 1}) EXPECT_NEAR(Yaw(v.wheel(front).local_rotation()), steer, 1.0f);
        for (int rear : {2, 3}) EXPECT_NEAR(Yaw(v.wheel(rear).local_rotation()), 0.0f, 0.5f);
        Destroy(v.car.object);
        Seconds(0.1);
    }
}

// One truck goes through all the steps without a reset, so each step starts from the speed the
// last one left and their order matters.
TEST_F(VehicleVisualsTest, BrakeLightsWhileBrakingReversingLightsWhileReversing) {
    Visual v = Make("prefabs/Truck3.json");
    const std::string brake_off = v.visuals->brakeLightOff.path, brake_on = v.visuals->brakeLightOn.path;
    const std::string reverse_off = v.visuals->reverseLightOff.path, reverse_on = v.visuals->reverseLightOn.path;
    Seconds(1);
    EXPECT_EQ(v.brake_material(), brake_off);
    EXPECT_EQ(v.reverse_material(), reverse_off);

    struct Step {
        const char* what;
        // Filled in the table as throttle first, brake pedal second and handbrake last.
        VehicleControls controls;
        double seconds;
        bool brake, reverse;
    };
    // The same input can mean two things, depending on the way the truck rolls. The brake pedal
    // lights the brake lights for 0.3 seconds at speed, but held for 6 more it takes the truck
    // through standstill into reverse. Throttle drives forward, yet brakes while the truck still
    // rolls back. Changing a duration can move a step to the other side of standstill.
    const Step steps[] = {
        {"driving on", {1, 0, 0, false}, 4, false, false},
        {"braking from speed", {0, 1, 0, false}, 0.3, true, false},
        {"the held pedal reverses once standing", {0, 1, 0, false}, 6, false, true},
        {"coasting backwards", {0, 0, 0, false}, 0.1, false, true},
        {"throttle while rolling back brakes", {1, 0, 0, false}, 0.1, true, false},
        {"parked on the handbrake", {0, 0, 0, true}, 4, true, false},
        {"let go", {0, 0, 0, false}, 0.5, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        v.car.controls() = s.controls;
        Seconds(s.seconds);
        // The component's state and the materials on the lamps are checked apart, so a right state
        // that never reaches a lamp still fails.
        EXPECT_EQ(v.visuals->braking(), s.brake) << v.car.drive->forward_speed() << " km/h";
        EXPECT_EQ(v.visuals->reversing(), s.reverse) << v.car.drive->forward_speed() << " km/h";
        for (auto& light : v.visuals->brakeLights) EXPECT_EQ(light->materials[0].path, s.brake ? brake_on : brake_off);
        for (auto& light : v.visuals->reverseLights)
            EXPECT_EQ(light->materials[0].path, s.reverse ? reverse_on : reverse_off);
    }
}

// Every tractor can be spawned in any level: it climbs a ramp from a stand
// and parks on a steeper one without creeping.
TEST_F(VehicleVisualsTest, EveryTractorClimbsFifteenDegreesAndHoldsParkedOnTwenty) {
    for (const std::string& prefab : kTractors) {
        SCOPED_TRACE(prefab);
        for (float degrees : {15.0f, 20.0f}) {
            GameObject* ramp = world.CreateObject("Ramp");
            // The negative pitch lifts the ramp's +z end. The car starts at z -45 of a box
            // reaching from -60 to 60, near the low end and facing uphill with 105 units ahead.
            // The box is 1 thick, so a height of 2.2 over its centre leaves a drop of 1.7 to
            // settle from.
            ramp->transform().SetPositionAndRotation(Vec3(0, 20, 1000), math::Euler(-degrees, 0, 0));
            ramp->AddComponent<BoxCollider>()->size = Vec3(60, 1, 120);
            Car car = MakeCar(prefab.c_str(), ramp->transform().TransformPoint(Vec3(0, 2.2f, -45)),
                              ramp->transform().rotation());
            Seconds(3);
            // The car must already be holding when the start is taken, or its settling would count
            // as creep.
            ASSERT_TRUE(car.drive->holding()) << degrees;
            Vec3 start = car.position();
            Seconds(10);
            EXPECT_LT(glm::distance(car.position(), start), 0.001f) << "parked on " << degrees;
            if (degrees == 15.0f) {
                car.controls().throttle = 1;
                Seconds(8);
                // On 15 degrees a rise of 4 takes about 15.5 units along the slope.
                EXPECT_GT(car.position().y - start.y, 4.0f) << "climbed";
                EXPECT_GT(car.drive->forward_speed(), 8.0f) << "uphill";
            }
            Destroy(car.object);
            Destroy(ramp);
            // The next ramp stands in the same place, so the world runs on a little after the old
            // car and ramp are destroyed.
            Seconds(0.1);
        }
    }
}

}  // namespace
}  // namespace ym::test
