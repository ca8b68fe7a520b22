#pragma once
// Lives for the whole run: remembers the level scene started last (the end
// screens restart it) and why the last level failed.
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

    void Awake() override;
    void Start() override;
    void SetPreveiousScenenameInLevel();

    // LevelEndRecord
    const std::string& FailText() const override { return failText; }
};

}  // namespace ym
