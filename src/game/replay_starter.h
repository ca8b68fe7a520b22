#pragma once
// Watching the last level run again: a button on the end screens calls
// ReplayStarter.WatchLastRun; the run's LastRunReplay then loads the level of
// "last_run.txt" (data directory) at the end of the frame, with the vehicle it
// had, and hands the kept input to the run's script player from that load on,
// whichever loop (headless or windowed) drives the frames.
#include <string>

#include "engine/app/input_script.h"
#include "engine/core/world.h"
#include "platform/component.h"

namespace ym {

class ReplayStarter : public Component {
public:
    YM_COMPONENT(ReplayStarter)
    void WatchLastRun();
};

namespace app {

class LastRunReplay final : public WorldSystem {
public:
    LastRunReplay(World& world, std::string file, ScriptPlayer& player, ScriptPlayer::ClickHandler click);
    ~LastRunReplay();
    LastRunReplay(const LastRunReplay&) = delete;
    LastRunReplay& operator=(const LastRunReplay&) = delete;

    // The replay of the world the call runs in, or nullptr when its loop has none.
    static LastRunReplay* Of(const World& world);

    // Reads the kept run and asks for its level; logs why when it cannot.
    void Request();
    // The level of the kept run has loaded: its input plays from now.
    void OnSceneLoaded(World& world, Scene& scene) override;

    // Reads a kept run: its level scene, its vehicle and its input, timed from the level's load.
    static bool Read(const std::string& file, std::string& scene, int& vehicle, int& pick, InputScript& script,
                     std::string& error);

private:
    World& world_;
    std::string file_;
    ScriptPlayer& player_;
    ScriptPlayer::ClickHandler click_;
    std::string pending_scene_;  // requested, not loaded yet
    InputScript pending_;
};

}  // namespace app
}  // namespace ym
