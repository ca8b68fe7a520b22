// The level's cars as the generator builds them: a real body (painted parts
// and head lamps in two draws) on colliders and triggers that stay where the
// autopilot and the course expect them.
#include <gtest/gtest.h>

#include <fstream>
#include <cmath>

#include <nlohmann/json.hpp>

#include "car_bodies.h"
#include "course/car_collision_check.h"
#include "engine/scene/content_library.h"
#include "level_builder.h"
#include "level_description.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace ym::levelgen {
namespace {

// Two traffic cars, a parked car of the default size and one sized by its description.
constexpr const char* kLevel = R"({
  "level": 4, "teaches": "cars", "mission": "Park between the cars",
  "time": { "limit": 60, "note": "a test" },
  "start": { "at": [0, 0], "heading": 0, "height": 1.5 },
  "roads": [ { "from": [0, 0], "to": [0, 40] } ],
  "bay": { "at": [0, 40], "heading": 0 },
  "traffic": [ { "path": [[-30, 20], [30, 20]], "speed": 7 }, { "path": [[30, 25], [-30, 25]], "speed": 6 } ],
  "props": [ { "kind": "parked", "at": [-4, 40] },
             { "kind": "parked", "at": [4, 40], "heading": 180, "size": [1.8, 1.4, 4.2] } ],
  "route": [ { "at": [0, 40], "speed": 5 } ]
})";

// Builds one level from kLevel for each test and leaves its root objects in `scenes_` for the
// tests to look up by name.
class CarBodies : public ::testing::Test {
protected:
    void SetUp() override {
        Diagnostics diag("levels/Level4.json", 50);
        auto level = ReadLevelDescription(nlohmann::json::parse(kLevel), diag);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on a
        // built level.
        ASSERT_TRUE(level && diag.ok());
        library_ = ContentLibrary::Create(YM_CONTENT_DIR);
        // A plain pointer: `library_` owns the library and has to outlive its use through `in_`.
        in_.library = library_.get();
        std::ifstream t(YM_LEVEL_TEMPLATE);
        in_.level_template = nlohmann::json::parse(t);
        in_.fleet = {"prefabs/Tractor0.json"};
        world_.BeginBatch();  // nothing wakes, as in the generator
        std::string error;
        ASSERT_TRUE(BuildLevel(world_, *level, in_, scenes_, error)) << error;
    }
    // The root objects of the level scene (or its environment) with this name, in order.
    std::vector<GameObject*> Roots(const std::string& name, bool environment = false) const {
        std::vector<GameObject*> out;
        // Keeps the order of the roots, which the parked-car test relies on to match cars with
        // expected sizes by index.
        for (GameObject* o : environment ? scenes_.environment_roots : scenes_.level_roots)
            if (o->name() == name) out.push_back(o);
        return out;
    }
    // Gives null when the path finds nothing, so callers check the result or know that the child
    // is there.
    static GameObject* Child(GameObject* o, const std::string& path) {
        Transform* t = o->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }

    // Declared first and so destroyed last, after `scenes_`, which holds plain pointers to this
    // world's objects.
    World world_;
    std::shared_ptr<ContentLibrary> library_;
    BuildInputs in_;
    LevelScenes scenes_;
};

// Whether two bodies have the same parts in the same places, whatever their colours.
bool SameShapes(const std::vector<BodyPart>& a, const std::vector<BodyPart>& b) {
    if (a.size() != b.size()) return false;
    // Compares part by part in list order and with exact floats, so the same parts in another
    // order count as a different body. Colour and lamp flag are left out.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].shape != b[i].shape || a[i].position != b[i].position || a[i].size != b[i].size) return false;
    return true;
}

void ExpectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " [" << i << "]";
}

