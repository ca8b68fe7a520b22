#pragma once
// Application services: web addresses, vibration, the screen, random numbers.
#include <cstdint>
#include <string>

namespace ym {

namespace Application {
// Only http and https addresses open; anything else is refused and logged.
// Passed to the desktop opener as one argument, never through a shell;
// in headless runs only logged.
bool OpenURL(const std::string& url);
bool is_headless();
void Quit();
// A setting of the build (content/settings.json, overridable on the command
// line): web addresses, the ad service's game identifier. Empty when unset.
std::string Setting(const std::string& key);
}  // namespace Application

namespace Handheld {
void Vibrate();
}

namespace Screen {
int width();
int height();
// Seconds before the screen may sleep; kNeverSleep keeps it on.
inline constexpr int kNeverSleep = -1;
int sleep_timeout();
void set_sleep_timeout(int seconds);
}  // namespace Screen

namespace Random {
void InitState(uint32_t seed);
// min inclusive, max exclusive; returns min when max <= min.
int Range(int min, int max);
// Both inclusive.
float Range(float min, float max);
float value();  // [0, 1]
}  // namespace Random

}  // namespace ym
