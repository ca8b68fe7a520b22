/*
 * Turns an animator controller's JSON into a shared, read-only AnimatorController and samples the
 * curves of its clips. LoadAnimatorController reads the document and hands it to
 * ParseAnimatorController, which runs a ControllerParser over it. The parser fills the controller
 * section by section in order of dependency, because states refer to clips, and transitions to
 * states and parameters. It reports problems to the shared Diagnostics and carries on, so one run
 * can list several mistakes, and a controller with problems is dropped at the end. Sampling relies
 * on what parsing has enforced: curves have at least one key, in strictly rising time.
 */
#include "engine/anim/animator_controller.h"

#include <cmath>
#include <initializer_list>

#include "engine/scene/content_library.h"
#include "engine/scene/scene_loader.h"

namespace ym {

using nlohmann::json;

namespace {

// The type test has to come first, since get<double> throws on a value such as a string.
bool IsFiniteNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Reports keys of `object` that are not in `known`.
void CheckKeys(const json& object, const JsonPath& path, std::initializer_list<const char*> known, Diagnostics& diag) {
    // A misspelt optional key, such as "lop" for "loop", is reported here instead of quietly
    // leaving the default in place.
    for (auto& [key, value] : object.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) diag.Add(JsonPath(path, key), "unknown key '" + key + "'");
    }
}

// Fills a controller in place. After a problem it may hold partial data, so the caller must check
// the diagnostics before using it.
class ControllerParser {
public:
    ControllerParser(AnimatorController& out, Diagnostics& diag) : out_(out), diag_(diag) {}

    void Parse(const json& doc) {
        JsonPath root;
        if (!doc.is_object()) {
            diag_.Add(root, "expected an object with \"states\", got " + JsonKindName(doc));
            return;
        }
        CheckKeys(doc, root, {"parameters", "clips", "states", "entry", "transitions"}, diag_);
        // Both sections are optional, but they must be read before the states and transitions that
        // look their names up.
        if (auto it = doc.find("parameters"); it != doc.end()) Parameters(*it, JsonPath(root, "parameters"));
        if (auto it = doc.find("clips"); it != doc.end()) Clips(*it, JsonPath(root, "clips"));
        auto states = doc.find("states");
        if (states == doc.end()) {
            diag_.Add(root, "missing \"states\"");
            return;
        }
        // Fills the state list that StateIndex searches, so the entry and the transitions can be
        // resolved only after this.
        States(*states, JsonPath(root, "states"));
        if (auto it = doc.find("entry"); it != doc.end()) {
            JsonPath p(root, "entry");
            // The wildcard is refused here, because a controller has to begin in one definite
            // state. A failed lookup gives -2, which is replaced by 0 to keep the index in the
            // list's range.
            out_.entry = StateIndex(*it, p, false);
            if (out_.entry < 0) out_.entry = 0;
        }
        if (auto it = doc.find("transitions"); it != doc.end()) Transitions(*it, JsonPath(root, "transitions"));
    }

private:
    // Returns a pointer into the document, valid as long as the document is unchanged, or nullptr
    // after reporting. An empty string is refused like a wrong type; `what` completes the message.
    const std::string* String(const json& j, const JsonPath& p, const char* what) {
        if (j.is_string() && !j.get_ref<const std::string&>().empty()) return &j.get_ref<const std::string&>();
        diag_.Add(p, std::string("expected ") + what + ", got " + JsonKindName(j));
        return nullptr;
    }

    // Leaves `out` untouched on failure, so a default set beforehand stands. Limits such as "not
    // negative" are left to the callers.
    bool Number(const json& j, const JsonPath& p, float& out) {
        if (!IsFiniteNumber(j)) {
            diag_.Add(p, "expected a number, got " + JsonKindName(j));
            return false;
        }
        out = j.get<float>();
        return true;
    }

