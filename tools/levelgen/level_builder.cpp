#include "level_builder.h"

#include "car_bodies.h"

#include <cmath>
#include <iterator>

#include "course/car_collision_check.h"
#include "course/character_anim_controller.h"
#include "course/gate_open_close.h"
#include "course/located_stop.h"
#include "course/parking_back_check.h"
#include "course/parking_front_check.h"
#include "course/parking_wall_check_collider.h"
#include "course/pick_up_handler.h"
#include "course/pickup_manager.h"
#include "course/pump_handler.h"
#include "course/puzzle_trigger.h"
#include "course/save_point_handler.h"
#include "course/save_point_setter.h"
#include "game/autopilot/autopilot_route.h"
#include "engine/scene/scene_loader.h"
#include "level/game_over_collider.h"
#include "level/in_game_handler.h"
#include "level/level_manager.h"
#include "level/vehicle_spawner.h"
#include "platform/animator.h"
#include "platform/drive.h"
#include "platform/physics.h"
#include "platform/prefab.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "presentation/combine_children_new.h"
#include "presentation/editor_path_create.h"
#include "presentation/ground_surface.h"
#include "presentation/lod.h"
#include "presentation/move_on_editor_path.h"
#include "presentation/wheel_dust.h"

namespace ym::levelgen {

namespace {

// Palette names of the renderer's built-in materials.
constexpr const char* kAsphalt = "builtin:asphalt";
constexpr const char* kKerb = "builtin:kerb";
constexpr const char* kPitFloor = "builtin:#3A2A1D";  // dark earth at the bottom of a drop
constexpr const char* kYellow = "builtin:yellow";
constexpr const char* kWhite = "builtin:white";
constexpr const char* kHazard = "builtin:hazard";
constexpr const char* kWater = "builtin:water";
constexpr const char* kTankBlue = "builtin:#3D7FB8";  // a painted tank, not a water surface
constexpr const char* kHedge = "builtin:#46703A";
constexpr const char* kConcrete = "builtin:concrete";
constexpr const char* kRoof = "builtin:roof";
constexpr const char* kDark = "builtin:dark";
constexpr const char* kGlass = "builtin:glass";
constexpr const char* kWood = "builtin:Wood";
constexpr const char* kLeaf = "builtin:Leaf";
constexpr const char* kDirt = "builtin:dirt";
constexpr const char* kGreen = "builtin:green";
constexpr const char* kParked = "#2F6DB5";  // parked cars' paint (the palette's blue)

// Traffic colours, one per car in turn.
constexpr const char* kCarColours[] = {"#C8322B", "#2F6DB5", "#E8862A", "#3F9A4A", "#F4F4F0"};

// Plan coordinates are two-dimensional: their x stays x and their y becomes world z, while height
// is given apart.
Vec3 Ground(const Vec2& at, float y = 0.0f) { return Vec3(at.x, y, at.y); }
// Headings are in degrees about the vertical axis: 0 looks along +z and 90 along +x.
Quat Heading(float degrees) { return math::Euler(0.0f, degrees, 0.0f); }
// A point `forward` metres ahead and `right` metres to the right of a placement.
Vec2 Offset(const Placement& p, float forward, float right) {
    // With heading 90, forward is (1, 0) and right is (0, -1) in plan coordinates, so a point 3
    // ahead and 2 to the right of (10, 20) is (13, 18).
    const float r = glm::radians(p.heading);
    return p.at + Vec2(std::sin(r), std::cos(r)) * forward + Vec2(std::cos(r), -std::sin(r)) * right;
}

// Where a point lies in a placement's own axes: x to its right, y ahead.
Vec2 Local(const Placement& p, const Vec2& point) {
    const float r = glm::radians(p.heading);
    const Vec2 d = point - p.at;
    return Vec2(d.x * std::cos(r) - d.y * std::sin(r), d.x * std::sin(r) + d.y * std::cos(r));
}
// Whether a point lies on a footprint of `width` x `length` round a placement, grown by `margin`.
bool Within(const Placement& p, float width, float length, const Vec2& point, float margin = 0.0f) {
    const Vec2 l = Local(p, point);
    return std::fabs(l.x) <= width / 2 + margin && std::fabs(l.y) <= length / 2 + margin;
}
// A road's carriageway as a placement: its middle and heading, and its drawn length.
struct Carriageway {
    Placement place;
    float width, length;
};
Carriageway CarriagewayOf(const Road& r) {
    const Vec2 d = r.to - r.from;
    return {{(r.from + r.to) * 0.5f, glm::degrees(std::atan2(d.x, d.y))}, r.width, glm::length(d) + r.width * 0.5f};
}
// The sizes the props are built with when the description gives none.
Vec3 DeckSize(const struct Prop& p) { return p.size != Vec3(0.0f) ? p.size : Vec3(10, 1.5f, 10); }
Vec3 RampSize(const struct Prop& p) { return p.size != Vec3(0.0f) ? p.size : Vec3(6, 1.5f, 12); }

class Builder {
public:
    Builder(World& world, const LevelDescription& level, const BuildInputs& in)
        : world_(world), level_(level), in_(in) {}

    // Fills `out` and returns true, or returns false with the reason in `error`. The names are set
    // at once, the root lists only after the last step, so a failed build hands over no new roots.
    // For level 3 the scenes are "Level3" and "Level3Env".
    bool Build(LevelScenes& out, std::string& error) {
        const std::string n = std::to_string(level_.level);
        out.level_name = "Level" + n;
        out.environment_name = "Level" + n + "Env";
        env_ = &world_.NewScene(out.environment_name);
        scene_ = &world_.NewScene(out.level_name);

        // Template sets spawner_, which Fleet then fills; the short circuit keeps Fleet from
        // running when the template failed.
        if (!Template(error) || !Fleet(error)) return false;
        Environment();
        if (!Vehicle(error)) return false;
        Bay();
        if (!Stops(error) || !Gates(error) || !Pedestrians(error)) return false;
        Pump();
        SavePoints();
        Hazards();
        Platforms();
        Traffic();
        Indicator();
        Route();

        // Taken after the last step, so that the lists hold the root objects of all the steps
        // before.
        out.level_roots = scene_->root_objects();
        out.environment_roots = env_->root_objects();
        return true;
    }

private:
    // ---- objects

