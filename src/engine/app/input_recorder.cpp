/*
 * Compares the input state at each frame's start with what the events written so far leave, and
 * appends a timed text event for each difference. OnFrameBegin does the comparing and hands keys
 * and buttons to Track; NoteClick adds to the same list between frames. The list keeps the order
 * in which things were noticed, which is not always time order. ScriptText prints all of it, while
 * OnSceneLoaded and EndKeptScene cut out one scene's part.
 */
#include "engine/app/input_recorder.h"

#include <cstdio>

#include "engine/core/scene.h"

namespace ym::app {

namespace {

std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));  // a float read back exactly
    return text;
}

std::string Point(const Vec2& p) { return Number(p.x) + " " + Number(p.y); }

}  // namespace

std::string ExactSeconds(double seconds) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", seconds);
    return text;
}

// Pointer and tilt start from the present state, so only later changes are written. Keys and
// buttons start as not held, so one already down gets its press on the first frame. The world must
// outlive the recorder, whose destructor unregisters from it.
InputRecorder::InputRecorder(World& world) : world_(world) {
    before_ = before_last_ = world.unscaled_time();
    InputState& in = world.input();
    mouse_ = in.mouse_position();
    tilt_ = in.acceleration();
    world.AddSystem(this);
}

InputRecorder::~InputRecorder() { world_.RemoveSystem(this); }

void InputRecorder::NoteClick(const std::string& path) { Add(world_.unscaled_time(), "click " + path); }

void InputRecorder::Track(Switch& s, bool held, bool went_down, bool went_up, double at, double before,
                          const std::string& down, const std::string& up) {
    // What the last frame's events left is only seen now: a press and release
    // in one window reads as held, whichever came last.
    if (held && !s.held && !went_down) {
        // A press without a down edge was missed a frame ago, so it takes that frame's time. If
        // only an up edge came now, this puts the press ahead of the release added below.
        Add(before, down);
        s.held = true;
    } else if (!held && s.held && !went_up) {
        Add(before, up);
        s.held = false;
    }
    // From up, this writes down then up and leaves s.held false. If the key really ended down, the
    // next frame sees it held without an edge and adds a down at this frame's time.
    if (went_down && went_up) {
        // Taken to end as it began; the next frame corrects it when not.
        Add(at, s.held ? up : down);
        Add(at, s.held ? down : up);
    } else if (went_down) {
        Add(at, down);
        s.held = true;
    } else if (went_up) {
        Add(at, up);
        s.held = false;
    }
}

void InputRecorder::OnFrameBegin(World& world) {
    // Events take the clock read at the previous call, the time a player sees before this frame
    // runs. With frame starts at 1.0, 1.1 and 1.2, the third call has at 1.1 and before 1.0.
    const double at = before_;
    const double before = before_last_;
    before_last_ = before_;
    before_ = world.unscaled_time();
    const InputState& in = world.input();

    const Vec3 tilt = in.acceleration();
    if (tilt != tilt_) {
        Add(at, "tilt " + Number(tilt.x) + " " + Number(tilt.y) + " " + Number(tilt.z));
        tilt_ = tilt;
    }
    const Vec2 mouse = in.mouse_position();
    if (mouse != mouse_) {
        Add(at, "pointer " + Point(mouse) + " move");
        mouse_ = mouse;
    }
    // Most frames change nothing: the texts are made only for what did.
    auto changed = [](const Switch& s, bool held, bool went_down, bool went_up) {
        return went_down || went_up || held != s.held;
    };
    if (changed(button_, in.mouse(0), in.mouse_down(0), in.mouse_up(0))) {
        const std::string where = "pointer " + Point(mouse);
        Track(button_, in.mouse(0), in.mouse_down(0), in.mouse_up(0), at, before, where + " down", where + " up");
    }
    // Fingers of a touch screen (the mouse, finger 0, is the pointer above).
    for (const Finger& f : in.fingers()) {
        if (f.id == 0) continue;
        FingerSeen& seen = fingers_[f.id];
        const std::string name = "touch " + std::to_string(f.id);
        if (f.down) {
            // Going down while still held means the finger was lifted in between, so its up is
            // written first.
            if (seen.held) Add(at, name + " up");
            Add(at, name + " down " + Point(f.position));
            seen = {true, f.position};
        } else if (seen.held && f.position != seen.position) {
            Add(at, name + " move " + Point(f.position));
            seen.position = f.position;
        }
        if (f.up) {
            Add(at, name + " up");
            fingers_.erase(f.id);
        }
    }
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) {
        const float value = in.pad_axis(static_cast<PadAxis>(a));
        if (value == pad_axes_[static_cast<size_t>(a)]) continue;
        Add(at, std::string("pad ") + PadAxisName(static_cast<PadAxis>(a)) + " " + Number(value));
        pad_axes_[static_cast<size_t>(a)] = value;
    }
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
        const PadButton button = static_cast<PadButton>(b);
        Switch& s = pad_buttons_[static_cast<size_t>(b)];
        if (!changed(s, in.pad_button(button), in.pad_button_down(button), in.pad_button_up(button))) continue;
        const std::string name = PadButtonName(button);
        Track(s, in.pad_button(button), in.pad_button_down(button), in.pad_button_up(button), at, before,
              "padpress " + name, "padrelease " + name);
    }
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        Switch& s = keys_[static_cast<size_t>(k)];
        if (!changed(s, in.key(key), in.key_down(key), in.key_up(key))) continue;
        const std::string name = Input::KeyName(key);
        Track(s, in.key(key), in.key_down(key), in.key_up(key), at, before, "press " + name, "release " + name);
    }
}

void InputRecorder::OnSceneLoaded(World& world, Scene& scene) {
    if (&scene != world.active_scene()) return;  // an added scene: the level goes on
    // The old run ends first, so loading the same scene again also closes one run and begins
    // another.
    EndKeptScene();
    if (!kept_scene_header) return;
    std::optional<std::string> header = kept_scene_header(scene.name());
    if (!header) return;
    kept_ = scene.name();
    kept_header_ = std::move(*header);
    kept_from_ = events_.size();
    kept_time_ = world.unscaled_time();
}

void InputRecorder::EndKeptScene() {
    if (kept_.empty()) return;
    std::string text = kept_header_;
    // Events stamped before the load are held at 0: with a load at 12.5, 12.4 becomes 0 and 13
    // becomes 0.5.
    for (size_t i = kept_from_; i < events_.size(); ++i)
        text += "real " + ExactSeconds(std::max(events_[i].at - kept_time_, 0.0)) + " " + events_[i].action + "\n";
    const std::string scene = kept_;
    // Cleared before the callback, so a nested call finds no run to hand over twice.
    kept_.clear();
    if (on_kept_scene_end) on_kept_scene_end(scene, text);
}

std::string InputRecorder::ScriptText(const std::string& header) const {
    std::string text = header;
    for (const Event& e : events_) text += "real " + ExactSeconds(e.at) + " " + e.action + "\n";
    return text;
}

}  // namespace ym::app