    void Parameters(const json& j, const JsonPath& path) {
        if (!j.is_array()) {
            diag_.Add(path, "expected an array of parameters, got " + JsonKindName(j));
            return;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            const json& e = j[i];
            JsonPath p(path, i);
            if (!e.is_object()) {
                diag_.Add(p, "expected a parameter object, got " + JsonKindName(e));
                continue;
            }
            CheckKeys(e, p, {"name", "type", "default"}, diag_);
            AnimParameter param;
            auto name = e.find("name");
            const std::string* n = name == e.end() ? nullptr : String(*name, JsonPath(p, "name"), "a name");
            if (name == e.end()) diag_.Add(p, "missing \"name\"");
            if (!n) continue;
            param.name = *n;
            // A repeated name is reported, but the parameter is still added below.
            for (auto& other : out_.parameters)
                if (other.name == param.name) diag_.Add(JsonPath(p, "name"), "parameter '" + *n + "' is declared twice");
            auto type = e.find("type");
            const std::string* t = type == e.end() ? nullptr : String(*type, JsonPath(p, "type"), "a type");
            if (type == e.end()) diag_.Add(p, "missing \"type\"");
            if (!t) continue;
            if (*t == "bool") param.type = AnimParameterType::Bool;
            else if (*t == "int") param.type = AnimParameterType::Int;
            else if (*t == "float") param.type = AnimParameterType::Float;
            else if (*t == "trigger") param.type = AnimParameterType::Trigger;
            else {
                diag_.Add(JsonPath(p, "type"), "unknown parameter type '" + *t + "' (bool, int, float or trigger)");
                continue;
            }
            // Defaults of the different types share one float: true is stored as 1, the int 3 as
            // 3.0. An int default of 2.5 is reported because truncating it gives 2, which differs.
            if (auto d = e.find("default"); d != e.end()) {
                JsonPath dp(p, "default");
                if (param.type == AnimParameterType::Trigger) diag_.Add(dp, "a trigger has no default");
                else if (param.type == AnimParameterType::Bool) {
                    if (d->is_boolean()) param.default_value = d->get<bool>() ? 1.0f : 0.0f;
                    else diag_.Add(dp, "expected a bool, got " + JsonKindName(*d));
                } else if (Number(*d, dp, param.default_value) && param.type == AnimParameterType::Int &&
                           std::trunc(param.default_value) != param.default_value) {
                    diag_.Add(dp, "expected an integer");
                }
            }
            out_.parameters.push_back(param);
        }
    }

    void Clips(const json& j, const JsonPath& path) {
        if (!j.is_object()) {
            diag_.Add(path, "expected an object of clips by name, got " + JsonKindName(j));
            return;
        }
        for (auto& [name, e] : j.items()) {
            JsonPath p(path, name);
            if (!e.is_object()) {
                diag_.Add(p, "expected a clip object, got " + JsonKindName(e));
                continue;
            }
            CheckKeys(e, p, {"length", "curves"}, diag_);
            AnimClip clip;
            clip.name = name;
            auto curves = e.find("curves");
            JsonPath cp(p, "curves");
            if (curves == e.end()) diag_.Add(p, "missing \"curves\"");
            else if (!curves->is_array()) diag_.Add(cp, "expected an array of curves, got " + JsonKindName(*curves));
            else
                for (size_t i = 0; i < curves->size(); ++i) Curve((*curves)[i], JsonPath(cp, i), clip);
            // Keys rise in time, so a curve's last key is its latest. Curves ending at 0.8 and 1.2
            // make the clip 1.2 long unless "length" says otherwise. A length of 2 is accepted and
            // leaves the end values held, while 1 is reported as cutting keys off.
            float last = 0.0f;
            for (auto& c : clip.curves)
                if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
            clip.length = last;
            if (auto l = e.find("length"); l != e.end()) {
                JsonPath lp(p, "length");
                if (Number(*l, lp, clip.length) && clip.length < last)
                    diag_.Add(lp, "the clip's length is shorter than its last key");
            }
            // A clip with faulty curves is still added, so that states naming it don't also report
            // a missing clip.
            out_.clips.push_back(std::move(clip));
        }
    }

