#pragma once
// Keyboard, mouse and touch state of the current frame.
#include <string>

#include "platform/math.h"

namespace ym {

enum class Key {
    None, Up, Down, Left, Right, W, A, S, D, Space, Escape, Return, Backspace,
    LeftShift, C, R, P, Q, E, F, H, M, N, Num1, Num2, Num3, Num4, LeftAlt, LeftControl, F11, Count
};

namespace Input {

bool GetKey(Key key);      // held this frame
bool GetKeyDown(Key key);  // went down this frame
bool GetKeyUp(Key key);    // went up this frame
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vec2 mouse_position();  // screen pixels, origin bottom-left
// "Mouse X" and "Mouse Y": the pointer's movement this frame (pixels / 10,
// up positive); "Mouse ScrollWheel": wheel notches this frame / 10. 0 for
// any other name.
float GetAxis(const std::string& name);
// Accelerometer reading (device tilt) in g; (0, 0, -1) when lying flat.
Vec3 acceleration();

// "Up", "W", "Space", ...; Key::None for an unknown name.
Key KeyFromName(const std::string& name);
const char* KeyName(Key key);

}  // namespace Input
}  // namespace ym
