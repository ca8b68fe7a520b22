#include "engine/app/game_app.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

#include "engine/app/content_location.h"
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
    std::shared_ptr<PrefsStore> prefs;  // shared with the mode when it keeps the data directory's open
    bool own_store = false;
    std::optional<InputScript> script;
    WatchList watches;
    SceneLog scene_log;  // outlives the world it watches
    World world;
    std::optional<SimAdNetwork> ads;
    std::optional<MixerVolumeManager> sound;
    std::optional<WavRecording> audio_out;
    // Both end before the world does: it falls back on stand-ins of its own.
    struct ServicesGuard {
        explicit ServicesGuard(World& w) : world(w) {}  // made in place: a moved copy would uninstall early
        ServicesGuard(const ServicesGuard&) = delete;
        World& world;
        ~ServicesGuard() {
            world.Uninstall<AdMediator>();
            world.Uninstall<VideoAdService>();
            world.Uninstall<VolumeManager>();
        }
    };
    std::optional<ServicesGuard> services_guard;
    std::shared_ptr<ContentLibrary> library;
    std::optional<InputRecorder> recorder;
    ScriptPlayer::ClickHandler click;
    std::optional<ScriptPlayer> player;
    std::shared_ptr<void> program_state;
};

OpenRun::OpenRun(std::unique_ptr<Parts> parts, const Options& options, RunMode* mode)
    : parts_(std::move(parts)), options_(options), mode_(mode) {}
OpenRun::~OpenRun() = default;
World& OpenRun::world() { return parts_->world; }
ScriptPlayer& OpenRun::player() { return *parts_->player; }
WatchList& OpenRun::watches() { return parts_->watches; }

std::unique_ptr<OpenRun> OpenRun::Open(const Options& options, RunMode* mode, int& code) {
    auto s = std::make_unique<Parts>();
    auto fail = [&code](int exit_code) {
        code = exit_code;
        return nullptr;
    };
    s->guard.id = Debug::AddSink(mode && mode->Quiet()   ? SavingReportsSink()
                                 : options.log_times ? TimedStdoutSink(&s->clock)
                                                     : Debug::StdoutSink());

    s->prefs = mode ? mode->OpenStore(options) : nullptr;
    s->own_store = s->prefs == nullptr;
    if (s->own_store) {
        s->prefs = mode ? mode->DataDirStore() : nullptr;
        if (!s->prefs) s->prefs = OpenPrefsStore(options.data_dir);
    }

    if (!options.script.empty()) {
        std::string error;
        s->script = LoadInputScript(options.script, error);
        if (!s->script) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            return fail(2);
        }
    }

    // Watched fields are checked against the registry before anything runs.
    s->watches.set_every_step(options.watch_steps);
    for (const std::string& target : options.watches) {
        std::string error;
        if (!s->watches.Add(target, error)) {
            std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
            return fail(2);
        }
    }

    World& world = s->world;
    s->clock = &world;
    world.Install<PrefsStore>(*s->prefs);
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
        return fail(2);
    }

    // The simulated ad network is this run's real pair of ad services.
    SimAdNetwork& ads = s->ads.emplace(world);
    world.Install<AdMediator>(ads.mediator());
    world.Install<VideoAdService>(ads.video());
    // Our mixer is the sound package. A player's run opens the sound device;
    // --headless runs (and runs without a device) stay silent with the same timings.
    std::shared_ptr<ClipCache> clips = mode ? mode->Clips() : nullptr;
    MixerVolumeManager& sound = clips ? s->sound.emplace(world, std::move(clips)) : s->sound.emplace(world, content);
    if (!options.headless) {
        std::string why;
        if (!sound.OpenDevice(why)) Debug::Log("Sound: " + why + "; playing silent");
    }
    world.Install<VolumeManager>(sound);
    // --audio-out: every mixed block is kept and written as a WAV file after the run.
    if (!options.audio_out.empty()) {
        WavRecording& audio_out = s->audio_out.emplace(MixerVolumeManager::kRate);
        sound.set_output([&audio_out](const float* samples, size_t frames) { audio_out.Append(samples, frames); });
    }
    s->services_guard.emplace(world);

    // The first scene of the content's build list starts the game.
    s->library = mode ? mode->Content() : nullptr;
    if (!s->library) s->library = LoadContentLibrary(content, error);
    if (!s->library) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return fail(2);
    }
    std::vector<BuildEntry> build = s->library->MakeBuildEntries();
    if (build.empty()) {
        std::fprintf(stderr, "yardmaster: %s has no scenes\n", content.c_str());
        return fail(2);
    }
    world.SetBuildList(build);
    world.AddSystem(&s->scene_log);
    if (!s->watches.empty() && options.watch_steps) world.AddSystem(&s->watches);

    std::string first = options.scene.empty() ? build.front().name : options.scene;
    InputRecorder& recorder = s->recorder.emplace(world);
    s->click = [&world, &recorder](const std::string& path, std::string& why) {
        ClickResult r = UiSystem::ClickPath(world, path);
        why = r.error;
        if (r.ok) recorder.NoteClick(path);
        return r.ok;
    };
    ScriptPlayer& player = s->player.emplace(s->script ? std::move(*s->script) : InputScript{}, s->click);
    s->program_state =
        options.hooks ? options.hooks->Attach(world, recorder, player, s->click, options, s->own_store) : nullptr;
    if (mode && !mode->Prepare(world, recorder, first, error)) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return fail(2);
    }
    if (!world.LoadSceneNow(first)) {
        std::fprintf(stderr, "yardmaster: cannot start on scene '%s'%s%s\n", first.c_str(),
                     world.last_load_error().empty() ? "" : ": ", world.last_load_error().c_str());
        return fail(1);
    }
    code = 0;
    return std::unique_ptr<OpenRun>(new OpenRun(std::move(s), options, mode));
}

