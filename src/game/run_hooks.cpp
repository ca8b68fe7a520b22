#include "game/run_hooks.h"

#include <cstdio>

#include "game/level_run.h"
#include "game/replay_starter.h"

namespace ym::app {

std::shared_ptr<void> GameRunHooks::Attach(World& world, InputRecorder& recorder, ScriptPlayer& player,
                                           const ScriptPlayer::ClickHandler& click, const Options& options,
                                           bool own_store) const {
    // Only a run on the player's own store keeps its levels and can replay them.
    if (!own_store) return nullptr;
    KeepLevelRuns(recorder, options.data_dir);
    return std::make_shared<LastRunReplay>(world, LastRunFile(options.data_dir), player, click);
}

bool GameRunHooks::AfterFrames(World&, const InputRecorder& recorder, const Options& options,
                               const RunMode* mode) const {
    if (options_.record.empty()) return true;
    const auto* level_run = dynamic_cast<const LevelRun*>(mode);
    std::string error;
    if (!WriteRecording(recorder, options, options_.record, level_run ? level_run->RecordingNote() : std::string(),
                        error)) {
        std::fprintf(stderr, "yardmaster: --record: %s\n", error.c_str());
        return false;
    }
    return true;
}

void GameRunHooks::AtEnd(World&, const Options&, const RunMode* mode) const {
    // A level run prints the pose it kept itself.
    if (options_.dump_pose && !mode) std::puts(PlayerPoseText().c_str());
}

}  // namespace ym::app
