/*
 * Builds a small driving scene in code: ground, a player truck, a trigger zone and a camera,
 * needing a PhysicsWorld beforehand.
 */
#include "engine/drive/drive_demo.h"

#include "engine/drive/vehicle_data.h"
#include "engine/drive/zone_logger.h"
#include "engine/physics/physics_world.h"
#include "platform/drive.h"
#include "platform/physics.h"

namespace ym {

bool BuildDriveDemoScene(World& world, Scene&, std::string& error) {
    // Checked before anything is created, so a failure leaves no objects behind.
    if (!PhysicsWorld::Find(world)) {
        error = "DriveDemo needs a PhysicsWorld in this world";
        return false;
    }
    GameObject* ground = world.CreateObject("Ground");
    // Half the 1 m thickness down, so the top lies at y = 0.
    ground->transform().set_position(Vec3(0.0f, -0.5f, 100.0f));
    ground->AddComponent<BoxCollider>()->size = Vec3(40.0f, 1.0f, 300.0f);

    GameObject* truck = BuildVehicle(world, TruckData(), Vec3(0.0f, 1.0f, 0.0f), math::Identity());
    Drive::RegisterPlayerVehicle(truck->GetComponent<DriveController>());

    GameObject* zone = world.CreateObject("Zone");
    zone->transform().set_position(Vec3(0.0f, 1.5f, 30.0f));
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(8.0f, 3.0f, 6.0f);
    zone->AddComponent<ZoneLogger>();

    GameObject* camera = world.CreateObject("Main Camera");
    // Needs no target: it falls back to the registered truck.
    camera->AddComponent<DriveCamera>();
    return true;
}

}  // namespace ym
