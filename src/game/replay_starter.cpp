/*
 * Plays the last kept level run again inside a running game. WatchLastRun finds the LastRunReplay
 * registered on its world and calls Request, which reads the file, asks for the scene and holds
 * the script back. When that scene becomes the active one, OnSceneLoaded moves the script onto the
 * current clock and puts it into the run's ScriptPlayer.
 */
#include "game/replay_starter.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/app/input_recorder.h"
#include "engine/core/scene.h"
#include "engine/scene/regular_file.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "platform/debug.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

namespace app {

namespace {
// The replay of a run's loop, kept on its world.
struct ReplaySlot {
    // Not owned; the replay's destructor clears it.
    LastRunReplay* replay = nullptr;
};
}  // namespace

LastRunReplay::LastRunReplay(World& world, std::string file, ScriptPlayer& player, ScriptPlayer::ClickHandler click)
    : world_(world), file_(std::move(file)), player_(player), click_(std::move(click)) {
    world.GetSystem<ReplaySlot>().replay = this;
    world.AddSystem(this);
}

LastRunReplay::~LastRunReplay() {
    world_.RemoveSystem(this);
    // Cleared only while it still points here, so a replay registered later keeps its place.
    if (ReplaySlot* slot = world_.FindSystem<ReplaySlot>(); slot && slot->replay == this) slot->replay = nullptr;
}

LastRunReplay* LastRunReplay::Of(const World& world) {
    const ReplaySlot* slot = world.FindSystem<ReplaySlot>();
    return slot ? slot->replay : nullptr;
}

// `script` is filled only on success, but the scene, vehicle and pick may have changed even when
// this returns false.
bool LastRunReplay::Read(const std::string& file, std::string& scene, int& vehicle, int& pick, InputScript& script,
                         std::string& error) {
    // Read as an input script is: a regular file of bounded size, so that a
    // FIFO or a device in its place cannot hang the button or fill the memory.
    std::string all, reason;
    if (!ReadRegularFile(file, kMaxScriptFileBytes, all, reason)) {
        std::error_code ec;
        // symlink_status does not follow links, so a link to a missing file counts as present and
        // gets the read error.
        const bool absent = !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
        error = file + (absent ? ": no run kept yet" : ": cannot be read: " + reason);
        return false;
    }
    scene.clear();
    vehicle = 0;
    pick = 0;
    std::istringstream lines(all);
    std::string line;
    // Only the leading lines that start with "# " are searched. The offsets 9, 12 and 14 are the
    // lengths of the prefixes, and atoi makes 0 of a value that is no number.
    while (std::getline(lines, line) && line.rfind("# ", 0) == 0) {
        if (line.rfind("# scene: ", 0) == 0) scene = line.substr(9);
        if (line.rfind("# CarIndex: ", 0) == 0) vehicle = std::atoi(line.c_str() + 12);
        if (line.rfind("# GaragePick: ", 0) == 0) pick = std::atoi(line.c_str() + 14);
    }
    if (!scenes::LevelNumber(scene)) {
        error = file + ": names no level scene";
        return false;
    }
    auto parsed = ParseInputScript(all, file, error);
    if (!parsed) return false;
    script = std::move(*parsed);
    return true;
}

void LastRunReplay::Request() {
    std::string scene, error;
    int vehicle = 0, pick = 0;
    InputScript script;
    if (!Read(file_, scene, vehicle, pick, script, error)) {
        Debug::Log("WatchLastRun: " + error);
        return;
    }
    if (!world_.RequestLoad(scene, false)) {
        Debug::Log("WatchLastRun: cannot load " + scene);
        return;
    }
    // Written only once the load was accepted, so a failed request leaves the player's own choice
    // of vehicle alone. The pending fields are set after the request too, which relies on the
    // scene loading later, not inside RequestLoad.
    PrefsStore::Of(world_).SetInt(keys::CarIndex, vehicle);
    PrefsStore::Of(world_).SetInt(keys::GaragePick, pick);
    pending_scene_ = scene;
    pending_ = std::move(script);
    Debug::Log("WatchLastRun: " + scene);
}

void LastRunReplay::OnSceneLoaded(World& world, Scene& scene) {
    // Ignores loads when nothing is pending, and scenes that are not the active one.
    if (pending_scene_.empty() || &scene != world.active_scene()) return;
    if (scene.name() != pending_scene_) {
        pending_scene_.clear();  // another load came first; the replay is off
        return;
    }
    pending_scene_.clear();
    const double now = world.unscaled_time();
    // Times on the real clock count from the scene's start: an event at 2.5 s in a scene loaded at
    // 40 s moves to 42.5 s. Events on another clock keep their times.
    for (ScriptEvent& e : pending_.events)
        if (e.clock == ScriptClock::Real) e.at += now;
    player_ = ScriptPlayer(std::move(pending_), click_);
    pending_ = {};
}

}  // namespace app

void ReplayStarter::WatchLastRun() {
    if (app::LastRunReplay* replay = app::LastRunReplay::Of(world())) {
        replay->Request();
    } else {
        Debug::Log("WatchLastRun: this run keeps no last run");
    }
}

}  // namespace ym

YM_REGISTER(ym::ReplayStarter, [](auto& t) { t.Method("WatchLastRun", &ym::ReplayStarter::WatchLastRun); });
