#pragma once
// The player's progress in the saved-progress store: the purse ("TotalCoins"),
// the levels unlocked ("TotalUnlockLevels"), the level being played
// ("CurrentLevel") and the first-run seeds of the screens that start them.
// Every change of the purse and of the unlocks goes through here; no other
// component writes those keys.
//
// The values are the store's 32-bit integers: earning saturates, so a full
// purse stays full instead of wrapping negative, and an unlock past the last
// representable level stays there.
#include <cstdint>

#include "platform/prefs_store.h"

namespace ym {

class Progress {
public:
    explicit Progress(PrefsStore& store) : store_(store) {}

    int32_t Coins() const;
    // Adds `amount` to the purse, saturating at 2^31 - 1.
    void EarnCoins(int32_t amount);
    // Pays `price` from the purse; false, with nothing changed, when the purse
    // holds less.
    bool SpendCoins(int32_t price);

    int32_t CurrentLevel() const;
    void SetCurrentLevel(int32_t level);
    // The highest level number that may be opened.
    int32_t UnlockedLevels() const;
    // The level being played was finished or skipped: the next one opens when
    // it is the highest unlocked. A replayed lower level unlocks nothing.
    void CompleteCurrentLevel();
    // Levels 1 to `level` may be opened; never lowers the count.
    void UnlockThrough(int32_t level);

    // The screens that seed progress on their first visit, each under its
    // own first-run marker.
    enum class FirstRun {
        MainMenu,        // "SetPlayerPref" 0, "MusicOnCount" 0, "TotalCoins" 1000
        LevelMenu,       // "SetPlayerPref" 1, "CurrentLevel" 1, "TotalUnlockLevels" 1
        LevelSelection,  // "levelselection" 1, "CurrentLevel" 1, "TotalUnlockLevels" 1
    };
    void SeedFirstRun(FirstRun owner);

    static constexpr int32_t kStartingCoins = 1000;

private:
    PrefsStore& store_;
};

}  // namespace ym
