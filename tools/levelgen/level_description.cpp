/*
 * Reads a JSON level document into a LevelDescription and returns it only if the diagnostics are
 * still ok at the end. ReadLevelDescription runs one Reader over the document: Object checks the
 * keys of a JSON object and passes the known ones it finds to a callback, which picks the typed
 * reader that checks the value and writes it straight into the result. Nested objects and arrays
 * repeat this one level down, with the JsonPath growing by a key or an index. A key that is left
 * out leaves its field at its initial value, so optional settings need no code of their own here.
 */
#include "level_description.h"

#include <functional>
#include <initializer_list>

#include "engine/scene/scene_loader.h"

namespace ym::levelgen {

using json = nlohmann::json;

namespace {

// Walks one description; every problem is reported with its pointer and the
// walk goes on, so a file shows all its mistakes at once.
class Reader {
public:
    explicit Reader(Diagnostics& diag) : diag_(diag) {}

    // An object with only the given keys; calls `each(key, value, path)` for those present.
    bool Object(const json& j, const JsonPath& p, std::initializer_list<const char*> known,
                std::initializer_list<const char*> required,
                const std::function<void(const std::string&, const json&, const JsonPath&)>& each) {
        // The result says just whether j was an object. Unknown keys, missing keys and bad values
        // go to the diagnostics and still give true.
        if (!j.is_object()) return Fail(p, "expected an object, got " + JsonKindName(j));
        // An unknown key does not stop the known ones from being read. A prop written as {"kind":
        // "wall", "att": [1, 2]} gives two reports, the unknown 'att' at its own path and the
        // missing "at" at the path of the prop, while "kind" is still checked.
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (const char* k : known) ok = ok || it.key() == k;
            if (!ok) diag_.Add(JsonPath(p, it.key()), "unknown key '" + it.key() + "'");
        }
        // A missing key has no place in the document, so the report carries the path of the object
        // that should hold it.
        for (const char* k : required)
            if (!j.contains(k)) diag_.Add(p, std::string("missing \"") + k + "\"");
        // Callbacks run in the order of the known list, not in the order of the document, so a
        // callback may rely on a key listed earlier having been handled first.
        for (const char* k : known)
            if (auto it = j.find(k); it != j.end()) each(k, *it, JsonPath(p, k));
        return true;
    }

