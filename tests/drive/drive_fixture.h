#pragma once
// A flat test ground with physics, and vehicles on scripted input.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/drive/vehicle_prefabs.h"
#include "engine/physics/physics_world.h"
#include "platform/debug.h"
#include "platform/drive.h"
#include "platform/physics.h"

namespace ym::test {

// Calls a function in every FixedUpdate, before the physics step.
class FixedHook : public Component {
public:
    YM_COMPONENT(FixedHook)
    std::function<void()> fn;
    void FixedUpdate() override {
        if (fn) fn();
    }
};

// Collects debug log lines while it lives.
class LogCapture {
public:
    LogCapture() : id_(Debug::AddSink([this](const std::string& l) { lines.push_back(l); })) {}
    ~LogCapture() { Debug::RemoveSink(id_); }
    bool Has(const std::string& line) const {
        for (auto& l : lines)
            if (l == line) return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    int id_;
};

// A vehicle prefab of the content folder, instantiated in the current world.
inline GameObject* MakeVehicle(const char* prefab, const Vec3& position, const Quat& rotation,
                               Transform* parent = nullptr) {
    std::string error;
    Prefab p = LoadPrefab(YM_CONTENT_DIR, prefab, error);
    EXPECT_TRUE(p) << error;
    return p ? Instantiate(p, position, rotation, parent) : nullptr;
}

class DriveTest : public ::testing::Test {
protected:
    World world;
    PhysicsWorld* physics = nullptr;  // its world's, made in SetUp
    GameObject* ground = nullptr;

    void SetUp() override {
        world.NewScene("Test");
        physics = &PhysicsWorld::Of(world);
        // 4 km of flat ground, top face at y = 0.
        ground = world.CreateObject("Ground");
        ground->transform().set_position(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vec3(400, 1, 4000);
    }

    struct Car {
        GameObject* object;
        DriveController* drive;
        Rigidbody* body;
        std::shared_ptr<ScriptedVehicleInput> input;
        VehicleControls& controls() { return input->controls; }
        Vec3 position() const { return object->transform().position(); }
    };

    Car MakeCar(const char* prefab = kTruckPrefab, const Vec3& position = Vec3(0, 1, -1500),
                const Quat& rotation = Quat(1, 0, 0, 0), Transform* parent = nullptr) {
        Car c;
        c.object = MakeVehicle(prefab, position, rotation, parent);
        c.drive = c.object->GetComponent<DriveController>();
        c.body = c.object->GetComponent<Rigidbody>();
        c.input = std::make_shared<ScriptedVehicleInput>();
        c.drive->input = c.input;
        return c;
    }

    void Seconds(double s) { world.RunSeconds(s, 1.0f / 60.0f); }
};

}  // namespace ym::test
