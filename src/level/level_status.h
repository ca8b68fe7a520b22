#pragma once
// What a run watching a level from outside (the autopilot, a level run from
// the command line) learns of it, without knowing its classes: the level's
// components implement these next to Component, in the way of course_links.h.
#include <string>

#include "platform/ui.h"

namespace ym {

// The level being played: implemented by the level controller.
class LevelStatus {
public:
    // Seconds left on the countdown.
    virtual float TimeLeft() const = 0;
    // Whether the countdown runs (the mission panel's start button was pressed).
    virtual bool Running() const = 0;
    // Whether a button's call is the one that starts the countdown.
    virtual bool StartsLevel(const PersistentCall& call) const = 0;

protected:
    ~LevelStatus() = default;
};

// Why the last level ended as it did: kept for the whole run by the manager
// that outlives the level scene, and read once the end screen is up.
class LevelEndRecord {
public:
    virtual const std::string& FailText() const = 0;

protected:
    ~LevelEndRecord() = default;
};

}  // namespace ym
