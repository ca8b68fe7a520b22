/*
 * Parses lines of timed actions into a list of events and plays that list into a world.
 * ParseInputScript stops at the first bad line; LoadInputScript feeds it the text of a file.
 * ScriptPlayer::BeforeFrame, called ahead of each world frame, asks Due about the events not yet
 * fired and passes the due ones to Fire, which changes the input state, calls the click handler,
 * logs or asks to quit. An event's line number serves for messages and, once negated, marks the
 * event as fired.
 */
#include "engine/app/input_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/world.h"
#include "engine/scene/regular_file.h"
#include "engine/ui/ui_system.h"
#include "platform/debug.h"

namespace ym::app {
namespace {

// A finite number; `refused` holds the word when it reads as NaN or infinity,
// which would never be reached by any clock.
bool ReadNumber(std::istringstream& in, double& out, std::string* refused = nullptr) {
    // The whole word must be a number, so "1.5x" fails instead of reading as 1.5. A word too large
    // for a double, such as "1e999", becomes infinity and is refused like "inf". Note that out may
    // be overwritten even when the result is false.
    std::string word;
    if (!(in >> word)) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') return false;
    if (!std::isfinite(out)) {
        if (refused) *refused = word;
        return false;
    }
    return true;
}

// Takes what is left of the line without the blanks around it, keeping those inside, since object
// paths and log texts may hold spaces. The carriage return of a CRLF file is cut from the end too:
// " Menu/Play \r" gives "Menu/Play". When the words already read used up the line, getline fails
// and the result is empty.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    size_t b = rest.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = rest.find_last_not_of(" \t\r");
    return rest.substr(b, e - b + 1);
}

}  // namespace

