#pragma once
// What the game adds to every run of the app, whatever loop drives it: each
// level's run kept in the data directory with the end screens' replay of it,
// the --record file, and the vehicle's final pose for --dump-pose.
#include "engine/app/game_app.h"
#include "game/run_options.h"

namespace ym::app {

class GameRunHooks final : public RunHooks {
public:
    explicit GameRunHooks(const LevelRunOptions& options) : options_(options) {}

    std::shared_ptr<void> Attach(World& world, InputRecorder& recorder, ScriptPlayer& player,
                                 const ScriptPlayer::ClickHandler& click, const Options& options,
                                 bool own_store) const override;
    bool AfterFrames(World& world, const InputRecorder& recorder, const Options& options,
                     const RunMode* mode) const override;
    void AtEnd(World& world, const Options& options, const RunMode* mode) const override;

private:
    const LevelRunOptions& options_;
};

}  // namespace ym::app
