#pragma once
// Writes what a run's input did as an input script (docs/input-script.md),
// on the real clock: every key, the pointer (moves, presses, releases), every
// finger of a touch screen, the tilt, a game controller's sticks, triggers and buttons, and the clicks made by object path. It watches the input state at the
// start of every frame, whatever fed it (a script, the autopilot, a window),
// so the script it writes, played into the same run, gives every frame the
// same input. It also keeps each level's run on its own, timed from the
// level's load, for watching it again.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "platform/input.h"

namespace ym::app {

class InputRecorder final : public WorldSystem {
public:
    explicit InputRecorder(World& world);
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // A click by object path, made before the coming frame.
    void NoteClick(const std::string& path);

    void OnFrameBegin(World& world) override;
    void OnSceneLoaded(World& world, Scene& scene) override;

    // The whole run so far, after the header's comment lines.
    std::string ScriptText(const std::string& header) const;

    // Called when a level scene ("Level" and its number) gives way to another
    // scene, with the level's run: comment lines naming the scene and the
    // vehicle, then its events timed from the level's load.
    std::function<void(const std::string& level, const std::string& script)> on_level_end;

    // "Level7": a level scene's name.
    static bool IsLevelScene(const std::string& name);

private:
    struct Event {
        double at;
        std::string action;
    };
    struct Switch {
        bool held = false;  // as the events written so far leave it
    };

    void Add(double at, std::string action) { events_.push_back({at, std::move(action)}); }
    // One key or button: what it did during the frame's input window.
    void Track(Switch& s, bool held, bool went_down, bool went_up, double at, double before,
               const std::string& down, const std::string& up);
    void EndLevel();

    World& world_;
    std::vector<Event> events_;
    double before_ = 0.0;        // the real clock before the frame being begun
    double before_last_ = 0.0;   // ... and before the frame before it
    std::array<Switch, static_cast<size_t>(Key::Count)> keys_{};
    Switch button_;
    std::array<Switch, static_cast<size_t>(PadButton::Count)> pad_buttons_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> pad_axes_{};
    Vec2 mouse_{0, 0};
    Vec3 tilt_{0, 0, -1};
    struct FingerSeen {
        bool held = false;
        Vec2 position{0, 0};
    };
    std::map<int, FingerSeen> fingers_;  // the touches (finger 1 and up) as the events written leave them

    std::string level_;          // the level scene being played, if any
    int level_vehicle_ = 0;
    size_t level_from_ = 0;      // its first event
    double level_time_ = 0.0;    // the real clock at its load
};

// Seconds with every digit needed to read back the same double.
std::string ExactSeconds(double seconds);

}  // namespace ym::app
