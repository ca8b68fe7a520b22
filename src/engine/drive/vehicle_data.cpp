/*
 * Describes vehicles as plain data and builds a game object tree from such a description.
 * TruckData and TractorData fill in a VehicleData, and BuildVehicle copies it onto a root with the
 * body, chassis collider and controller, then adds a cabin and two trigger markers as children.
 * The root is activated last, so its components wake with their values already set.
 */
#include "engine/drive/vehicle_data.h"

#include "platform/physics.h"

namespace ym {

// A delivery truck: heavy, long, driven at the rear, 80 km/h or so flat out.
VehicleData TruckData() {
    // Only the wheels are set here; everything else keeps VehicleData's defaults, so changing
    // those changes the truck.
    VehicleData d;
    // Front pair first, then rear: z of 2.2 and -2.2 puts the axles 4.4 apart, and x of 1.05
    // either side puts the wheels 2.1 apart.
    d.wheels = {{{-1.05f, 0.0f, 2.2f}, 0.0f, true, false, false},
                {{1.05f, 0.0f, 2.2f}, 0.0f, true, false, false},
                {{-1.05f, 0.0f, -2.2f}, 0.0f, false, true, true},
                {{1.05f, 0.0f, -2.2f}, 0.0f, false, true, true}};
    return d;
}

// A farm tractor: lighter and short, big driven rear wheels, small front ones, slow.
VehicleData TractorData() {
    VehicleData d;
    d.name = "Tractor";
    d.mass = 3000.0f;
    d.centerOfMass = Vec3(0.0f, -0.3f, -0.3f);
    d.chassisSize = Vec3(1.8f, 1.0f, 3.6f);
    d.chassisCenter = Vec3(0.0f, 0.5f, 0.0f);
    d.cabinSize = Vec3(1.6f, 1.6f, 1.4f);
    d.cabinPosition = Vec3(0.0f, 1.8f, -0.6f);
    d.maxMotorForce = 9000.0f;
    d.topSpeed = 38.0f;
    d.reverseTopSpeed = 10.0f;
    d.maxBrakeForce = 24000.0f;
    d.maxSteerAngle = 40.0f;
    d.highSpeedSteerAngle = 20.0f;
    d.wheelRadius = 0.45f;
    // Unlike the truck's rows, these give each wheel its own radius, 0.45 in front and 0.75 at the
    // rear.
    d.wheels = {{{-0.8f, 0.05f, 1.3f}, 0.45f, true, false, false},
                {{0.8f, 0.05f, 1.3f}, 0.45f, true, false, false},
                {{-0.9f, 0.3f, -1.1f}, 0.75f, false, true, true},
                {{0.9f, 0.3f, -1.1f}, 0.75f, false, true, true}};
    return d;
}

GameObject* BuildVehicle(World& world, const VehicleData& data, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    // Built inactive, woken whole: every Awake before any Start, like a loaded prefab.
    GameObject* root = world.CreateObject(data.name, parent);
    root->SetActive(false);
    root->set_tag(data.tag);
    root->transform().SetPositionAndRotation(position, rotation);

    auto* body = root->AddComponent<Rigidbody>();
    body->mass = data.mass;
    body->drag = 0.05f;
    body->angularDrag = 0.05f;
    body->centerOfMass = data.centerOfMass;
    auto* chassis = root->AddComponent<BoxCollider>();
    chassis->size = data.chassisSize;
    chassis->center = data.chassisCenter;

    auto* drive = root->AddComponent<DriveController>();
    drive->maxMotorForce = data.maxMotorForce;
    drive->topSpeed = data.topSpeed;
    drive->reverseTopSpeed = data.reverseTopSpeed;
    drive->maxBrakeForce = data.maxBrakeForce;
    drive->maxSteerAngle = data.maxSteerAngle;
    drive->highSpeedSteerAngle = data.highSpeedSteerAngle;
    drive->wheelRadius = data.wheelRadius;
    // An empty list leaves the controller's own wheels in place.
    if (!data.wheels.empty()) drive->wheels = data.wheels;

    GameObject* cabin = world.CreateObject("Cabin", &root->transform());
    cabin->set_tag(data.tag);
    cabin->transform().set_local_position(data.cabinPosition);
    // The cabin gets a collider but no Rigidbody of its own; the root's is the only one made here.
    cabin->AddComponent<BoxCollider>()->size = data.cabinSize;

    // Markers sit 0.2 inside each end: a chassis 3.6 long puts them at z of 1.6 and -1.6. The
    // length is measured from the root's origin, without chassisCenter.z.
    const float half = data.chassisSize.z * 0.5f;
    for (auto [name, z] : {std::pair{"CarFront", half - 0.2f}, std::pair{"CarBack", -half + 0.2f}}) {
        GameObject* marker = world.CreateObject(name, &root->transform());
        // The name doubles as the tag, so the two ends can be told apart by tag, unlike the cabin,
        // which shares the vehicle's.
        marker->set_tag(name);
        marker->transform().set_local_position(Vec3(0.0f, data.chassisCenter.y, z));
        auto* box = marker->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3(data.chassisSize.x * 0.8f, 0.5f, 0.3f);
    }
    // Keep activation inside the batch and after the last child is added, or parts would start
    // before the whole vehicle is awake.
    world.BeginBatch();
    root->SetActive(true);
    world.EndBatch();
    return root;
}

}  // namespace ym