    // Both bounds are inclusive, and a refused value leaves out as it was. The value is narrowed
    // to float before the comparison so that a bound typed in the document passes: 0.1 becomes the
    // same float as 0.1f, whereas the double 0.1 is slightly less than 0.1f and would be refused.
    void Float(const json& j, const JsonPath& p, float& out, float min = -1e9f, float max = 1e9f) {
        if (!j.is_number()) return (void)Fail(p, "expected a number, got " + JsonKindName(j));
        float v = j.get<float>();
        if (v < min || v > max) return (void)Fail(p, "must be between " + Num(min) + " and " + Num(max));
        out = v;
    }
    // Takes only numbers written as integers: 3 is read, 3.0 is refused even though its value is
    // whole. The bounds are inclusive.
    void Int(const json& j, const JsonPath& p, int& out, int min, int max) {
        if (!j.is_number_integer()) return (void)Fail(p, "expected an integer, got " + JsonKindName(j));
        int v = j.get<int>();
        if (v < min || v > max) return (void)Fail(p, "must be between " + std::to_string(min) + " and " + std::to_string(max));
        out = v;
    }
    void Bool(const json& j, const JsonPath& p, bool& out) {
        if (!j.is_boolean()) return (void)Fail(p, "expected true or false, got " + JsonKindName(j));
        out = j.get<bool>();
    }
    void String(const json& j, const JsonPath& p, std::string& out) {
        if (!j.is_string()) return (void)Fail(p, "expected a string, got " + JsonKindName(j));
        out = j.get<std::string>();
    }
    // Accepts a string that matches one of the names exactly, case included. Otherwise out stays
    // as it was and the report lists the choices, for example: unknown kind 'sand' (grass, dirt,
    // concrete, asphalt).
    void OneOf(const json& j, const JsonPath& p, std::string& out, std::initializer_list<const char*> names) {
        std::string s;
        String(j, p, s);
        // String has already reported a value of the wrong type. Without this return the empty s
        // would be reported a second time as an unknown kind.
        if (!j.is_string()) return;
        std::string list;
        // The list for the message is built while searching, so it is complete only when no name
        // matched, which is the one case that uses it.
        for (const char* n : names) {
            if (s == n) return (void)(out = s);
            list += (list.empty() ? "" : ", ") + std::string(n);
        }
        Fail(p, "unknown kind '" + s + "' (" + list + ")");
    }
    // Reads an array of exactly N numbers into anything indexable with []. Elements are stored as
    // they are checked, so [1, "x"] has already written out[0] when the second entry fails; the
    // final check in ReadLevelDescription keeps such a half-written value from being returned.
    template <int N, class V>
    void Floats(const json& j, const JsonPath& p, V& out) {
        if (!j.is_array() || j.size() != N)
            return (void)Fail(p, "expected an array of " + std::to_string(N) + " numbers, got " + JsonKindName(j));
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) return (void)Fail(JsonPath(p, static_cast<size_t>(i)), "expected a number, got " + JsonKindName(j[i]));
            out[i] = j[i].get<float>();
        }
    }
    void Vec2At(const json& j, const JsonPath& p, Vec2& out) { Floats<2>(j, p, out); }
    void Vec3At(const json& j, const JsonPath& p, Vec3& out) { Floats<3>(j, p, out); }

    // Callers name T explicitly, as in Array<Road>, because it cannot be deduced from a lambda
    // passed for a std::function parameter.
    template <class T>
    void Array(const json& j, const JsonPath& p, std::vector<T>& out, const std::function<void(const json&, const JsonPath&, T&)>& item) {
        if (!j.is_array()) return (void)Fail(p, "expected an array, got " + JsonKindName(j));
        // Sizing the vector first gives item a ready element to fill in place, and the references
        // stay valid because the vector does not grow during the loop. A bad entry keeps its slot,
        // so element i always belongs to entry i of the document.
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) item(j[i], JsonPath(p, i), out[i]);
    }

    // "at" and "heading" of anything placed on the ground.
    bool Place(const std::string& key, const json& v, const JsonPath& p, Placement& out) {
        // True means that the key was one of the two, not that its value was good; a bad value has
        // been reported by then. Callers use it to skip their remaining key tests. The comma is
        // there because the readers return void.
        if (key == "at") return Vec2At(v, p, out.at), true;
        if (key == "heading") return Float(v, p, out.heading, -360.0f, 360.0f), true;
        return false;
    }

    void Path(const json& j, const JsonPath& p, std::vector<Vec2>& out) {
        Array<Vec2>(j, p, out, [this](const json& e, const JsonPath& ep, Vec2& v) { Vec2At(e, ep, v); });
        // The length is tested only for a real array, since Array has already reported anything
        // else. Both [] and a single point are refused here.
        if (j.is_array() && j.size() < 2) Fail(p, "a path needs at least two points");
    }

    // Always returns false so that Object can report and return in one statement; the void readers
    // discard the result with a cast.
    bool Fail(const JsonPath& p, std::string reason) {
        diag_.Add(p, std::move(reason));
        return false;
    }

private:
    // Shortens a bound for a message. std::to_string writes six decimals, so 0.5 arrives as
    // "0.500000" and becomes "0.5", while 20 goes from "20.000000" through "20." to "20". The
    // decimal point stops the stripping before it reaches the zero of 20 itself.
    static std::string Num(float f) {
        std::string s = std::to_string(f);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    // Belongs to the caller and must outlive the Reader.
    Diagnostics& diag_;
};

