#pragma once
// Keyboard, mouse and touch state of the current frame.
#include <string>

#include "platform/math.h"

namespace ym {

enum class Key {
    None, Up, Down, Left, Right, W, A, S, D, Space, Escape, Return, Backspace,
    LeftShift, C, R, P, Q, E, F, H, M, N, Num1, Num2, Num3, Num4, Count
};

namespace Input {

bool GetKey(Key key);      // held this frame
bool GetKeyDown(Key key);  // went down this frame
bool GetKeyUp(Key key);    // went up this frame
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vec2 mouse_position();  // screen pixels, origin bottom-left
// Accelerometer reading (device tilt) in g; (0, 0, -1) when lying flat.
Vec3 acceleration();

// "Up", "W", "Space", ...; Key::None for an unknown name.
Key KeyFromName(const std::string& name);
const char* KeyName(Key key);

}  // namespace Input
}  // namespace ym
