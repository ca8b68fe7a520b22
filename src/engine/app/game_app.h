#pragma once
// One run of the game: set-up of the services, the scene list, the loop.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/core/world.h"
#include "platform/prefs_store.h"

namespace ym::app {

class InputRecorder;

// What a mode adds to a headless run (a level run, the autopilot).
class HeadlessMode {
public:
    virtual ~HeadlessMode() = default;
    // Once the world and its services exist, before the first scene loads:
    // may set saved keys and pick the first scene. False with `error` stops the run.
    virtual bool Prepare(World& world, std::string& first_scene, std::string& error) = 0;
    virtual void BeforeFrame(World& world, InputRecorder& recorder) = 0;
    virtual void AfterFrame(World& world) = 0;
    virtual bool Done() const = 0;
    // Real seconds the run may last when the command line says nothing.
    virtual double MaxSeconds() const = 0;
    // The game's log goes to stdout unless the mode prints its own lines.
    virtual bool Quiet() const = 0;
    // After the loop, with the world still up; returns the exit code.
    virtual int Finish(World& world) = 0;
    // The store of the run; nullptr for the one in the data directory.
    virtual std::unique_ptr<PrefsStore> OpenStore(const Options& options) = 0;
};

// Runs the game headless as the options say; returns the process exit code.
int RunHeadless(const Options& options, HeadlessMode* mode = nullptr);

// The content folder the options name, or the one next to the build.
std::string ContentDir(const Options& options);

// Entry point after parsing: dispatches commands and modes.
int Run(const Options& options);

}  // namespace ym::app