// The bodies draw as two sub-meshes, painted parts and lamps, every part sound.
void ExpectBody(GameObject* body, const std::string& paint, size_t cylinders, const std::string& what) {
    // A failed ASSERT returns from this helper alone and the calling test goes on, which is why
    // the traffic test checks the body again before it takes the parts.
    ASSERT_NE(body, nullptr) << what;
    auto* vb = body->GetComponent<VehicleBody>();
    ASSERT_NE(vb, nullptr) << what;
    auto* renderer = body->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << what;
    ASSERT_EQ(renderer->materials.size(), 2u) << what;
    // Material 0 draws sub-mesh 0, the painted parts, and material 1 draws sub-mesh 1, the lamps,
    // so the order of the two matters.
    EXPECT_EQ(renderer->materials[0].path, "builtin:vertexcolor") << what;
    EXPECT_EQ(renderer->materials[1].path, "materials/headlight.json") << what;
    EXPECT_NE(body->GetComponent<MeshFilter>(), nullptr) << what;
    EXPECT_EQ(body->GetComponent<Collider>(), nullptr) << what << ": the body is looks only";
    size_t lamps = 0, painted = 0, round = 0;
    for (const BodyPart& p : vb->parts) {
        std::string error;
        EXPECT_TRUE(VehicleBody::CheckPart(p, error)) << what << ": " << error;
        // The comparisons add 0 or 1, so these three sums count parts; one part can count in more
        // than one of them.
        lamps += p.lamp;
        painted += p.color == paint;
        round += p.shape == "cylinder";
    }
    EXPECT_GE(lamps, 2u) << what << ": two head lamps";
    EXPECT_GE(painted, 5u) << what << ": painted " << paint;
    EXPECT_EQ(round, cylinders) << what << ": tyres and hubs";
    // Builds the mesh from the same parts, since a good parts list alone does not show that both
    // sub-meshes get triangles.
    auto mesh = VehicleBody::Build(vb->parts);
    ASSERT_EQ(mesh->submeshes.size(), 2u) << what;
    EXPECT_FALSE(mesh->submeshes[0].empty()) << what;
    EXPECT_FALSE(mesh->submeshes[1].empty()) << what;
}

TEST_F(CarBodies, TrafficCarsCarryABodyAndKeepTheirCollidersAndSensor) {
    // In order of the cars: TrafficCar1 wears the first paint and TrafficCar2 the second.
    const char* paints[] = {"#C8322B", "#2F6DB5"};
    std::vector<std::vector<BodyPart>> bodies;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "TrafficCar" + std::to_string(i + 1);
        const auto found = Roots(name);
        ASSERT_EQ(found.size(), 1u) << name;
        GameObject* car = found[0];
        EXPECT_TRUE(car->CompareTag("AICar")) << name;
        // What every traffic car had before it had a body (the carrier stands where its path starts).
        const struct { const char* path; Vec3 size, centre, position; bool trigger; } colliders[] = {
            {"", Vec3(2.0f, 1.5f, 4.4f), Vec3(0, 0.85f, 0), car->transform().local_position(), false},
            {"Model/Front", Vec3(1.8f, 1.2f, 8.0f), Vec3(0.0f), Vec3(0, 0.9f, 6.5f), true},
        };
        size_t all = 0;
        for (const auto& c : colliders) {
            // An empty path stands for the car object itself.
            GameObject* o = *c.path ? Child(car, c.path) : car;
            ASSERT_NE(o, nullptr) << name << "/" << c.path;
            auto* box = o->GetComponent<BoxCollider>();
            ASSERT_NE(box, nullptr) << name << "/" << c.path;
            ExpectNear(box->size, c.size, name + "/" + c.path + " size");
            ExpectNear(box->center, c.centre, name + "/" + c.path + " centre");
            ExpectNear(o->transform().local_position(), c.position, name + "/" + c.path + " position");
            EXPECT_EQ(box->isTrigger, c.trigger) << name << "/" << c.path;
            ++all;
        }
        // The loop has found the listed colliders, so an equal total means that there are no
        // others anywhere under the car.
        EXPECT_EQ(car->GetComponentsInChildren<Collider>(true).size(), all) << name << ": no collider added";
        EXPECT_NE(Child(car, "Model/Front")->GetComponent<CarCollisionCheck>(), nullptr) << name;
        int wheels = 0;
        for (GameObject* o : Child(car, "Model")->transform().children()) wheels += o->name() == "Wheel";
        EXPECT_EQ(wheels, 4) << name;
        GameObject* body = Child(car, "Model/Body");
        // No cylinders are expected in the body, because a traffic car's four wheels are objects
        // of their own beside it.
        ExpectBody(body, paints[i], 0, name);
        if (body && body->GetComponent<VehicleBody>()) bodies.push_back(body->GetComponent<VehicleBody>()->parts);
    }
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_FALSE(SameShapes(bodies[0], bodies[1])) << "the cars in turn are of different kinds";
}

