/*
 * Collects key, mouse, pad and finger changes as they arrive and turns them into one steady
 * picture per frame. The setters keep the current state and note a change as a pressed or released
 * flag; BeginFrame copies those flags into the per-frame arrays and clears them, so it has to run
 * once a frame, ahead of the queries. Mouse position, acceleration and pad axes skip this step and
 * show at once. The Input functions read the current World's state and give neutral values when
 * there is none.
 */
#include "engine/core/input_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/world.h"

namespace ym {

void InputState::SetKey(Key key, bool down) {
    int i = Index(key);
    // Index 0 is rejected along with out-of-range values. A repeated state returns early, so a key
    // held down gives one press, not one per repeated event.
    if (i <= 0 || i >= kKeys || state_[i] == down) return;
    state_[i] = down;
    (down ? pressed_ : released_)[i] = true;
}

void InputState::SetMouseButton(int button, bool down) {
    if (!Valid(button) || mouse_state_[button] == down) return;
    mouse_state_[button] = down;
    (down ? mouse_pressed_ : mouse_released_)[button] = true;
}

void InputState::SetPadAxis(PadAxis axis, float value) {
    const int i = static_cast<int>(axis);
    if (i < 0 || i >= kPadAxes || !std::isfinite(value)) return;
    // Relies on the triggers being the last axes in the enum: -0.5 stays -0.5 for a stick but
    // becomes 0 for a trigger. NaN is turned away above, since clamp would let it through.
    pad_axes_[i] = std::clamp(value, axis >= PadAxis::TriggerLeft ? 0.0f : -1.0f, 1.0f);
}

void InputState::SetPadButton(PadButton button, bool down) {
    const int i = static_cast<int>(button);
    if (i < 0 || i >= kPadButtons || pad_state_[i] == down) return;
    pad_state_[i] = down;
    (down ? pad_pressed_ : pad_released_)[i] = true;
}

void InputState::ReleasePad() {
    pad_axes_.fill(0.0f);
    // Goes through SetPadButton so that a button still held leaves a released flag for the next
    // BeginFrame.
    for (int i = 0; i < kPadButtons; ++i) SetPadButton(static_cast<PadButton>(i), false);
}

InputState::PendingFinger* InputState::FindPending(int id) {
    for (PendingFinger& f : pending_fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void InputState::SetFinger(int id, bool down, const Vec2& p) {
    if (id < 0) return;
    if (id == 0) {
        SetMousePosition(p);
        SetMouseButton(0, down);
        return;
    }
    PendingFinger* f = FindPending(id);
    if (!f) {
        if (!down) return;
        f = &pending_fingers_.emplace_back();
        f->id = id;
    }
    f->position = p;
    if (f->state == down) return;
    f->state = down;
    (down ? f->pressed : f->released) = true;
}

void InputState::MoveFinger(int id, const Vec2& p) {
    if (id == 0) {
        if (mouse_state_[0]) SetMousePosition(p);
        return;
    }
    // A lifted finger no longer moves, so a late move can't shift the point where its lift is
    // reported.
    if (PendingFinger* f = FindPending(id); f && f->state) f->position = p;
}

void InputState::LiftFinger(int id) {
    if (id == 0) {
        SetMouseButton(0, false);
        return;
    }
    if (PendingFinger* f = FindPending(id); f && f->state) {
        f->state = false;
        f->released = true;
    }
}

// Reads the live state, not the latched one: after a tap between frames this is false, though the
// next frame's entry has held set.
bool InputState::finger_down_now(int id) const {
    if (id == 0) return mouse_state_[0];
    for (const PendingFinger& f : pending_fingers_)
        if (f.id == id) return f.state;
    return false;
}

void InputState::BeginFrame() {
    for (int i = 0; i < kPadButtons; ++i) {
        pad_down_[i] = pad_pressed_[i];
        pad_up_[i] = pad_released_[i];
        pad_held_[i] = pad_state_[i] || pad_pressed_[i];
        pad_pressed_[i] = pad_released_[i] = false;
    }
    for (int i = 0; i < kKeys; ++i) {
        down_[i] = pressed_[i];
        up_[i] = released_[i];
        // A key pressed and released between two frames has state_ false and both flags true, so
        // down_, up_ and held_ are all true for one frame and false in the next.
        held_[i] = state_[i] || pressed_[i];
        pressed_[i] = released_[i] = false;
    }
    for (int b = 0; b < kMouseButtons; ++b) {
        mouse_down_[b] = mouse_pressed_[b];
        mouse_up_[b] = mouse_released_[b];
        mouse_held_[b] = mouse_state_[b] || mouse_pressed_[b];
        mouse_pressed_[b] = mouse_released_[b] = false;
    }
    fingers_.clear();
    // Built from the arrays latched just above, so this has to follow the mouse loop. A lift needs
    // an entry too, though held may already be false by then.
    if (mouse_held_[0] || mouse_up_[0]) fingers_.push_back({0, mouse_, mouse_held_[0], mouse_down_[0], mouse_up_[0]});
    for (PendingFinger& f : pending_fingers_) {
        fingers_.push_back({f.id, f.position, f.state || f.pressed, f.pressed, f.released});
        f.pressed = f.released = false;
    }
    // A lifted finger is forgotten once its lift has been seen.
    std::erase_if(pending_fingers_, [](const PendingFinger& f) { return !f.state; });
    motion_ = motion_pending_;
    scroll_ = scroll_pending_;
    motion_pending_ = {0, 0};
    scroll_pending_ = 0.0f;
}

namespace {
constexpr const char* kKeyNames[] = {"None", "Up", "Down", "Left", "Right", "W", "A", "S", "D", "Space",
                                     "Escape", "Return", "Backspace", "LeftShift", "C", "R", "P", "Q",
                                     "E", "F", "H", "M", "N", "1", "2", "3", "4",
                                     "LeftAlt", "LeftControl", "F11"};
// The name tables are indexed by enum value; this checks the length only, so a new key must go at
// the same place in both.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(Key::Count));

constexpr const char* kPadAxisNames[] = {"LeftX", "LeftY", "RightX", "RightY", "TriggerLeft", "TriggerRight"};
constexpr const char* kPadButtonNames[] = {"A", "B", "X", "Y", "Back", "Start", "LeftShoulder", "RightShoulder",
                                           "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
static_assert(std::size(kPadAxisNames) == static_cast<size_t>(PadAxis::Count));
static_assert(std::size(kPadButtonNames) == static_cast<size_t>(PadButton::Count));

InputState* CurrentInput() {
    World* w = World::Current();
    return w ? &w->input() : nullptr;
}
}  // namespace

const char* PadAxisName(PadAxis axis) {
    const int i = static_cast<int>(axis);
    return i >= 0 && i < static_cast<int>(PadAxis::Count) ? kPadAxisNames[i] : "";
}

const char* PadButtonName(PadButton button) {
    const int i = static_cast<int>(button);
    return i >= 0 && i < static_cast<int>(PadButton::Count) ? kPadButtonNames[i] : "";
}

// The match is case-sensitive, and out is left untouched when the name is unknown.
bool PadAxisFromName(const std::string& name, PadAxis& out) {
    for (int i = 0; i < static_cast<int>(PadAxis::Count); ++i)
        if (name == kPadAxisNames[i]) {
            out = static_cast<PadAxis>(i);
            return true;
        }
    return false;
}

bool PadButtonFromName(const std::string& name, PadButton& out) {
    for (int i = 0; i < static_cast<int>(PadButton::Count); ++i)
        if (name == kPadButtonNames[i]) {
            out = static_cast<PadButton>(i);
            return true;
        }
    return false;
}

namespace Input {

bool GetKey(Key key) { auto* in = CurrentInput(); return in && in->key(key); }
bool GetKeyDown(Key key) { auto* in = CurrentInput(); return in && in->key_down(key); }
bool GetKeyUp(Key key) { auto* in = CurrentInput(); return in && in->key_up(key); }
bool GetMouseButton(int b) { auto* in = CurrentInput(); return in && in->mouse(b); }
bool GetMouseButtonDown(int b) { auto* in = CurrentInput(); return in && in->mouse_down(b); }
bool GetMouseButtonUp(int b) { auto* in = CurrentInput(); return in && in->mouse_up(b); }
Vec2 mouse_position() { auto* in = CurrentInput(); return in ? in->mouse_position() : Vec2(0, 0); }
Vec3 acceleration() { auto* in = CurrentInput(); return in ? in->acceleration() : Vec3(0, 0, -1); }
float GetAxis(const std::string& name) {
    auto* in = CurrentInput();
    if (!in) return 0.0f;
    // Motion of 25 pixels gives 2.5; it is the sum for the frame, not scaled by the frame's
    // length.
    if (name == "Mouse X") return in->mouse_motion().x * 0.1f;
    if (name == "Mouse Y") return in->mouse_motion().y * 0.1f;
    if (name == "Mouse ScrollWheel") return in->scroll() * 0.1f;
    return 0.0f;
}

Key KeyFromName(const std::string& name) {
    // Starts at 1: "None" and unknown names both end in Key::None, so a caller can't tell them
    // apart.
    for (int i = 1; i < static_cast<int>(Key::Count); ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return Key::None;
}

const char* KeyName(Key key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < static_cast<int>(Key::Count) ? kKeyNames[i] : "None";
}

}  // namespace Input
}  // namespace ym
