#pragma once
// Timed input events for headless runs; the format is in docs/input-script.md.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/math.h"

namespace ym {
class World;
}

namespace ym::app {

enum class ScriptClock { Real, Game, Frame };

struct ScriptEvent {
    enum class Kind { Click, Press, Release, Tap, Pointer, Touch, Tilt, PadAxis, PadPress, PadRelease, Log, Quit };
    ScriptClock clock = ScriptClock::Real;
    double at = 0;
    Kind kind = Kind::Log;
    std::string text;  // click path, log text, or the object a finger goes down on
    Key key = Key::None;
    Vec3 vector{0, 0, 0};  // pointer x, y; tilt x, y, z
    int pointer_action = 0;  // 1 down, -1 up, 0 move
    int finger = 0;          // a touch's finger
    int pad = 0;             // a game controller's PadAxis or PadButton; the axis value in vector.x
    int line = 0;
};

struct InputScript {
    std::vector<ScriptEvent> events;
};

// Reads a script; on the first bad line returns nullopt with "file:line: reason".
std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& file_name, std::string& error);
// The file must be a regular file of at most 16 MiB.
std::optional<InputScript> LoadInputScript(const std::string& path, std::string& error);

// Feeds the events into a world frame by frame.
class ScriptPlayer {
public:
    using ClickHandler = std::function<bool(const std::string& path, std::string& why_not)>;

    ScriptPlayer(InputScript script, ClickHandler click);

    // Call before each World::Frame.
    void BeforeFrame(World& world);
    // Where touches of fingers 1 and up go instead of the world's input: a
    // window pushes them as the platform's own finger events (action 1 down,
    // 0 move, -1 up, at a point in pixels), so they take the player's way in.
    using TouchSink = std::function<void(int finger, int action, const Vec2& pixels)>;
    void set_touch_sink(TouchSink sink) { touch_sink_ = std::move(sink); }
    bool quit_requested() const { return quit_; }
    bool finished() const { return next_ >= script_.events.size(); }

private:
    bool Due(const ScriptEvent& e, const World& world) const;
    void Fire(const ScriptEvent& e, World& world);
    void Touch(const ScriptEvent& e, World& world);

    InputScript script_;
    ClickHandler click_;
    size_t next_ = 0;
    std::vector<Key> release_next_frame_;
    TouchSink touch_sink_;
    std::map<int, Vec2> finger_at_;  // where the sink's fingers were put last
    bool quit_ = false;
};

}  // namespace ym::app