TEST_F(CarBodies, ParkedCarsCarryABodyWithWheelsAndKeepTheirSolidBlock) {
    const auto cars = Roots("ParkedCar", true);
    // The block they were before: as wide and long as the car, 0.6 of its height, on the ground.
    const struct { Vec3 size, centre; } expected[] = {
        {Vec3(2.0f, 0.9f, 4.6f), Vec3(0, 0.45f, 0)},
        {Vec3(1.8f, 0.84f, 4.2f), Vec3(0, 0.42f, 0)},
    };
    // Fatal, because the loop below indexes `expected` by car.
    ASSERT_EQ(cars.size(), std::size(expected));
    for (size_t i = 0; i < cars.size(); ++i) {
        const std::string what = "parked car " + std::to_string(i);
        GameObject* car = cars[i];
        EXPECT_TRUE(car->CompareTag("Obstacle")) << what;
        auto* box = car->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << what;
        EXPECT_FALSE(box->isTrigger) << what;
        ExpectNear(box->size, expected[i].size, what + " size");
        // The centre lies at half the block's height, so its underside is at y = 0: for the car
        // 1.4 m high, 0.6 x 1.4 = 0.84 and half of that is 0.42.
        ExpectNear(box->center, expected[i].centre, what + " centre");
        EXPECT_EQ(car->GetComponentsInChildren<Collider>(true).size(), 1u) << what << ": no collider added";
        // Eight cylinders are a tyre and a hub for each of four wheels, which here belong to the
        // body itself.
        ExpectBody(Child(car, "Body"), "#2F6DB5", 8, what);
    }
}

TEST(CarBody, EveryKindFitsItsBoxAndDiffersFromTheOthers) {
    const Vec3 size(1.9f, 1.55f, 4.3f);
    std::vector<std::vector<BodyPart>> bodies;
    for (CarKind kind : kCarKinds) {
        const auto parts = CarBody(kind, size, CarWheels{}, "#C8322B", false);
        // Compares with the kinds built so far, so each pair is checked once; bodies.size() is the
        // index of the present kind.
        for (const auto& other : bodies) EXPECT_FALSE(SameShapes(parts, other)) << "kind " << bodies.size();
        bodies.push_back(parts);
        for (const BodyPart& p : parts) {
            std::string error;
            EXPECT_TRUE(VehicleBody::CheckPart(p, error)) << error;
            // Inside the car's box (mirrors and lamps stand a little proud), on the ground.
            EXPECT_LE(std::abs(p.position.x) + p.size.x / 2, size.x / 2 + 0.15f);
            // Limits the part's centre and not its end: with a length of 4.3 m the centre may lie
            // up to 2.2 m from the middle.
            EXPECT_LE(std::abs(p.position.z), size.z / 2 + 0.05f);
            EXPECT_GE(p.position.y - p.size.y / 2, 0.0f);
            // Leaves a tenth above the nominal height, so 1.55 m allows tops up to about 1.7 m.
            EXPECT_LE(p.position.y + p.size.y / 2, size.y * 1.1f);
        }
    }
}

}  // namespace
}  // namespace ym::levelgen