    GameObject* Object(const std::string& name, Transform* parent, Scene* scene, const Vec3& at = Vec3(0.0f),
                       const Quat& rotation = math::Identity()) {
        GameObject* o = world_.CreateObject(name, parent, parent ? nullptr : scene);
        o->transform().set_local_position(at);
        o->transform().set_local_rotation(rotation);
        return o;
    }
    // A visible shape, scaled to `size`, with no collider.
    GameObject* Shape(const std::string& name, Transform* parent, Scene* scene, const char* mesh, const Vec3& at,
                      const Vec3& size, const char* material, const Quat& rotation = math::Identity()) {
        GameObject* o = Object(name, parent, scene, at, rotation);
        o->transform().set_local_scale(size);
        o->AddComponent<MeshFilter>()->mesh.path = mesh;
        o->AddComponent<MeshRenderer>()->materials = {MaterialRef{material, ""}};
        return o;
    }
    GameObject* Box(const std::string& name, Transform* parent, Scene* scene, const Vec3& at, const Vec3& size,
                    const char* material, const Quat& rotation = math::Identity()) {
        return Shape(name, parent, scene, "builtin:box", at, size, material, rotation);
    }
    // A solid block: the collider on an unscaled object, the look on a scaled child.
    GameObject* Solid(const std::string& name, Transform* parent, Scene* scene, const Vec3& base, const Vec3& size,
                      const char* material, float heading, const std::string& tag = "Untagged") {
        GameObject* o = Object(name, parent, scene, base, Heading(heading));
        o->set_tag(tag);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = size;
        box->center = Vec3(0.0f, size.y * 0.5f, 0.0f);
        Box("Mesh", &o->transform(), nullptr, Vec3(0.0f, size.y * 0.5f, 0.0f), size, material);
        return o;
    }
    // A trigger zone that shows a flat marking on the ground: a plane scaled to
    // the zone's footprint, its box collider reaching `height` up. The zone's
    // own renderer is the marking that the bay and the stops hide when done.
    GameObject* MarkedZone(const std::string& name, const Placement& p, float width, float length, float height,
                           const char* material) {
        GameObject* o = Shape(name, nullptr, scene_, "builtin:plane", Ground(p.at, 0.03f),
                              Vec3(width / 10.0f, height, length / 10.0f), material, Heading(p.heading));
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = Vec3(10.0f, 1.0f, 10.0f);
        box->center = Vec3(0.0f, 0.5f, 0.0f);
        return o;
    }
    GameObject* Trigger(const std::string& name, Transform* parent, Scene* scene, const Vec3& at, const Vec3& size,
                        float heading = 0.0f) {
        GameObject* o = Object(name, parent, scene, at, Heading(heading));
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = size;
        return o;
    }
    // An outline of four strips around a footprint, `open_front` leaving the approach side open.
    void Outline(Transform* parent, float width, float length, const char* material, bool open_front) {
        const float t = 0.15f, y = 0.045f, h = 0.02f;
        Box("LineLeft", parent, nullptr, Vec3(-width / 2, y, 0), Vec3(t, h, length), material);
        Box("LineRight", parent, nullptr, Vec3(width / 2, y, 0), Vec3(t, h, length), material);
        Box("LineBack", parent, nullptr, Vec3(0, y, length / 2), Vec3(width + t, h, t), material);
        if (!open_front) Box("LineFront", parent, nullptr, Vec3(0, y, -length / 2), Vec3(width + t, h, t), material);
    }
    GameObject* FromPrefab(const std::string& path, Transform* parent, std::string& error) {
        std::string reason;
        auto t = in_.library->GetPrefab(path, reason);
        if (!t) {
            error = path + ": " + reason;
            return nullptr;
        }
        return Instantiate(Prefab(path, t), parent);
    }
    // A person from the shared prefab in the next of a few outfits, so that a
    // queue or a crossing reads as different people.
    GameObject* Person(Transform* parent, std::string& error) {
        GameObject* p = FromPrefab("prefabs/Pedestrian.json", parent, error);
        if (!p) return nullptr;
        struct Outfit { const char *shirt, *trousers, *hair; };
        static constexpr Outfit kOutfits[] = {
            {"builtin:#2F6DB5", "builtin:#3A3F4A", "builtin:#4A3222"}, {"builtin:#C8322B", "builtin:#2E3A55", "builtin:#1E1A17"},
            {"builtin:#E8C22A", "builtin:#5A4634", "builtin:#8A5A2B"}, {"builtin:#3F9A4A", "builtin:#2A2B2F", "builtin:#D9B26A"},
            {"builtin:#F4F4F0", "builtin:#31507A", "builtin:#6B4A30"}, {"builtin:#7A4CC2", "builtin:#44474D", "builtin:#2A211B"},
            {"builtin:#E8862A", "builtin:#3C3F44", "builtin:#B5B0A6"}};
        const Outfit& o = kOutfits[people_++ % std::size(kOutfits)];
        const struct { const char* path; const char* material; } parts[] = {
            {"Body/Torso", o.shirt},         {"Body/ArmL/SleeveL", o.shirt}, {"Body/ArmR/SleeveR", o.shirt},
            {"Body/LegL/ShinL", o.trousers}, {"Body/LegR/ShinR", o.trousers}, {"Body/Hair", o.hair}};
        for (const auto& part : parts)
            if (Transform* t = p->transform().Find(part.path))
                if (auto* r = t->gameObject().GetComponent<MeshRenderer>()) r->materials = {MaterialRef{part.material, ""}};
        return p;
    }
    EditorPathCreate* Path(const std::string& name, const std::vector<Vec3>& points) {
        GameObject* o = Object(name, nullptr, scene_);
        auto* path = o->AddComponent<EditorPathCreate>();
        for (size_t i = 0; i < points.size(); ++i) Object("Point" + std::to_string(i), &o->transform(), nullptr, points[i]);
        path->RebuildPath();
        return path;
    }

    // ---- the level's frame: managers, interface, camera

    bool Template(std::string& error) {
        Diagnostics diag("tools/levelgen/level_template.json");
        SceneLoader loader(world_, in_.library, diag);
        if (!loader.Build(in_.level_template, scene_, nullptr, false)) {
            error = diag.first_message();
            return false;
        }
        auto find = [&](const char* name) {
            for (GameObject* o : scene_->root_objects())
                if (o->name() == name) return o;
            return static_cast<GameObject*>(nullptr);
        };
        GameObject* manager = find("LevelManager");
        GameObject* handler = find("InGameHandler");
        GameObject* canvas = find("Canvas");
        camera_ = find("Main Camera");
        spawner_ = find("VehicleSpawner");
        pickups_ = find("PickUpHandler");
        if (!manager || !handler || !canvas || !camera_ || !spawner_ || !pickups_) {
            error = "the level template lacks one of LevelManager, InGameHandler, Canvas, Main Camera, VehicleSpawner, PickUpHandler";
            return false;
        }
        manager->GetComponent<LevelManager>()->timeLeft = level_.timeLimit;
        handler->GetComponent<InGameHandler>()->LevelENV.name = env_->name();
        Transform* panel = canvas->transform().Find("MissionPanel");
        if (Transform* t = panel ? panel->Find("Title") : nullptr)
            t->gameObject().GetComponent<Text>()->set_text("LEVEL " + std::to_string(level_.level));
        if (Transform* t = panel ? panel->Find("Mission") : nullptr)
            t->gameObject().GetComponent<Text>()->set_text(Wrapped(level_.mission, kMissionLine));
        if (Transform* t = panel ? panel->Find("TimeLimit") : nullptr)
            t->gameObject().GetComponent<Text>()->set_text("TIME LIMIT " + FormatCountdown(level_.timeLimit));
        if (Transform* t = canvas->transform().Find("InGameUI/Timer")) t->gameObject().GetComponent<Text>()->set_text(FormatCountdown(level_.timeLimit));
        indicator_ = camera_->transform().Find("Indicator") ? camera_->transform().Find("Indicator")->gameObject().GetComponent<LocatedStop>() : nullptr;
        // The camera starts behind the vehicle, where the chase view will put it.
        camera_->transform().set_local_position(Ground(Offset(level_.start, -7.0f, 0.0f), level_.startHeight + 3.0f));
        camera_->transform().set_local_rotation(math::Euler(12.0f, level_.start.heading, 0.0f));
        return true;
    }
    // The mission panel's text box holds four lines of about this many characters.
    static constexpr size_t kMissionLine = 56;
    // Breaks a text into lines at spaces, none longer than `width` unless one word is.
    static std::string Wrapped(const std::string& text, size_t width) {
        std::string out, line, word;
        auto flush_word = [&] {
            if (word.empty()) return;
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += (out.empty() ? "" : "\n") + line;
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            word.clear();
        };
        for (char c : text) {
            if (c == ' ') flush_word();
            else word += c;
        }
        flush_word();
        if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
        return out;
    }

    bool Fleet(std::string& error) {
        auto* spawner = spawner_->GetComponent<VehicleSpawner>();
        for (const std::string& path : in_.fleet) {
            std::string reason;
            auto t = in_.library->GetPrefab(path, reason);
            if (!t) {
                error = path + ": " + reason;
                return false;
            }
            spawner->selectableVehicles.emplace_back(path, t);
        }
        for (const std::string& path : in_.trucks) {
            std::string reason;
            auto t = in_.library->GetPrefab(path, reason);
            if (!t) {
                error = path + ": " + reason;
                return false;
            }
            spawner->selectableTrucks.emplace_back(path, t);
        }
        return true;
    }

    // The vehicle the scene is built with: the first of the fleet, carrying the
    // crash and finish detection. The spawner puts the chosen one in its place.
    bool Vehicle(std::string& error) {
        // front() needs a fleet that isn't empty, which BuildLevel makes sure of before the
        // Builder exists.
        GameObject* v = FromPrefab(in_.fleet.front(), nullptr, error);
        if (!v) return false;
        v->transform().SetPositionAndRotation(Ground(level_.start.at, level_.startHeight + 0.4f), Heading(level_.start.heading));
        // Added only when the prefab doesn't bring its own, so that the vehicle never carries two
        // from here.
        if (!v->GetComponent<GameOverCollider>()) v->AddComponent<GameOverCollider>();
        vehicle_ = v;
        return true;
    }

    // ---- environment: ground, roads, markings, props, trees

