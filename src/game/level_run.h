#pragma once
// Level runs from the command line: one level opened directly, as the level
// selection would open it, played by the autopilot or by an input script, and
// the autopilot's sweep over every level of the build list.
#include <memory>
#include <string>

#include "engine/app/game_app.h"
#include "engine/app/input_recorder.h"
#include "game/autopilot/autopilot_driver.h"
#include "game/autopilot/level_watch.h"
#include "game/run_options.h"

namespace ym::app {

class LevelRun final : public RunMode {
public:
    LevelRun(int level, const LevelRunOptions& options);

    bool Prepare(World& world, InputRecorder& recorder, std::string& first_scene, std::string& error) override;
    bool Quiet() const override { return autopilot_; }
    // Without --data-dir a level run keeps the player's progress out of it.
    std::unique_ptr<PrefsStore> OpenStore(const Options& options) override;
    // The sweep's content and sound clips, read once for all its levels.
    std::shared_ptr<ContentLibrary> Content() const override { return content_; }
    std::shared_ptr<ClipCache> Clips() const override { return clips_; }
    // The sweep's store of the data directory, opened once for all its levels.
    std::shared_ptr<PrefsStore> DataDirStore() const override { return store_; }
    // How to play a recording of the run again: the level and the vehicle.
    std::string RecordingNote() const;
    void set_content(std::shared_ptr<ContentLibrary> content) { content_ = std::move(content); }
    void set_clips(std::shared_ptr<ClipCache> clips) { clips_ = std::move(clips); }
    void set_store(std::shared_ptr<PrefsStore> store) { store_ = std::move(store); }

    // The frames: until the level ends (or --frames / --seconds, else 900 s).
    // Prints how it ended; returns the exit code.
    int Loop(const Options& options, World& world, ScriptPlayer& player, WatchList& watches);

    const LevelWatch& watch() const { return watch_; }
    double simulated_seconds() const { return simulated_; }

private:
    // The autopilot's click on a button by object path, recorded; true when clicked.
    bool Click(const std::string& path);

    int level_;
    bool level_given_;  // --level named it (else the autopilot's default)
    std::optional<int> vehicle_;
    std::optional<int> truck_;
    bool autopilot_;
    bool dump_pose_;
    LevelWatch watch_;
    AutopilotDriver driver_;
    InputRecorder* recorder_ = nullptr;
    World* world_ = nullptr;
    std::shared_ptr<ContentLibrary> content_;
    std::shared_ptr<ClipCache> clips_;
    std::shared_ptr<PrefsStore> store_;
    double simulated_ = 0.0;
    // The vehicle's pose as last seen (with --dump-pose), printed when the run ends.
    bool seen_pose_ = false;
    Vec3 last_position_{};
    Quat last_rotation_{};
};

// Whether the options ask for level runs (--level, --autopilot).
inline bool WantsLevelRuns(const LevelRunOptions& options) { return options.autopilot || options.level; }
// --level / --autopilot / --all-levels; returns the exit code.
int RunLevels(const Options& options, const LevelRunOptions& level_options);

// Keeps each level's run as "last_run.txt" in the data directory.
void KeepLevelRuns(InputRecorder& recorder, const std::string& data_dir);
inline constexpr const char* kLastRunFile = "last_run.txt";
std::string LastRunFile(const std::string& data_dir);
// Writes the whole run to --record's file, `note` after the header's first line.
bool WriteRecording(const InputRecorder& recorder, const Options& options, const std::string& file,
                    const std::string& note, std::string& error);
// "pose: x y z qx qy qz qw" of the player's vehicle, bit for bit (hex floats).
std::string PlayerPoseText();
std::string PoseText(const Vec3& position, const Quat& rotation);

}  // namespace ym::app
