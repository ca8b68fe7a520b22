#pragma once
// Vehicles as data: what makes a truck a truck and a tractor a tractor, and a
// builder that turns the data into a vehicle object (until vehicle prefabs
// come from scene files, tests, the demo and the benchmark build them so).
//
// A built vehicle: the root (tagged as the data says, "Player" by default)
// with the Rigidbody, the chassis BoxCollider and the DriveController; a child
// "Cabin" with a second solid box (same tag); trigger markers "CarFront" and
// "CarBack", tagged so, at the two ends.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/drive.h"

namespace ym {

struct VehicleData {
    std::string name = "Truck";
    std::string tag = "Player";
    float mass = 4000.0f;
    Vec3 centerOfMass{0.0f, -0.4f, 0.0f};
    Vec3 chassisSize{2.4f, 1.0f, 6.4f};
    Vec3 chassisCenter{0.0f, 0.3f, 0.0f};
    Vec3 cabinSize{2.3f, 1.5f, 2.0f};
    Vec3 cabinPosition{0.0f, 1.5f, 2.0f};  // the cabin's child object, in the vehicle's space
    float maxMotorForce = 12000.0f;
    float topSpeed = 85.0f;
    float reverseTopSpeed = 15.0f;
    float maxBrakeForce = 30000.0f;
    float maxSteerAngle = 35.0f;
    float highSpeedSteerAngle = 8.0f;
    float wheelRadius = 0.5f;
    std::vector<WheelSetup> wheels;
};

VehicleData TruckData();
VehicleData TractorData();

GameObject* BuildVehicle(World& world, const VehicleData& data, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);

}  // namespace ym