    void Environment() {
        const char* ground = level_.ground == "dirt"       ? kDirt
                             : level_.ground == "concrete" ? kConcrete
                             : level_.ground == "asphalt"  ? kAsphalt
                                                           : "builtin:grass";
        GameObject* g = Object("Ground", nullptr, env_, Ground(level_.groundCenter, -0.5f));
        g->AddComponent<BoxCollider>()->size = Vec3(level_.groundSize.x, 1.0f, level_.groundSize.y);
        Box("Surface", &g->transform(), nullptr, Vec3(0.0f), Vec3(level_.groundSize.x, 1.0f, level_.groundSize.y), ground);
        if (level_.ground == "dirt") LooseGround(*g);
        // The land beyond, to the horizon: one vertex-coloured mesh a little
        // under the level's ground, which covers its clear middle (170 m each way).
        GameObject* land = Shape("Countryside", nullptr, env_, "builtin:countryside", Ground(level_.groundCenter, -0.05f),
                                 Vec3(1.0f), "builtin:vertexcolor");
        land->GetComponent<MeshRenderer>()->castShadows = false;
        land->GetComponent<MeshRenderer>()->receiveShadows = false;
        // Hedges round the edge keep the vehicle on the map.
        const Vec2 c = level_.groundCenter, s = level_.groundSize;
        const struct { Vec2 at; Vec3 size; } edges[] = {
            {{c.x - s.x / 2, c.y}, {0.6f, 1.2f, s.y}}, {{c.x + s.x / 2, c.y}, {0.6f, 1.2f, s.y}},
            {{c.x, c.y - s.y / 2}, {s.x, 1.2f, 0.6f}}, {{c.x, c.y + s.y / 2}, {s.x, 1.2f, 0.6f}}};
        for (const auto& e : edges) Solid("EdgeWall", nullptr, env_, Ground(e.at), e.size, kHedge, 0.0f);

        Roads();
        for (size_t k = 0; k < level_.props.size(); ++k) Prop(level_.props[k], env_, nullptr);
        // Far props show only while the camera is near enough; the switch sits
        // on a holder that stays active, the model below it comes and goes.
        for (size_t k = 0; k < level_.farProps.size(); ++k) {
            GameObject* holder = Object("FarProp" + std::to_string(k + 1), nullptr, env_);
            const size_t before = holder->transform().children().size();
            Prop(level_.farProps[k].prop, nullptr, &holder->transform());
            if (holder->transform().children().size() == before) continue;
            auto* lod = holder->AddComponent<LOD>();
            lod->OnOffModel = holder->transform().children().back();
            lod->distanceRange = level_.farProps[k].range;
        }
        Trees();
        Sun();
    }

    // Asphalt with a raised kerb on each side, a solid white edge line inside
    // each kerb and a dashed centre line,
    // all as geometry a little over the surface, so that they stay sharp far
    // off. Kerbs and lines stop where another road joins or crosses, and the
    // centre line leaves the junction itself clear.
    static constexpr float kStripPiece = 16.0f;  // metres: the longest piece of a kerb or line
    void Roads() {
        std::vector<Carriageway> ways;
        for (const Road& r : level_.roads)
            if (glm::length(r.to - r.from) > 0.0f) ways.push_back(CarriagewayOf(r));
        // Whether road `k` lies whole inside road `i` (a narrower one laid over a wider one).
        auto inside = [&](size_t k, size_t i) {
            const Carriageway& w = ways[k];
            for (float f : {-0.5f, 0.0f, 0.5f})
                if (!Within(ways[i].place, ways[i].width, ways[i].length, Offset(w.place, f * (w.length - w.width * 0.5f), 0), 0.01f))
                    return false;
            return true;
        };
        // Whether a point of road `self` lies on another road, grown by `margin`; a
        // road inside `self` does not count, it takes its markings from `self`.
        auto on_other = [&](size_t self, const Vec2& at, float margin) {
            for (size_t k = 0; k < ways.size(); ++k)
                if (k != self && !inside(k, self) && Within(ways[k].place, ways[k].width, ways[k].length, at, margin)) return true;
            return false;
        };
        for (size_t i = 0; i < ways.size(); ++i) {
            const Carriageway& w = ways[i];
            const float length = w.length - w.width * 0.5f;
            GameObject* road = Object("Road" + std::to_string(i), nullptr, env_, Ground(w.place.at), Heading(w.place.heading));
            Transform* t = &road->transform();
            // Roads overlap at their ends a little so corners close.
            Box("Asphalt", t, nullptr, Vec3(0, 0.01f, 0), Vec3(w.width, 0.02f, w.length), kAsphalt);
            // A strip along the road at `side` metres right of its middle, in
            // runs that leave out what lies on another road (0.5 m steps).
            auto strip = [&](const char* name, float side, float margin, auto&& make) {
                const int cells = std::max(1, static_cast<int>(std::lround(length / 0.5f)));
                const float cell = length / static_cast<float>(cells);
                int run = -1;  // the first clear cell of the run being laid, or -1
                for (int c = 0; c <= cells; ++c) {
                    const bool clear = c < cells && !on_other(i, Offset(w.place, -length / 2 + (c + 0.5f) * cell, side), margin);
                    if (clear && run < 0) run = c;
                    if (!clear && run >= 0) {
                        const float from = -length / 2 + run * cell, to = -length / 2 + c * cell;
                        // In pieces short enough to be merged with the rest of their patch of ground.
                        const int pieces = static_cast<int>(std::ceil((to - from) / kStripPiece));
                        const float piece = (to - from) / static_cast<float>(pieces);
                        for (int k = 0; to - from > 0.4f && k < pieces; ++k)
                            make(name, side, from + (k + 0.5f) * piece, piece);
                        run = -1;
                    }
                }
            };
            auto kerb = [&](const char* name, float side, float mid, float run) {
                Box(name, t, nullptr, Vec3(side, 0.06f, mid), Vec3(0.4f, 0.12f, run), kKerb);
            };
            auto line = [&](const char* name, float side, float mid, float run) {
                Box(name, t, nullptr, Vec3(side, 0.025f, mid), Vec3(0.18f, 0.01f, run), kWhite);
            };
            strip("KerbLeft", -w.width / 2 - 0.2f, 0.2f, kerb);
            strip("KerbRight", w.width / 2 + 0.2f, 0.2f, kerb);
            strip("EdgeLineLeft", -w.width / 2 + 0.35f, 0.0f, line);
            strip("EdgeLineRight", w.width / 2 - 0.35f, 0.0f, line);
            // Dashed white centre line, 3 m dashes every 6 m, none in a junction.
            for (float z = -length / 2 + 2.0f; z < length / 2 - 1.5f; z += 6.0f) {
                const Vec2 from = Offset(w.place, z, 0), to = Offset(w.place, z + 3.0f, 0);
                if (on_other(i, from, 0.5f) || on_other(i, to, 0.5f)) continue;
                Box("Dash", t, nullptr, Vec3(0, 0.025f, z + 1.5f), Vec3(0.18f, 0.01f, 3.0f), kWhite);
            }
        }
    }

    // Dirt throws up dust under the driving wheels, but not the roads, decks
    // and ramps laid over it: the ground says where it is loose, and the
    // level draws the dust.
    void LooseGround(GameObject& ground) {
        auto* surface = ground.AddComponent<GroundSurface>();
        surface->loose = true;
        surface->top = 0.0f;
        surface->halfSize = level_.groundSize * 0.5f;
        for (const Road& r : level_.roads) {
            if (glm::length(r.to - r.from) <= 0.0f) continue;
            const Carriageway w = CarriagewayOf(r);
            surface->paved.push_back({w.place.at, Vec2(w.width / 2 + 0.4f, w.length / 2), w.place.heading});
        }
        for (const struct Prop& p : level_.props) {
            if (p.kind != "deck" && p.kind != "ramp") continue;
            const Vec3 size = p.kind == "deck" ? DeckSize(p) : RampSize(p);
            surface->paved.push_back({p.place.at, Vec2(size.x, size.z) * 0.5f, p.place.heading});
        }
        GameObject* dust = Object("WheelDust", nullptr, scene_);
        dust->AddComponent<MeshFilter>();
        auto* renderer = dust->AddComponent<MeshRenderer>();
        renderer->materials = {MaterialRef{"materials/dust.json", ""}};
        renderer->castShadows = false;
        dust->AddComponent<WheelDust>();
    }

    // One warm sun about 42 degrees up, a sky from pale horizon to blue zenith, fog to match.
    void Sun() {
        // The light and the render settings keep their components' default values; only the
        // direction of the sun is set here.
        GameObject* sun = Object("Sun", nullptr, env_, Vec3(0, 50, 0), math::Euler(42.0f, 35.0f, 0.0f));
        sun->AddComponent<Light>();
        Object("Sky", nullptr, env_)->AddComponent<RenderSettings>();
    }

