#include "engine/app/game_app.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "engine/app/desktop_opener.h"
#include "engine/core/escaped_text.h"
#include "engine/adsim/sim_ad_network.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/mixer_volume_manager.h"
#include "engine/audio/wav_recording.h"
#include "engine/app/input_recorder.h"
#include "engine/app/input_script.h"
#include "engine/app/run_log.h"
#include "engine/app/settings_file.h"
#include "engine/app/watch_list.h"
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

std::string ContentDir(const Options& options) {
    return options.content_dir.empty() ? std::string(YM_DEFAULT_CONTENT_DIR) : options.content_dir;
}

int RunWorld(const Options& options, const FrameLoop& loop, RunMode* mode) {
    const World* clock = nullptr;  // the run's world, once it exists, for --log-times
    int sink = Debug::AddSink(mode && mode->Quiet()   ? SavingReportsSink()
                              : options.log_times ? TimedStdoutSink(&clock)
                                                  : Debug::StdoutSink());
    struct SinkGuard {
        int id;
        ~SinkGuard() { Debug::RemoveSink(id); }
    } guard{sink};

    std::unique_ptr<PrefsStore> prefs = mode ? mode->OpenStore(options) : nullptr;
    const bool own_store = prefs == nullptr;
    if (own_store) prefs = OpenPrefsStore(options.data_dir);

    std::optional<InputScript> script;
    if (!options.script.empty()) {
        std::string error;
        script = LoadInputScript(options.script, error);
        if (!script) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            return 2;
        }
    }

    // Watched fields are checked against the registry before anything runs.
    WatchList watches;
    watches.set_every_step(options.watch_steps);
    for (const std::string& target : options.watches) {
        std::string error;
        if (!watches.Add(target, error)) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            return 2;
        }
    }

    SceneLog scene_log;  // outlives the world it watches
    World world;
    clock = &world;
    world.Install<PrefsStore>(*prefs);
    world.app().headless = true;  // addresses are only logged; the window loop turns this off
    if (options.width > 0) {
        world.app().screen_width = options.width;
        world.app().screen_height = options.height;
    }
    world.app().open_url = [](const std::string& url) {
        std::string why;
        if (OpenWithDesktop(url, why)) return true;
        Debug::Log("OpenURL: " + why);
        return false;
    };
    if (options.seed) world.random().seed(*options.seed);
    PhysicsWorld::Of(world);

    const std::string content = ContentDir(options);
    std::string error;
    if (!LoadSettings(content, options.settings, world.app().settings, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return 2;
    }

    // The simulated ad network is this run's real pair of ad services.
    SimAdNetwork ads(world);
    world.Install<AdMediator>(ads.mediator());
    world.Install<VideoAdService>(ads.video());
    // Our mixer is the sound package. A player's run opens the sound device;
    // --headless runs (and runs without a device) stay silent with the same timings.
    MixerVolumeManager sound(world, content);
    if (!options.headless) {
        std::string why;
        if (!sound.OpenDevice(why)) Debug::Log("Sound: " + why + "; playing silent");
    }
    world.Install<VolumeManager>(sound);
    // --audio-out: every mixed block is kept and written as a WAV file after the run.
    std::optional<WavRecording> audio_out;
    if (!options.audio_out.empty()) {
        audio_out.emplace(MixerVolumeManager::kRate);
        sound.set_output([&audio_out](const float* samples, size_t frames) { audio_out->Append(samples, frames); });
    }
    // Both end before the world does: it falls back on stand-ins of its own.
    struct ServicesGuard {
        World& world;
        ~ServicesGuard() {
            world.Uninstall<AdMediator>();
            world.Uninstall<VideoAdService>();
            world.Uninstall<VolumeManager>();
        }
    } services_guard{world};

    // The first scene of the content's build list starts the game.
    std::shared_ptr<ContentLibrary> library = mode ? mode->Content() : nullptr;
    if (!library) library = LoadContentLibrary(content, error);
    if (!library) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return 2;
    }
    std::vector<BuildEntry> build = library->MakeBuildEntries();
    if (build.empty()) {
        std::fprintf(stderr, "yardmaster: %s has no scenes\n", content.c_str());
        return 2;
    }
    world.SetBuildList(build);
    world.AddSystem(&scene_log);
    if (!watches.empty() && options.watch_steps) world.AddSystem(&watches);

    std::string first = options.scene.empty() ? build.front().name : options.scene;
    InputRecorder recorder(world);
    const ScriptPlayer::ClickHandler click = [&world, &recorder](const std::string& path, std::string& why) {
        ClickResult r = UiSystem::ClickPath(world, path);
        why = r.error;
        if (r.ok) recorder.NoteClick(path);
        return r.ok;
    };
    ScriptPlayer player(script ? std::move(*script) : InputScript{}, click);
    const std::shared_ptr<void> program_state =
        options.hooks ? options.hooks->Attach(world, recorder, player, click, options, own_store) : nullptr;
    if (mode && !mode->Prepare(world, recorder, first, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return 2;
    }
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "yardmaster: cannot start on scene '%s'%s%s\n", first.c_str(),
                     world.last_load_error().empty() ? "" : ": ", world.last_load_error().c_str());
        return 1;
    }

    int code = loop(world, player, watches);
    if (audio_out && !audio_out->Write(options.audio_out, error)) {
        std::fprintf(stderr, "yardmaster: --audio-out: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    world.RemoveSystem(&scene_log);
    if (!watches.empty() && options.watch_steps) world.RemoveSystem(&watches);
    // A file the run was asked to write and could not is the run's failure.
    int exit_code = code;
    if (options.hooks && !options.hooks->AfterFrames(world, recorder, options, mode) && exit_code == 0) exit_code = 1;

    // One line per entry, "key=value", escaped so that any key or value reads back exactly.
    if (options.dump_prefs)
        for (const auto& e : PrefsStore::Of(world).Entries()) {
            const std::string line = EscapeControlBytes(e.key, true) + "=" + EscapeControlBytes(e.value) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    if (options.hooks) options.hooks->AtEnd(world, options, mode);
    std::fflush(stdout);
    return exit_code;
}

int RunHeadlessFrames(const Options& options, World& world, ScriptPlayer& player, WatchList& watches,
                      double default_seconds) {
    Options timed = options;
    if (!timed.frames && !timed.seconds) timed.seconds = default_seconds;
    const long max_frames = HeadlessFrameCount(timed);
    for (long f = 0; f < max_frames; ++f) {
        player.BeforeFrame(world);
        if (player.quit_requested() || world.app().quit_requested) break;
        world.Frame(options.frame_time);
        if (!watches.empty()) watches.Sample(world);
    }
    return 0;
}

int RunHeadless(const Options& options) {
    return RunWorld(options, [&options](World& world, ScriptPlayer& player, WatchList& watches) {
        return RunHeadlessFrames(options, world, player, watches, kDefaultSeconds);
    });
}

int Run(const Options& options, const OptionExtension* extension) {
    if (options.help) {
        std::fputs(UsageText(extension).c_str(), stdout);
        return 0;
    }
    if (options.command == "check-scenes") {
        if (options.command_args.size() > 1) {
            std::fprintf(stderr, "yardmaster: check-scenes takes at most one folder\n");
            return 2;
        }
        return CheckScenes(options.command_args.empty() ? ContentDir(options) : options.command_args[0], std::cout,
                           {AnimatorControllerCheck(), SettingsFileCheck()});
    }
    if (!options.command.empty()) {
        std::fprintf(stderr, "yardmaster: unknown command '%s'\n%s", options.command.c_str(),
                     UsageText(extension).c_str());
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
