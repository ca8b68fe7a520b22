#include "engine/app/game_app.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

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

// Everything one run owns, in the order it is made; destroyed in reverse,
// as the locals of one function would be. On the heap, so a frame loop that
// returns to its caller between frames (the browser's) keeps the run alive.
struct OpenRun::Parts {
    const World* clock = nullptr;  // the run's world, once it exists, for --log-times
    struct SinkGuard {
        int id = -1;
        ~SinkGuard() {
            if (id >= 0) Debug::RemoveSink(id);
        }
    } guard;
    std::unique_ptr<PrefsStore> prefs;
    bool own_store = false;
    bool has_mode = false;  // a level run or the autopilot prints its own pose
    std::optional<InputScript> script;
    WatchList watches;
    SceneLog scene_log;  // outlives the world it watches
    World world;
    std::optional<PhysicsWorld> physics;
    std::optional<SimAdNetwork> ads;
    std::optional<MixerVolumeManager> sound;
    struct ServicesGuard {
        ~ServicesGuard() {
            AdMediator::Install(nullptr);
            VideoAdService::Install(nullptr);
            VolumeManager::Install(nullptr);
        }
    };
    std::optional<ServicesGuard> services_guard;
    std::shared_ptr<ContentLibrary> library;
    std::optional<InputRecorder> recorder;
    ScriptPlayer::ClickHandler click;
    std::optional<ScriptPlayer> player;
    // The end screens' button for watching the last level run again.
    std::optional<LastRunReplay> replay;
};

OpenRun::OpenRun(std::unique_ptr<Parts> parts, const Options& options)
    : parts_(std::move(parts)), options_(options) {}
OpenRun::~OpenRun() = default;
World& OpenRun::world() { return parts_->world; }
ScriptPlayer& OpenRun::player() { return *parts_->player; }
WatchList& OpenRun::watches() { return parts_->watches; }

std::unique_ptr<OpenRun> OpenRun::Open(const Options& options, RunMode* mode, int& code) {
    auto s = std::make_unique<Parts>();
    s->has_mode = mode != nullptr;
    // A run that stops before its first frame takes its store back.
    auto fail = [](int exit_code, int& out) {
        PrefsStore::Install(nullptr);
        out = exit_code;
        return nullptr;
    };
    s->guard.id = Debug::AddSink(mode && mode->Quiet()   ? Debug::Sink([](const std::string&) {})
                                 : options.log_times ? TimedStdoutSink(&s->clock)
                                                     : Debug::StdoutSink());

    s->prefs = mode ? mode->OpenStore(options) : nullptr;
    s->own_store = s->prefs == nullptr;
    if (s->own_store) s->prefs = OpenPrefsStore(options.data_dir);
    PrefsStore::Install(s->prefs.get());

    if (!options.script.empty()) {
        std::string error;
        s->script = LoadInputScript(options.script, error);
        if (!s->script) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            return fail(2, code);
        }
    }

    // Watched fields are checked against the registry before anything runs.
    s->watches.set_every_step(options.watch_steps);
    for (const std::string& target : options.watches) {
        std::string error;
        if (!s->watches.Add(target, error)) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            return fail(2, code);
        }
    }

    World& world = s->world;
    s->clock = &world;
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
    s->physics.emplace(world);

    const std::string content = ContentDir(options);
    std::string error;
    if (!LoadSettings(content, options.settings, world.app().settings, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return fail(2, code);
    }

    // The simulated ad network is this run's real pair of ad services.
    SimAdNetwork& ads = s->ads.emplace(world);
    AdMediator::Install(&ads.mediator());
    VideoAdService::Install(&ads.video());
    // Our mixer is the sound package. A player's run opens the sound device;
    // --headless runs (and runs without a device) stay silent with the same timings.
    MixerVolumeManager& sound = s->sound.emplace(world, content);
    if (!options.headless) {
        std::string why;
        if (!sound.OpenDevice(why)) Debug::Log("Sound: " + why + "; playing silent");
    }
    VolumeManager::Install(&sound);
    s->services_guard.emplace();

    // The first scene of the content's build list starts the game.
    s->library = mode ? mode->Content() : nullptr;
    if (!s->library) s->library = LoadContentLibrary(content, error);
    if (!s->library) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return fail(2, code);
    }
    std::vector<BuildEntry> build = s->library->MakeBuildEntries();
    if (build.empty()) {
        std::fprintf(stderr, "yardmaster: %s has no scenes\n", content.c_str());
        return fail(2, code);
    }
    world.SetBuildList(build);
    world.AddSystem(&s->scene_log);
    if (!s->watches.empty() && options.watch_steps) world.AddSystem(&s->watches);

    std::string first = options.scene.empty() ? build.front().name : options.scene;
    InputRecorder& recorder = s->recorder.emplace(world);
    if (s->own_store) KeepLevelRuns(recorder, options.data_dir);
    if (mode && !mode->Prepare(world, recorder, first, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return fail(2, code);
    }
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "yardmaster: cannot start on scene '%s'%s%s\n", first.c_str(),
                     world.last_load_error().empty() ? "" : ": ", world.last_load_error().c_str());
        return fail(1, code);
    }

    s->click = [&world, &recorder](const std::string& path, std::string& why) {
        ClickResult r = UiSystem::ClickPath(world, path);
        why = r.error;
        if (r.ok) recorder.NoteClick(path);
        return r.ok;
    };
    ScriptPlayer& player = s->player.emplace(s->script ? std::move(*s->script) : InputScript{}, s->click);
    if (s->own_store) s->replay.emplace(world, LastRunFile(options.data_dir), player, s->click);
    code = 0;
    return std::unique_ptr<OpenRun>(new OpenRun(std::move(s), options));
}

int OpenRun::Close(int code) {
    Parts& s = *parts_;
    const Options& options = options_;
    s.world.RemoveSystem(&s.scene_log);
    if (!s.watches.empty() && options.watch_steps) s.world.RemoveSystem(&s.watches);
    std::string error;
    if (!options.record.empty() && !WriteRecording(*s.recorder, options, error))
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());

    if (options.dump_prefs)
        for (const auto& e : PrefsStore::Current().Entries()) {
            const std::string line = EscapePrefsText(e.key, true) + "=" + EscapePrefsText(e.value, false) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    if (options.dump_pose && !s.has_mode) std::puts(PlayerPoseText().c_str());
    std::fflush(stdout);
    PrefsStore::Install(nullptr);
    return code;
}

int RunWorld(const Options& options, const FrameLoop& loop, RunMode* mode) {
    int code = 0;
    std::unique_ptr<OpenRun> run = OpenRun::Open(options, mode, code);
    if (!run) return code;
    return run->Close(loop(run->world(), run->player(), run->watches()));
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