    // Default sizes and looks of the props.
    void Prop(const struct Prop& p, Scene* scene, Transform* parent) {
        const std::string& k = p.kind;
        auto size = [&](Vec3 d) { return p.size == Vec3(0.0f) ? d : p.size; };
        const Vec3 at = Ground(p.place.at, p.base);
        if (k == "building") {
            const Vec3 s = size({10, 5, 8});
            GameObject* b = Solid("Building", parent, scene, at, s, kConcrete, p.place.heading, "Obstacle");
            Box("Roof", &b->transform(), nullptr, Vec3(0, s.y + 0.25f, 0), Vec3(s.x + 0.6f, 0.5f, s.z + 0.6f), kRoof);
            Box("Door", &b->transform(), nullptr, Vec3(0, 1.1f, -s.z / 2 - 0.02f), Vec3(1.4f, 2.2f, 0.05f), kDark);
            for (float x : {-s.x / 3, s.x / 3})
                Box("Window", &b->transform(), nullptr, Vec3(x, s.y * 0.6f, -s.z / 2 - 0.02f), Vec3(1.6f, 1.2f, 0.05f), kGlass);
        } else if (k == "wall") {
            Solid("Wall", parent, scene, at, size({10, 1.2f, 0.4f}), kKerb, p.place.heading, "Obstacle");
        } else if (k == "deck") {
            // A raised quay or yard: its top is a road at the deck's height. Its
            // sides are no obstacle; driving off the edge is what hurts.
            const Vec3 s = DeckSize(p);
            GameObject* d = Solid("Deck", parent, scene, at, s, kConcrete, p.place.heading);
            Box("Top", &d->transform(), nullptr, Vec3(0, s.y + 0.005f, 0), Vec3(s.x - 0.3f, 0.01f, s.z - 0.3f), kAsphalt);
            DeckEdges(p, *d, s);
        } else if (k == "ramp") {
            // Rises along its heading from the ground to `size.y` over `size.z`.
            const Vec3 s = RampSize(p);
            const float pitch = std::atan2(s.y, s.z), top = std::sqrt(s.y * s.y + s.z * s.z), t = 0.5f;
            GameObject* r = Object("Ramp", parent, scene, at, Heading(p.place.heading));
            GameObject* slope = Object("Slope", &r->transform(), nullptr,
                                       Vec3(0, s.y / 2 - std::cos(pitch) * t / 2, std::sin(pitch) * t / 2),
                                       math::Euler(-glm::degrees(pitch), 0, 0));
            slope->AddComponent<BoxCollider>()->size = Vec3(s.x, t, top);
            Box("Mesh", &slope->transform(), nullptr, Vec3(0.0f), Vec3(s.x, t, top), kConcrete);
            Box("Top", &slope->transform(), nullptr, Vec3(0, t / 2 + 0.005f, 0), Vec3(s.x - 0.3f, 0.01f, top), kAsphalt);
        } else if (k == "kerb") {
            Solid("Kerb", parent, scene, at, size({10, 0.25f, 0.4f}), kKerb, p.place.heading);
        } else if (k == "fence") {
            const Vec3 s = size({10, 1.2f, 0.15f});
            GameObject* f = Solid("Fence", parent, scene, at, s, kWood, p.place.heading, "Obstacle");
            f->transform().Find("Mesh")->set_local_scale(Vec3(s.x, 0.15f, s.z));
            f->transform().Find("Mesh")->set_local_position(Vec3(0, s.y * 0.8f, 0));
            for (float x = -s.x / 2; x <= s.x / 2 + 0.01f; x += 2.5f)
                Box("Post", &f->transform(), nullptr, Vec3(x, s.y / 2, 0), Vec3(0.15f, s.y, 0.15f), kWood);
        } else if (k == "parked") {
            // A parked car, solid up to its windows; touching it is a crash. Its
            // kind follows from where it stands, so a row of them varies.
            const Vec3 s = size({2.0f, 1.5f, 4.6f});
            GameObject* c = Object("ParkedCar", parent, scene, at, Heading(p.place.heading));
            c->set_tag("Obstacle");
            auto* box = c->AddComponent<BoxCollider>();
            box->size = Vec3(s.x, s.y * 0.6f, s.z);
            box->center = Vec3(0.0f, s.y * 0.3f, 0.0f);
            const CarKind kind = kCarKinds[static_cast<size_t>(std::abs(std::lround(at.x * 3 + at.z * 7))) % std::size(kCarKinds)];
            const CarWheels wheels{0.34f * s.y / 1.5f, s.x / 2 - 0.17f, s.z * 0.3f};
            AddCarBody(*Object("Body", &c->transform(), nullptr),
                       CarBody(kind, Vec3(s.x * 0.95f, s.y, s.z * 0.96f), wheels, kParked, true));
        } else if (k == "crate") {
            Solid("Crate", parent, scene, at, size({1.2f, 1.2f, 1.2f}), kWood, p.place.heading, "Obstacle");
        } else if (k == "hay") {
            GameObject* h = Object("HayBale", parent, scene, at, Heading(p.place.heading));
            h->set_tag("Obstacle");
            const Vec3 s = size({1.6f, 1.4f, 1.4f});
            auto* box = h->AddComponent<BoxCollider>();
            box->size = s;
            box->center = Vec3(0, s.y / 2, 0);
            Shape("Mesh", &h->transform(), nullptr, "builtin:cylinder", Vec3(0, s.y / 2, 0), Vec3(s.y, s.x / 2, s.z),
                  kYellow, math::Euler(0, 0, 90));
        } else if (k == "cone") {
            GameObject* c = Object("Cone", parent, scene, at);
            c->set_tag("Obstacle");
            auto* box = c->AddComponent<BoxCollider>();
            box->size = Vec3(0.4f, 0.7f, 0.4f);
            box->center = Vec3(0, 0.35f, 0);
            Shape("Mesh", &c->transform(), nullptr, "builtin:cylinder", Vec3(0, 0.35f, 0), Vec3(0.35f, 0.35f, 0.35f), kHazard);
            Shape("Stripe", &c->transform(), nullptr, "builtin:cylinder", Vec3(0, 0.45f, 0), Vec3(0.37f, 0.05f, 0.37f), kWhite);
        } else if (k == "barrier") {
            const Vec3 s = size({3, 1, 0.3f});
            GameObject* b = Solid("Barrier", parent, scene, at, s, kHazard, p.place.heading, "Obstacle");
            for (float x = -s.x / 2 + 0.4f; x < s.x / 2; x += 0.8f)
                Box("Stripe", &b->transform(), nullptr, Vec3(x, s.y / 2, -s.z / 2 - 0.01f), Vec3(0.3f, s.y * 0.9f, 0.02f), kWhite);
        } else if (k == "shelter") {
            GameObject* s = Object("BusShelter", parent, scene, at, Heading(p.place.heading));
            Box("Roof", &s->transform(), nullptr, Vec3(0, 2.6f, 0), Vec3(4, 0.15f, 1.8f), kRoof);
            Box("Back", &s->transform(), nullptr, Vec3(0, 1.3f, 0.85f), Vec3(4, 2.4f, 0.08f), kGlass);
            Box("Bench", &s->transform(), nullptr, Vec3(0, 0.45f, 0.5f), Vec3(3, 0.1f, 0.5f), kWood);
        } else if (k == "canopy") {
            GameObject* c = Object("PetrolCanopy", parent, scene, at, Heading(p.place.heading));
            const Vec3 s = size({14, 5, 8});
            Box("Roof", &c->transform(), nullptr, Vec3(0, s.y, 0), Vec3(s.x, 0.5f, s.z), kWhite);
            Box("Band", &c->transform(), nullptr, Vec3(0, s.y, 0), Vec3(s.x + 0.1f, 0.3f, s.z + 0.1f), kHazard);
            for (float x : {-s.x / 2 + 0.5f, s.x / 2 - 0.5f}) {
                Solid("Pillar", &c->transform(), nullptr, Vec3(x, 0, 0), Vec3(0.5f, s.y, 0.5f), kKerb, 0.0f, "Obstacle");
            }
        } else if (k == "silo") {
            const Vec3 s = size({5, 14, 5});
            GameObject* o = Object("Silo", parent, scene, at);
            Shape("Body", &o->transform(), nullptr, "builtin:cylinder", Vec3(0, s.y / 2, 0), Vec3(s.x, s.y / 2, s.z), kKerb);
            Shape("Cap", &o->transform(), nullptr, "builtin:sphere", Vec3(0, s.y, 0), Vec3(s.x, s.x * 0.6f, s.z), kRoof);
        } else if (k == "tower") {
            const Vec3 s = size({4, 18, 4});
            GameObject* o = Object("WaterTower", parent, scene, at);
            Box("Leg", &o->transform(), nullptr, Vec3(0, s.y * 0.35f, 0), Vec3(0.6f, s.y * 0.7f, 0.6f), kDark);
            Shape("Tank", &o->transform(), nullptr, "builtin:cylinder", Vec3(0, s.y * 0.82f, 0), Vec3(s.x, s.y * 0.15f, s.z), kTankBlue);
        }
    }

