// The platform's free functions, served by the current world.
#include <algorithm>
#include <cctype>
#include <random>

#include "engine/core/world.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/scene_manager.h"
#include "platform/sequence.h"
#include "platform/time.h"

namespace ym {

namespace Time {
// Without a current world the getters return fixed values (step 0, scale 1, fixed step 0.02) and
// the setters do nothing.
float delta_time() { auto* w = World::Current(); return w ? w->delta_time() : 0.0f; }
float unscaled_delta_time() { auto* w = World::Current(); return w ? w->unscaled_delta_time() : 0.0f; }
float fixed_delta_time() { auto* w = World::Current(); return w ? w->fixed_delta_time() : 0.02f; }
void set_fixed_delta_time(float s) { if (auto* w = World::Current()) w->set_fixed_delta_time(s); }
float time_scale() { auto* w = World::Current(); return w ? w->time_scale() : 1.0f; }
void set_time_scale(float s) { if (auto* w = World::Current()) w->set_time_scale(s); }
double time() { auto* w = World::Current(); return w ? w->time() : 0.0; }
double unscaled_time() { auto* w = World::Current(); return w ? w->unscaled_time() : 0.0; }
long frame_count() { auto* w = World::Current(); return w ? w->frame_count() : 0; }
}  // namespace Time

namespace SceneManager {
// Queues the load; the switch comes at the end of the world's frame. False means there is no world
// or the name is not in the build list. A load that fails later is not reported here.
bool LoadScene(const std::string& name) { auto* w = World::Current(); return w && w->RequestLoad(name, false); }
bool LoadSceneAdditive(const std::string& name) { auto* w = World::Current(); return w && w->RequestLoad(name, true); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, bool additive) {
    auto* w = World::Current();
    // Null if there is no world or the name is not in the build list. WaitForOperation takes null
    // as ready, so waiting on it goes straight on.
    return w ? w->RequestLoadAsync(name, additive) : nullptr;
}
std::string GetActiveSceneName() {
    auto* w = World::Current();
    return w && w->active_scene() ? w->active_scene()->name() : std::string();
}
int GetActiveSceneBuildIndex() {
    auto* w = World::Current();
    return w && w->active_scene() ? w->active_scene()->build_index() : -1;
}
std::vector<std::string> LoadedSceneNames() {
    std::vector<std::string> out;
    if (auto* w = World::Current())
        for (auto& s : w->scenes()) out.push_back(s->name());
    return out;
}
bool IsInBuildList(const std::string& name) { auto* w = World::Current(); return w && w->BuildIndexOf(name) >= 0; }
}  // namespace SceneManager

bool WaitForOperation::await_ready() const { return !op || op->isDone(); }

void WaitForOperation::await_suspend(Sequence::Handle h) const {
    // The condition captures its own copy of op and not this awaiter, because it is polled later,
    // in the scheduler's RunDue.
    auto o = op;
    h.promise().host->ResumeWhen(h.promise().task, [o] { return o->isDone(); });
}

namespace {

// Accepts http and https addresses with a host and no spaces or control characters.
bool IsWebAddress(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t rest;
    if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (url.size() <= rest) return false;
    // Bytes above 0x7f pass. As unsigned values they do not compare as negative and fall under the
    // 0x20 test.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    char first = url[rest];
    return first != '/' && first != '?' && first != '#';
}

}  // namespace

namespace Application {

bool OpenURL(const std::string& url) {
    World* w = World::Current();
    // Checked before the world, so a refused address is logged even without one and does not reach
    // opened_urls.
    if (!IsWebAddress(url)) {
        Debug::Log("OpenURL refused (not an http or https address): " + url);
        return false;
    }
    if (!w) return false;
    // Recorded before the headless test, so a run that opens nothing still shows what was asked
    // for. Such a run reports success.
    w->app().opened_urls.push_back(url);
    if (w->app().headless || !w->app().open_url) {
        Debug::Log("OpenURL: " + url);
        return true;
    }
    return w->app().open_url(url);
}

std::string Setting(const std::string& key) {
    auto* w = World::Current();
    if (!w) return {};
    auto it = w->app().settings.find(key);
    // A missing key and a key with an empty value look the same to the caller.
    return it == w->app().settings.end() ? std::string() : it->second;
}

bool is_headless() { auto* w = World::Current(); return !w || w->app().headless; }

void Quit() {
    auto* w = World::Current();
    if (!w) return;
    // Set whether or not a quit callback exists, and before it runs.
    w->app().quit_requested = true;
    if (w->app().quit) w->app().quit();
}

}  // namespace Application

namespace Handheld {
void Vibrate() {
    auto* w = World::Current();
    if (!w) return;
    // Counts requests, including those that reach no device.
    ++w->app().vibrations;
    if (w->app().vibrate && !w->app().headless) w->app().vibrate();
}
}  // namespace Handheld

namespace Screen {
int width() { auto* w = World::Current(); return w ? w->app().screen_width : kDefaultScreenWidth; }
int height() { auto* w = World::Current(); return w ? w->app().screen_height : kDefaultScreenHeight; }
int sleep_timeout() { auto* w = World::Current(); return w ? w->app().sleep_timeout : 0; }
void set_sleep_timeout(int seconds) { if (auto* w = World::Current()) w->app().sleep_timeout = seconds; }
}  // namespace Screen

namespace Random {
// Seeds this world's own generator, so the same seed followed by the same calls repeats the same
// values.
void InitState(uint32_t seed) { if (auto* w = World::Current()) w->random().seed(seed); }
int Range(int min, int max) {
    auto* w = World::Current();
    // max is exclusive: Range(0, 3) gives 0, 1 or 2. An empty or reversed range gives min and
    // draws nothing from the generator.
    if (!w || max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(w->random());
}
float Range(float min, float max) {
    auto* w = World::Current();
    if (!w || max <= min) return min;
    // The distribution excludes its upper bound. Moving the bound one float up lets max itself be
    // drawn, as long as max + 1 is still a larger float than max.
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(w->random());
}
float value() { return Range(0.0f, 1.0f); }
}  // namespace Random

}  // namespace ym
