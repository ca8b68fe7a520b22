/*
 * Translates SDL events into changes of one InputState and turns controller input into a pointer
 * and clicks as well. Handle applies each event at once, using the surface to bring window, touch
 * and drawable coordinates into the game's pixels, which count upwards from the bottom of the
 * picture. MovePointerByPad then works once per frame from the pad state those events left behind,
 * and CursorInWindow maps the result back for the window's cursor. Open pads and touching fingers
 * are kept in maps, so later events find the same pad or pointer number.
 */
#include "engine/app/sdl_input.h"

#include <algorithm>
#include <cmath>

namespace ym::app {

namespace {

// SDL numbers the buttons left, middle, right; the input wants left 0, right 1, middle 2. Further
// buttons give -1.
int MouseButtonOf(Uint8 sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// On false `out` stays untouched, so a caller must test the result before reading it. PadButtonOf
// keeps the same rule.
bool PadAxisOf(Uint8 sdl_axis, PadAxis& out) {
    switch (sdl_axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
        case SDL_CONTROLLER_AXIS_LEFTY: out = PadAxis::LeftY; return true;
        case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return true;
        case SDL_CONTROLLER_AXIS_RIGHTY: out = PadAxis::RightY; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::TriggerLeft; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::TriggerRight; return true;
        default: return false;
    }
}

bool PadButtonOf(Uint8 sdl_button, PadButton& out) {
    switch (sdl_button) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
        case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::DpadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::DpadRight; return true;
        default: return false;
    }
}

// Drawable pixels per window unit, for example 2 when a 960 wide window has 1920 pixels. A window
// without a size gives 1 instead of a division by zero.
float Scale(int drawable, int window) { return window > 0 ? static_cast<float>(drawable) / window : 1.0f; }

// A stick's push past a small dead zone, so a resting stick never drifts the pointer.
float Push(float v) { return std::fabs(v) < 0.2f ? 0.0f : v; }

}  // namespace

// Scancodes name places on the keyboard, not letters, so W, A, S and D keep their positions on
// other layouts. A key without an entry, such as the right Shift, becomes Key::None.
Key KeyOf(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_W: return Key::W;
        case SDL_SCANCODE_A: return Key::A;
        case SDL_SCANCODE_S: return Key::S;
        case SDL_SCANCODE_D: return Key::D;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_LCTRL: return Key::LeftControl;
        case SDL_SCANCODE_C: return Key::C;
        case SDL_SCANCODE_R: return Key::R;
        case SDL_SCANCODE_P: return Key::P;
        case SDL_SCANCODE_Q: return Key::Q;
        case SDL_SCANCODE_E: return Key::E;
        case SDL_SCANCODE_F: return Key::F;
        case SDL_SCANCODE_H: return Key::H;
        case SDL_SCANCODE_M: return Key::M;
        case SDL_SCANCODE_N: return Key::N;
        case SDL_SCANCODE_1: return Key::Num1;
        case SDL_SCANCODE_2: return Key::Num2;
        case SDL_SCANCODE_3: return Key::Num3;
        case SDL_SCANCODE_4: return Key::Num4;
        case SDL_SCANCODE_F11: return Key::F11;
        default: return Key::None;
    }
}

// Handles may be closed only while their SDL subsystem is still up, hence a separate test for
// sensors and for controllers.
SdlInput::~SdlInput() {
    if (accelerometer_ && SDL_WasInit(SDL_INIT_SENSOR)) SDL_SensorClose(accelerometer_);
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;  // SDL went down and took them along
    for (auto& [id, pad] : pads_)
        if (pad) SDL_GameControllerClose(pad);
}

void SdlInput::OpenConnectedPads() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenPad(i);
}

// Takes a device index, which can shift as devices come and go, and files the pad under its
// instance id, which stays the same while it is plugged in. Plain joysticks without a controller
// mapping are passed over.
void SdlInput::OpenPad(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(device_index);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);  // already open: SDL counts opens, keep one
        return;
    }
    pads_[id] = pad;
}