    // Adds the curve to `clip` if its property is known and at least one key is usable; otherwise
    // the clip stays as it was.
    void Curve(const json& e, const JsonPath& p, AnimClip& clip) {
        if (!e.is_object()) {
            diag_.Add(p, "expected a curve object, got " + JsonKindName(e));
            return;
        }
        CheckKeys(e, p, {"path", "property", "keys"}, diag_);
        AnimCurve curve;
        // The path is optional and may be an empty string, which is why it isn't read through
        // String.
        if (auto path = e.find("path"); path != e.end()) {
            if (path->is_string()) curve.path = path->get<std::string>();
            else diag_.Add(JsonPath(p, "path"), "expected a child path, got " + JsonKindName(*path));
        }
        auto prop = e.find("property");
        JsonPath pp(p, "property");
        if (prop == e.end()) {
            diag_.Add(p, "missing \"property\"");
            return;
        }
        const std::string* name = String(*prop, pp, "a property");
        if (!name) return;
        if (*name == "position") curve.property = AnimProperty::Position;
        else if (*name == "rotation") curve.property = AnimProperty::Rotation;
        else if (*name == "scale") curve.property = AnimProperty::Scale;
        else {
            diag_.Add(pp, "unknown property '" + *name + "' (position, rotation or scale)");
            return;
        }
        // Two curves for the same path and property would compete for one value, so the pair has
        // to be unique within a clip. Position and rotation of the same child are fine.
        for (auto& other : clip.curves)
            if (other.path == curve.path && other.property == curve.property)
                diag_.Add(pp, "'" + *name + "' of '" + curve.path + "' is animated twice in this clip");
        auto keys = e.find("keys");
        JsonPath kp(p, "keys");
        if (keys == e.end()) {
            diag_.Add(p, "missing \"keys\"");
            return;
        }
        if (!keys->is_array() || keys->empty()) {
            diag_.Add(kp, "expected a non-empty array of [time, x, y, z] keys");
            return;
        }
        for (size_t i = 0; i < keys->size(); ++i) {
            const json& k = (*keys)[i];
            JsonPath ip(kp, i);
            // The size is checked before the elements, and the loop stops at the first one that
            // isn't a finite number, so the reads below can't throw.
            bool ok = k.is_array() && k.size() == 4;
            for (size_t n = 0; ok && n < 4; ++n) ok = IsFiniteNumber(k[n]);
            if (!ok) {
                diag_.Add(ip, "expected a key [time, x, y, z] of four numbers");
                continue;
            }
            AnimKey key;
            key.time = k[0].get<float>();
            key.value = Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
            // Reads x, y, z as Euler angles once at load, so sampling can blend quaternions
            // directly. It is done for position and scale keys too, where SampleVector uses
            // `value` instead.
            key.rotation = math::Euler(key.value);
            // Equal times are refused as well, since SampleKeys divides by the gap between
            // neighbours. With times 0, 0.5, 0.5 the third key is reported and left out, and later
            // keys are compared with the last one kept.
            if (key.time < 0.0f) diag_.Add(ip, "a key's time cannot be negative");
            else if (!curve.keys.empty() && key.time <= curve.keys.back().time)
                diag_.Add(ip, "keys must be in rising time");
            else curve.keys.push_back(key);
        }
        // SampleKeys reads the first and last key without a check, so a curve with no keys must
        // not get into the clip.
        if (!curve.keys.empty()) clip.curves.push_back(std::move(curve));
    }