    // A deck's rims: where a side looks over a drop or water, red and white
    // stripes along its top edge and piers down its face to the bottom, so
    // the height reads from the driver's seat; the other long sides keep a
    // plain red edge. (The hazard colours of the rest of the level, so the
    // rims merge into the same draws.)
    void DeckEdges(const struct Prop& p, GameObject& deck, const Vec3& s) {
        Transform* t = &deck.transform();
        const struct { float x, z; bool along_z; float length; } sides[] = {
            {-s.x / 2, 0, true, s.z}, {s.x / 2, 0, true, s.z}, {0, -s.z / 2, false, s.x}, {0, s.z / 2, false, s.x}};
        for (const auto& side : sides) {
            const Vec2 outward = side.along_z ? Vec2(side.x > 0 ? 1.0f : -1.0f, 0.0f) : Vec2(0.0f, side.z > 0 ? 1.0f : -1.0f);
            // Over a hazard when the ground a metre out from the side's middle is in a game-over zone.
            const Vec2 probe = Vec2(side.x, side.z) + outward * 1.0f;
            bool over = false;
            for (const Zone& z : level_.gameOver)
                over = over || Within(z.place, z.size.x, z.size.z, Offset(p.place, probe.y, probe.x));
            const Vec2 inward = -outward;
            if (!over) {
                if (side.along_z)
                    Box("Edge", t, nullptr, Vec3(side.x + inward.x * 0.1f, s.y + 0.01f, 0), Vec3(0.2f, 0.02f, s.z), kHazard);
                continue;
            }
            const Vec3 dir = side.along_z ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
            const Vec3 rim = side.along_z ? Vec3(side.x + inward.x * 0.3f, s.y + 0.015f, -side.length / 2)
                                          : Vec3(-side.length / 2, s.y + 0.015f, side.z + inward.y * 0.3f);
            HazardBand(t, rim, dir, side.length, 0.6f, true, "RimStripe");
            for (float a = -side.length / 2 + 1.0f; a < side.length / 2 - 0.5f; a += 3.0f) {
                const Vec3 at = side.along_z ? Vec3(side.x + outward.x * 0.1f, s.y / 2, a) : Vec3(a, s.y / 2, side.z + outward.y * 0.1f);
                Box("Pier", t, nullptr, at, side.along_z ? Vec3(0.2f, s.y, 0.5f) : Vec3(0.5f, s.y, 0.2f), kKerb);
            }
        }
    }

    // Groups of trees placed round their centres on a fixed pattern (no
    // randomness, so the generator writes the same scene every time). The
    // trees' leaves and wood are merged into one mesh per group when the level starts;
    // their trunks' colliders stand apart, since merging hides the trees.
    void Trees() {
        if (level_.trees.empty()) return;
        GameObject* trunks = Object("TreeTrunks", nullptr, env_);
        for (size_t k = 0; k < level_.trees.size(); ++k) {
            const TreeGroup& g = level_.trees[k];
            // One merged mesh per group: few draw calls, and a group out of view is not drawn.
            GameObject* combined = Object("CombinedTrees" + std::to_string(k + 1), nullptr, env_);
            combined->AddComponent<MeshFilter>();
            combined->AddComponent<MeshRenderer>()->materials = {MaterialRef{kLeaf, ""}, MaterialRef{kWood, ""}};
            auto* combine = combined->AddComponent<CombineChildrenNew>();
            combine->combinedObj = combined;
            GameObject* group = Object("Trees" + std::to_string(k + 1), nullptr, env_, Ground(g.at));
            for (int i = 0; i < g.count; ++i) {
                const float a = static_cast<float>(i) * 2.39996f;  // golden angle
                const float r = g.radius * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(g.count));
                const float h = 4.0f + static_cast<float>((i * 7) % 5) * 0.6f;
                const Vec3 at(std::cos(a) * r, 0, std::sin(a) * r);
                GameObject* tree = Object("Tree", &group->transform(), nullptr, at);
                Shape("Trunk", &tree->transform(), nullptr, "builtin:trunk", Vec3(0, h * 0.25f, 0), Vec3(0.4f, h * 0.25f, 0.4f), kWood);
                Shape("Crown", &tree->transform(), nullptr, "builtin:crown", Vec3(0, h * 0.65f, 0), Vec3(2.6f, 3.0f, 2.6f), kLeaf);
                combine->treesArray.emplace_back(tree);
                GameObject* trunk = Object("Trunk", &trunks->transform(), nullptr, Ground(g.at) + at);
                trunk->set_tag("Obstacle");
                auto* box = trunk->AddComponent<BoxCollider>();
                box->size = Vec3(0.5f, h * 0.5f, 0.5f);
                box->center = Vec3(0, h * 0.25f, 0);
            }
        }
    }

    // ---- course zones

    void Bay() {
        if (!level_.bay) return;
        const struct Bay& b = *level_.bay;
        // Room for the longest truck of the garage (7.8 x 2.55 m), with a margin.
        const float width = 3.6f, length = 8.6f;
        GameObject* bay = MarkedZone("ParkingBay", b.place, width, length, 3.0f, "builtin:#F2C53D80");
        auto* front = bay->AddComponent<ParkingFrontCheck>();
        front->finalStopTime = b.stay;
        // The outline stays when the inner marking goes.
        GameObject* lines = Object("BayLines", nullptr, scene_, Ground(b.place.at), Heading(b.place.heading));
        Outline(&lines->transform(), width + 0.3f, length + 0.3f, kYellow, true);
        // The back half of the bay, away from the approach: the end of the
        // vehicle that reaches it shows which way round it stands.
        Trigger("BayBack", nullptr, scene_, Ground(Offset(b.place, length / 4, 0), 1.0f), Vec3(width, 2.0f, length / 2),
                b.place.heading)
            ->AddComponent<ParkingBackCheck>();
        if (b.reverse) {
            // A white arrow pointing into the bay from the open end tells the player to back in.
            Box("ReverseArrow", &lines->transform(), nullptr, Vec3(0, 0.05f, -length / 2 - 1.5f), Vec3(0.3f, 0.02f, 2.0f), kWhite);
            Box("ReverseArrowHead", &lines->transform(), nullptr, Vec3(0, 0.05f, -length / 2 - 0.4f), Vec3(1.2f, 0.02f, 0.3f), kWhite);
        }
        if (b.walls) {
            const float gap = 0.9f;
            const struct { float f, r; Vec3 size; float heading; } walls[] = {
                {0, -(width / 2 + gap), {0.4f, 1.2f, length + 1.0f}, 0},
                {0, width / 2 + gap, {0.4f, 1.2f, length + 1.0f}, 0},
                {length / 2 + gap, 0, {width + 2 * gap + 0.4f, 1.2f, 0.4f}, 0}};
            for (const auto& w : walls) {
                const Vec2 at = Offset(b.place, w.f, w.r);
                Solid("BayWall", nullptr, scene_, Ground(at), w.size, kKerb, b.place.heading);
                // The warning zone hugs the wall on the bay's side.
                Vec3 zone = w.size + Vec3(0.6f, 0.0f, 0.6f);
                Trigger("BayWallCheck", nullptr, scene_, Ground(at, 0.8f), zone, b.place.heading)
                    ->AddComponent<ParkingWallCheckCollider>();
            }
        }
        std::vector<Ref<GameObject>> riders, drops;
        for (int i = 0; i < b.passengers; ++i) {
            std::string error;
            GameObject* p = Person(nullptr, error);
            if (!p) continue;
            p->set_name("BayPassenger" + std::to_string(i));
            p->transform().SetPositionAndRotation(Ground(Offset(b.place, 0, width / 2 + 1.5f + i)), Heading(b.place.heading + 90));
            riders.emplace_back(p);
            drops.emplace_back(Object("DropPoint" + std::to_string(i), nullptr, scene_,
                                      Ground(Offset(b.place, length / 2 + 3, width / 2 + 4 + i))));
        }
        front->DropUpObjects = riders;
        front->Droppoint = drops;
        targets_.emplace_back(bay);
    }

