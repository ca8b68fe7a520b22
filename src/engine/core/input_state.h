#pragma once
// Input of the current frame. The app (window events, the input script)
// feeds changes between frames; BeginFrame latches them so that a press and
// release inside one frame is still seen as a press.
#include <array>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace ym {

// A game controller, as the window glue reports it: sticks in [-1, 1] (y down
// positive), triggers in [0, 1].
enum class PadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class PadButton { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, Count };

// "LeftX", "TriggerRight", "A", "Start", ...: the names input scripts use.
const char* PadAxisName(PadAxis axis);
const char* PadButtonName(PadButton button);
// The axis or button of that name; false for an unknown name.
bool PadAxisFromName(const std::string& name, PadAxis& out);
bool PadButtonFromName(const std::string& name, PadButton& out);

// A finger on the screen as latched for this frame. Finger 0 is the mouse
// (button 0 and the pointer position); touches are 1 and up.
struct Finger {
    int id = 0;
    Vec2 position{0, 0};  // pixels, origin bottom-left
    bool held = false;    // down at some point of this frame
    bool down = false;    // touched down this frame
    bool up = false;      // lifted this frame
};

class InputState {
public:
    static constexpr int kMouseButtons = 3;

    void SetKey(Key key, bool down);
    void SetMouseButton(int button, bool down);
    void SetMousePosition(const Vec2& p) { mouse_ = p; }
    // Movement and wheel between frames, summed until the next BeginFrame.
    void AddMouseMotion(const Vec2& pixels) { motion_pending_ += pixels; }
    void AddScroll(float notches) { scroll_pending_ += notches; }
    void SetAcceleration(const Vec3& a) { acceleration_ = a; }
    // Controllers: every connected one feeds the same state.
    void SetPadAxis(PadAxis axis, float value);
    void SetPadButton(PadButton button, bool down);
    // A controller went away: none of its sticks, triggers or buttons stays on.
    void ReleasePad();
    // Fingers by id (0 is the mouse): down or up at a point, or moved while down.
    // A negative id is ignored; so is a move or lift of a finger that is not down.
    void SetFinger(int id, bool down, const Vec2& p);
    void MoveFinger(int id, const Vec2& p);
    // Lifts the finger where it is.
    void LiftFinger(int id);

    void BeginFrame();

    bool key(Key k) const { return held_[Index(k)]; }
    bool key_down(Key k) const { return down_[Index(k)]; }
    bool key_up(Key k) const { return up_[Index(k)]; }
    bool mouse(int b) const { return Valid(b) && mouse_held_[b]; }
    bool mouse_down(int b) const { return Valid(b) && mouse_down_[b]; }
    bool mouse_up(int b) const { return Valid(b) && mouse_up_[b]; }
    Vec2 mouse_position() const { return mouse_; }
    Vec3 acceleration() const { return acceleration_; }
    Vec2 mouse_motion() const { return motion_; }
    float scroll() const { return scroll_; }
    float pad_axis(PadAxis a) const { return pad_axes_[static_cast<int>(a)]; }
    bool pad_button(PadButton b) const { return pad_held_[static_cast<int>(b)]; }
    bool pad_button_down(PadButton b) const { return pad_down_[static_cast<int>(b)]; }
    bool pad_button_up(PadButton b) const { return pad_up_[static_cast<int>(b)]; }
    // Every finger held or lifted this frame, the mouse first as finger 0.
    const std::vector<Finger>& fingers() const { return fingers_; }
    // Whether that finger is down now (between frames as well).
    bool finger_down_now(int id) const;

private:
    static constexpr int kKeys = static_cast<int>(Key::Count);
    static int Index(Key k) { return static_cast<int>(k); }
    static bool Valid(int b) { return b >= 0 && b < kMouseButtons; }

    std::array<bool, kKeys> state_{}, pressed_{}, released_{};
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    std::array<bool, kMouseButtons> mouse_state_{}, mouse_pressed_{}, mouse_released_{};
    std::array<bool, kMouseButtons> mouse_held_{}, mouse_down_{}, mouse_up_{};
    Vec2 mouse_{0, 0};
    Vec3 acceleration_{0, 0, -1};
    Vec2 motion_pending_{0, 0}, motion_{0, 0};
    float scroll_pending_ = 0.0f, scroll_ = 0.0f;
    static constexpr int kPadAxes = static_cast<int>(PadAxis::Count);
    static constexpr int kPadButtons = static_cast<int>(PadButton::Count);
    struct PendingFinger {
        int id = 0;
        Vec2 position{0, 0};
        bool state = false, pressed = false, released = false;
    };
    PendingFinger* FindPending(int id);
    std::vector<PendingFinger> pending_fingers_;
    std::vector<Finger> fingers_;
    std::array<float, kPadAxes> pad_axes_{};
    std::array<bool, kPadButtons> pad_state_{}, pad_pressed_{}, pad_released_{}, pad_held_{}, pad_down_{}, pad_up_{};
};

}  // namespace ym
