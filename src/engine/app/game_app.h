#pragma once
// One run of the game: set-up of the services, the scene list, the loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/content_location.h"
#include "engine/app/input_script.h"
#include "engine/app/options.h"
#include "engine/core/world.h"
#include "platform/prefs_store.h"

namespace ym {
class ClipCache;
class ContentLibrary;
}

namespace ym::app {

class InputRecorder;
class RunMode;
class WatchList;

// What a program adds to every run of this app, whatever loop drives its
// frames (Options::hooks): the game keeps its level runs and offers their replay.
class RunHooks {
public:
    virtual ~RunHooks() = default;
    // Once the world, its services, the run's input recorder and its script
    // player exist, before the first scene loads. `own_store`: the run uses the
    // store of the data directory. What it returns lives until the run ends.
    virtual std::shared_ptr<void> Attach(World& world, InputRecorder& recorder, ScriptPlayer& player,
                                         const ScriptPlayer::ClickHandler& click, const Options& options,
                                         bool own_store) const = 0;
    // After the frames, before the saved keys are printed; `mode` is the run's mode, if any.
    // False when a file the run was asked to write could not be written (said on stderr).
    virtual bool AfterFrames(World& world, const InputRecorder& recorder, const Options& options,
                             const RunMode* mode) const = 0;
    // Last, after the saved keys.
    virtual void AtEnd(World& world, const Options& options, const RunMode* mode) const = 0;
};

// What a mode adds to a run (a level run, the autopilot), besides its frame loop.
class RunMode {
public:
    virtual ~RunMode() = default;
    // Once the world and its services exist, before the first scene loads:
    // may set saved keys and pick the first scene. False with `error` stops the run.
    virtual bool Prepare(World& world, InputRecorder& recorder, std::string& first_scene, std::string& error) = 0;
    // The game's log goes to stdout unless the mode prints its own lines.
    virtual bool Quiet() const = 0;
    // The store of the run; nullptr for the one in the data directory.
    virtual std::unique_ptr<PrefsStore> OpenStore(const Options& options) = 0;
    // The content folder with its build list read, kept by the mode for runs
    // one after another; nullptr to read it afresh for this run.
    virtual std::shared_ptr<ContentLibrary> Content() const { return nullptr; }
    // The decoded sound clips, kept by the mode the same way; nullptr for the run's own.
    virtual std::shared_ptr<ClipCache> Clips() const { return nullptr; }
    // Where OpenStore gives nullptr: the data directory's store, kept open by the
    // mode the same way; nullptr to open it for this run.
    virtual std::shared_ptr<PrefsStore> DataDirStore() const { return nullptr; }
};

// One run of the game once set up: its world, the script player and the
// watched fields, held on the heap until Close. RunWorld opens, loops and
// closes; a loop driven from outside between frames keeps it open meanwhile.
class OpenRun {
public:
    // Sets up the services, the settings and the first scene; nullptr with
    // `code` the exit code when the run cannot start.
    static std::unique_ptr<OpenRun> Open(const Options& options, RunMode* mode, int& code);
    ~OpenRun();
    OpenRun(const OpenRun&) = delete;
    OpenRun& operator=(const OpenRun&) = delete;

    World& world();
    ScriptPlayer& player();
    WatchList& watches();
    // What the options ask for at the end (the program's files, saved keys);
    // returns the run's exit code, `code` unless a file could not be written.
    int Close(int code);

private:
    struct Parts;
    OpenRun(std::unique_ptr<Parts> parts, const Options& options, RunMode* mode);
    std::unique_ptr<Parts> parts_;
    Options options_;
    RunMode* mode_;
};

// Drives the frames of a set-up world; returns the process exit code.
using FrameLoop = std::function<int(World& world, ScriptPlayer& player, WatchList& watches)>;
// Sets up the services, the settings and the first scene, then runs `loop`.
// Every run records its input; what is kept of it is the program's (RunHooks).
int RunWorld(const Options& options, const FrameLoop& loop, RunMode* mode = nullptr);
// The headless loop on the virtual clock: --frames, else --seconds (or the default).
int RunHeadlessFrames(const Options& options, World& world, ScriptPlayer& player, WatchList& watches,
                      double default_seconds);

// Runs the game headless as the options say; returns the process exit code.
int RunHeadless(const Options& options);
// Headless for --seconds, then one frame drawn offscreen into --screenshot (screenshot.cpp).
int RunScreenshot(const Options& options);
// In a window (window_loop.cpp); kNoWindow when none could open.
inline constexpr int kNoWindow = -1;
int RunWindowed(const Options& options);

// Entry point after parsing: the check-scenes command, --help (with the
// program's part of the usage), the screenshot, a window, else headless.
int Run(const Options& options, const OptionExtension* extension = nullptr);

}  // namespace ym::app
