#pragma once
// SDL's events into the world's input: keys, the mouse, touches and game
// controllers (opened when plugged in, released when pulled out). A controller
// also works the menus: its right stick or d-pad moves the pointer, A clicks,
// Start or Back is Escape (the level's pause and resume).
#include <SDL.h>

#include <map>
#include <utility>

#include "engine/core/input_state.h"

namespace ym::app {

class SdlInput {
public:
    // Pixel sizes of what is drawn and of the window in screen units (they
    // differ on high-density displays).
    struct Surface {
        int drawable_w = 0, drawable_h = 0;
        int window_w = 0, window_h = 0;
        // The game's picture in the drawable: a window taller than wide shows it
        // letterboxed, view_h pixels high with view_y below it; 0 fills the drawable.
        int view_y = 0, view_h = 0;
        int game_h() const { return view_h > 0 ? view_h : drawable_h; }
        // The drawable's top edge in the game's pixels (from the picture's bottom):
        // a point `d` drawable pixels below the top is at game y top() - d.
        float top() const { return static_cast<float>(drawable_h - view_y); }
    };
    // The game's picture in a drawable of that size: landscape at 16:9 letterboxed
    // in a window taller than wide, else the whole of it.
    static Surface Letterboxed(int drawable_w, int drawable_h, int window_w, int window_h);
    enum class Action { None, Quit, ToggleFullscreen, Resized };

    // Pointer speed of a full stick push, in screen heights per second.
    static constexpr float kPadPointerSpeed = 0.9f;

    SdlInput() = default;
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Opens the controllers already plugged in (hot-plugged ones arrive as events).
    void OpenConnectedPads();
    // Opens the device's accelerometer, where it has one: its readings become the tilt.
    void OpenAccelerometer();
    Action Handle(const SDL_Event& e, const Surface& surface, InputState& in);
    // Once per frame, before the world's frame: moves the pointer by the pad.
    // True when it moved, so that the window's cursor can follow.
    bool MovePointerByPad(float dt, const Surface& surface, InputState& in);
    // Where the window's cursor goes after a pad move, in window units.
    SDL_Point CursorInWindow(const Surface& surface, const InputState& in) const;

    int open_pads() const { return static_cast<int>(pads_.size()); }

private:
    void OpenPad(int device_index);
    void ClosePad(SDL_JoystickID id, InputState& in);

    // The number a finger of a touch device is known by while it is down.
    using FingerKey = std::pair<SDL_TouchID, SDL_FingerID>;
    int FingerDown(SDL_TouchID touch, SDL_FingerID finger);

    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<FingerKey, int> fingers_;
    SDL_Sensor* accelerometer_ = nullptr;
    bool skip_warp_motion_ = false;  // the motion event our own cursor warp causes
    bool pad_clicking_ = false, pad_escaping_ = false;  // what the pads hold of the pointer and keys
};

Key KeyOf(SDL_Scancode s);
// An accelerometer reading (m/s², the device's own axes) as the tilt of the
// screen as it is held (g, x to the screen's right, y to its top).
Vec3 ScreenTilt(const float device_ms2[3], SDL_DisplayOrientation orientation);

}  // namespace ym::app
