/*
 * Keeps coins, the current level and unlocks directly in the store. Nothing is cached, so each
 * call reads the latest saved value and each change is handed to the store at once.
 */
#include "foundation/progress.h"

#include "foundation/first_run_seeds.h"
#include "foundation/saved_int.h"
#include "foundation/saved_keys.h"

namespace ym {

int32_t Progress::Coins() const { return store_.GetInt(keys::TotalCoins); }

void Progress::EarnCoins(int32_t amount) { store_.SetInt(keys::TotalCoins, SaturatingAdd(Coins(), amount)); }

bool Progress::SpendCoins(int32_t price) {
    const int32_t coins = Coins();
    // A price equal to the purse is accepted: 1000 coins pay a price of 1000 and leave 0.
    if (coins < price) return false;
    store_.SetInt(keys::TotalCoins, SaturatingSub(coins, price));
    return true;
}

int32_t Progress::CurrentLevel() const { return store_.GetInt(keys::CurrentLevel); }

void Progress::SetCurrentLevel(int32_t level) { store_.SetInt(keys::CurrentLevel, level); }

int32_t Progress::UnlockedLevels() const { return store_.GetInt(keys::TotalUnlockLevels); }

void Progress::CompleteCurrentLevel() {
    const int32_t current = CurrentLevel();
    // With 5 levels unlocked, finishing level 5 stores 6, while replaying level 3 changes nothing.
    if (current == UnlockedLevels()) store_.SetInt(keys::TotalUnlockLevels, SaturatingAdd(current, 1));
}

void Progress::UnlockThrough(int32_t level) {
    if (UnlockedLevels() < level) store_.SetInt(keys::TotalUnlockLevels, level);
}

void Progress::SeedFirstRun(FirstRun owner) {
    switch (owner) {
        case FirstRun::MainMenu: {
            // The marker's absence is read once, on construction, so writing the marker first does
            // not block the seeds after it. If LevelMenu ran earlier, the marker stays 1 and only
            // missing keys are filled.
            FirstRunSeeds seeds(store_, keys::SetPlayerPref, FirstRunSeeds::Marker::Shared);
            seeds.Int(keys::SetPlayerPref, 0);
            seeds.Int(keys::MusicOnCount, 0);
            seeds.Int(keys::TotalCoins, kStartingCoins);
            break;
        }
        case FirstRun::LevelMenu: {
            FirstRunSeeds seeds(store_, keys::SetPlayerPref, FirstRunSeeds::Marker::Shared);
            seeds.Int(keys::SetPlayerPref, 1);
            seeds.Int(keys::CurrentLevel, 1);
            seeds.Int(keys::TotalUnlockLevels, 1);
            break;
        }
        case FirstRun::LevelSelection: {
            // With this unshared marker present, none of the three is written, even if a level key
            // is missing.
            FirstRunSeeds seeds(store_, keys::levelselection, FirstRunSeeds::Marker::OwnedAlone);
            seeds.Int(keys::levelselection, 1);
            seeds.Int(keys::CurrentLevel, 1);
            seeds.Int(keys::TotalUnlockLevels, 1);
            break;
        }
    }
}

}  // namespace ym