    bool Stops(std::string& error) {
        auto* handler = pickups_->GetComponent<PickUpHandler>();
        for (size_t i = 0; i < level_.stops.size(); ++i) {
            const Stop& s = level_.stops[i];
            const std::string n = std::to_string(i + 1);
            GameObject* zone = MarkedZone("Stop" + n, s.place, 4.0f, 7.0f, 3.0f, "builtin:#F4F4F080");
            zone->set_tag("BusStop");
            auto* stop = zone->AddComponent<pickupManager>();
            stop->busStopDuaration = s.stay;
            struct Prop shelter{"shelter", {Offset(s.place, 0, 5.0f), s.place.heading + 180}, Vec3(0.0f)};
            Prop(shelter, scene_, nullptr);
            GameObject* door = Object("Door" + n, nullptr, scene_, Ground(Offset(s.place, 0.5f, 1.6f)));
            stop->doorPoint = door;
            for (int k = 0; k < s.passengers; ++k) {
                GameObject* p = Person(nullptr, error);
                if (!p) return false;
                p->set_name("Passenger" + n + "_" + std::to_string(k));
                p->transform().SetPositionAndRotation(Ground(Offset(s.place, -1.0f + 1.2f * k, 4.2f)),
                                                      Heading(s.place.heading - 90));
                stop->PickUpObjects.emplace_back(p);
            }
            handler->PickupStops.emplace_back(zone);
            targets_.emplace_back(zone);
        }
        return true;
    }

    void Pump() {
        if (!level_.pump) return;
        const Placement& p = *level_.pump;
        struct Prop canopy{"canopy", {Offset(p, 0, 0), p.heading}, Vec3(0.0f)};
        Prop(canopy, scene_, nullptr);
        // Three metres high and centred at 1.5, so the zone stands on the ground.
        GameObject* zone = Trigger("PetrolPumpZone", nullptr, scene_, Ground(p.at, 1.5f), Vec3(8, 3, 8), p.heading);
        zone->set_tag("PetrolPump");
        zone->AddComponent<PumpHandler>();
        // The nozzle's positions are fixed relative to its parent: the parent
        // sits so that the filling position is beside the pump island.
        Solid("PumpIsland", nullptr, scene_, Ground(Offset(p, 0, 5.5f)), Vec3(0.8f, 1.8f, 1.2f), kHazard,
                                   p.heading, "Obstacle");
        // The shift of (1.37, 0, 6.65) cancels the x and z of PumpFill's local position, so that
        // box ends up straight above the island's middle. The holder isn't turned, so this holds
        // for any heading of the pump.
        GameObject* holder = Object("PumpHolder", nullptr, scene_, Ground(Offset(p, 0, 5.5f)) + Vec3(1.37f, 0, 6.65f));
        Box("PumpFill", &holder->transform(), nullptr, Vec3(-1.37f, 12.0f, -6.65f), Vec3(0.2f, 0.5f, 0.2f), kDark);
    }

    // Places a gate prefab for each gate, fits its arm to the width of the road and adds the zone
    // that works it. A missing prefab ends the build.
    bool Gates(std::string& error) {
        for (size_t i = 0; i < level_.gates.size(); ++i) {
            const struct Gate& g = level_.gates[i];
            const std::string n = std::to_string(i + 1);
            GameObject* gate = FromPrefab("prefabs/Gate.json", nullptr, error);
            if (!gate) return false;
            gate->set_name("Gate" + n);
            // The arm swings from a post at the road's left edge across the road.
            gate->transform().SetPositionAndRotation(Ground(Offset(g.place, 0, -g.width / 2)), Heading(g.place.heading));
            // The striped arm reaches across the road and is solid: while it
            // is down it holds the vehicle back (a touch is no crash).
            if (Transform* bar = gate->transform().Find("Arm/Bar")) {
                // The bar is centred half a width from the post, so it reaches from the post at 0
                // to the far edge at g.width.
                bar->set_local_position(Vec3(g.width / 2, 0, 0));
                bar->set_local_scale(Vec3(g.width, 0.15f, 0.15f));
                // On the scaled bar the collider is stretched with it, so it takes no size of its
                // own here. The stripes inherit the scale too and are given in fractions: 0.06 of
                // a 6 m bar is 0.36 m.
                bar->gameObject().AddComponent<BoxCollider>();
                if (auto* r = bar->gameObject().GetComponent<MeshRenderer>()) r->materials = {MaterialRef{kHazard, ""}};
                for (float x = -0.4f; x < 0.5f; x += 0.25f)
                    Box("Stripe", bar, nullptr, Vec3(x, 0, 0), Vec3(0.06f, 1.05f, 1.05f), kWhite);
            }
            // The zone starts on the approach and reaches past the arm, so the
            // gate closes only once the vehicle is through.
            GameObject* zone = Trigger("GateZone" + n, nullptr, scene_, Ground(Offset(g.place, -3.0f, 0), 1.5f),
                                       Vec3(g.width, 3.0f, 18.0f), g.place.heading);
            // The zone is 18 m long about a point 3 m before the arm, so it runs from 12 m before
            // the arm to 6 m past it.
            auto* open = zone->AddComponent<GateOpenClose>();
            // The zone and the arm are separate objects; this pointer is what lets the zone move
            // this gate and no other.
            open->anim = gate->GetComponent<Animator>();
            open->Delay = g.delay;
        }
        return true;
    }

    void SavePoints() {
        if (level_.savePoints.empty()) return;
        GameObject* record = Object("SavePointHandler", nullptr, scene_);
        auto* handler = record->AddComponent<SavePointHandler>();
        for (size_t i = 0; i < level_.savePoints.size(); ++i) {
            const Placement& p = level_.savePoints[i];
            // The zone's own pose is where a resumed vehicle is put back.
            GameObject* zone = Trigger("SavePoint" + std::to_string(i + 1), nullptr, scene_, Ground(p.at, 0.4f),
                                       Vec3(8.0f, 3.0f, 2.0f), p.heading);
            // The zone's object sits at 0.4, the same height above ground that Vehicle() adds at
            // the start. Raising the box by 1.1 puts its centre at 1.5, so it still spans 0 to 3
            // m.
            zone->GetComponent<BoxCollider>()->center = Vec3(0, 1.1f, 0);
            zone->AddComponent<SavePointSetter>();
            // The pole is 4.5 m to the side, just outside the 8 m wide zone, and has no collider.
            Box("Flag", &zone->transform(), nullptr, Vec3(4.5f, 1.5f, 0), Vec3(0.15f, 3.0f, 0.15f), kWhite);
            Box("Banner", &zone->transform(), nullptr, Vec3(4.5f, 2.7f, 0.5f), Vec3(0.05f, 0.6f, 1.0f), kGreen);
            // The first save point is the current one from the start, before any has been reached.
            if (i == 0) handler->mg_CurrentSavepoint = zone;
        }
    }

    void Hazards() {
        for (size_t i = 0; i < level_.gameOver.size(); ++i) {
            const Zone& z = level_.gameOver[i];
            GameObject* o = Trigger("GameOverZone" + std::to_string(i + 1), nullptr, scene_, Ground(z.place.at, z.size.y / 2),
                                    z.size, z.place.heading);
            o->set_tag("GameOverTrigger");
            const bool water = z.kind == "water";
            const float floor = -z.size.y / 2;
            // A pit's bottom is dark earth with rubble on it, not a surface to drive on.
            Box("Surface", &o->transform(), nullptr, Vec3(0, floor + 0.03f, 0), Vec3(z.size.x, 0.02f, z.size.z), water ? kWater : kPitFloor);
            if (!water) {
                for (int k = 0; k < static_cast<int>(z.size.x * z.size.z / 60.0f); ++k) {
                    const float a = static_cast<float>(k) * 2.39996f, r = std::sqrt((k + 0.5f) / (z.size.x * z.size.z / 60.0f));
                    const Vec3 at(std::cos(a) * r * z.size.x * 0.45f, floor + 0.12f, std::sin(a) * r * z.size.z * 0.45f);
                    const float size = 0.4f + 0.3f * static_cast<float>(k % 3);
                    Box("Rubble", &o->transform(), nullptr, at, Vec3(size, size * 0.5f, size * 0.8f), kKerb, Heading(static_cast<float>(k * 37 % 90)));
                }
            }
            // Round its rim, wherever plain ground meets it: red and white
            // stripes at a drop, a concrete bank at water; the hazard is told by shape too.
            RimStripes(z, *o, floor, water);
        }
        for (size_t i = 0; i < level_.falling.size(); ++i) {
            const Zone& z = level_.falling[i];
            GameObject* o = Solid("Falling" + std::to_string(i + 1), nullptr, scene_, Ground(z.place.at), z.size,
                                  z.kind == "rock" ? kKerb : kWood, z.place.heading, "FallingObj");
            auto* rb = o->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            rb->mass = 200.0f;
        }
    }

