#pragma once
// Sits on the player's vehicle and turns what happens to it into the end of
// the level: crashes and game-over zones fail it (or open the resume panel
// after a save point), a park or the course's final point completes it.
#include <vector>
#include <string>

#include "platform/audio.h"
#include "platform/drive.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace ym {

class GameOverCollider : public Component, public InstanceAccessor<GameOverCollider> {
public:
    YM_COMPONENT(GameOverCollider)

    Ref<DriveController> carController;

    // The vehicle this sits on is the player's: it becomes the package's player
    // vehicle when none is registered (a level scene's own vehicle).
    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

    // Parked: called by the bay in every step once the stay is long enough; completes once.
    void GameOverCheck();
    // The course's final point (bound in scene data): stops the vehicle and completes once.
    void FinalPointCheck();
    // Fails the level, or opens the resume panel once a save point was passed.
    void LevelFailed();
    // Pays 1000 coins and completes the level.
    void LevelCompleted();

    DriveSettings& Settings();
    const std::vector<std::string>& crashClips() { return Settings().crashClips; }

    static constexpr int kCompletionCoins = 1000;
    static constexpr float kEndDelay = 0.5f;  // game seconds from the event to the end of the level
    static constexpr float kFallingObjectSeconds = 3.0f;

private:
    void UnlockRule();
    void PlayCrashSound();
    Sequence DropFallingObject(Ref<GameObject> object);

    DriveSettings* settingsInstance = nullptr;
    Ref<AudioSource> crashSound;
    bool isOnce = false;
    bool isAdsShow = true;
};

}  // namespace ym