    void States(const json& j, const JsonPath& path) {
        if (!j.is_array() || j.empty()) {
            diag_.Add(path, "expected a non-empty array of states");
            return;
        }
        // A state's position in the resulting list is the index that the entry and the transitions
        // store.
        for (size_t i = 0; i < j.size(); ++i) {
            const json& e = j[i];
            JsonPath p(path, i);
            if (!e.is_object()) {
                diag_.Add(p, "expected a state object, got " + JsonKindName(e));
                continue;
            }
            CheckKeys(e, p, {"name", "clip", "loop", "speed"}, diag_);
            AnimState state;
            auto name = e.find("name");
            if (name == e.end()) {
                diag_.Add(p, "missing \"name\"");
                continue;
            }
            const std::string* n = String(*name, JsonPath(p, "name"), "a name");
            if (!n) continue;
            state.name = *n;
            // StateIndex reads this name as the wildcard before searching the list, so a
            // transition could not start from a state called that.
            if (*n == "*") diag_.Add(JsonPath(p, "name"), "'*' stands for any state and cannot name one");
            // The state itself isn't in the list yet, so a match here is an earlier state of the
            // same name.
            if (out_.FindState(*n) >= 0) diag_.Add(JsonPath(p, "name"), "state '" + *n + "' is declared twice");
            // A state may do without a clip: a missing or null "clip" keeps the default of
            // AnimState. A named clip is stored as its index.
            if (auto c = e.find("clip"); c != e.end() && !c->is_null()) {
                JsonPath clp(p, "clip");
                if (const std::string* clip = String(*c, clp, "a clip name")) {
                    state.clip = out_.FindClip(*clip);
                    if (state.clip < 0) diag_.Add(clp, "no clip '" + *clip + "' in \"clips\"");
                }
            }
            if (auto l = e.find("loop"); l != e.end()) {
                if (l->is_boolean()) state.loop = l->get<bool>();
                else diag_.Add(JsonPath(p, "loop"), "expected a bool, got " + JsonKindName(*l));
            }
            if (auto s = e.find("speed"); s != e.end()) {
                JsonPath sp(p, "speed");
                // Zero passes; only speeds below it are reported.
                if (Number(*s, sp, state.speed) && state.speed < 0.0f) diag_.Add(sp, "a state's speed cannot be negative");
            }
            out_.states.push_back(state);
        }
    }

    // Resolves a state name to its index, to -1 for "*" where `allow_any` permits it, or to -2
    // after reporting a problem.
    int StateIndex(const json& j, const JsonPath& p, bool allow_any) {
        const std::string* name = String(j, p, "a state name");
        if (!name) return -2;
        if (allow_any && *name == "*") return -1;
        int index = out_.FindState(*name);
        if (index < 0) diag_.Add(p, "no state '" + *name + "' in \"states\"");
        // FindState's own -1 must become -2 here, or a transition from an unknown state would pass
        // for one from any state.
        return index < 0 ? -2 : index;
    }

    void Transitions(const json& j, const JsonPath& path) {
        if (!j.is_array()) {
            diag_.Add(path, "expected an array of transitions, got " + JsonKindName(j));
            return;
        }
        for (size_t i = 0; i < j.size(); ++i) {
            const json& e = j[i];
            JsonPath p(path, i);
            if (!e.is_object()) {
                diag_.Add(p, "expected a transition object, got " + JsonKindName(e));
                continue;
            }
            CheckKeys(e, p, {"from", "to", "conditions", "exitTime", "duration"}, diag_);
            AnimTransition t;
            auto from = e.find("from");
            auto to = e.find("to");
            // Both ends are checked before skipping, so a transition lacking both gets both
            // messages.
            if (from == e.end()) diag_.Add(p, "missing \"from\"");
            if (to == e.end()) diag_.Add(p, "missing \"to\"");
            if (from == e.end() || to == e.end()) continue;
            t.from = StateIndex(*from, JsonPath(p, "from"), true);
            t.to = StateIndex(*to, JsonPath(p, "to"), false);
            // From 2 to 0 or from -1 to 0 passes; a -2 at either end keeps the transition out of
            // the list.
            bool ok = t.from >= -1 && t.to >= 0;
            if (auto x = e.find("exitTime"); x != e.end() && !x->is_null()) {
                JsonPath xp(p, "exitTime");
                // Zero is a valid exit time, so a separate flag records whether one was given.
                // Null counts as not given.
                t.has_exit_time = Number(*x, xp, t.exit_time);
                if (t.has_exit_time && t.exit_time < 0.0f) diag_.Add(xp, "an exit time cannot be negative");
            }
            if (auto d = e.find("duration"); d != e.end()) {
                JsonPath dp(p, "duration");
                if (Number(*d, dp, t.duration) && t.duration < 0.0f) diag_.Add(dp, "a duration cannot be negative");
            }
            // Condition stands before `&& ok` so that it still runs once `ok` is false. If the
            // first of three conditions is refused, the other two are checked as well.
            if (auto c = e.find("conditions"); c != e.end()) {
                JsonPath cp(p, "conditions");
                if (!c->is_array()) diag_.Add(cp, "expected an array of conditions, got " + JsonKindName(*c));
                else
                    for (size_t k = 0; k < c->size(); ++k) ok = Condition((*c)[k], JsonPath(cp, k), t) && ok;
            }
            // Without a condition or an exit time, nothing would say when to leave the state.
            // Refused conditions were not added, so they don't count here.
            if (t.conditions.empty() && !t.has_exit_time)
                diag_.Add(p, "a transition without conditions needs an \"exitTime\"");
            // An exit time alone is not enough here, although it is for a transition from a named
            // state.
            if (t.from == -1 && t.conditions.empty())
                diag_.Add(p, "a transition from any state needs a condition");
            // `ok` covers the end states and the conditions. Other problems, such as a negative
            // duration, still add the transition but are in the diagnostics, which reject the
            // whole controller.
            if (ok) out_.transitions.push_back(std::move(t));
        }
    }

