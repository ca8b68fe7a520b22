/*
 * Turns collisions, trigger zones and parking calls into a delayed end of the level. The collision
 * and trigger handlers set the fail text at once and queue LevelFailed; GameOverCheck and
 * FinalPointCheck unlock progress at once and queue LevelCompleted. The two queued methods hand
 * over to LevelManager, except that LevelFailed turns to the resume panel once a save point was
 * passed.
 */
#include "level/game_over_collider.h"

#include <algorithm>

#include "foundation/progress.h"
#include "foundation/tags.h"
#include "level/course_links.h"
#include "level/fail_texts.h"
#include "level/game_manager_dont_destroy.h"
#include "level/in_game_handler.h"
#include "level/level_manager.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"
#include "presentation/crash_shake.h"

namespace ym {
namespace {

// Stored on the persistent manager, so the text survives the change to the fail screen.
void SetFailText(const char* text) {
    if (auto* gm = GameManagerDontDestroy::Instance()) gm->failText = text;
}

void SetProceedText(const char* text) {
    if (auto* holder = FindFirstImplementer<ProceedTextHolder>())
        if (Text* t = holder->ProceedText()) t->set_text(text);
}

}  // namespace

void GameOverCollider::Awake() {
    if (!Drive::PlayerVehicle())
        if (auto* vehicle = gameObject().GetComponentInParent<DriveController>()) Drive::RegisterPlayerVehicle(vehicle);
}

void GameOverCollider::Start() {
    isAdsShow = true;
    // Replaces any controller set in scene data with the one found from this object upwards.
    carController.Reset(gameObject().GetComponentInParent<DriveController>());
}

DriveSettings& GameOverCollider::Settings() {
    if (!settingsInstance) settingsInstance = &DriveSettings::Of(world());
    return *settingsInstance;
}

// A replayed lower level unlocks nothing.
void GameOverCollider::UnlockRule() { Progress(PrefsStore::Of(world())).CompleteCurrentLevel(); }

void GameOverCollider::GameOverCheck() {
    UnlockRule();
    Debug::Log("Parked");
    if (!isOnce) {
        // The bay keeps calling while the vehicle stays parked; without this flag each call would
        // queue another LevelCompleted and pay the coins again.
        isOnce = true;
        Invoke(&GameOverCollider::LevelCompleted, kEndDelay);
    }
}

void GameOverCollider::FinalPointCheck() {
    UnlockRule();
    if (DriveController* car = carController.get()) {
        car->set_speed(0.0f);
        car->KillEngine();
    }
    if (isAdsShow) {
        // isAdsShow serves as the once-only flag of this path: true from Start, false after the
        // first call.
        isAdsShow = false;
        Invoke(&GameOverCollider::LevelCompleted, kEndDelay);
    }
}

void GameOverCollider::LevelCompleted() {
    Progress(PrefsStore::Of(world())).EarnCoins(kCompletionCoins);
    if (auto* lm = LevelManager::Instance()) lm->LevelCompleted();
}

// With a save point passed, the method returns early: the engine keeps running and LevelManager is
// not told of a failure.
void GameOverCollider::LevelFailed() {
    InGameHandler* display = InGameHandler::Instance();
    if (display && display->SavePointCount >= 1) {
        if (GameObject* panel = display->WatchVideoResumePanel.get()) panel->SetActive(true);
        return;
    }
    Debug::Log("Level Failed");
    if (DriveController* car = carController.get()) car->KillEngine();
    if (auto* lm = LevelManager::Instance()) lm->LevelFailed();
}

void GameOverCollider::PlayCrashSound() {
    const auto& clips = crashClips();
    if (clips.empty()) return;  // nothing to play; the crash itself still counts
    const std::string& clip = clips[static_cast<size_t>(Random::Range(0, static_cast<int>(clips.size())))];
    AudioSource* source = Drive::NewAudioSource(gameObject(), "Crash Sound AudioSource", 5.0f, 20.0f,
                                                Settings().maxCrashSoundVolume, clip, false, true, true);
    crashSound.Reset(source);
    if (source && !source->isPlaying()) source->Play();
}

// Takes a Ref and not a plain pointer, because the object may be destroyed during the three
// seconds of waiting.
Sequence GameOverCollider::DropFallingObject(Ref<GameObject> object) {
    co_await WaitSeconds(kFallingObjectSeconds);
    if (GameObject* o = object.get()) o->SetActive(false);
}

// An obstacle or AI car fails the level; a falling object is only set loose. The shake strength is
// the impact speed divided by 8, but at least 0.4: 6 m/s gives 0.75, while 2 m/s gives 0.25 and is
// raised to 0.4.
void GameOverCollider::OnCollisionEnter(const Collision& collision) {
    GameObject* hit = collision.gameObject;
    if (!hit) return;
    if (hit->CompareTag(tags::Obstacle) || hit->CompareTag(tags::AICar)) {
        Handheld::Vibrate();
        Debug::Log(fail_texts::Crashed);
        SetFailText(fail_texts::Crashed);
        PlayCrashSound();
        // The camera shakes and the screen flashes, harder the harder the hit (8 m/s and up is full).
        if (auto* shake = CrashShake::Instance()) shake->Crash(std::max(0.4f, glm::length(collision.relativeVelocity) / 8.0f));
        Invoke(&GameOverCollider::LevelFailed, kEndDelay);
    }
    if (hit->CompareTag(tags::FallingObj)) {
        if (auto* body = hit->GetComponent<Rigidbody>()) {
            // Physics moves the body only once it is no longer kinematic, so gravity alone would
            // not make it fall.
            body->isKinematic = false;
            body->useGravity = true;
        }
        StartSequence(DropFallingObject(Ref<GameObject>(hit)));
    }
}

void GameOverCollider::OnTriggerEnter(Collider& other) {
    const GameObject& zone = other.gameObject();
    if (zone.CompareTag(tags::GameOverTrigger)) {
        Debug::Log(fail_texts::Crashed);
        SetFailText(fail_texts::DriveCarefully);
        // Slow motion stretches the delay below: 0.5 game seconds at half speed last one real
        // second.
        Time::set_time_scale(0.5f);
        Invoke(&GameOverCollider::LevelFailed, kEndDelay);
    }
    if (zone.CompareTag(tags::PetrolPump)) SetProceedText("Petrol    filled..    You    can    drive    now!");
    if (zone.CompareTag(tags::BusStop)) SetProceedText("Weldone..   You   can   proceed   to   next   stop");
}

}  // namespace ym

// Scene data binds to these strings, so they must stay as they are when a C++ member is renamed.
YM_REGISTER(ym::GameOverCollider, [](auto& t) {
    t.Field("carController", &ym::GameOverCollider::carController);
    t.Method("GameOverCheck", &ym::GameOverCollider::GameOverCheck);
    t.Method("FinalPointCheck", &ym::GameOverCollider::FinalPointCheck);
    t.Method("LevelFailed", &ym::GameOverCollider::LevelFailed);
    t.Method("LevelCompleted", &ym::GameOverCollider::LevelCompleted);
});