int OpenRun::Close(int code) {
    Parts& s = *parts_;
    const Options& options = options_;
    World& world = s.world;
    std::string error;
    if (s.audio_out && !s.audio_out->Write(options.audio_out, error)) {
        std::fprintf(stderr, "yardmaster: --audio-out: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    world.RemoveSystem(&s.scene_log);
    if (!s.watches.empty() && options.watch_steps) world.RemoveSystem(&s.watches);
    // A file the run was asked to write and could not is the run's failure.
    int exit_code = code;
    if (options.hooks && !options.hooks->AfterFrames(world, *s.recorder, options, mode_) && exit_code == 0)
        exit_code = 1;

    // One line per entry, "key=value", escaped so that any key or value reads back exactly.
    if (options.dump_prefs)
        for (const auto& e : PrefsStore::Of(world).Entries()) {
            const std::string line = EscapeControlBytes(e.key, true) + "=" + EscapeControlBytes(e.value) + "\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    if (options.hooks) options.hooks->AtEnd(world, options, mode_);
    std::fflush(stdout);
    return exit_code;
}

int RunWorld(const Options& options, const FrameLoop& loop, RunMode* mode) {
    int code = 0;
    std::unique_ptr<OpenRun> run = OpenRun::Open(options, mode, code);
    if (!run) return code;
    return run->Close(loop(run->world(), run->player(), run->watches()));
}

int RunHeadlessFrames(const Options& options, World& world, ScriptPlayer& player, WatchList& watches,
                      double default_seconds) {
    // Works on a copy so the default length applies only when neither frames nor seconds were
    // given; the caller's options stay untouched.
    Options timed = options;
    if (!timed.frames && !timed.seconds) timed.seconds = default_seconds;
    const long max_frames = HeadlessFrameCount(timed);
    for (long f = 0; f < max_frames; ++f) {
        player.BeforeFrame(world);
        // Checked after the player's input and before the frame, so a quit asked for by the script
        // or during the previous frame stops the run without simulating another one.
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