    // Appends one condition to `t` and returns true, or reports a problem, leaves `t` alone and
    // returns false. The declared type of the parameter decides which tests are allowed.
    bool Condition(const json& e, const JsonPath& p, AnimTransition& t) {
        if (!e.is_object()) {
            diag_.Add(p, "expected a condition object, got " + JsonKindName(e));
            return false;
        }
        auto param = e.find("parameter");
        if (param == e.end()) {
            diag_.Add(p, "missing \"parameter\"");
            return false;
        }
        JsonPath pp(p, "parameter");
        const std::string* name = String(*param, pp, "a parameter name");
        if (!name) return false;
        const AnimParameter* declared = nullptr;
        for (auto& d : out_.parameters)
            if (d.name == *name) declared = &d;
        if (!declared) {
            diag_.Add(pp, "no parameter '" + *name + "' in \"parameters\"");
            return false;
        }
        AnimCondition c;
        c.parameter = *name;
        c.type = declared->type;
        const char* test = nullptr;
        int tests = 0;
        // `test` ends up as the last test key found and `tests` as their number. No test at all is
        // not yet an error, because a trigger needs none.
        for (const char* k : {"is", "greater", "less", "equals", "notEquals"})
            if (e.contains(k)) test = k, ++tests;
        CheckKeys(e, p, {"parameter", "is", "greater", "less", "equals", "notEquals"}, diag_);
        if (tests > 1) {
            diag_.Add(p, "a condition makes one test");
            return false;
        }
        // Used only in the messages of `refuse`.
        const std::string type_name = declared->type == AnimParameterType::Bool    ? "bool"
                                      : declared->type == AnimParameterType::Int   ? "int"
                                      : declared->type == AnimParameterType::Float ? "float"
                                                                                   : "trigger";
        // Points the message at the test key if there is one, else at the whole condition. It
        // returns false so that a case can report and leave in one statement.
        auto refuse = [&](const std::string& why) {
            diag_.Add(test ? JsonPath(p, test) : p, "'" + *name + "' is a " + type_name + ": " + why);
            return false;
        };
        switch (declared->type) {
            case AnimParameterType::Trigger:
                if (test) return refuse("a trigger condition takes no test");
                c.mode = AnimConditionMode::Trigger;
                break;
            case AnimParameterType::Bool: {
                // Wrapping `test` in a string compares the text; comparing the bare pointers would
                // compare addresses.
                if (!test || std::string(test) != "is") return refuse("test it with \"is\": true or false");
                const json& v = e.at("is");
                if (!v.is_boolean()) return refuse("expected \"is\": true or false");
                c.mode = AnimConditionMode::Is;
                // Uses the same 1 and 0 as a bool parameter's default, so the two can be compared
                // as floats.
                c.threshold = v.get<bool>() ? 1.0f : 0.0f;
                break;
            }
            case AnimParameterType::Int:
            case AnimParameterType::Float: {
                std::string k = test ? test : "";
                if (k.empty() || k == "is") return refuse("test it with \"greater\", \"less\", \"equals\" or \"notEquals\"");
                // Computed floats seldom match a value exactly, so equality tests are kept to
                // ints.
                if ((k == "equals" || k == "notEquals") && declared->type == AnimParameterType::Float)
                    return refuse("compare a float with \"greater\" or \"less\"");
                if (!Number(e.at(k), JsonPath(p, test), c.threshold)) return false;
                // For a float parameter, "greater": 0.5 gives the mode Greater with the threshold
                // 0.5. NotEquals is the only test left once the other three are ruled out.
                c.mode = k == "greater" ? AnimConditionMode::Greater
                         : k == "less"  ? AnimConditionMode::Less
                         : k == "equals" ? AnimConditionMode::Equals
                                         : AnimConditionMode::NotEquals;
                break;
            }
        }
        t.conditions.push_back(c);
        return true;
    }

