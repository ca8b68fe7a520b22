#pragma once
// Writes what a run's input did as an input script (docs/input-script.md),
// on the real clock: every key, the pointer (moves, presses, releases), every
// finger of a touch screen, the tilt, a game controller's sticks, triggers and buttons, and the clicks made by object path. It watches the input state at the
// start of every frame, whatever fed it (a script, the autopilot, a window),
// so the script it writes, played into the same run, gives every frame the
// same input. It can also keep the run of chosen scenes on its own (the
// game's levels), timed from the scene's load, for watching it again.
#include <array>
#include <functional>
#include <map>
#include <optional>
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

    World& world() const { return world_; }

    // A click by object path, made before the coming frame.
    void NoteClick(const std::string& path);

    void OnFrameBegin(World& world) override;
    void OnSceneLoaded(World& world, Scene& scene) override;

    // The whole run so far, after the header's comment lines.
    std::string ScriptText(const std::string& header) const;

    // Which scenes have their run kept on its own: asked when a scene becomes
    // the active one, it gives the comment lines that head that scene's run, or
    // nullopt for a scene whose run is not kept.
    std::function<std::optional<std::string>(const std::string& scene)> kept_scene_header;
    // Called when a kept scene gives way to another, with its run: the header,
    // then its events timed from the scene's load.
    std::function<void(const std::string& scene, const std::string& script)> on_kept_scene_end;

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
    void EndKeptScene();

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

    std::string kept_;           // the kept scene being played, if any
    std::string kept_header_;
    size_t kept_from_ = 0;       // its first event
    double kept_time_ = 0.0;     // the real clock at its load
};

// Seconds with every digit needed to read back the same double.
std::string ExactSeconds(double seconds);

}  // namespace ym::app
