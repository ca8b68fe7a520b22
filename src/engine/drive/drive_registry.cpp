// The player's vehicle and camera, spawning, and the audio-source creator.
#include "engine/core/world.h"
#include "engine/drive/destroy_after.h"
#include "platform/audio.h"
#include "platform/debug.h"
#include "platform/drive.h"
#include "platform/game_object.h"

namespace ym {

namespace {
// The player's vehicle and camera of one world.
struct PlayerRegistry {
    Ref<DriveController> vehicle;
    Ref<DriveCamera> camera;
};
// Without an owner the current world decides, so registering null resets the slot there and not in
// the world that held the vehicle or camera. Null comes back only when there is no owner and no
// current world.
PlayerRegistry* RegistryOf(const Component* owner) {
    World* w = owner ? &owner->world() : World::Current();
    return w ? &w->GetSystem<PlayerRegistry>() : nullptr;
}
}  // namespace

GameObject* PrefabVehicleTemplate::Instantiate(const Vec3& position, const Quat& rotation) const {
    // Qualified because the member's own name hides the free function here.
    return ym::Instantiate(prefab_, position, rotation);
}

namespace Drive {

DriveController* PlayerVehicle() {
    PlayerRegistry* r = RegistryOf(nullptr);
    return r ? r->vehicle.get() : nullptr;
}
DriveCamera* PlayerCamera() {
    PlayerRegistry* r = RegistryOf(nullptr);
    return r ? r->camera.get() : nullptr;
}
void RegisterPlayerVehicle(DriveController* vehicle) {
    if (PlayerRegistry* r = RegistryOf(vehicle)) r->vehicle.Reset(vehicle);
}
// Replaces whatever camera was registered; the first-come rule lives in DriveCamera::OnEnable,
// which calls this only while the slot is empty.
void RegisterPlayerCamera(DriveCamera* camera) {
    if (PlayerRegistry* r = RegistryOf(camera)) r->camera.Reset(camera);
}

DriveController* Spawn(const VehicleTemplate& vehicle, const Vec3& position, const Quat& rotation,
                       bool registerAsPlayer, bool controllable, bool engineRunning) {
    GameObject* root = vehicle.Instantiate(position, rotation);
    if (!root) {
        Debug::Log("Spawn: the vehicle template made no object");
        return nullptr;
    }
    // Set again on the root, so that a template that ignores the pose it was given still ends up
    // in place.
    root->transform().SetPositionAndRotation(position, rotation);
    DriveController* controller = root->GetComponentInChildren<DriveController>(true);
    if (!controller) {
        Debug::Log("Spawn: '" + root->name() + "' has no DriveController; removed");
        Destroy(root);
        return nullptr;
    }
    controller->canControl = controllable;
    // StartEngine also fills fuelInput to 1, without which FixedUpdate gives no motor force. The
    // other branch clears only the flag and leaves fuelInput as the template set it, where
    // KillEngine would zero it.
    if (engineRunning)
        controller->StartEngine();
    else
        controller->engineRunning = false;
    if (registerAsPlayer) RegisterPlayerVehicle(controller);
    return controller;
}

DriveController* Spawn(const Prefab& vehicle, const Vec3& position, const Quat& rotation, bool registerAsPlayer,
                       bool controllable, bool engineRunning) {
    // The temporary template lives until this call returns, which is as long as Spawn uses it.
    return Spawn(PrefabVehicleTemplate(vehicle), position, rotation, registerAsPlayer, controllable, engineRunning);
}

AudioSource* NewAudioSource(GameObject& parent, const std::string& name, float minDistance, float maxDistance,
                            float volume, const std::string& clip, bool loop, bool playNow, bool destroyAfterFinished,
                            float clipSeconds) {
    GameObject* holder = parent.world().CreateObject(name, &parent.transform());
    holder->transform().set_local_position(Vec3(0));
    auto* source = holder->AddComponent<AudioSource>();
    source->clip = clip;
    source->volume = volume;
    source->loop = loop;
    source->spatial = true;
    source->minDistance = minDistance;
    source->maxDistance = maxDistance;
    if (playNow) source->Play();
    // A looping sound has no end to wait for, so it is never timed. The delay goes in through the
    // constructor because DestroyAfter reads it in Awake. It counts from there and not from Play:
    // with clipSeconds 2.5 the holder goes after 2.5 s, with 0 after defaultClipSeconds.
    if (destroyAfterFinished && !loop)
        holder->AddComponent<DestroyAfter>(clipSeconds > 0.0f ? clipSeconds : DriveSettings::Of(parent.world()).defaultClipSeconds);
    return source;
}

}  // namespace Drive
}  // namespace ym
