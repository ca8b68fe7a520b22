/*
 * Swaps the scene's vehicle for the chosen template. Start reads the saved choice once and delays
 * Spawn, Spawn settles which template to use, and Replace puts it in the old vehicle's place. A
 * usable truck choice wins over CarIndex, and unusable saved values fall back step by step, so the
 * scene's own vehicle stays when no template fits.
 */
#include "level/vehicle_spawner.h"

#include "foundation/saved_keys.h"
#include "platform/ad_mediator.h"
#include "platform/drive.h"
#include "platform/prefs_store.h"

namespace ym {

void VehicleSpawner::Start() {
    Carcount = PrefsStore::Of(world()).GetInt(keys::CarIndex);
    truck_ = keys::TruckOfGaragePick(PrefsStore::Of(world()).GetInt(keys::GaragePick));
    // The delay counts game time, so it stands still while the time scale is 0.
    Invoke(&VehicleSpawner::Spawn, kSpawnDelay);
}

void VehicleSpawner::Spawn() {
    if (truck_ >= 0) {
        if (static_cast<size_t>(truck_) < selectableTrucks.size() && selectableTrucks[static_cast<size_t>(truck_)]) {
            Replace(selectableTrucks[static_cast<size_t>(truck_)]);
            return;
        }
        Debug::Log("VehicleSpawner: no truck template at index " + std::to_string(truck_) + "; spawning by CarIndex");
    }
    int32_t index = Carcount;
    if (index < 0 || static_cast<size_t>(index) >= selectableVehicles.size()) {
        Debug::Log("VehicleSpawner: CarIndex " + std::to_string(Carcount) + " is outside the " +
                   std::to_string(selectableVehicles.size()) + " selectable vehicles; spawning vehicle 0");
        // With 4 vehicles, a saved 7 becomes 0. An empty list also lands here, so the next check
        // tests for empty before it indexes.
        index = 0;
    }
    // Nothing to replace the scene's vehicle with: keep it.
    if (selectableVehicles.empty() || !selectableVehicles[static_cast<size_t>(index)]) {
        Debug::Log("VehicleSpawner: no vehicle template at index " + std::to_string(index) +
                   "; the scene's vehicle stays");
        return;
    }
    Replace(selectableVehicles[static_cast<size_t>(index)]);
}

void VehicleSpawner::Replace(const Prefab& chosen) {
    Vec3 position(0.0f);
    Quat rotation(0.0f, 0.0f, 0.0f, 0.0f);  // all zero until a vehicle or camera gives one
    DriveController* old = Drive::PlayerVehicle();
    if (old) {
        position = old->transform().position();
        rotation = old->transform().rotation();
    }
    // A position at or very near the origin counts as no position, so the player camera, if there
    // is one, supplies both place and rotation.
    if (math::Approximately(position, Vec3(0.0f)))
        if (DriveCamera* camera = Drive::PlayerCamera()) {
            position = camera->transform().position();
            rotation = camera->transform().rotation();
        }
    if (old) Destroy(&old->gameObject());

    // Upright: only the turn about the vertical axis is kept.
    Quat heading(rotation.w, 0.0f, rotation.y, 0.0f);
    float length = glm::length(heading);
    // A rotation with w 0.5 and y 0.5 has length about 0.707 here and becomes 0.707 in each, a 90
    // degree turn. A zero length cannot be divided by, so it gives the identity.
    heading = length > 0.0f ? heading / length : math::Identity();
    Drive::Spawn(chosen, position, heading);
}

void VehicleSpawner::RestartScene() {
    Debug::Log("Restart Scene");
    AdMediator::Of(world()).ShowBanner(BannerPosition::TopLeft, BannerSize::Standard);
    SceneManager::LoadScene(SceneManager::GetActiveSceneName());
}

}  // namespace ym

YM_REGISTER(ym::VehicleSpawner, [](auto& t) {
    t.Field("selectableVehicles", &ym::VehicleSpawner::selectableVehicles);
    t.Field("selectableTrucks", &ym::VehicleSpawner::selectableTrucks);
    t.Method("Spawn", &ym::VehicleSpawner::Spawn);
    t.Method("RestartScene", &ym::VehicleSpawner::RestartScene);
});