    // Whether a ground point lies in a game-over zone other than `self`, or under a deck.
    bool InHazardOrDeck(const Vec2& at, const Zone* self) const {
        for (const Zone& z : level_.gameOver)
            if (&z != self && Within(z.place, z.size.x, z.size.z, at)) return true;
        for (const struct Prop& p : level_.props)
            if (p.kind == "deck" && Within(p.place, DeckSize(p).x, DeckSize(p).z, at)) return true;
        return false;
    }
    // A flat band on the ground from `start` along `dir` (a unit axis of the
    // parent's space): red with white blocks every other metre, or plain kerb
    // grey; laid in pieces short enough to merge with their patch of ground.
    void HazardBand(Transform* parent, const Vec3& start, const Vec3& dir, float length, float width, bool striped,
                    const char* name) {
        if (length < 0.5f) return;
        const Vec3 across = Vec3(1.0f) - dir;  // the other horizontal axis (and y, which the height overrides)
        const int pieces = static_cast<int>(std::ceil(length / kStripPiece));
        const float piece = length / static_cast<float>(pieces);
        auto size = [&](float run, float height) { return dir * run + Vec3(across.x, 0, across.z) * width + Vec3(0, height, 0); };
        for (int k = 0; k < pieces; ++k)
            Box(name, parent, nullptr, start + dir * ((k + 0.5f) * piece), size(piece, 0.02f), striped ? kHazard : kKerb);
        if (!striped) return;
        for (float d = 1.0f; d + 1.0f <= length + 1e-3f; d += 2.0f)
            Box("StripeWhite", parent, nullptr, start + dir * (d + 0.5f) + Vec3(0, 0.012f, 0), size(1.0f, 0.02f), kWhite);
    }
    // Bands just outside each edge of a zone, left out where the outside is
    // another zone or a deck (the deck's own rim marks that edge).
    void RimStripes(const Zone& z, GameObject& zone, float floor, bool water) {
        const float hx = z.size.x / 2, hz = z.size.z / 2, out = 0.4f;
        const struct { Vec2 from, to, outward; } edges[] = {
            {{-hx, -hz}, {hx, -hz}, {0, -1}}, {{-hx, hz}, {hx, hz}, {0, 1}}, {{-hx, -hz}, {-hx, hz}, {-1, 0}}, {{hx, -hz}, {hx, hz}, {1, 0}}};
        for (const auto& e : edges) {
            const float length = glm::length(e.to - e.from);
            const Vec2 along = (e.to - e.from) / length;
            const int cells = static_cast<int>(std::floor(length));
            // Runs of whole metres whose outside is plain ground.
            int run = -1;
            for (int c = 0; c <= cells; ++c) {
                const Vec2 mid = e.from + along * (c + 0.5f) + e.outward * out;
                const bool clear = c < cells && !InHazardOrDeck(Offset(z.place, mid.y, mid.x), &z);
                if (clear && run < 0) run = c;
                if (!clear && run >= 0) {
                    const Vec2 at = e.from + along * static_cast<float>(run) + e.outward * out;
                    HazardBand(&zone.transform(), Vec3(at.x, floor + 0.05f, at.y), Vec3(std::fabs(along.x), 0, std::fabs(along.y)),
                               static_cast<float>(c - run), 0.6f, !water, water ? "Bank" : "Stripe");
                    run = -1;
                }
            }
        }
    }

    // A platform: "PlatformN" (its animator moves the deck) / "Deck" (a
    // kinematic body whose top is flush with the quay) / "In", which makes the
    // vehicle ride with the deck, and "Ride", the front end's zone that sends
    // the deck off `delay` seconds after the vehicle reached it and calls it
    // back once the vehicle has left. "Out" waits where the deck arrives.
    void Platforms() {
        if (level_.platforms.empty()) return;
        for (size_t i = 0; i < level_.platforms.size(); ++i) {
            const Platform& p = level_.platforms[i];
            const std::string n = std::to_string(i + 1);
            // Any kind other than "lift" is built as a slide.
            const bool lift = p.kind == "lift";
            // A lift is long enough that the chase view behind the vehicle
            // stays over the lift's own shaft while it goes down.
            const Vec3 size(5.0f, 0.4f, lift ? 12.0f : 9.0f);
            // The root's height is that of the deck's upper face, since the deck's parts are
            // placed downwards from it.
            GameObject* root = Object("Platform" + n, nullptr, scene_, Ground(p.place.at, p.height), Heading(p.place.heading));
            auto* animator = root->AddComponent<Animator>();
            // The playback rate set next depends on the clip: a wish for 3 m/s plays the slide at
            // 1.5 times its speed and the lift at 3 times.
            animator->controller.path = lift ? "anim/platform_lift.json" : "anim/platform_slide.json";
            // The clips run a slide at 2 m/s and a lift at 1 m/s.
            animator->speed = lift ? p.speed : p.speed / 2.0f;
            // The deck is a child so that the animator can move it while the root stays put. The
            // gantry and the "Out" zone hang on the root and therefore don't travel.
            GameObject* deck = Object("Deck", &root->transform(), nullptr);
            auto* rb = deck->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            auto* box = deck->AddComponent<BoxCollider>();
            box->size = size;
            // The box hangs below the origin, from -0.4 to 0, so its top is exactly at the height
            // given for the platform.
            box->center = Vec3(0, -size.y / 2, 0);
            // The mesh is 0.01 thinner than the collider, so its top ends at -0.005 and doesn't
            // coincide with the underside of "Top" at 0.
            Box("Mesh", &deck->transform(), nullptr, Vec3(0, -size.y / 2, 0), size - Vec3(0, 0.01f, 0), kKerb);
            Box("Top", &deck->transform(), nullptr, Vec3(0, 0.005f, 0), Vec3(size.x - 0.4f, 0.01f, size.z - 0.4f), kWood);
            // Striped ends, and a white line where the vehicle should stand.
            for (float z : {-size.z / 2 + 0.25f, size.z / 2 - 0.25f})
                for (float x = -size.x / 2 + 0.25f; x < size.x / 2; x += 0.5f)
                    Box("Stripe", &deck->transform(), nullptr, Vec3(x, 0.012f, z), Vec3(0.5f, 0.01f, 0.5f),
                        static_cast<int>(std::lround((x + size.x) * 2)) % 2 ? kHazard : kWhite);
            Box("StandLine", &deck->transform(), nullptr, Vec3(0, 0.014f, size.z / 2 - 1.2f), Vec3(size.x - 1.0f, 0.01f, 0.15f), kWhite);
            // As a child of the deck it travels along. It stays 0.5 m inside the sides and 1 m
            // inside the ends.
            Trigger("In", &deck->transform(), nullptr, Vec3(0, 1.2f, 0), Vec3(size.x - 1, 2, size.z - 2))->AddComponent<PuzzleTrigger>();
            // On a slide this zone runs from 1.25 to 3.75 ahead of the middle and holds the white
            // line at 3.3; on a lift both lie 1.5 m farther on.
            auto* ride = Trigger("Ride", &deck->transform(), nullptr, Vec3(0, 1.2f, size.z / 2 - 2.0f), Vec3(size.x - 1, 2, 2.5f))
                             ->AddComponent<GateOpenClose>();
            // The same component that works the gates, here starting the platform's animator
            // instead of an arm's.
            ride->anim = animator;
            ride->Delay = p.delay;
            if (lift) {
                // A gantry over the lift's far end: at the top it stops a
                // vehicle that rolls past the white line from dropping to the
                // street; at the bottom the way out runs under it.
                const float beam = 3.0f, clear = 3.6f - 5.0f;  // the beam's underside 3.6 m above the street
                // Just beyond the deck's end, which is at 6 on a lift: the beam is centred at 6.45
                // and 0.5 thick, so its near face leaves 0.2 m for the deck to pass.
                const float z = size.z / 2 + 0.45f;
                // Heights count from the upper position, 5 m above the street. The beam spans -1.4
                // to 1.6, so it stands 1.6 m above the deck at the top, and 3.6 m of room is left
                // under it at the bottom.
                Solid("GantryBeam", &root->transform(), nullptr, Vec3(0, clear, z), Vec3(size.x + 1.4f, beam, 0.5f), kHazard, 0.0f);
                for (float x = -size.x / 2; x <= size.x / 2 + 0.01f; x += 1.0f)
                    Box("Stripe", &root->transform(), nullptr, Vec3(x, clear + beam / 2, z - 0.26f), Vec3(0.45f, beam * 0.9f, 0.02f), kWhite);
                // The posts start on the street at -5 and are 3.6 tall, so they end at the beam's
                // underside. Their inner faces are 2.75 from the middle, clear of the deck's edge
                // at 2.5.
                for (float x : {-(size.x / 2 + 0.45f), size.x / 2 + 0.45f})
                    Solid("GantryPost", &root->transform(), nullptr, Vec3(x, -5.0f, z), Vec3(0.4f, 3.6f, 0.4f), kDark, 0.0f);
            }
            // Where the deck stops, the way off it goes on along the heading.
            const Vec3 arrival = lift ? Vec3(0, -5.0f, 0) : Vec3(0, 0, 24.0f);
            // The box begins 1 m past the end of the arrived deck, and its height is measured from
            // where the deck stops.
            Trigger("Out", &root->transform(), nullptr, arrival + Vec3(0, 1.2f, size.z / 2 + 2.0f), Vec3(size.x, 2, 2))
                ->AddComponent<PuzzleTrigger>();
        }
        // One object for the level, however many platforms there are, and none without platforms.
        Object("CarPosAfterPuzzle", nullptr, scene_);
    }

