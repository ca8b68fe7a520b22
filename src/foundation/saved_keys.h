#pragma once
// Every key the game keeps in the PrefsStore, with its type and what it reads
// as when absent. Names are case-sensitive and stored exactly as written here.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drive.h"

namespace ym::keys {

// Progress and purse.
inline constexpr const char* CurrentLevel = "CurrentLevel";            // level being played, from 1
inline constexpr const char* TotalUnlockLevels = "TotalUnlockLevels";  // highest level that may be opened
inline constexpr const char* TotalCoins = "TotalCoins";
inline constexpr const char* RateUs = "RateUs";  // finished levels; 50 once the player has rated

// Vehicles. "Vehicle<N>" counts the rewarded videos truck N still needs to
// unlock, "Car<N>" those of tractor N; 0 or less means unlocked.
inline constexpr const char* TruckVideosLeftPrefix = "Vehicle";
inline constexpr const char* TractorVideosLeftPrefix = "Car";
inline constexpr int kTruckCount = 10;
inline constexpr int kTractorCount = 6;
inline constexpr const char* VehicleIndex = "VehicleIndex";  // truck shown first on the truck page
inline constexpr const char* CarIndex = "CarIndex";          // tractor the level spawns, 0 to 5
inline constexpr const char* WatchVideoAndGetCar = "WatchVideoAndGetCar";  // 1: a locked tractor may ride once
// Which garage page chose last: 0 (or absent) the tractor page, whose choice is
// "CarIndex"; 1 + N the truck page, with truck N (0 to 9, the page's order).
inline constexpr const char* GaragePick = "GaragePick";
inline constexpr int32_t GaragePickOfTruck(int truck) { return truck + 1; }
// The truck the truck page chose, or -1 when the tractor page chose last.
inline constexpr int TruckOfGaragePick(int32_t pick) { return pick >= 1 && pick <= kTruckCount ? pick - 1 : -1; }

// Settings and links.
inline constexpr const char* MusicOnCount = "MusicOnCount";    // 0: sound and music on, 1: off
// "low", "medium" or "high": the renderer's quality, which it chooses and saves
// itself on a window's first title unless the settings panel set one.
inline constexpr const char* GraphicsQuality = "GraphicsQuality";
inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";  // 1: consent given
inline constexpr const char* YouTube = "YouTube";              // 1: the channel button was used
inline constexpr const char* YouTubeLink = "YouTubeLink";      // string: the channel's address

// Our own: the driving controls last chosen (0 touch buttons, 1 tilt, 2 steering
// wheel, 3 joystick); absent, the steering wheel.
inline constexpr const char* ControlScheme = "ControlScheme";
inline constexpr int32_t kDefaultControlScheme = 2;
// Our own: the settings panel's rear-view switch, 0 (or absent) the chase
// camera looks back when reversing, 1 (or any other value) never. The follow
// camera reads it itself: the name is the camera's.
inline constexpr const char* RearViewOff = DriveCamera::kRearViewOffKey;

// Decimal index, no leading zeros: TruckVideosLeftKey(3) is "Vehicle3".
inline std::string TruckVideosLeftKey(int index) { return TruckVideosLeftPrefix + std::to_string(index); }
inline std::string TractorVideosLeftKey(int index) { return TractorVideosLeftPrefix + std::to_string(index); }
// Results per level N (from 1), never lowered: "BestStars<N>" the most stars
// earned (1 to 3, absent before the first completion), "BestTimeLeft<N>" the
// most time left at a completion, in tenths of a second.
inline constexpr const char* BestStarsPrefix = "BestStars";
inline constexpr const char* BestTimeLeftPrefix = "BestTimeLeft";
inline std::string BestStarsKey(int level) { return BestStarsPrefix + std::to_string(level); }
inline std::string BestTimeLeftKey(int level) { return BestTimeLeftPrefix + std::to_string(level); }

// Counters written on the first visit of each selection page.
inline constexpr std::array<int32_t, kTruckCount> kTruckVideosLeftSeeds = {0, 0, 5, 6, 7, 8, 9, 10, 11, 12};
inline constexpr std::array<int32_t, kTractorCount> kTractorVideosLeftSeeds = {0, 0, 5, 6, 7, 8};

// First-run markers: only their presence is tested; the value stored is never
// read. Each owner writes its marker together with its seeds.
inline constexpr const char* setPrivacyPolicy = "setPrivacyPolicy";  // title stores 0
inline constexpr const char* SetPlayerPref = "SetPlayerPref";        // MainMenuHandler 0, MainMenuHandler1 1
inline constexpr const char* NewPlayerPref = "NewPlayerPref";        // MainMenuHandler stores 0
inline constexpr const char* SerPlayerPref = "SerPlayerPref";        // rate-us panel stores 1
inline constexpr const char* SetVideoCounter = "SetVideoCounter";    // truck and tractor pages store 1
inline constexpr const char* SetNewPlayerPref = "SetNewPlayerPref";  // tractor page stores 1
inline constexpr const char* levelselection = "levelselection";      // levelSelection stores 1

enum class KeyType { Int, String };

struct KeyInfo {
    std::string_view name;
    KeyType type;
    int32_t int_default;              // what an absent int key reads as
    std::string_view string_default;  // what an absent string key reads as
};

// The value keys, the per-vehicle counters spelled out.
inline constexpr std::array kAllKeys = {
    KeyInfo{CurrentLevel, KeyType::Int, 0, ""},
    KeyInfo{TotalUnlockLevels, KeyType::Int, 0, ""},
    KeyInfo{TotalCoins, KeyType::Int, 0, ""},
    KeyInfo{RateUs, KeyType::Int, 0, ""},
    KeyInfo{"Vehicle0", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle1", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle2", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle3", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle4", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle5", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle6", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle7", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle8", KeyType::Int, 0, ""},
    KeyInfo{"Vehicle9", KeyType::Int, 0, ""},
    KeyInfo{"Car0", KeyType::Int, 0, ""},
    KeyInfo{"Car1", KeyType::Int, 0, ""},
    KeyInfo{"Car2", KeyType::Int, 0, ""},
    KeyInfo{"Car3", KeyType::Int, 0, ""},
    KeyInfo{"Car4", KeyType::Int, 0, ""},
    KeyInfo{"Car5", KeyType::Int, 0, ""},
    KeyInfo{VehicleIndex, KeyType::Int, 0, ""},
    KeyInfo{CarIndex, KeyType::Int, 0, ""},
    KeyInfo{WatchVideoAndGetCar, KeyType::Int, 0, ""},
    KeyInfo{GaragePick, KeyType::Int, 0, ""},
    KeyInfo{MusicOnCount, KeyType::Int, 0, ""},
    KeyInfo{PrivacyPolicy, KeyType::Int, 0, ""},
    KeyInfo{YouTube, KeyType::Int, 0, ""},
    KeyInfo{YouTubeLink, KeyType::String, 0, ""},
};

// The markers, all written as integers.
inline constexpr std::array kFirstRunMarkers = {
    KeyInfo{setPrivacyPolicy, KeyType::Int, 0, ""},
    KeyInfo{SetPlayerPref, KeyType::Int, 0, ""},
    KeyInfo{NewPlayerPref, KeyType::Int, 0, ""},
    KeyInfo{SerPlayerPref, KeyType::Int, 0, ""},
    KeyInfo{SetVideoCounter, KeyType::Int, 0, ""},
    KeyInfo{SetNewPlayerPref, KeyType::Int, 0, ""},
    KeyInfo{levelselection, KeyType::Int, 0, ""},
};

}  // namespace ym::keys