std::optional<InputScript> ParseInputScript(const std::string& text, const std::string& file_name, std::string& error) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = file_name + ":" + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(lines, line)) {
        ++number;
        // A '#' starts a comment wherever it stands, so neither a path nor a log text can contain
        // one. Lines left blank are skipped but still counted, which keeps the numbers in messages
        // right.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string clock;
        if (!(in >> clock)) continue;
        ScriptEvent e;
        e.line = number;
        if (clock == "real")
            e.clock = ScriptClock::Real;
        else if (clock == "game")
            e.clock = ScriptClock::Game;
        else if (clock == "frame")
            e.clock = ScriptClock::Frame;
        else
            return fail("unknown clock '" + clock + "' (real, game or frame)");
        std::string refused;
        if (!ReadNumber(in, e.at, &refused) || e.at < 0)
            return fail(refused.empty() ? "expected a time (a number, 0 or more) after '" + clock + "'"
                                        : "the time '" + refused + "' is not a finite number");
        std::string action;
        if (!(in >> action)) return fail("expected an action after the time");
        // Fails in two ways: a missing name leaves error empty, an unknown one fills it. The
        // callers tell them apart by error.empty(), so error must be empty when parsing starts.
        auto read_key = [&](Key& key) -> bool {
            std::string name;
            if (!(in >> name)) return false;
            key = Input::KeyFromName(name);
            if (key == Key::None) {
                error = file_name + ":" + std::to_string(number) + ": unknown key '" + name + "'";
                return false;
            }
            return true;
        };
        if (action == "click") {
            e.kind = ScriptEvent::Kind::Click;
            e.text = Rest(in);
            if (e.text.empty()) return fail("click needs an object path");
        } else if (action == "press" || action == "release" || action == "tap") {
            e.kind = action == "press" ? ScriptEvent::Kind::Press
                     : action == "release" ? ScriptEvent::Kind::Release
                                           : ScriptEvent::Kind::Tap;
            if (!read_key(e.key)) return error.empty() ? fail(action + " needs a key name") : std::nullopt;
        } else if (action == "hold") {
            // A hold becomes two events on the same clock: "real 2 hold K 0.5" gives a press at 2
            // and a release at 2.5. Both carry the same line number, so a line number does not
            // identify one event.
            e.kind = ScriptEvent::Kind::Press;
            if (!read_key(e.key)) return error.empty() ? fail("hold needs a key name") : std::nullopt;
            double seconds;
            std::string refused_duration;
            if (!ReadNumber(in, seconds, &refused_duration) || seconds < 0)
                return fail(refused_duration.empty() ? "hold needs a duration in seconds after the key"
                                                     : "the duration '" + refused_duration + "' is not a finite number");
            // Two finite numbers can still add up to infinity, as 1e308 and 1e308 do, and a
            // release at that time would leave the key down for good.
            if (!std::isfinite(e.at + seconds)) return fail("the hold ends too late to be reached");
            ScriptEvent release = e;
            release.kind = ScriptEvent::Kind::Release;
            release.at = e.at + seconds;
            script.events.push_back(e);
            script.events.push_back(release);
            continue;
        } else if (action == "pointer") {
            e.kind = ScriptEvent::Kind::Pointer;
            double x, y;
            std::string what;
            if (!ReadNumber(in, x) || !ReadNumber(in, y) || !(in >> what))
                return fail("pointer needs x, y and down, up or move");
            e.vector = Vec3(static_cast<float>(x), static_cast<float>(y), 0);
            if (what == "down")
                e.pointer_action = 1;
            else if (what == "up")
                e.pointer_action = -1;
            else if (what == "move")
                e.pointer_action = 0;
            else
                return fail("pointer action must be down, up or move, not '" + what + "'");
        } else if (action == "touch") {
            e.kind = ScriptEvent::Kind::Touch;
            double id;
            std::string what;
            // The range is checked before the cast to int, which is undefined for a value that
            // does not fit. The floor test refuses fractions such as 2.5.
            if (!ReadNumber(in, id) || id < 0 || id > 1000 || id != std::floor(id) || !(in >> what))
                return fail("touch needs a finger number (0 to 1000) and down, move or up");
            e.finger = static_cast<int>(id);
            if (what == "up") {
                e.pointer_action = -1;
                if (!Rest(in).empty()) return fail("unexpected text after the touch up event");
            } else if (what == "down" || what == "move") {
                e.pointer_action = what == "down" ? 1 : 0;
                // The tail is read on a stream of its own, so the text is still whole when it
                // turns out not to be two numbers. "10 20" is a point and "Menu/Play" a path,
                // while "10 abc" is an error, because a path may not begin with a digit or a minus
                // sign.
                const std::string rest = Rest(in);
                std::istringstream where(rest);
                double x, y;
                if (ReadNumber(where, x) && ReadNumber(where, y) && Rest(where).empty()) {
                    e.vector = Vec3(static_cast<float>(x), static_cast<float>(y), 0);
                } else if (what == "down" && !rest.empty() && !std::isdigit(static_cast<unsigned char>(rest[0])) && rest[0] != '-') {
                    e.text = rest;  // at the centre of that object as drawn
                } else {
                    return fail(what == "down" ? "touch down needs x y or an object path" : "touch move needs x y");
                }
            } else {
                return fail("touch action must be down, move or up, not '" + what + "'");
            }
        } else if (action == "tilt") {
            e.kind = ScriptEvent::Kind::Tilt;
            double x, y, z;
            if (!ReadNumber(in, x) || !ReadNumber(in, y) || !ReadNumber(in, z)) return fail("tilt needs x, y and z");
            e.vector = Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
        } else if (action == "pad") {
            e.kind = ScriptEvent::Kind::PadAxis;
            std::string name;
            double value;
            PadAxis axis;
            if (!(in >> name) || !ReadNumber(in, value)) return fail("pad needs an axis name and a value");
            if (!PadAxisFromName(name, axis)) return fail("unknown controller axis '" + name + "'");
            if (value < -1.0 || value > 1.0) return fail("a controller axis reads from -1 to 1");
            e.pad = static_cast<int>(axis);
            e.vector = Vec3(static_cast<float>(value), 0, 0);
        } else if (action == "padpress" || action == "padrelease") {
            e.kind = action == "padpress" ? ScriptEvent::Kind::PadPress : ScriptEvent::Kind::PadRelease;
            std::string name;
            PadButton button;
            if (!(in >> name)) return fail(action + " needs a controller button name");
            if (!PadButtonFromName(name, button)) return fail("unknown controller button '" + name + "'");
            e.pad = static_cast<int>(button);
        } else if (action == "log") {
            e.kind = ScriptEvent::Kind::Log;
            e.text = Rest(in);
        } else if (action == "quit") {
            e.kind = ScriptEvent::Kind::Quit;
        } else {
            return fail("unknown action '" + action + "'");
        }
        // Click and log have taken the rest of the line as their text, and touch has checked its
        // own tail. For the other kinds that get here a leftover word is an error, so "tap K 2" is
        // refused rather than half obeyed.
        if (e.kind != ScriptEvent::Kind::Click && e.kind != ScriptEvent::Kind::Log && e.kind != ScriptEvent::Kind::Touch &&
            !Rest(in).empty())
            return fail("unexpected text after the " + action + " event");
        script.events.push_back(e);
    }
    // Not sorted: each frame fires every due event, in file order.
    return script;
}

std::optional<InputScript> LoadInputScript(const std::string& path, std::string& error) {
    std::string text, reason;
    // A file that cannot be read gives an error with the path alone; a bad line in it gives the
    // path and the line number.
    if (!ReadRegularFile(path, kMaxScriptFileBytes, text, reason)) {
        error = path + ": cannot open the input script: " + reason;
        return std::nullopt;
    }
    return ParseInputScript(text, path, error);
}

ScriptPlayer::ScriptPlayer(InputScript script, ClickHandler click)
    : script_(std::move(script)), click_(std::move(click)) {}

