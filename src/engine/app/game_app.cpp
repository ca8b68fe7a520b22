#include "engine/app/game_app.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "engine/app/desktop_opener.h"
#include "engine/adsim/sim_ad_network.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/mixer_volume_manager.h"
#include "engine/app/input_recorder.h"
#include "engine/app/input_script.h"
#include "engine/app/run_log.h"
#include "engine/app/settings_file.h"
#include "engine/app/watch_list.h"
#include "engine/app/level_run.h"
#include "engine/app/replay_starter.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/open_prefs_store.h"
#include "engine/scene/content_library.h"
#include "engine/app/layout_check.h"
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

namespace {

// One line per entry, "key=value": backslash, '=' (in keys), line breaks and
// other control bytes are escaped as \\, \=, \n, \r, \t and \xHH, so any
// key or value reads back exactly.
std::string EscapePrefsText(const std::string& text, bool is_key) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '=':
                out += is_key ? "\\=" : "=";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

}  // namespace

int RunWorld(const Options& options, const FrameLoop& loop, RunMode* mode) {
    const World* clock = nullptr;  // the run's world, once it exists, for --log-times
    int sink = Debug::AddSink(mode && mode->Quiet()   ? Debug::Sink([](const std::string&) {})
                              : options.log_times ? TimedStdoutSink(&clock)
                                                  : Debug::StdoutSink());
    struct SinkGuard {
        int id;
        ~SinkGuard() { Debug::RemoveSink(id); }
    } guard{sink};

    std::unique_ptr<PrefsStore> prefs = mode ? mode->OpenStore(options) : nullptr;
    const bool own_store = prefs == nullptr;
    if (own_store) prefs = OpenPrefsStore(options.data_dir);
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

    // Watched fields are checked against the registry before anything runs.
    WatchList watches;
    watches.set_every_step(options.watch_steps);
    for (const std::string& target : options.watches) {
        std::string error;
        if (!watches.Add(target, error)) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            PrefsStore::Install(nullptr);
            return 2;
        }
    }

    SceneLog scene_log;  // outlives the world it watches
    World world;
    clock = &world;
    world.app().headless = true;  // addresses are only logged; the window loop turns this off
    world.app().screen_width = options.width > 0 ? options.width : kHeadlessWidth;
    world.app().screen_height = options.height > 0 ? options.height : kHeadlessHeight;
    world.app().open_url = [](const std::string& url) {
        std::string why;
        if (OpenWithDesktop(url, why)) return true;
        Debug::Log("OpenURL: " + why);
        return false;
    };
    if (options.seed) world.random().seed(*options.seed);
    PhysicsWorld physics(world);

    const std::string content = ContentDir(options);
    std::string error;
    if (!LoadSettings(content, options.settings, world.app().settings, error)) {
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
    std::shared_ptr<ContentLibrary> library = mode ? mode->Content() : nullptr;
    if (!library) library = LoadContentLibrary(content, error);
    if (!library) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        PrefsStore::Install(nullptr);
        return 2;
    }
    std::vector<BuildEntry> build = library->MakeBuildEntries();
    if (build.empty()) {
        std::fprintf(stderr, "yardmaster: %s has no scenes\n", content.c_str());
        PrefsStore::Install(nullptr);
        return 2;
    }
    world.SetBuildList(build);
    world.AddSystem(&scene_log);
    if (!watches.empty() && options.watch_steps) world.AddSystem(&watches);

    std::string first = options.scene.empty() ? build.front().name : options.scene;
    InputRecorder recorder(world);
    if (own_store) KeepLevelRuns(recorder, options.data_dir);
    if (mode && !mode->Prepare(world, recorder, first, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        PrefsStore::Install(nullptr);
        return 2;
    }
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "yardmaster: cannot start on scene '%s'%s%s\n", first.c_str(),
                     world.last_load_error().empty() ? "" : ": ", world.last_load_error().c_str());
        PrefsStore::Install(nullptr);
        return 1;
    }

    const ScriptPlayer::ClickHandler click = [&world, &recorder](const std::string& path, std::string& why) {
        ClickResult r = UiSystem::ClickPath(world, path);
        why = r.error;
        if (r.ok) recorder.NoteClick(path);
        return r.ok;
    };
    ScriptPlayer player(script ? std::move(*script) : InputScript{}, click);
    // The end screens' button for watching the last level run again.
    std::optional<LastRunReplay> replay;
    if (own_store) replay.emplace(world, LastRunFile(options.data_dir), player, click);
    const int code = loop(world, player, watches);
    world.RemoveSystem(&scene_log);
    if (!watches.empty() && options.watch_steps) world.RemoveSystem(&watches);
    if (!options.record.empty() && !WriteRecording(recorder, options, error))
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());

    if (options.dump_prefs)
        for (const auto& e : PrefsStore::Current().Entries()) {
            const std::string line = EscapePrefsText(e.key, true) + "=" + EscapePrefsText(e.value, false) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    if (options.dump_pose && !mode) std::puts(PlayerPoseText().c_str());
    std::fflush(stdout);
    PrefsStore::Install(nullptr);
    return code;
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
    if (options.command == "check-layout") return CheckLayout(options.command_args, ContentDir(options));
    if (!options.command.empty()) {
        std::fprintf(stderr, "yardmaster: unknown command '%s'\n%s", options.command.c_str(), UsageText().c_str());
        return 2;
    }
    if (!options.screenshot.empty()) return RunScreenshot(options);
    if (options.autopilot || options.level) return RunLevels(options);
    if (!options.headless) {
        const int code = RunWindowed(options);
        if (code != kNoWindow) return code;
        std::puts("Yardmaster: no window could open here; running headless instead.");
    }
    return RunHeadless(options);
}

}  // namespace ym::app
