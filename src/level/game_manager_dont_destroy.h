#pragma once
// Lives for the whole run: remembers the level scene started last (the end
// screens restart it), why the last level failed and how the last completed
// level went (the complete screen shows it).
#include <string>

#include "level/level_status.h"
#include "platform/engine.h"

namespace ym {

class GameManagerDontDestroy : public Component,
                               public InstanceAccessor<GameManagerDontDestroy>,
                               public LevelEndRecord {
public:
    YM_COMPONENT(GameManagerDontDestroy)

    std::string prevSceneName;
    std::string failText;
    // The last completion: its level number (0 before the first), stars and time left.
    int32_t lastLevel = 0;
    int32_t lastStars = 0;
    float lastTimeLeft = 0.0f;

    void Awake() override;
    void Start() override;
    void SetPreveiousScenenameInLevel();

    // LevelEndRecord
    const std::string& FailText() const override { return failText; }
    int LastStars() const override { return lastStars; }
    float LastTimeLeft() const override { return lastTimeLeft; }
};

}  // namespace ym
