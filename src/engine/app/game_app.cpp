#include "engine/app/game_app.h"

#include <map>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/desktop_opener.h"
#include "engine/adsim/sim_ad_network.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/mixer_volume_manager.h"
#include "engine/app/input_script.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/open_prefs_store.h"
#include "engine/scene/content_library.h"
#include "engine/scene/scene_check.h"
#include "engine/ui/ui_system.h"
#include "platform/debug.h"
#include "platform/engine.h"
#include "platform/prefs_store.h"
#include "platform/volume_manager.h"

namespace ym::app {

namespace {

std::string ContentDir(const Options& options) {
    return options.content_dir.empty() ? std::string(YM_DEFAULT_CONTENT_DIR) : options.content_dir;
}

bool LoadSettings(const std::string& content_dir, const Options& options, std::map<std::string, std::string>& out,
                  std::string& error) {
    std::filesystem::path file = std::filesystem::path(content_dir) / "settings.json";
    if (std::filesystem::exists(file)) {
        std::ifstream in(file);
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            error = file.string() + ": not a JSON object of settings";
            return false;
        }
        for (auto& [key, value] : doc.items()) {
            if (!value.is_string()) {
                error = file.string() + ": /" + key + ": expected a string";
                return false;
            }
            out[key] = value.get<std::string>();
        }
    }
    for (auto& [key, value] : options.settings) out[key] = value;
    return true;
}

}  // namespace

int RunWorld(const Options& options, const FrameLoop& loop) {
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
    world.app().headless = true;  // addresses are only logged; the window loop turns this off
    world.app().screen_width = options.width > 0 ? options.width : kHeadlessWidth;
    world.app().screen_height = options.height > 0 ? options.height : kHeadlessHeight;
    world.app().open_url = [](const std::string& url) {
        std::string why;
        if (!OpenWithDesktop(url, why)) Debug::Log("OpenURL: " + why);
    };
    if (options.seed) world.random().seed(*options.seed);
    PhysicsWorld physics(world);

    const std::string content = ContentDir(options);
    std::string error;
    if (!LoadSettings(content, options, world.app().settings, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        PrefsStore::Install(nullptr);
        return 2;
    }

    // The simulated ad network is this run's real pair of ad services.
    SimAdNetwork ads(world);
    AdMediator::Install(&ads.mediator());
    VideoAdService::Install(&ads.video());
    // Our mixer is the sound package. A player's run opens the sound device;
    // --headless runs (and runs without a device) stay silent with the same timings.
    MixerVolumeManager sound(world, content);
    if (!options.headless) {
        std::string why;
        if (!sound.OpenDevice(why)) Debug::Log("Sound: " + why + "; playing silent");
    }
    VolumeManager::Install(&sound);
    struct ServicesGuard {
        ~ServicesGuard() {
            AdMediator::Install(nullptr);
            VideoAdService::Install(nullptr);
            VolumeManager::Install(nullptr);
        }
    } services_guard;

    // The first scene of the content's build list starts the game.
    auto list = MakeBuildList(content, error);
    if (!list) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        PrefsStore::Install(nullptr);
        return 2;
    }
    std::vector<BuildEntry> build = std::move(*list);
    if (build.empty()) {
        std::fprintf(stderr, "yardmaster: %s has no scenes\n", content.c_str());
        PrefsStore::Install(nullptr);
        return 2;
    }
    world.SetBuildList(build);

    std::string first = options.scene.empty() ? build.front().name : options.scene;
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "yardmaster: cannot start on scene '%s'%s%s\n", first.c_str(),
                     world.last_load_error().empty() ? "" : ": ", world.last_load_error().c_str());
        PrefsStore::Install(nullptr);
        return 1;
    }

    ScriptPlayer player(script ? std::move(*script) : InputScript{}, [&world](const std::string& path, std::string& why) {
        ClickResult r = UiSystem::ClickPath(world, path);
        why = r.error;
        return r.ok;
    });
    const int code = loop(world, player);

    if (options.dump_prefs)
        for (const auto& e : PrefsStore::Current().Entries()) std::printf("%s=%s\n", e.key.c_str(), e.value.c_str());
    std::fflush(stdout);
    PrefsStore::Install(nullptr);
    return code;
}

int RunHeadlessFrames(const Options& options, World& world, ScriptPlayer& player, double default_seconds) {
    long max_frames;
    if (options.frames)
        max_frames = *options.frames;
    else
        max_frames = std::lround(options.seconds.value_or(default_seconds) / options.frame_time);
    for (long f = 0; f < max_frames; ++f) {
        player.BeforeFrame(world);
        if (player.quit_requested() || world.app().quit_requested) break;
        world.Frame(options.frame_time);
    }
    return 0;
}

int RunHeadless(const Options& options) {
    return RunWorld(options, [&options](World& world, ScriptPlayer& player) {
        return RunHeadlessFrames(options, world, player, 10.0);
    });
}

int Run(const Options& options) {
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.command == "check-scenes") {
        if (options.command_args.size() > 1) {
            std::fprintf(stderr, "yardmaster: check-scenes takes at most one folder\n");
            return 2;
        }
        return CheckScenes(options.command_args.empty() ? ContentDir(options) : options.command_args[0], std::cout,
                           {AnimatorControllerCheck()});
    }
    if (!options.command.empty()) {
        std::fprintf(stderr, "yardmaster: unknown command '%s'\n%s", options.command.c_str(), UsageText().c_str());
        return 2;
    }
    if (!options.screenshot.empty()) return RunScreenshot(options);
    if (!options.headless) {
        const int code = RunWindowed(options);
        if (code != kNoWindow) return code;
        std::puts("Yardmaster: no window could open here; running headless instead.");
    }
    return RunHeadless(options);
}

}  // namespace ym::app
