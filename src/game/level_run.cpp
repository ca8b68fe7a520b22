/*
 * Plays levels headless, one by one or as a sweep over all of them, and keeps recordings of runs.
 * RunLevels gives RunWorld a LevelRun as its mode and LevelRun::Loop as its frame loop. Prepare
 * stores the world and recorder that the autopilot's clicks go through, so it must run before
 * Loop. In Loop the LevelWatch decides when the level has ended and whether it was completed,
 * which becomes the exit code. A sweep repeats this for each level with shared content, sound
 * clips and store, then prints its speed.
 */
#include "game/level_run.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/app/game_app.h"
#include "engine/app/input_script.h"
#include "engine/app/run_log.h"
#include "game/title_audio.h"
#include "engine/app/watch_list.h"
#include "engine/audio/clip_cache.h"
#include "engine/core/atomic_file.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/open_prefs_store.h"
#include "engine/scene/content_library.h"
#include "engine/ui/ui_system.h"
#include "foundation/progress.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/tags.h"
#include "platform/debug.h"
#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/prefs_store.h"

namespace ym::app {

namespace {

// Simulated seconds, not wall time; at 60 frames a second this is 54000 frames.
constexpr double kMaxSeconds = 900.0;

// The level numbers of the build list, in order.
std::vector<int> LevelsOf(const std::vector<BuildEntry>& build) {
    std::vector<int> levels;
    for (const BuildEntry& e : build)
        if (std::optional<int> number = scenes::LevelNumber(e.name)) levels.push_back(*number);
    // Sorted by number, whatever the order of the build list; scenes without a level number have
    // been left out.
    std::sort(levels.begin(), levels.end());
    return levels;
}

}  // namespace

// `level` is passed apart from options.level because it may be the default; level_given_ remembers
// which it was, for RecordingNote. The click handlers capture `this`, so the run must stay at its
// address while the driver lives.
LevelRun::LevelRun(int level, const LevelRunOptions& options)
    : level_(level),
      level_given_(options.level.has_value()),
      vehicle_(options.vehicle),
      truck_(options.truck),
      autopilot_(options.autopilot),
      dump_pose_(options.dump_pose),
      watch_(scenes::Level(level)),
      driver_([this](const std::string& path) { return Click(path); }) {
    if (std::optional<ControlType> scheme = ControlTypeFromName(options.controls))
        driver_.set_hands(std::make_unique<TouchHands>(*scheme, [this](const std::string& path) { return Click(path); }));
}

bool LevelRun::Click(const std::string& path) {
    // There is no world to click in until Prepare has run.
    if (!world_) return false;
    ClickResult r = UiSystem::ClickPath(*world_, path);
    if (!r.ok) {
        Debug::Log("autopilot: " + r.error);
        return false;
    }
    // Noted only after the click worked, so a recording holds no clicks that pressed nothing.
    if (recorder_) recorder_->NoteClick(path);
    return true;
}

// Puts the store into the state the level expects before its scene opens. A level missing from the
// build list fails first, before any key is written.
bool LevelRun::Prepare(World& world, InputRecorder& recorder, std::string& first_scene, std::string& error) {
    world_ = &world;
    recorder_ = &recorder;
    first_scene = scenes::Level(level_);
    if (world.BuildIndexOf(first_scene) < 0) {
        error = "no scene '" + first_scene + "' in the build list";
        return false;
    }
    // What choosing the level on the level selection leaves behind.
    // Its first-run seeds come first, so that its first real visit finds them
    // written and leaves the unlocks this run earns alone.
    PrefsStore& prefs = PrefsStore::Of(world);
    Progress progress(prefs);
    progress.SeedFirstRun(Progress::FirstRun::LevelSelection);
    // A tractor is the tractor page's choice, a truck the truck page's.
    if (vehicle_) {
        // Both keys belong to the choice: the 0 in GaragePick takes back a truck chosen earlier in
        // the same store.
        prefs.SetInt(keys::CarIndex, *vehicle_);
        prefs.SetInt(keys::GaragePick, 0);
    }
    // Comes after the tractor's keys, so with both options given the truck's pick stands while
    // CarIndex keeps the tractor.
    if (truck_) prefs.SetInt(keys::GaragePick, keys::GaragePickOfTruck(*truck_));
    progress.SetCurrentLevel(level_);
    progress.UnlockThrough(level_);
    return true;
}

// Returns 0 only for a completed level. Each frame runs in a fixed order: script input, autopilot,
// quit test, world step, then the watch and the samples, which need the state after the step.
int LevelRun::Loop(const Options& options, World& world, ScriptPlayer& player, WatchList& watches) {
    // The level's music and the sound switch, as the menus leave them.
    std::string error;
    std::shared_ptr<ContentLibrary> content = content_ ? content_ : LoadContentLibrary(ContentDir(options), error);
    // Missing sound is only logged; the level runs on and its result does not depend on it.
    if (!content || !AddTitleAudio(world, *content, error)) Debug::Log("Sound: no title music in this level run: " + error);
    long max_frames;
    // A frame count wins over seconds. Seconds are rounded to the nearest frame, so 2 s at 1/60 s
    // gives 120 frames even if the division lands just below that.
    if (options.frames)
        max_frames = *options.frames;
    else
        max_frames = std::lround(options.seconds.value_or(kMaxSeconds) / options.frame_time);
    for (long f = 0; f < max_frames && !watch_.ended(); ++f) {
        player.BeforeFrame(world);
        if (autopilot_) {
            driver_.BeforeFrame(world);
            // The current frame still runs after a driver problem; the loop's condition ends the
            // run after it.
            if (!driver_.problem().empty()) watch_.Fail("autopilot: " + driver_.problem());
        }
        // Quitting skips the frame and leaves the watch without an end, so it is reported as a
        // failure below.
        if (player.quit_requested() || world.app().quit_requested) break;
        world.Frame(options.frame_time);
        watch_.AfterFrame(world);
        if (!watches.empty()) watches.Sample(world);
        // The level scene goes with its end; keep the vehicle's last pose before that.
        if (dump_pose_)
            if (DriveController* vehicle = Drive::PlayerVehicle()) {
                // Copied by value, because the vehicle may be gone by the time the pose is
                // printed.
                seen_pose_ = true;
                last_position_ = vehicle->transform().position();
                last_rotation_ = vehicle->transform().rotation();
            }
    }
    simulated_ = world.unscaled_time();
    // Reached by the frame limit and by quitting alike. The time is cut to whole seconds: 12.7
    // prints as 12.
    if (!watch_.ended()) watch_.Fail("no end after " + std::to_string(static_cast<int>(simulated_)) + " s");
    std::printf("%s\n", watch_.Line().c_str());
    if (dump_pose_)
        std::printf("%s\n", seen_pose_ ? PoseText(last_position_, last_rotation_).c_str() : "pose: no player vehicle");
    std::fflush(stdout);
    return watch_.state() == LevelWatch::State::Complete ? 0 : 1;
}

// With a data directory it returns null and makes no store of its own. Otherwise the run gets a
// new memory store, so what Prepare unlocks is gone when the run ends.
std::unique_ptr<PrefsStore> LevelRun::OpenStore(const Options& options) {
    if (!options.data_dir.empty()) return nullptr;
    return std::make_unique<MemoryPrefsStore>();
}

// Built from the same parts as the path KeepLevelRuns writes to; the two must stay alike for a
// replay to find the file.
std::string LastRunFile(const std::string& data_dir) { return (ResolveDataDir(data_dir) / kLastRunFile).string(); }

// Sets two callbacks on the recorder: one gives the header of a scene worth keeping, the other
// writes the finished script. The first holds the recorder by reference, so the recorder must not
// move afterwards.
void KeepLevelRuns(InputRecorder& recorder, const std::string& data_dir) {
    const std::filesystem::path dir = ResolveDataDir(data_dir);
    recorder.kept_scene_header = [&recorder](const std::string& scene) -> std::optional<std::string> {
        // No header for a scene that is not a level.
        if (!scenes::LevelNumber(scene)) return std::nullopt;
        const PrefsStore& prefs = PrefsStore::Of(recorder.world());
        // LastRunReplay::Read looks for these exact prefixes, spaces included, so a change here
        // needs the same change there.
        return "# scene: " + scene + "\n# CarIndex: " + std::to_string(prefs.GetInt(keys::CarIndex)) +
               "\n# GaragePick: " + std::to_string(prefs.GetInt(keys::GaragePick)) + "\n";
    };
    // `dir` is captured by value, since the callback runs after this function has returned.
    recorder.on_kept_scene_end = [dir](const std::string&, const std::string& script) {
        std::string error;
        // If the directory cannot be made, the write is not tried and `error` stays empty, which
        // is how the message below tells the two failures apart.
        if (!EnsureDataDir(dir) || !WriteFileAtomically((dir / kLastRunFile).string(), script, error))
            Debug::Log(kLastRunNotKept + (error.empty() ? dir.string() + " cannot be made" : error));
    };
}

// For level 3 and truck 1 the note is "# Replay: yardmaster --headless --level 3 --truck 1
// --script FILE"; FILE is left for the reader to fill in. It is empty when no level was named.
std::string LevelRun::RecordingNote() const {
    if (!level_given_) return {};
    std::string note = "# Replay: yardmaster --headless --level " + std::to_string(level_);
    if (vehicle_) note += " --vehicle " + std::to_string(*vehicle_);
    if (truck_) note += " --truck " + std::to_string(*truck_);
    return note + " --script FILE\n";
}

// The note is appended as it is, so it must be empty or consist of whole lines starting with '#'.
bool WriteRecording(const InputRecorder& recorder, const Options& options, const std::string& file,
                    const std::string& note, std::string& error) {
    const std::string header = "# Input of a yardmaster run, on the real clock, frame time " +
                               ExactSeconds(options.frame_time) + ".\n" + note;
    return WriteFileAtomically(file, recorder.ScriptText(header), error);
}

// Falls back to the object tagged as the player when there is no drive controller.
std::string PlayerPoseText() {
    DriveController* vehicle = Drive::PlayerVehicle();
    GameObject* object = vehicle ? &vehicle->gameObject() : GameObject::FindWithTag(tags::Player);
    if (!object) return "pose: no player vehicle";
    return PoseText(object->transform().position(), object->transform().rotation());
}

// %a writes the exact value, 0.5 as 0x1p-1 for example, so poses of two runs can be compared as
// text without rounding hiding a difference.
std::string PoseText(const Vec3& p, const Quat& q) {
    char text[256];
    std::snprintf(text, sizeof text, "pose: %a %a %a %a %a %a %a", p.x, p.y, p.z, q.x, q.y, q.z, q.w);
    return text;
}

// Works on a copy of the options, because level runs are headless whatever was given. Returns 2
// for options that do not fit together or content that does not load, 1 for a failed level, and 0
// otherwise.
int RunLevels(const Options& given, const LevelRunOptions& level_options) {
    Options options = given;
    options.headless = true;
    if (!level_options.controls.empty() && !level_options.autopilot) {
        std::fprintf(stderr, "yardmaster: --controls needs --autopilot\n");
        return 2;
    }
    if (!level_options.all_levels) {
        // Without --level the autopilot plays level 1.
        LevelRun run(level_options.level.value_or(1), level_options);
        return RunWorld(options, [&](World& world, ScriptPlayer& player, WatchList& watches) { return run.Loop(options, world, player, watches); }, &run);
    }
    if (!level_options.autopilot) {
        std::fprintf(stderr, "yardmaster: --all-levels needs --autopilot\n");
        return 2;
    }
    if (!level_options.record.empty()) {
        std::fprintf(stderr, "yardmaster: --record takes one level, not --all-levels\n");
        return 2;
    }
    if (!options.audio_out.empty()) {
        std::fprintf(stderr, "yardmaster: --audio-out takes one level, not --all-levels\n");
        return 2;
    }
    // One content library and one cache of sound clips for the whole sweep: each
    // file is found, each prefab read and checked and each clip decoded once, not once per level.
    std::string error;
    std::shared_ptr<ContentLibrary> content = LoadContentLibrary(ContentDir(options), error);
    if (!content) {
        std::fprintf(stderr, "yardmaster: %s\n", error.c_str());
        return 2;
    }
    auto clips = std::make_shared<ClipCache>(content->dir());
    // One store of the data directory for the whole sweep, as one game session
    // keeps it: made (with its first sync to disk) and locked once, before the
    // first level, instead of opened and checked again for each level. What it
    // says on opening goes where a level run's saving reports go.
    std::shared_ptr<PrefsStore> store;
    // Without a data directory the store stays null and each run's OpenStore makes its own. With
    // one, the levels share it, so progress carries from level to level.
    if (!options.data_dir.empty()) {
        // The sink listens only while the store opens and is removed by its number straight after.
        const int sink = Debug::AddSink(SavingReportsSink());
        store = OpenPrefsStore(options.data_dir);
        Debug::RemoveSink(sink);
    }
    const std::vector<int> levels = LevelsOf(content->MakeBuildEntries());
    // The summary below takes the front and the median of the rates, which needs at least one
    // level.
    if (levels.empty()) {
        std::fprintf(stderr, "yardmaster: the build list has no level scenes\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    double simulated = 0.0, wall = 0.0;
    std::vector<std::pair<double, int>> rates;  // each level's simulated seconds per wall second, and the level
    int failed = 0;
    for (int level : levels) {
        Options one = options;
        LevelRunOptions one_level = level_options;
        // Set so that this run counts as having its level named.
        one_level.level = level;
        LevelRun run(level, one_level);
        // Handed over before RunWorld, which can then ask the run for them through Content, Clips
        // and DataDirStore.
        run.set_content(content);
        run.set_clips(clips);
        run.set_store(store);
        const auto began = Clock::now();
        const int code =
            RunWorld(one, [&](World& world, ScriptPlayer& player, WatchList& watches) { return run.Loop(one, world, player, watches); }, &run);
        // Covers the whole of RunWorld, so the wall time includes setting up and loading as well
        // as the frames.
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        // A failed level does not stop the sweep; it only turns the final exit code into 1.
        if (code != 0) ++failed;
        simulated += run.simulated_seconds();
        wall += seconds;
        const double rate = seconds > 0 ? run.simulated_seconds() / seconds : 0.0;
        rates.emplace_back(rate, level);
    }
    const std::string driven_by = level_options.controls.empty() ? "" : ", driven by the " + level_options.controls + " controls";
    // Total simulated time over total wall time, not the mean of the rates: 100 s in 0.1 s and 100
    // s in 0.3 s give 500, where the mean would be about 667.
    std::printf("autopilot_sweep: %.0f (target 1000)%s\n", wall > 0 ? simulated / wall : 0.0, driven_by.c_str());
    // The slowest against the median level's: what one level costs beyond what its driving does.
    std::sort(rates.begin(), rates.end());
    // The pairs sort by rate first, so the front is the slowest, and equal rates put the lower
    // level first.
    const auto [slowest, slowest_level] = rates.front();
    // For an even count this is the upper of the two middle rates: of 4 levels, index 2.
    const double median = rates[rates.size() / 2].first;
    std::printf("autopilot_sweep slowest: %s %.0f, %.2f of the median level's %.0f\n", scenes::Level(slowest_level).c_str(), slowest,
                median > 0 ? slowest / median : 0.0, median);
    std::fflush(stdout);
    return failed ? 1 : 0;
}

}  // namespace ym::app
