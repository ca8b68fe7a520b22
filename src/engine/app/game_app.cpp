#include "engine/app/game_app.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/app/input_script.h"
#include "engine/prefs/open_prefs_store.h"
#include "platform/debug.h"
#include "platform/engine.h"
#include "platform/prefs_store.h"

namespace ym::app {
namespace {

// The demo that runs until the game has content: a clock that ticks once a second.
class DemoClock : public Component {
public:
    YM_COMPONENT(DemoClock)
    void Start() override {
        Debug::Log("Demo scene started: the engine runs headless on a virtual clock");
        Invoke(&DemoClock::Tick, 1.0f);
    }
    void Tick() {
        ++seconds_;
        Debug::Log("demo: " + std::to_string(seconds_) + " s of game time, frame " +
                   std::to_string(Time::frame_count()));
        Invoke(&DemoClock::Tick, 1.0f);
    }

private:
    int seconds_ = 0;
};

bool BuildDemo(World& world, Scene&, std::string&) {
    GameObject* clock = world.CreateObject("DemoClock");
    clock->AddComponent<DemoClock>();
    return true;
}

}  // namespace

void AddBuiltInScenes(std::vector<BuildEntry>& list) { list.push_back({"Demo", BuildDemo}); }

int RunHeadless(const Options& options) {
    int sink = Debug::AddSink(Debug::StdoutSink());
    struct SinkGuard {
        int id;
        ~SinkGuard() { Debug::RemoveSink(id); }
    } guard{sink};

    std::unique_ptr<PrefsStore> prefs = OpenPrefsStore(options.data_dir);
    PrefsStore::Install(prefs.get());

    std::optional<InputScript> script;
    if (!options.script.empty()) {
        std::string error;
        script = LoadInputScript(options.script, error);
        if (!script) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            PrefsStore::Install(nullptr);
            return 2;
        }
    }

    World world;
    world.app().headless = true;
    if (options.seed) world.random().seed(*options.seed);

    std::vector<BuildEntry> build;
    AddBuiltInScenes(build);
    world.SetBuildList(build);

    std::string first = options.scene.empty() ? build.front().name : options.scene;
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "yardmaster: cannot start on scene '%s'%s%s\n", first.c_str(),
                     world.last_load_error().empty() ? "" : ": ", world.last_load_error().c_str());
        PrefsStore::Install(nullptr);
        return 1;
    }

    ScriptPlayer player(script ? std::move(*script) : InputScript{}, nullptr);
    long max_frames;
    if (options.frames)
        max_frames = *options.frames;
    else
        max_frames = std::lround(options.seconds.value_or(10.0) / options.frame_time);
    for (long f = 0; f < max_frames; ++f) {
        player.BeforeFrame(world);
        if (player.quit_requested() || world.app().quit_requested) break;
        world.Frame(options.frame_time);
    }

    if (options.dump_prefs)
        for (const auto& e : PrefsStore::Current().Entries()) std::printf("%s=%s\n", e.key.c_str(), e.value.c_str());
    std::fflush(stdout);
    PrefsStore::Install(nullptr);
    return 0;
}

int Run(const Options& options) {
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (!options.command.empty()) {
        std::fprintf(stderr, "yardmaster: unknown command '%s'\n%s", options.command.c_str(), UsageText().c_str());
        return 2;
    }
    if (!options.headless) {
        std::puts("Yardmaster: the windowed game is not built yet; running the headless demo instead.");
    }
    return RunHeadless(options);
}

}  // namespace ym::app
