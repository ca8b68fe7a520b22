// Writes to a collider's shape between steps: each takes effect at the next
// step, for a static collider and for one of a body, whatever happens to the
// collider before that step; a write of the value it already has changes nothing.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace ym::test {
namespace {

// A floor at the origin, a shape write, and where a resting ball of radius 0.5
// stands on it before and after (nullopt: it falls through).
struct ShapeWriteCase {
    const char* name;
    std::function<Collider*(GameObject&)> make;  // the floor's collider
    std::function<void(Collider&)> write;
    float before;                 // the ball's height resting on the floor as made
    std::optional<float> after;   // and once the write took effect
    bool static_only = false;     // a shape no body can have
};

struct ShapeWriteParam {
    ShapeWriteCase shape;
    bool on_body;  // the floor is a kinematic body's collider, not scenery
};
void PrintTo(const ShapeWriteParam& p, std::ostream* os) { *os << p.shape.name << (p.on_body ? " of a body" : " of scenery"); }

BoxCollider* Box(GameObject& o, Vec3 size) {
    auto* box = o.AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

CapsuleCollider* Capsule(GameObject& o, float radius, float height, int direction) {
    auto* capsule = o.AddComponent<CapsuleCollider>();
    capsule->radius = radius;
    capsule->height = height;
    capsule->direction = direction;
    return capsule;
}

// A flat 20 m square at height y, two triangles.
void Quad(MeshCollider& mesh, float y) {
    mesh.SetMesh({Vec3(-10, y, -10), Vec3(10, y, -10), Vec3(10, y, 10), Vec3(-10, y, 10)}, {0, 2, 1, 0, 3, 2});
}

// Each write lowers the floor: the ball falls onto what is there now.
const ShapeWriteCase kShapeWrites[] = {
    {"BoxSize", [](GameObject& o) { return Box(o, Vec3(10, 3, 10)); },
     [](Collider& c) { static_cast<BoxCollider&>(c).size = Vec3(10, 1, 10); }, 2.0f, 1.0f},
    {"BoxCentre",
     [](GameObject& o) {
         BoxCollider* box = Box(o, Vec3(10, 1, 10));
         box->center = Vec3(0, 1, 0);
         return box;
     },
     [](Collider& c) { c.center = Vec3(0); }, 2.0f, 1.0f},
    {"BoxMadeTrigger", [](GameObject& o) { return Box(o, Vec3(10, 1, 10)); },
     [](Collider& c) { c.isTrigger = true; }, 1.0f, std::nullopt},
    {"SphereRadius",
     [](GameObject& o) {
         auto* sphere = o.AddComponent<SphereCollider>();
         sphere->radius = 3.0f;
         return sphere;
     },
     [](Collider& c) { static_cast<SphereCollider&>(c).radius = 2.0f; }, 3.5f, 2.5f},
    {"CapsuleHeight", [](GameObject& o) { return Capsule(o, 1.0f, 4.0f, 1); },
     [](Collider& c) { static_cast<CapsuleCollider&>(c).height = 2.0f; }, 2.5f, 1.5f},
    {"CapsuleRadius", [](GameObject& o) { return Capsule(o, 1.5f, 6.0f, 0); },  // lying along x: its top is its radius
     [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 1.0f; }, 2.0f, 1.5f},
    {"CapsuleDirection", [](GameObject& o) { return Capsule(o, 1.0f, 6.0f, 1); },
     [](Collider& c) { static_cast<CapsuleCollider&>(c).direction = 0; }, 3.5f, 1.5f},
    {"Mesh",
     [](GameObject& o) {
         auto* m = o.AddComponent<MeshCollider>();
         Quad(*m, 1.0f);
         return m;
     },
     [](Collider& c) { Quad(static_cast<MeshCollider&>(c), 0.0f); }, 1.5f, 0.5f, true},
};

class ShapeWrites : public PhysicsTest, public ::testing::WithParamInterface<ShapeWriteParam> {
protected:
    // The floor, and the ball dropped on it and left to settle.
    Collider* floor_ = nullptr;
    GameObject* ball_ = nullptr;

    void SetUpFloor() {
        const ShapeWriteParam& p = GetParam();
        GameObject* floor = Make("Floor", Vec3(0));
        if (p.on_body) Body(floor, true);
        floor_ = p.shape.make(*floor);
        ball_ = Make("Ball", Vec3(0, p.shape.before + 1.0f, 0));
        ball_->AddComponent<SphereCollider>();
        Body(ball_);
        Steps(100);
        ASSERT_NEAR(ball_->transform().position().y, p.shape.before, 0.05f);
    }
    void ExpectBallAfterTheWrite() {
        Steps(100);
        const auto& after = GetParam().shape.after;
        if (after)
            EXPECT_NEAR(ball_->transform().position().y, *after, 0.05f);
        else
            EXPECT_LT(ball_->transform().position().y, -1.0f);  // through the floor
    }
};

TEST_P(ShapeWrites, TakeEffectAtTheNextStep) {
    SetUpFloor();
    GetParam().shape.write(*floor_);
    ExpectBallAfterTheWrite();
}

// The world keeps a list of colliders written to: one written and then disabled,
// re-enabled or destroyed before the step must leave nothing stale behind.
TEST_P(ShapeWrites, HoldWhenTheColliderGoesAndComesBackBeforeTheStep) {
    SetUpFloor();
    GetParam().shape.write(*floor_);
    floor_->set_enabled(false);
    floor_->set_enabled(true);
    ExpectBallAfterTheWrite();
    GetParam().shape.write(*floor_);  // written and destroyed before the next step
    Destroy(floor_);
    Steps(100);
    EXPECT_LT(ball_->transform().position().y, -1.0f);
}

std::vector<ShapeWriteParam> AllShapeWrites() {
    std::vector<ShapeWriteParam> all;
    for (const ShapeWriteCase& c : kShapeWrites)
        for (bool on_body : {false, true})
            if (!(on_body && c.static_only)) all.push_back({c, on_body});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Fields, ShapeWrites, ::testing::ValuesIn(AllShapeWrites()), [](const auto& info) {
    return std::string(info.param.shape.name) + (info.param.on_body ? "OfABody" : "OfScenery");
});

TEST_F(PhysicsTest, WritingTheSameShapeAgainKeepsTheContact) {
    GameObject* floor = StaticBox("Floor", Vec3(0), Vec3(10, 1, 10));
    auto* box = floor->GetComponent<BoxCollider>();
    GameObject* crate = StaticBox("Crate", Vec3(0, 2, 0), Vec3(1));
    Body(crate);
    EventLog* log = Log(crate);
    Steps(100);
    ASSERT_EQ(log->Count("collide", "Floor"), 1);
    for (int i = 0; i < 20; ++i) {
        box->size = Vec3(10, 1, 10);
        box->center = Vec3(0);
        box->isTrigger = false;
        Steps(1);
    }
    EXPECT_EQ(log->Count("collide", "Floor"), 1);
    EXPECT_EQ(log->Count("separate", "Floor"), 0);
}

TEST(ShapeWritesWithoutPhysics, AreKeptForWhenTheColliderIsBuilt) {
    World w;
    w.NewScene("Late");
    GameObject* floor = w.CreateObject("Floor");
    auto* box = floor->AddComponent<BoxCollider>();
    box->size = Vec3(10, 4, 10);  // no physics world yet: nothing hears it
    PhysicsWorld::Of(w);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
}

}  // namespace
}  // namespace ym::test