    // A traffic car: carrier (path follower, kinematic body, tagged "AICar")
    // / "Model" / "Front", the sensor that slows it behind whatever is ahead.
    void Traffic() {
        for (size_t i = 0; i < level_.traffic.size(); ++i) {
            const Mover& m = level_.traffic[i];
            const std::string n = std::to_string(i + 1);
            std::vector<Vec3> points;
            for (const Vec2& p : m.path) points.push_back(Ground(p));
            EditorPathCreate* path = Path("TrafficPath" + n, points);
            const Vec2 d = m.path[1] - m.path[0];
            GameObject* car = Object("TrafficCar" + n, nullptr, scene_, points[0], Heading(glm::degrees(std::atan2(d.x, d.y))));
            car->set_tag("AICar");
            auto* rb = car->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            auto* box = car->AddComponent<BoxCollider>();
            box->size = Vec3(2.0f, 1.5f, 4.4f);
            box->center = Vec3(0, 0.85f, 0);
            auto* follow = car->AddComponent<MoveOnEditorPath>();
            follow->pathToFollow = path;
            follow->speed = m.speed;
            follow->reachDistance = 1.0f;
            GameObject* model = Object("Model", &car->transform(), nullptr);
            const char* colour = kCarColours[i % std::size(kCarColours)];
            AddCarBody(*Object("Body", &model->transform(), nullptr),
                       CarBody(kCarKinds[i % std::size(kCarKinds)], Vec3(1.9f, 1.55f, 4.3f), CarWheels{}, colour, false));
            for (float x : {-0.85f, 0.85f})
                for (float z : {-1.4f, 1.4f})
                    Shape("Wheel", &model->transform(), nullptr, "builtin:wheel", Vec3(x, 0.35f, z), Vec3(0.7f, 0.12f, 0.7f),
                          "builtin:vertexcolor", math::Euler(0, 0, 90));
            GameObject* front = Trigger("Front", &model->transform(), nullptr, Vec3(0, 0.9f, 6.5f), Vec3(1.8f, 1.2f, 8.0f));
            front->AddComponent<CarCollisionCheck>();
        }
    }

    // A walker: carrier (path follower, kinematic body) / "Rig" / the
    // pedestrian with its animator, solid body and reactions.
    bool Pedestrians(std::string& error) {
        for (size_t i = 0; i < level_.pedestrians.size(); ++i) {
            const Mover& m = level_.pedestrians[i];
            const std::string n = std::to_string(i + 1);
            std::vector<Vec3> points;
            for (const Vec2& p : m.path) points.push_back(Ground(p));
            EditorPathCreate* path = Path("WalkPath" + n, points);
            GameObject* carrier = Object("Walker" + n, nullptr, scene_, points[0]);
            auto* rb = carrier->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            auto* follow = carrier->AddComponent<MoveOnEditorPath>();
            follow->pathToFollow = path;
            follow->speed = m.speed;
            follow->reachDistance = 0.5f;
            GameObject* rig = Object("Rig", &carrier->transform(), nullptr);
            GameObject* person = Person(&rig->transform(), error);
            if (!person) return false;
            auto* box = person->AddComponent<BoxCollider>();
            box->size = Vec3(0.7f, 1.8f, 0.7f);
            box->center = Vec3(0, 0.9f, 0);
            person->AddComponent<CharacterAnimController>();
            // Zebra stripes where the walk crosses.
            GameObject* crossing = Object("Crossing" + n, nullptr, env_, Ground((m.path[0] + m.path[1]) * 0.5f),
                                          Heading(glm::degrees(std::atan2((m.path[1] - m.path[0]).x, (m.path[1] - m.path[0]).y))));
            const float len = glm::length(m.path[1] - m.path[0]);
            for (float z = -len / 2 + 0.5f; z < len / 2; z += 1.2f)
                Box("Zebra", &crossing->transform(), nullptr, Vec3(0, 0.03f, z), Vec3(3.0f, 0.01f, 0.6f), kWhite);
        }
        return true;
    }

    void Indicator() {
        if (!indicator_) return;
        // Stops in course order, the bay last.
        std::vector<Ref<GameObject>> ordered;
        // Two passes, told apart by the name that Bay() gives its zone: a list of bay, stop 1,
        // stop 2 becomes stop 1, stop 2, bay. Renaming the zone in one place alone would break the
        // order.
        for (auto& t : targets_)
            if (t.get() && t->name() != "ParkingBay") ordered.push_back(t);
        for (auto& t : targets_)
            if (t.get() && t->name() == "ParkingBay") ordered.push_back(t);
        indicator_->target = ordered;
    }

    // The way the autopilot drives: through the stops, gates and platforms into the bay.
    void Route() {
        // The points are copied in the order of the description and put at height 0, also where
        // the route crosses a deck or a platform.
        auto* route = Object("AutopilotRoute", nullptr, scene_)->AddComponent<AutopilotRoute>();
        for (const RoutePoint& p : level_.route) route->points.push_back({Ground(p.at), p.speed, p.reverse, p.wait});
    }

    World& world_;
    int people_ = 0;  // outfits handed out so far
    const LevelDescription& level_;
    const BuildInputs& in_;
    // scene_ and env_ are set by Build() before the first step. The next three are set by
    // Template(), which fails rather than leave one null.
    Scene* scene_ = nullptr;
    Scene* env_ = nullptr;
    GameObject* camera_ = nullptr;
    GameObject* spawner_ = nullptr;
    GameObject* pickups_ = nullptr;
    GameObject* vehicle_ = nullptr;
    // The one template object that may be missing, so it is checked before use.
    LocatedStop* indicator_ = nullptr;
    // Zones the indicator leads to, in the order they were built, not the order they are driven.
    std::vector<Ref<GameObject>> targets_;
};

}  // namespace

// Entry point: builds both scenes into `world`. An empty fleet is refused before any scene is
// made, because the level's vehicle is the first of the fleet. The Builder lives for this one call
// only, so its references can't outlast the arguments.
bool BuildLevel(World& world, const LevelDescription& level, const BuildInputs& in, LevelScenes& out, std::string& error) {
    if (in.fleet.empty()) {
        error = "no vehicle prefabs for the spawner";
        return false;
    }
    return Builder(world, level, in).Build(out, error);
}

}  // namespace ym::levelgen