// Shared by "props" and "farProps", so a kind added here is accepted in both.
constexpr std::initializer_list<const char*> kPropKinds = {"building", "wall", "fence", "crate", "hay", "cone",
                                                          "barrier", "shelter", "canopy", "silo", "tower", "kerb",
                                                          "deck", "ramp", "parked"};

}  // namespace

std::optional<LevelDescription> ReadLevelDescription(const json& doc, Diagnostics& diag) {
    Reader r(diag);
    LevelDescription d;
    const JsonPath root;
    auto prop = [&r](const json& j, const JsonPath& p, Prop& out) {
        r.Object(j, p, {"kind", "at", "heading", "size", "base"}, {"kind", "at"}, [&](const std::string& k, const json& v, const JsonPath& vp) {
            if (r.Place(k, v, vp, out.place)) return;
            if (k == "kind") r.OneOf(v, vp, out.kind, kPropKinds);
            if (k == "size") r.Vec3At(v, vp, out.size);
            if (k == "base") r.Float(v, vp, out.base, 0.0f, 20.0f);
        });
    };
    // Makes a reader for zones limited to the given kinds. The lambda copies the initializer_list,
    // which copies a view and not the names, so the result has to be used within the same full
    // expression as the call, as "gameOver" and "falling" do. Keeping it in a variable would leave
    // the view dangling.
    auto zone = [&r](std::initializer_list<const char*> kinds) {
        return [&r, kinds](const json& j, const JsonPath& p, Zone& out) {
            r.Object(j, p, {"kind", "at", "heading", "size"}, {"kind", "at", "size"}, [&](const std::string& k, const json& v, const JsonPath& vp) {
                if (r.Place(k, v, vp, out.place)) return;
                if (k == "kind") r.OneOf(v, vp, out.kind, kinds);
                if (k == "size") r.Vec3At(v, vp, out.size);
            });
        };
    };
    auto mover = [&r](const json& j, const JsonPath& p, Mover& out) {
        r.Object(j, p, {"path", "speed"}, {"path", "speed"}, [&](const std::string& k, const json& v, const JsonPath& vp) {
            if (k == "path") r.Path(v, vp, out.path);
            if (k == "speed") r.Float(v, vp, out.speed, 0.1f, 30.0f);
        });
    };
    // A new key needs both an entry in the known list and a branch below. Without the entry it is
    // reported as unknown; without the branch it is accepted and silently ignored.
    r.Object(doc, root,
             {"level", "teaches", "mission", "ground", "time", "start", "roads", "bay", "stops", "pump", "gates",
              "platforms", "savePoints", "gameOver", "falling", "traffic", "pedestrians", "props", "trees", "farProps",
              "route"},
             {"level", "teaches", "mission", "time", "start", "route"},
             [&](const std::string& key, const json& v, const JsonPath& p) {
                 if (key == "level") r.Int(v, p, d.level, 1, 30);
                 else if (key == "teaches") r.String(v, p, d.teaches);
                 else if (key == "mission") r.String(v, p, d.mission);
                 else if (key == "ground")
                     r.Object(v, p, {"material", "size", "center"}, {}, [&](const std::string& k, const json& gv, const JsonPath& gp) {
                         if (k == "material") r.OneOf(gv, gp, d.ground, {"grass", "dirt", "concrete", "asphalt"});
                         if (k == "size") {
                             // The limit applies to each side as written and includes 340 itself:
                             // [340, 200] passes and [400, 200] is reported at the path of "size".
                             r.Vec2At(gv, gp, d.groundSize);
                             // The land round the level lies flat and bare this far each way of the ground's centre.
                             if (d.groundSize.x > 340.0f || d.groundSize.y > 340.0f)
                                 r.Fail(gp, "at most 340 m each way (the countryside round it is clear that far)");
                         }
                         if (k == "center") r.Vec2At(gv, gp, d.groundCenter);
                     });
                 else if (key == "time")
                     r.Object(v, p, {"limit", "note"}, {"limit", "note"}, [&](const std::string& k, const json& tv, const JsonPath& tp) {
                         if (k == "limit") r.Float(tv, tp, d.timeLimit, 10.0f, 900.0f);
                         if (k == "note") r.String(tv, tp, d.timeNote);
                     });
                 else if (key == "start")
                     r.Object(v, p, {"at", "heading", "height"}, {"at"}, [&](const std::string& k, const json& sv, const JsonPath& sp) {
                         if (k == "height") r.Float(sv, sp, d.startHeight, 0.0f, 20.0f);
                         else r.Place(k, sv, sp, d.start);
                     });
                 else if (key == "roads")
                     r.Array<Road>(v, p, d.roads, [&](const json& j, const JsonPath& rp, Road& out) {
                         r.Object(j, rp, {"from", "to", "width"}, {"from", "to"}, [&](const std::string& k, const json& e, const JsonPath& ep) {
                             if (k == "from") r.Vec2At(e, ep, out.from);
                             if (k == "to") r.Vec2At(e, ep, out.to);
                             if (k == "width") r.Float(e, ep, out.width, 3.0f, 40.0f);
                         });
                     });
                 else if (key == "bay") {
                     // The bay is created before its contents are read, so a present but faulty
                     // bay gets its own reports and not the "missing" one after the walk as well.
                     d.bay.emplace();
                     r.Object(v, p, {"at", "heading", "reverse", "walls", "stay", "passengers"}, {"at"},
                              [&](const std::string& k, const json& e, const JsonPath& ep) {
                                  if (r.Place(k, e, ep, d.bay->place)) return;
                                  if (k == "reverse") r.Bool(e, ep, d.bay->reverse);
                                  if (k == "walls") r.Bool(e, ep, d.bay->walls);
                                  if (k == "stay") r.Float(e, ep, d.bay->stay, 0.5f, 10.0f);
                                  if (k == "passengers") r.Int(e, ep, d.bay->passengers, 0, 6);
                              });
                 } else if (key == "stops")
                     r.Array<Stop>(v, p, d.stops, [&](const json& j, const JsonPath& sp, Stop& out) {
                         r.Object(j, sp, {"at", "heading", "passengers", "stay"}, {"at"}, [&](const std::string& k, const json& e, const JsonPath& ep) {
                             if (r.Place(k, e, ep, out.place)) return;
                             if (k == "passengers") r.Int(e, ep, out.passengers, 0, 6);
                             // Whole numbers from 1 to 30 here, unlike the "stay" of the bay,
                             // which takes fractions from 0.5 to 10.
                             if (k == "stay") r.Int(e, ep, out.stay, 1, 30);
                         });
                     });
                 else if (key == "pump") {
                     d.pump.emplace();
                     // The pump is a bare Placement, so Place fills it directly and no other keys
                     // are left to test.
                     r.Object(v, p, {"at", "heading"}, {"at"}, [&](const std::string& k, const json& e, const JsonPath& ep) { r.Place(k, e, ep, *d.pump); });
                 } else if (key == "gates")
                     r.Array<Gate>(v, p, d.gates, [&](const json& j, const JsonPath& gp, Gate& out) {
                         r.Object(j, gp, {"at", "heading", "delay", "width"}, {"at"}, [&](const std::string& k, const json& e, const JsonPath& ep) {
                             if (r.Place(k, e, ep, out.place)) return;
                             if (k == "delay") r.Int(e, ep, out.delay, 0, 20);
                             if (k == "width") r.Float(e, ep, out.width, 3.0f, 20.0f);
                         });
                     });
                 else if (key == "platforms")
                     r.Array<Platform>(v, p, d.platforms, [&](const json& j, const JsonPath& pp, Platform& out) {
                         r.Object(j, pp, {"kind", "at", "heading", "height", "speed", "delay"}, {"kind", "at"},
                                  [&](const std::string& k, const json& e, const JsonPath& ep) {
                                      if (r.Place(k, e, ep, out.place)) return;
                                      if (k == "kind") r.OneOf(e, ep, out.kind, {"slide", "lift"});
                                      if (k == "height") r.Float(e, ep, out.height, 0.0f, 20.0f);
                                      if (k == "speed") r.Float(e, ep, out.speed, 0.2f, 6.0f);
                                      if (k == "delay") r.Int(e, ep, out.delay, 1, 10);
                                  });
                     });
                 else if (key == "savePoints")
                     r.Array<Placement>(v, p, d.savePoints, [&](const json& j, const JsonPath& sp, Placement& out) {
                         r.Object(j, sp, {"at", "heading"}, {"at"}, [&](const std::string& k, const json& e, const JsonPath& ep) { r.Place(k, e, ep, out); });
                     });
                 else if (key == "gameOver") r.Array<Zone>(v, p, d.gameOver, zone({"water", "drop"}));
                 else if (key == "falling") r.Array<Zone>(v, p, d.falling, zone({"crate", "rock"}));
                 else if (key == "traffic") r.Array<Mover>(v, p, d.traffic, mover);
                 else if (key == "pedestrians") r.Array<Mover>(v, p, d.pedestrians, mover);
                 else if (key == "props") r.Array<Prop>(v, p, d.props, prop);
                 else if (key == "trees")
                     r.Array<TreeGroup>(v, p, d.trees, [&](const json& j, const JsonPath& tp, TreeGroup& out) {
                         r.Object(j, tp, {"at", "count", "radius"}, {"at"}, [&](const std::string& k, const json& e, const JsonPath& ep) {
                             if (k == "at") r.Vec2At(e, ep, out.at);
                             if (k == "count") r.Int(e, ep, out.count, 1, 40);
                             if (k == "radius") r.Float(e, ep, out.radius, 1.0f, 60.0f);
                         });
                     });
                 else if (key == "farProps")
                     r.Array<FarProp>(v, p, d.farProps, [&](const json& j, const JsonPath& fp, FarProp& out) {
                         // A far prop wraps a Prop and adds a range. It has no "base", so writing
                         // one is reported as an unknown key.
                         r.Object(j, fp, {"kind", "at", "heading", "size", "range"}, {"kind", "at"},
                                  [&](const std::string& k, const json& e, const JsonPath& ep) {
                                      if (r.Place(k, e, ep, out.prop.place)) return;
                                      if (k == "kind") r.OneOf(e, ep, out.prop.kind, kPropKinds);
                                      if (k == "size") r.Vec3At(e, ep, out.prop.size);
                                      if (k == "range") r.Float(e, ep, out.range, 10.0f, 2000.0f);
                                  });
                     });
                 else if (key == "route") {
                     r.Array<RoutePoint>(v, p, d.route, [&](const json& j, const JsonPath& rp, RoutePoint& out) {
                         r.Object(j, rp, {"at", "speed", "reverse", "wait"}, {"at"}, [&](const std::string& k, const json& e, const JsonPath& ep) {
                             if (k == "at") r.Vec2At(e, ep, out.at);
                             if (k == "speed") r.Float(e, ep, out.speed, 1.0f, 80.0f);
                             if (k == "reverse") r.Bool(e, ep, out.reverse);
                             if (k == "wait") r.Float(e, ep, out.wait, 0.0f, 60.0f);
                         });
                     });
                     // An empty array satisfies the required key and reads without complaint, so
                     // it has to be refused separately. A missing route or one that is not an
                     // array has been reported elsewhere.
                     if (v.is_array() && v.empty()) r.Fail(p, "the route needs at least one point");
                 }
             });
    // The bay is left out of the required list so that its absence is explained in this fuller
    // message. The is_object test avoids a second report when the document itself has the wrong
    // type.
    if (!d.bay && !diag.full() && doc.is_object()) r.Fail(root, "missing \"bay\": every level ends in a parking bay");
    // Readers carry on after a failure, so d may hold partly read values at this point. It is
    // returned only when diag is ok.
    if (!diag.ok()) return std::nullopt;
    return d;
}

}  // namespace ym::levelgen
