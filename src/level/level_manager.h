#pragma once
// Runs one level: the mission panel, the countdown, and the one way out of the
// level for everyone else (LevelFailed, LevelCompleted).
#include <string>

#include "level/level_status.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LevelManager : public Component, public InstanceAccessor<LevelManager>, public LevelStatus {
public:
    YM_COMPONENT(LevelManager)
    // The registered name of StartTimer, which the mission panel's start button calls.
    static constexpr const char* kStartTimerMethod = "StartTimer";

    float timeLeft = 20.0f;
    Ref<Text> TimerText;
    Ref<GameObject> MissionPanel;
    Ref<GameObject> InGameUI;
    Ref<GameObject> ControlPanel;
    bool StartGame = false;
    Ref<GameObject> FadeSreen;
    Ref<GameObject> ControllerButtonOnOff;

    void Start() override;
    void Update() override;

    void StartTimer();
    void LevelFailed();
    void LevelCompleted();
    void RestartGamewithTimeScale();
    void WatchVideoRestart();
    void LevelSelection();
    void MainMenu();
    void MoreGames();
    void SkipLevel();

    const std::string& nice_time() const { return niceTime; }

    // LevelStatus
    float TimeLeft() const override { return timeLeft; }
    bool Running() const override { return StartGame; }
    bool StartsLevel(const PersistentCall& call) const override;

private:
    std::string niceTime;
};

// "{0:0}:{1:00}": minutes with the digits they need, seconds with two.
std::string FormatCountdown(float time_left);

}  // namespace ym