void ScriptPlayer::Touch(const ScriptEvent& e, World& world) {
    InputState& in = world.input();
    // Finger 0 goes to the world's input even when a sink is set; only the other fingers take the
    // sink's way.
    const bool sink = touch_sink_ && e.finger != 0;
    if (e.pointer_action < 0) {
        if (!sink) {
            // An up event carries no point, so the sink is given the last place the finger was
            // put. An up for a finger the sink does not have down is dropped.
            in.LiftFinger(e.finger);
        } else if (auto it = finger_at_.find(e.finger); it != finger_at_.end()) {
            touch_sink_(e.finger, -1, it->second);
            finger_at_.erase(it);
        }
        return;
    }
    Vec2 at(e.vector.x, e.vector.y);
    if (!e.text.empty()) {
        std::string why;
        // Looked up when the event fires, not when the script is read, because the object's place
        // depends on what is drawn by then. If it fails the finger stays as it was, and the sink's
        // later moves are ignored unless it is already down.
        if (!UiSystem::DrawnCenter(world, e.text, at, why)) {
            Debug::Log("script line " + std::to_string(e.line) + ": cannot touch '" + e.text + "': " + why);
            return;
        }
    }
    if (sink) {
        if (e.pointer_action == 0 && !finger_at_.count(e.finger)) return;  // a move of a finger that is not down
        finger_at_[e.finger] = at;
        touch_sink_(e.finger, e.pointer_action, at);
    } else if (e.pointer_action > 0) {
        in.SetFinger(e.finger, true, at);
    } else {
        in.MoveFinger(e.finger, at);
    }
}

// The slack lets an event fire on the frame meant for it when rounding leaves the clock a hair
// short: one at 0.5 is due at 0.4999995. Frame events compare with the count plus one, since this
// runs before the frame: "frame 1" is due while the count is 0.
bool ScriptPlayer::Due(const ScriptEvent& e, const World& world) const {
    constexpr double kSlack = 1e-6;
    switch (e.clock) {
        case ScriptClock::Real: return world.unscaled_time() + kSlack >= e.at;
        case ScriptClock::Game: return world.time() + kSlack >= e.at;
        case ScriptClock::Frame: return static_cast<double>(world.frame_count() + 1) >= e.at;
    }
    return false;
}

void ScriptPlayer::BeforeFrame(World& world) {
    // Last frame's taps are let go before anything fires, so a tapped key stays down for one
    // frame, and a new press of the same key due now is not undone.
    for (Key k : release_next_frame_) world.input().SetKey(k, false);
    release_next_frame_.clear();
    // Fire every due event; an event not yet due does not hold back later lines of another clock.
    for (size_t i = next_; i < script_.events.size(); ++i) {
        ScriptEvent& e = script_.events[i];
        // The scan goes past events that are not due, so a line for "real 5" does not block a
        // later one for "real 1". In that case the second fires first, and next_ stays on the
        // first until that has fired too.
        if (e.line < 0 || !Due(e, world)) continue;
        Fire(e, world);
        // Negated after Fire, which prints the number in its messages. The mark needs a line above
        // 0, as the parser gives; an event left at the default 0 would fire again every frame.
        e.line = -e.line;  // fired
    }
    while (next_ < script_.events.size() && script_.events[next_].line < 0) ++next_;
}

void ScriptPlayer::Fire(const ScriptEvent& e, World& world) {
    auto& in = world.input();
    switch (e.kind) {
        case ScriptEvent::Kind::Click: {
            std::string why;
            // An empty handler and a handler that refuses without a reason end in the same
            // message. The run goes on either way.
            if (!click_ || !click_(e.text, why))
                Debug::Log("script line " + std::to_string(e.line) + ": cannot click '" + e.text + "': " +
                           (why.empty() ? "no user interface in this run" : why));
            break;
        }
        case ScriptEvent::Kind::Press: in.SetKey(e.key, true); break;
        case ScriptEvent::Kind::Release: in.SetKey(e.key, false); break;
        case ScriptEvent::Kind::Tap:
            in.SetKey(e.key, true);
            release_next_frame_.push_back(e.key);
            break;
        case ScriptEvent::Kind::Pointer:
            // The position is set before the button, so a press or release happens at its own
            // point. A move leaves the button alone.
            in.SetMousePosition(Vec2(e.vector.x, e.vector.y));
            if (e.pointer_action != 0) in.SetMouseButton(0, e.pointer_action > 0);
            break;
        case ScriptEvent::Kind::Touch: Touch(e, world); break;
        case ScriptEvent::Kind::Tilt: in.SetAcceleration(e.vector); break;
        case ScriptEvent::Kind::PadAxis: in.SetPadAxis(static_cast<PadAxis>(e.pad), e.vector.x); break;
        case ScriptEvent::Kind::PadPress: in.SetPadButton(static_cast<PadButton>(e.pad), true); break;
        case ScriptEvent::Kind::PadRelease: in.SetPadButton(static_cast<PadButton>(e.pad), false); break;
        case ScriptEvent::Kind::Log: Debug::Log(e.text); break;
        // Only raises a flag for the caller to read; other events due in this frame still fire.
        case ScriptEvent::Kind::Quit: quit_ = true; break;
    }
}

}  // namespace ym::app
