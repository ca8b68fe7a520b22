#pragma once
// Settings of the build the game logic reads (content/settings.json, each
// overridable on the command line with --set KEY=VALUE).
namespace ym::settings {

inline constexpr const char* PrivacyPolicyUrl = "PrivacyPolicyUrl";  // the privacy-policy page
inline constexpr const char* MoreGamesUrl = "MoreGamesUrl";          // the store page of the maker's other games
inline constexpr const char* RateUsUrl = "RateUsUrl";                // the game's own page in the app store
inline constexpr const char* YouTubeLink = "YouTubeLink";            // the maker's video channel, seeded into the store
inline constexpr const char* AdsGameId = "AdsGameId";                // the video-ad service's identifier of this game

}  // namespace ym::settings