    AnimatorController& out_;
    Diagnostics& diag_;
};

// Samples either field of the keys, chosen by `member`, and blends with `mix`. Times outside the
// keys hold the nearest end value. `keys` must not be empty.
template <class V, class Mix>
V SampleKeys(const std::vector<AnimKey>& keys, float t, V AnimKey::*member, Mix mix) {
    if (t <= keys.front().time) return keys.front().*member;
    if (t >= keys.back().time) return keys.back().*member;
    // The early returns leave `t` strictly between the first and last times, so the search can
    // start at the second key and stops at the last one at the latest.
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    // With keys at 1 and 3 and `t` at 1.5, the factor is 0.5 / 2 = 0.25, a quarter of the way from
    // `a` to `b`.
    return mix(a.*member, b.*member, (t - a.time) / (b.time - a.time));
}

}  // namespace

Vec3 AnimCurve::SampleVector(float t) const {
    return SampleKeys(keys, t, &AnimKey::value, [](const Vec3& a, const Vec3& b, float f) { return math::Lerp(a, b, f); });
}

// Blends the quaternions prepared at load, not the Euler angles kept in `value`.
Quat AnimCurve::SampleRotation(float t) const {
    return SampleKeys(keys, t, &AnimKey::rotation, [](const Quat& a, const Quat& b, float f) { return math::Slerp(a, b, f); });
}

// Linear search in which the first match wins. States relies on the -1 for a missing name to
// detect duplicates.
int AnimatorController::FindState(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The -1 for a missing name is what States reports as an unknown clip.
int AnimatorController::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<const AnimatorController> ParseAnimatorController(const json& doc, Diagnostics& diag) {
    auto out = std::make_shared<AnimatorController>();
    out->file = diag.file();
    ControllerParser(*out, diag).Parse(doc);
    // Looks at the whole of `diag`, so problems recorded before this call also lead to nullptr.
    // Pass a Diagnostics that belongs to this document alone.
    if (!diag.ok()) return nullptr;
    return out;
}

// Returns nullptr when the document can't be read as well as when its content is faulty; `diag` is
// passed to both steps.
std::shared_ptr<const AnimatorController> LoadAnimatorController(const ContentLibrary& library,
                                                                 const std::string& relative, Diagnostics& diag) {
    json doc;
    if (!library.ReadDocument(relative, doc, diag)) return nullptr;
    return ParseAnimatorController(doc, diag);
}

// Loads the file just for its diagnostics and discards the controller, so the check applies the
// same rules as real loading.
ContentCheck AnimatorControllerCheck() {
    return {"anim", [](ContentLibrary& library, const std::string& file, Diagnostics& diag) {
                LoadAnimatorController(library, file, diag);
            }, {}};
}

}  // namespace ym
