/*
 * Numbers the purposes a rewarded video can have and gives each a text name.
 */
#pragma once
// The purpose of a requested rewarded video.
#include <cstdint>

namespace ym {

enum class RewardType : int32_t { None = 0, Coins = 1, Unlock = 2, WatchToSkip = 3, WatchToRide = 4, DoubleReward = 5, UnlockTruck = 6 };

inline const char* RewardTypeName(RewardType type) {
    switch (type) {
        case RewardType::None: return "None";
        case RewardType::Coins: return "Coins";
        case RewardType::Unlock: return "Unlock";
        case RewardType::WatchToSkip: return "WatchToSkip";
        case RewardType::WatchToRide: return "WatchToRide";
        case RewardType::DoubleReward: return "DoubleReward";
        case RewardType::UnlockTruck: return "UnlockTruck";
    }
    // Reached by a value outside the enumeration, such as 9 cast from an integer, which therefore
    // reads as "None".
    return "None";
}

}  // namespace ym