void SdlInput::ClosePad(SDL_JoystickID id, InputState& in) {
    auto it = pads_.find(id);
    if (it != pads_.end()) {
        if (it->second) SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
    // Whatever the pulled-out controller held (a trigger, the handbrake) lets go.
    in.ReleasePad();
    // Escape and the click are let go only if a pad pressed them; releasing them regardless would
    // also drop a key or button held on the keyboard or mouse.
    if (pad_escaping_) in.SetKey(Key::Escape, false);
    if (pad_clicking_) in.SetMouseButton(0, false);
    pad_escaping_ = pad_clicking_ = false;
}

// Changes `in` directly and returns just what the caller has to carry out itself: quitting,
// switching fullscreen or reacting to a new size.
SdlInput::Action SdlInput::Handle(const SDL_Event& e, const Surface& s, InputState& in) {
    const float sx = Scale(s.drawable_w, s.window_w), sy = Scale(s.drawable_h, s.window_h);
    const float h = s.top();
    switch (e.type) {
        case SDL_QUIT: return Action::Quit;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            // The system's auto-repeat sends more key-downs while a key is held; dropping them
            // leaves one press and one release, and keeps a held F11 from toggling over and over.
            if (e.key.repeat) return Action::None;
            const SDL_Scancode code = e.key.keysym.scancode;
            in.SetKey(KeyOf(code), down);
            if (down && (code == SDL_SCANCODE_F11 || (code == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                return Action::ToggleFullscreen;
            return Action::None;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return Action::None;  // touches arrive as fingers
            // Scales to drawable pixels and flips y. With a 1920x1080 drawable, a 960x540 window
            // and no letterbox, window point (100, 100) becomes (200, 880).
            in.SetMousePosition({e.motion.x * sx, h - e.motion.y * sy});
            // The position above is taken in either case; only the relative motion is left out,
            // since a pad move must not count as the mouse being pushed.
            if (skip_warp_motion_) skip_warp_motion_ = false;  // our warp, not the player's hand
            else in.AddMouseMotion({e.motion.xrel * sx, -e.motion.yrel * sy});
            return Action::None;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return Action::None;
            in.SetMousePosition({e.button.x * sx, h - e.button.y * sy});
            in.SetMouseButton(MouseButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
            return Action::None;
        case SDL_MOUSEWHEEL: in.AddScroll(static_cast<float>(e.wheel.y)); return Action::None;
        // Every finger is its own pointer, numbered from 1 (the mouse is 0).
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL gives touch positions as fractions of the window from 0 to 1, so they are
            // multiplied by the drawable size, not by sx and sy.
            const Vec2 p{e.tfinger.x * static_cast<float>(s.drawable_w), h - e.tfinger.y * static_cast<float>(s.drawable_h)};
            if (e.type == SDL_FINGERMOTION) {
                // A motion for a finger whose press was not seen has no pointer number and is
                // dropped.
                auto it = fingers_.find(FingerKey(e.tfinger.touchId, e.tfinger.fingerId));
                if (it != fingers_.end()) in.MoveFinger(it->second, p);
            } else if (e.type == SDL_FINGERDOWN) {
                in.SetFinger(FingerDown(e.tfinger.touchId, e.tfinger.fingerId), true, p);
            } else if (auto it = fingers_.find(FingerKey(e.tfinger.touchId, e.tfinger.fingerId)); it != fingers_.end()) {
                in.SetFinger(it->second, false, p);
                // Erased only after the release has been reported under its number, which the next
                // finger may then take.
                fingers_.erase(it);
            }
            return Action::None;
        }
        case SDL_SENSORUPDATE:
            // Several sensors may report; only the accelerometer opened here sets the tilt.
            if (accelerometer_ && e.sensor.which == SDL_SensorGetInstanceID(accelerometer_))
                in.SetAcceleration(ScreenTilt(e.sensor.data, SDL_GetDisplayOrientation(0)));
            return Action::None;
        // The same field means two things: a device index when a controller is added, an instance
        // id when it is removed.
        case SDL_CONTROLLERDEVICEADDED: OpenPad(e.cdevice.which); return Action::None;
        case SDL_CONTROLLERDEVICEREMOVED: ClosePad(e.cdevice.which, in); return Action::None;
        case SDL_CONTROLLERAXISMOTION: {
            PadAxis axis;
            // Sticks run from about -1 to 1 and triggers from 0 to 1. The lowest raw value,
            // -32768, lands slightly below -1.
            if (PadAxisOf(e.caxis.axis, axis)) in.SetPadAxis(axis, static_cast<float>(e.caxis.value) / 32767.0f);
            return Action::None;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            PadButton button;
            if (!PadButtonOf(e.cbutton.button, button)) return Action::None;
            in.SetPadButton(button, down);
            // These buttons are reported twice, as themselves and as Escape, and the flag lets
            // ClosePad undo the second part. A does the same with the left mouse button.
            if (button == PadButton::Start || button == PadButton::Back) {
                in.SetKey(Key::Escape, down);
                pad_escaping_ = down;
            }
            if (button == PadButton::A) {
                in.SetMouseButton(0, down);
                pad_clicking_ = down;
            }
            return Action::None;
        }
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ? Action::Resized : Action::None;
        default: return Action::None;
    }
}

// A finger already down keeps its number. Otherwise the lowest gap is filled: with 1 and 3 held,
// the new finger becomes 2.
int SdlInput::FingerDown(SDL_TouchID touch, SDL_FingerID finger) {
    const FingerKey key(touch, finger);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    // The lowest number no finger holds now.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
    fingers_.emplace(key, id);
    return id;
}

void SdlInput::OpenAccelerometer() {
    // A second call does nothing once a sensor is open. If none opens, the pointer stays null and
    // Handle ignores sensor events.
    if (accelerometer_ || SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            if (accelerometer_) return;
        }
}

Vec3 ScreenTilt(const float device_ms2[3], SDL_DisplayOrientation orientation) {
    // The device reports the push that holds it up (+y when upright); our
    // tilt is where gravity pulls, (0, 0, -1) lying flat. Its axes (x to the
    // right and y to the top of the natural, upright screen) are turned into
    // the screen's as it is held.
    const Vec3 d = -Vec3(device_ms2[0], device_ms2[1], device_ms2[2]) / SDL_STANDARD_GRAVITY;
    // In each orientation, a screen held upright must give (0, -1, 0). Turned a quarter to the
    // left, the device's x axis points up, so d is (-1, 0, 0) and the swap yields that result.
    switch (orientation) {
        case SDL_ORIENTATION_LANDSCAPE: return {-d.y, d.x, d.z};          // turned a quarter to the left
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return {d.y, -d.x, d.z};  // a quarter to the right
        case SDL_ORIENTATION_PORTRAIT_FLIPPED: return {-d.x, -d.y, d.z};
        default: return d;
    }
}

// A 1080x1920 drawable gets a picture 608 pixels high (607.5 rounded) with 656 below it, so top()
// is 1264 and the picture's upper edge lies at game y 608. Other shapes leave view_h at 0, which
// means the full height.
SdlInput::Surface SdlInput::Letterboxed(int drawable_w, int drawable_h, int window_w, int window_h) {
    Surface s{drawable_w, drawable_h, window_w, window_h};
    if (drawable_h > drawable_w && drawable_w > 0) {
        s.view_h = std::max(1, static_cast<int>(std::lround(drawable_w * 9.0 / 16.0)));
        s.view_y = (drawable_h - s.view_h) / 2;
    }
    return s;
}

bool SdlInput::MovePointerByPad(float dt, const Surface& s, InputState& in) {
    float dx = Push(in.pad_axis(PadAxis::RightX)), dy = Push(in.pad_axis(PadAxis::RightY));
    // The d-pad adds a full push to the stick's, so both together move faster and opposite
    // directions cancel out.
    dx += static_cast<float>(in.pad_button(PadButton::DpadRight)) - static_cast<float>(in.pad_button(PadButton::DpadLeft));
    dy += static_cast<float>(in.pad_button(PadButton::DpadDown)) - static_cast<float>(in.pad_button(PadButton::DpadUp));
    // Written as a negated comparison so that a NaN frame time is refused along with zero and
    // negative ones.
    if ((dx == 0.0f && dy == 0.0f) || !(dt > 0.0f)) return false;
    // At a height of 1080 and 1/60 s a full push moves 16.2 pixels. The cap of 0.1 s keeps a long
    // stall from flinging the pointer across the screen.
    const float step = kPadPointerSpeed * static_cast<float>(s.game_h()) * std::min(dt, 0.1f);
    Vec2 p = in.mouse_position() + Vec2(dx, -dy) * step;  // screen y grows upwards
    p.x = std::clamp(p.x, 0.0f, static_cast<float>(std::max(0, s.drawable_w - 1)));
    p.y = std::clamp(p.y, 0.0f, static_cast<float>(std::max(0, s.game_h() - 1)));
    in.SetMousePosition(p);
    // Announces the motion event that follows when the caller moves the window's cursor, so that
    // Handle does not add it as mouse motion.
    skip_warp_motion_ = true;
    return true;
}

// The inverse of the mapping Handle uses for the mouse, rounded to whole window units. Both must
// change together, or the cursor and the game's pointer drift apart.
SDL_Point SdlInput::CursorInWindow(const Surface& s, const InputState& in) const {
    const float sx = Scale(s.drawable_w, s.window_w), sy = Scale(s.drawable_h, s.window_h);
    const Vec2 p = in.mouse_position();
    return {static_cast<int>(std::lround(p.x / sx)), static_cast<int>(std::lround((s.top() - p.y) / sy))};
}

}  // namespace ym::app
