#pragma once
// Watching the last level run again: a button on the end screens calls
// ReplayStarter.WatchLastRun, and the run's loop plays "last_run.txt" of the
// data directory from a fresh load of that level with the vehicle it had.
//
// The loop owns a LastRunReplay for its world; the component only asks it.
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

class LastRunReplay {
public:
    LastRunReplay(World& world, std::string file);
    ~LastRunReplay();
    LastRunReplay(const LastRunReplay&) = delete;
    LastRunReplay& operator=(const LastRunReplay&) = delete;

    // The replay of the world the call runs in, or nullptr when its loop has none.
    static LastRunReplay* Of(const World& world);

    void Request() { requested_ = true; }
    // Before each frame: on a request, loads the level and hands its input to `player`.
    void BeforeFrame(ScriptPlayer& player, const ScriptPlayer::ClickHandler& click);

    // Reads a kept run: its level scene, vehicle and input, times made absolute from `now`.
    static bool Read(const std::string& file, double now, std::string& scene, int& vehicle, InputScript& script,
                     std::string& error);

private:
    World& world_;
    std::string file_;
    bool requested_ = false;
};

}  // namespace app
}  // namespace ym
