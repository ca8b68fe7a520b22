// Makes the garage's vehicle prefabs from the table in fleet_table.h: six
// tractors and ten trucks. The rest of the tuning and the whole body follow
// from each row's kind, load and size. The body is one "Body" object whose
// VehicleBody lists its shaped parts (merged into one mesh when it wakes);
// the wheels and the switched lights are objects of their own, and nothing
// of the body touches the colliders or the tuning.
//
//   vehiclegen OUT_DIR        writes OUT_DIR/Tractor0.json .. Tractor5.json, Truck0.json .. Truck9.json
//   vehiclegen --fleet FILE   writes the spawner's lists of the tractors' and the trucks' prefabs (content/levels/fleet.json)
//   vehiclegen --table        prints the table (with the pages' prices and video counters) as Markdown
//   vehiclegen --demo DIR     dresses the drive demo's DIR/Truck.json and DIR/Tractor.json in bodies,
//                             keeping their physics and colliders as they are
//
// The output depends on nothing but this folder, so the committed prefabs can
// be checked against a fresh run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fleet_table.h"

namespace {

using Json = nlohmann::ordered_json;

using namespace ym::fleet;

// Where the ground is under the body, in the vehicle's space, once it has
// settled on its springs (rest length 0.35 m, about 8 cm of it taken by the load).
constexpr float kRestLength = 0.35f;
constexpr float kSettle = 0.08f;
constexpr float kGround = -0.77f;
// A wheel's suspension meets the body this far above its centre at rest.
constexpr float kMountAboveCentre = kRestLength - kSettle;

// A figure rounded to the millimetre (or gram, or newton), written as an integer when it is one.
Json R(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    if (r == std::floor(r) && std::fabs(r) < 1e9) return static_cast<int64_t>(r);
    return r;
}
Json V(double x, double y, double z) { return Json::array({R(x), R(y), R(z)}); }


// Colours of the body's parts, sRGB. Windows are dark tinted panels set on
// the cab; lamps are bright parts drawn with the headlight material.
const char* kChrome = "#C9CED6";
const char* kGlass = "#2E4254";
const char* kDark = "#26282C";
const char* kTrim = "#3A3D42";   // grilles, steps, mirror arms, the chassis' fittings
const char* kAmber = "#F2A33A";  // indicators, marker lamps, a tractor's beacon
const char* kWood = "#A8865C";   // crates
const char* kBark = "#7A5534";   // logs
const char* kLogEnd = "#D8B98A";
const char* kStone = "#B3A894";  // the stone heaped in a tipper
const char* kLampColour = "#FFF4D6";
const char* kWheelColours = "builtin:vertexcolor";
const char* kBodyColours = "builtin:vertexcolor";
const char* kHeadlight = "materials/headlight.json";
const char* kBrakeOff = "materials/brake_off.json";
const char* kBrakeOn = "materials/brake_on.json";
const char* kReverseOff = "materials/reverse_off.json";
const char* kReverseOn = "materials/reverse_on.json";
const char* kEngineClip = "audio/Engine.wav";
const char* kReverseClip = "audio/Reverse.wav";

// A colour `f` times as bright, as "#RRGGBB".
std::string Shade(const std::string& hex, double f) {
    const unsigned long rgb = std::stoul(hex.substr(1), nullptr, 16);
    char out[8];
    auto c = [&](int shift) { return static_cast<unsigned>(std::clamp(((rgb >> shift) & 0xFF) * f, 0.0, 255.0) + 0.5); };
    std::snprintf(out, sizeof out, "#%02X%02X%02X", c(16), c(8), c(0));
    return out;
}

// How a body part departs from a plain box (see the VehicleBody component).
struct Form {
    double bevel = 0;
    double top_width = 1, top_length = 1, top_shift = 0;  // the taper of its top
    Json rotation = nullptr;
    bool lamp = false;
};

// Builds one prefab: objects under the root, with ids for the references,
// and the list of the body's shaped parts.
class Builder {
public:
    explicit Builder(const VehicleRow& s) : s_(s) {}

    const VehicleRow& row() const { return s_; }

    // Where the wheels stand when a prefab's tuning says so already (the
    // drive demo's hand-tuned vehicles); otherwise the body places them from the row.
    struct Axles { double front_x, front_z, rear_x, rear_z; };
    std::optional<Axles> axles;

    // y of a height above the settled ground.
    static float H(float above_ground) { return above_ground + kGround; }

    // A part of the body; `h` is the height of its centre above the ground.
    void Part(const char* shape, const std::string& colour, double x, double h, double z, double sx, double sy,
              double sz, const Form& f = {}) {
        Json p;
        p["shape"] = shape;
        p["color"] = colour;
        p["position"] = V(x, H(static_cast<float>(h)), z);
        if (!f.rotation.is_null()) p["rotation"] = f.rotation;
        p["size"] = V(sx, sy, sz);
        // A bevel never takes more than 40 % of a part's thinnest side.
        const double bevel = std::min(f.bevel, 0.4 * std::min({sx, sy, sz}));
        if (bevel > 0.001) p["bevel"] = R(bevel);
        if (f.top_width != 1 || f.top_length != 1 || f.top_shift != 0)
            p["taper"] = V(f.top_width, f.top_length, f.top_shift);
        if (f.lamp) p["lamp"] = true;
        parts_.push_back(std::move(p));
    }
    void Box(const std::string& colour, double x, double h, double z, double sx, double sy, double sz,
             const Form& f = {}) {
        Part("box", colour, x, h, z, sx, sy, sz, f);
    }
    // A cylinder lying along the vehicle (z), `length` long.
    void AlongZ(const std::string& colour, double x, double h, double z, double diameter, double length,
                bool lamp = false) {
        Part("cylinder", colour, x, h, z, diameter, length, diameter, {.rotation = V(90, 0, 0), .lamp = lamp});
    }
    // A cylinder across the vehicle (x), as an axle lies.
    void AlongX(const std::string& colour, double x, double h, double z, double diameter, double length) {
        Part("cylinder", colour, x, h, z, diameter, length, diameter, {.rotation = V(0, 0, 90)});
    }
    // An upright cylinder `height` tall from its base at `base` above the ground.
    void Upright(const std::string& colour, double x, double base, double z, double diameter, double height) {
        Part("cylinder", colour, x, base + height / 2, z, diameter, height, diameter);
    }
    // A mudguard bent round a wheel whose centre is `centre` above the ground:
    // boxes along the arc from `from` to `to` degrees (0 straight up, positive towards the front).
    void Arc(const std::string& colour, double x, double centre, double z, double radius, double width,
             double thickness, double from, double to, int segments) {
        const double step = (to - from) / segments, length = 2 * radius * std::sin(step / 2 * M_PI / 180) + 0.02;
        for (int i = 0; i < segments; ++i) {
            const double a = (from + step * (i + 0.5)) * M_PI / 180;
            Box(colour, x, centre + radius * std::cos(a), z + radius * std::sin(a), width, thickness, length,
                {.rotation = V(from + step * (i + 0.5), 0, 0)});
        }
    }
    // A dark window on a face that leans: `bottom_z` where its foot sits, the face
    // moving `lean` metres along z over the window's height.
    void Window(double x, double h, double z, double sx, double sy, double sz, double lean = 0) {
        Box(kGlass, x, h, z, sx, sy, sz, {.top_shift = lean});
    }

    // The body as one object: its parts merged into one mesh when it wakes.
    Json Body() const {
        Json o;
        o["name"] = "Body";
        o["components"] = Json::array(
            {Json{{"type", "MeshFilter"}},
             Json{{"type", "MeshRenderer"}, {"fields", {{"materials", {kBodyColours, kHeadlight}}}}},
             Json{{"type", "VehicleBody"}, {"fields", {{"parts", parts_}}}}});
        return o;
    }

    // A light whose renderer the visuals switch; returns its reference.
    Json Light(Json& parent, const char* name, const char* material, double x, double h, double z, double sx,
               double sy, double sz) {
        Json o;
        o["name"] = name;
        o["transform"] = Json{{"position", V(x, H(static_cast<float>(h)), z)}, {"scale", V(sx, sy, sz)}};
        o["components"] = Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", "builtin:box"}}}},
                                        Json{{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}}}}});
        return Json{{"object", Id(Add(parent, std::move(o)))}, {"component", "MeshRenderer"}};
    }

    // A wheel: a pivot at the wheel's centre that the visuals move, with the
    // wheel's one mesh (tread, sidewalls, rim and hub in vertex colours) on it.
    Json Wheel(Json& parent, int index, double x, double mount_y, double z, double radius, double width,
               const char* mesh) {
        Json w;
        w["name"] = "Wheel" + std::to_string(index);
        w["transform"] = Json{{"position", V(x, mount_y - kMountAboveCentre, z)}};
        Json& pivot = Add(parent, std::move(w));
        Json tyre;
        tyre["name"] = "Tyre";
        // The wheel's width along the axle (x).
        tyre["transform"] = Json{{"position", V(0, 0, 0)}, {"rotation", V(0, 0, 90)}, {"scale", V(radius * 2, width / 2, radius * 2)}};
        tyre["components"] =
            Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", std::string("builtin:") + mesh}}}},
                         Json{{"type", "MeshRenderer"}, {"fields", {{"materials", {kWheelColours}}}}}});
        Add(pivot, std::move(tyre));
        return Json{{"object", Id(pivot)}};
    }

    Json& Add(Json& parent, Json o) {
        o["id"] = next_id_++;
        if (!parent.contains("children")) parent["children"] = Json::array();
        parent["children"].push_back(std::move(o));
        return parent["children"].back();
    }
    static int Id(const Json& o) { return o["id"].get<int>(); }

private:
    const VehicleRow& s_;
    Json parts_ = Json::array();
    int next_id_ = 2;  // 1 is the root
};

Json Collider(const char* name, const char* tag, bool trigger, Json center, Json size) {
    Json o;
    o["name"] = name;
    if (tag) o["tag"] = tag;
    o["transform"] = Json{{"position", std::move(center)}};
    Json fields;
    if (trigger) fields["isTrigger"] = true;
    fields["size"] = std::move(size);
    o["components"] = Json::array({Json{{"type", "BoxCollider"}, {"fields", fields}}});
    return o;
}

struct Layout {
    Json wheels = Json::array();       // the tuning's wheel list
    Json wheel_refs = Json::array();   // the visuals' wheel pivots, in the same order
    Json brake = Json::array();
    Json reverse = Json::array();
};

// Four wheels: the front pair steers, the rear pair drives and holds the handbrake.
void Wheels(Builder& b, Json& root, Layout& l, double xf, double zf, double xr, double zr, double tyre_front,
            double tyre_rear) {
    const VehicleRow& s = b.row();
    struct W { double x, z, r, width; bool front; };
    const W list[] = {{-xf, zf, s.front, tyre_front, true},
                      {xf, zf, s.front, tyre_front, true},
                      {-xr, zr, s.rear, tyre_rear, false},
                      {xr, zr, s.rear, tyre_rear, false}};
    int i = 0;
    for (const W& w : list) {
        // Mounted so that every wheel of the vehicle stands on the same ground.
        const double mount_y = kGround + w.r + kMountAboveCentre;
        Json setup{{"position", V(w.x, mount_y, w.z)}, {"radius", R(w.r)}};
        if (w.front) setup["steer"] = true;
        else setup["drive"] = true, setup["handbrake"] = true;
        l.wheels.push_back(setup);
        // A tractor's big drive wheels carry deep lugs; every other wheel a road tread.
        const bool lugs = !w.front && s.kind == Kind::Tractor;
        l.wheel_refs.push_back(b.Wheel(root, i++, w.x, mount_y, w.z, w.r, w.width, lugs ? "tractorwheel" : "wheel"));
    }
}

// Two mirrors on arms at the cab's front corners.
void Mirrors(Builder& b, double half_width, double h, double z, double size) {
    for (int side : {-1, 1}) {
        b.Box(kTrim, side * (half_width + 0.08), h, z, 0.16, 0.04, 0.04);
        b.Box(kDark, side * (half_width + 0.17), h - size * 0.2, z, 0.05, size, size * 0.4, {.bevel = 0.015});
    }
}

// ---------------------------------------------------------------- tractor

void TractorBody(Builder& b, Json& root, Layout& l, Json& colliders) {
    const VehicleRow& s = b.row();
    const double L = s.length, W = s.width, fr = s.front, rr = s.rear;
    const double tyre_rear = 0.22 + 0.32 * rr, tyre_front = 0.26;
    double zr = -L / 2 + rr + 0.05, zf = L / 2 - fr - 0.05;
    double xr = W / 2 - tyre_rear / 2, xf = W / 2 - 0.2 - tyre_front / 2;
    if (b.axles) xf = b.axles->front_x, zf = b.axles->front_z, xr = b.axles->rear_x, zr = b.axles->rear_z;
    Wheels(b, root, l, xf, zf, xr, zr, tyre_front, tyre_rear);

    const std::string paint = s.colour, deep = Shade(s.colour, 0.72);
    // The hood runs from the cab to the front over a dark frame, narrowing to
    // its top, with vents on its sides, a grille and lamps in its nose, and a
    // front weight and axle below it.
    const double hood_w = std::min(1.05, 0.52 * W), hood_base = fr + 0.12, hood_h = 0.72;
    const double cab_l = 1.3, cab_z = zr + 0.2, cab_front = cab_z + cab_l / 2;
    const double hood_back = cab_front - 0.05, hood_front = L / 2 - 0.08, hood_l = hood_front - hood_back;
    const double hood_z = (hood_back + hood_front) / 2, hood_top = 0.86;
    b.Box(kDark, 0, fr + 0.02, (hood_front + zr) / 2, 0.7, 0.32, hood_front - zr, {.bevel = 0.03});
    b.Box(kTrim, 0, fr * 0.8, L / 2 - 0.16, hood_w + 0.1, 0.34, 0.3, {.bevel = 0.04});
    for (int i = 0; i < 3; ++i)  // the front weight's plates
        b.Box(kDark, 0, fr * 0.8, L / 2 - 0.28 + 0.1 * i, hood_w + 0.16, 0.3, 0.05, {.bevel = 0.01});
    b.AlongX(kDark, 0, fr, zf, 0.14, 2 * xf - 0.1);
    b.Box(paint, 0, hood_base + hood_h / 2, hood_z, hood_w, hood_h, hood_l,
          {.bevel = 0.1, .top_width = hood_top});
    for (int side : {-1, 1})
        for (int i = 0; i < 4; ++i) {
            const double t = 0.62 - 0.14 * (i % 2);  // two rows of vents, high on the sides
            const double half = hood_w / 2 * (1 + (hood_top - 1) * t);
            b.Box(kTrim, side * (half + 0.005), hood_base + hood_h * t, hood_front - 0.3 - 0.22 * (i / 2), 0.02, 0.05,
                  0.18);
        }
    b.Box(kDark, 0, hood_base + hood_h * 0.45, hood_front + 0.005, hood_w * 0.7, hood_h * 0.6, 0.04);
    for (int i = 0; i < 4; ++i)
        b.Box(kChrome, 0, hood_base + hood_h * (0.22 + 0.15 * i), hood_front + 0.03, hood_w * 0.66, 0.03, 0.02);
    for (int side : {-1, 1}) {
        b.AlongZ(kChrome, side * hood_w * 0.32, hood_base + hood_h * 0.86, hood_front + 0.0, 0.17, 0.05);
        b.AlongZ(kLampColour, side * hood_w * 0.32, hood_base + hood_h * 0.86, hood_front + 0.03, 0.13, 0.03, true);
    }
    // The exhaust stack beside the air intake's pre-cleaner, both on the hood in front of the cab.
    const double stack_base = hood_base + hood_h - 0.02;
    b.Upright(kChrome, hood_w * 0.28, stack_base, hood_back + 0.22, 0.13, s.height - 0.1 - stack_base);
    b.Upright(kDark, hood_w * 0.28, s.height - 0.14, hood_back + 0.22, 0.16, 0.08);
    b.Upright(kTrim, -hood_w * 0.28, stack_base, hood_back + 0.25, 0.16, 0.32);
    b.Upright(kChrome, -hood_w * 0.28, stack_base + 0.32, hood_back + 0.25, 0.2, 0.06);

    // The cab over the rear axle: a body-coloured tub between the wheels, the
    // glass cab above the fenders framed by posts, a roof with a beacon and work lamps.
    const double floor = rr + 0.1, glass_base = floor + 0.3, roof = s.height;
    const double cab_w = std::min(0.86 * W, W - 0.2), tub_w = W - 2 * tyre_rear - 0.06;
    b.Box(paint, 0, (fr + glass_base) / 2, cab_z, tub_w, glass_base - fr, cab_l, {.bevel = 0.06});
    b.Box(deep, 0, glass_base - 0.05, cab_z, cab_w, 0.1, cab_l, {.bevel = 0.03});
    b.Box(kGlass, 0, (glass_base + roof - 0.12) / 2, cab_z, cab_w - 0.06, roof - 0.12 - glass_base, cab_l - 0.06);
    for (int front : {1, -1})
        for (int side : {-1, 1})
            b.Box(paint, side * (cab_w / 2 - 0.04), (glass_base + roof) / 2, cab_z + front * (cab_l / 2 - 0.04), 0.09,
                  roof - glass_base, 0.09, {.bevel = 0.02});
    for (int side : {-1, 1}) {  // the door's frame and handle
        b.Box(paint, side * (cab_w / 2 - 0.025), (glass_base + roof) / 2, cab_z + 0.05, 0.05, roof - glass_base, 0.05);
        b.Box(kChrome, side * (cab_w / 2 - 0.02), glass_base + 0.35, cab_z - 0.05, 0.03, 0.03, 0.14);
    }
    b.Box(paint, 0, roof - 0.07, cab_z, cab_w + 0.14, 0.14, cab_l + 0.2, {.bevel = 0.05, .top_width = 0.94, .top_length = 0.94});
    b.Upright(kAmber, -cab_w / 2 + 0.2, roof, cab_z - cab_l / 2 + 0.2, 0.12, 0.12);
    for (int side : {-1, 1})
        b.Box(kLampColour, side * cab_w * 0.3, roof - 0.08, cab_z + cab_l / 2 + 0.1, 0.16, 0.08, 0.04,
              {.bevel = 0.01, .lamp = true});
    Mirrors(b, cab_w / 2, roof - 0.35, cab_z + cab_l / 2 - 0.05, 0.22);
    // The rear window's frame: a rail across the back at the height of the
    // fenders' tops, work lamps under the roof looking back.
    b.Box(paint, 0, glass_base + 0.45, cab_z - cab_l / 2 + 0.025, cab_w - 0.1, 0.07, 0.05);
    for (int side : {-1, 1})
        b.Box(kLampColour, side * cab_w * 0.3, roof - 0.08, cab_z - cab_l / 2 - 0.1, 0.16, 0.08, 0.04,
              {.bevel = 0.01, .lamp = true});
    // Steps up to the door on the left.
    for (int i = 0; i < 2; ++i)
        b.Box(kTrim, -(tub_w / 2 + 0.08), fr + 0.05 + 0.25 * i, cab_z + 0.35, 0.2, 0.04, 0.3);

    // Mudguards bent round the big wheels, and small ones over the front wheels.
    for (int side : {-1, 1}) {
        b.Arc(paint, side * xr, rr, zr, rr + 0.09, tyre_rear + 0.12, 0.06, -75, 80, 8);
        b.Arc(deep, side * xf, fr, zf, fr + 0.07, tyre_front + 0.08, 0.04, -55, 65, 5);
    }
    // The hitch and the lower links of the three-point linkage.
    b.Box(kDark, 0, rr * 0.55, -L / 2 + 0.12, 0.5, 0.18, 0.24, {.bevel = 0.03});
    for (int side : {-1, 1}) b.Box(kTrim, side * 0.32, rr * 0.5, -L / 2 + 0.3, 0.06, 0.08, 0.6);

    // Lamps at the back of the cab, under the glass, seen from behind.
    const double back = cab_z - cab_l / 2 - 0.02, lamp_h = glass_base - 0.12;
    for (int side : {-1, 1}) {
        l.brake.push_back(b.Light(root, side < 0 ? "BrakeLightL" : "BrakeLightR", kBrakeOff,
                                  side * (tub_w / 2 - 0.1), lamp_h, back, 0.16, 0.12, 0.04));
        l.reverse.push_back(b.Light(root, side < 0 ? "ReverseLightL" : "ReverseLightR", kReverseOff,
                                    side * (tub_w / 2 - 0.3), lamp_h, back, 0.12, 0.12, 0.04));
    }

    // The chassis: from above the front axle to the back, clear of the ground.
    colliders.push_back(Collider("Cabin", nullptr, false, V(0, Builder::H((glass_base + roof) / 2), cab_z),
                                 V(cab_w, roof - glass_base, cab_l)));
    colliders.push_back(
        Collider("CarFront", "CarFront", true, V(0, Builder::H(fr + 0.5), L / 2 - 0.2), V(0.8 * W, 0.5, 0.3)));
    colliders.push_back(
        Collider("CarBack", "CarBack", true, V(0, Builder::H(fr + 0.5), -L / 2 + 0.2), V(0.8 * W, 0.5, 0.3)));
}

// ---------------------------------------------------------------- truck

// A headlight with its chrome bezel and the amber indicator beside it, in a front face at `z`.
void Headlamp(Builder& b, double x, double h, double z, double w, double high, int outward) {
    b.Box(kChrome, x, h, z, w + 0.04, high + 0.04, 0.04, {.bevel = 0.015});
    b.Box(kLampColour, x, h, z + 0.02, w, high, 0.03, {.bevel = 0.01, .lamp = true});
    b.Box(kAmber, x + outward * (w / 2 + 0.09), h, z + 0.01, 0.1, high * 0.7, 0.03);
}

// A dark grille with chrome slats, `w` by `high`, its face at `z`.
void Grille(Builder& b, double h, double z, double w, double high, int slats) {
    b.Box(kChrome, 0, h, z, w + 0.06, high + 0.06, 0.04, {.bevel = 0.02});
    b.Box(kDark, 0, h, z + 0.015, w, high, 0.03);
    for (int i = 0; i < slats; ++i)
        b.Box(kChrome, 0, h - high / 2 + high * (i + 0.5) / slats, z + 0.035, w - 0.04, 0.03, 0.02);
}

void TruckBody(Builder& b, Json& root, Layout& l, Json& colliders) {
    const VehicleRow& s = b.row();
    const double L = s.length, W = s.width, H = s.height, r = std::max(s.front, s.rear);
    const double tyre = W < 2.2 ? 0.26 : 0.34;
    const bool cab_over = s.kind == Kind::CabOver;
    const bool pickup = s.load == Load::Pickup;
    double zf = cab_over ? L / 2 - 1.15 : L / 2 - (pickup ? 0.85 : 1.05), zr = -L / 2 + (pickup ? 1.0 : 1.35);
    double x = W / 2 - tyre / 2 - 0.04;
    if (b.axles) zf = b.axles->front_z, zr = b.axles->rear_z, x = b.axles->front_x;
    Wheels(b, root, l, x, zf, x, zr, tyre, tyre);

    const std::string paint = s.colour, deep = Shade(s.colour, 0.72), cargo_paint = s.loadColour;
    const double front = L / 2 - 0.06, frame_h = r + 0.2;
    b.Box(kDark, 0, frame_h, 0, W - 0.7, 0.3, L - 0.2, {.bevel = 0.03});
    b.Box(pickup ? kChrome : kTrim, 0, r + 0.1, front, W, 0.26, 0.18, {.bevel = 0.05});
    b.Box(kDark, 0, r + 0.05, -L / 2 + 0.06, W - 0.1, 0.2, 0.12, {.bevel = 0.03});
    b.Box("#F2E6A0", 0, r + 0.05, -L / 2 - 0.01, 0.52, 0.12, 0.02);  // the number plate

    // The cab (and, for the long-hood kind, the hood in front of it): a lower
    // part up to the windows' sills and a glasshouse whose front leans back,
    // with the windscreen and side windows set in it.
    const double cab_l = cab_over ? 1.9 : (pickup ? 1.5 : 1.6), cab_base = r + 0.25, cab_top = std::min(H, 3.0);
    const double glass_h = std::min(0.72, 0.4 * (cab_top - cab_base)), glass_y = cab_top - 0.2 - glass_h / 2;
    const double hood_l = cab_over ? 0.0 : (pickup ? 1.35 : 1.75);
    const double cab_front = front - hood_l, cab_z = cab_front - cab_l / 2, cab_back = cab_front - cab_l;
    const double cab_w = W - 0.06;
    const double sill = glass_y - glass_h / 2 - 0.06, upper_h = cab_top - sill;
    const double rake = cab_over ? 0.12 : (pickup ? 0.4 : 0.24);
    // The lower cab; a cab over the front axle leaves an arch for the wheels.
    const double arch_top = 2 * s.front + 0.1;
    if (cab_over && arch_top < sill - 0.1) {
        const double arch_front = zf + s.front + 0.12, arch_back = zf - s.front - 0.12;
        b.Box(paint, 0, (arch_top + sill) / 2, cab_z, cab_w, sill - arch_top, cab_l, {.bevel = 0.08});
        b.Box(paint, 0, (cab_base + arch_top) / 2 + 0.02, (cab_front + arch_front) / 2, cab_w, arch_top - cab_base + 0.04,
              cab_front - arch_front, {.bevel = 0.06});
        if (arch_back - cab_back > 0.1)
            b.Box(paint, 0, (cab_base + arch_top) / 2 + 0.02, (cab_back + arch_back) / 2, cab_w,
                  arch_top - cab_base + 0.04, arch_back - cab_back, {.bevel = 0.04});
        for (int side : {-1, 1}) b.Arc(kDark, side * x, s.front, zf, s.front + 0.09, tyre + 0.1, 0.05, -85, 85, 7);
    } else {
        b.Box(paint, 0, (cab_base + sill) / 2, cab_z, cab_w, sill - cab_base, cab_l, {.bevel = 0.08});
    }
    b.Box(paint, 0, sill + upper_h / 2, cab_z, cab_w, upper_h, cab_l,
          {.bevel = 0.1, .top_length = 1 - rake / cab_l, .top_shift = -rake / 2});
    // Where the cab's front face is at a height over the sill.
    auto face = [&](double above_sill) { return cab_front - rake * above_sill / upper_h; };
    const double ws_low = 0.06, ws_high = upper_h - 0.12;
    b.Window(0, sill + (ws_low + ws_high) / 2, face(ws_low) + 0.005, cab_w - 0.3, ws_high - ws_low, 0.04,
             face(ws_high) - face(ws_low));
    {
        const double margin = 0.14, window_back = cab_over ? cab_front - cab_l * 0.62 : cab_back + 0.22;
        const double low = face(ws_low) - margin - window_back, high = face(ws_high) - margin - window_back;
        for (int side : {-1, 1})
            b.Part("box", kGlass, side * (cab_w / 2 + 0.005), sill + (ws_low + ws_high) / 2, window_back + low / 2, 0.04,
                   ws_high - ws_low, low, {.top_length = high / low, .top_shift = (high - low) / 2});
        // The door: its rear seam, a handle and a step below it.
        for (int side : {-1, 1}) {
            b.Box(kDark, side * (cab_w / 2 + 0.004), (cab_base + sill) / 2 + 0.05, window_back - 0.03, 0.02,
                  sill - cab_base - 0.1, 0.025);
            b.Box(kChrome, side * (cab_w / 2 + 0.015), sill - 0.15, window_back + 0.12, 0.03, 0.04, 0.16);
            b.Box(kTrim, side * (cab_w / 2 - 0.1), cab_base - 0.08, window_back + 0.3, 0.28, 0.05, 0.45);
        }
    }
    // The rear window, over the load of a pickup or a flatbed.
    b.Box(kGlass, 0, sill + (ws_low + ws_high) / 2, cab_back - 0.005, cab_w - 0.5, (ws_high - ws_low) * 0.8, 0.04);
    // A sun visor over the windscreen, marker lamps on the roof of a work truck.
    b.Box(kTrim, 0, cab_top - 0.04, face(upper_h) + 0.07, cab_w - 0.24, 0.05, 0.2);
    if (!pickup)
        for (int i = -1; i <= 1; ++i) b.Box(kAmber, i * 0.3, cab_top + 0.02, face(upper_h) - 0.05, 0.12, 0.05, 0.07);
    Mirrors(b, cab_w / 2, glass_y, face(glass_h * 0.5) - 0.1, pickup ? 0.2 : 0.36);

    double lamp_base;
    if (cab_over) {
        lamp_base = r + 0.3;
        Grille(b, lamp_base + 0.3, front - 0.02, W * 0.55, 0.5, 4);
        b.Upright(kChrome, cab_w / 2 - 0.15, frame_h, cab_back - 0.15, 0.16, H - frame_h + 0.15);
        b.Upright(kDark, cab_w / 2 - 0.15, H + 0.1, cab_back - 0.15, 0.19, 0.08);
    } else {
        // The hood narrows to its top; the fenders bend round the front wheels
        // and run on to the cab as a running board.
        const double hood_base = r + 0.25, hood_top = glass_y - glass_h / 2 - 0.05, hood_w = W - (pickup ? 0.3 : 0.5);
        const double hood_h = hood_top - hood_base;
        b.Box(paint, 0, (hood_base + hood_top) / 2, cab_front + hood_l / 2, hood_w, hood_h, hood_l,
              {.bevel = 0.12, .top_width = 0.9, .top_length = 0.97, .top_shift = -hood_l * 0.015});
        b.Box(deep, 0, hood_top + 0.005, cab_front + hood_l * 0.45, hood_w * 0.3, 0.02, hood_l * 0.8);  // a raised crease
        lamp_base = hood_base;
        Grille(b, hood_base + hood_h * 0.45, front - 0.02, hood_w - 0.5, hood_h * 0.72, pickup ? 2 : 4);
        for (int side : {-1, 1}) {
            b.Arc(paint, side * x, s.front, zf, s.front + 0.1, tyre + 0.14, 0.06, -80, 85, 8);
            const double board_front = zf - s.front - 0.05, board_back = cab_back + 0.1;
            if (board_front > board_back)
                b.Box(kTrim, side * x, s.front * 0.9, (board_front + board_back) / 2, tyre + 0.1, 0.05,
                      board_front - board_back);
            // Work trucks carry their exhausts up behind the cab; a pickup's stays under the body.
            if (!pickup) {
                b.Upright(kChrome, side * (cab_w / 2 - 0.12), frame_h, cab_back - 0.14, 0.16, H - frame_h + 0.2);
                b.Upright(kDark, side * (cab_w / 2 - 0.12), H + 0.15, cab_back - 0.14, 0.19, 0.08);
            }
        }
    }
    for (int side : {-1, 1})
        Headlamp(b, side * (W / 2 - 0.3), lamp_base + 0.12, front - 0.02, 0.3, 0.16, side);
    // The fuel tank on the chassis' left between the axles, a battery box on its right.
    if (!pickup) {
        const double gap_front = zf - s.front - 0.15, gap_back = zr + s.rear + 0.15;
        const double tank_l = std::min(1.0, gap_front - gap_back - 0.1);
        if (tank_l > 0.3) {
            b.AlongZ(kChrome, -(W / 2 - 0.3), frame_h - 0.12, gap_front - tank_l / 2, 0.44, tank_l);
            b.Box(kTrim, W / 2 - 0.3, frame_h - 0.1, gap_front - 0.3, 0.4, 0.36, 0.5, {.bevel = 0.03});
        }
    }

    // The load behind the cab.
    const double load_front = cab_back - (pickup ? 0.05 : 0.25), load_back = -L / 2 + 0.06;
    const double load_l = load_front - load_back, load_z = (load_front + load_back) / 2;
    const double deck = frame_h + 0.2;
    Json cargo = nullptr;
    switch (s.load) {
    case Load::Pickup: {
        // A short bed in the body colour, its sides level with the hood.
        const double side_h = 0.45;
        b.Box(kDark, 0, deck, load_z, W - 0.1, 0.1, load_l);
        for (int side : {-1, 1}) {
            b.Box(paint, side * (W / 2 - 0.06), deck + side_h / 2, load_z, 0.12, side_h, load_l, {.bevel = 0.04});
            b.Box(deep, side * (W / 2 - 0.06), deck + side_h + 0.01, load_z, 0.14, 0.03, load_l);  // the rail cap
        }
        b.Box(paint, 0, deck + side_h / 2, load_back + 0.05, W - 0.1, side_h, 0.1, {.bevel = 0.03});
        b.Box(kChrome, 0, deck + side_h - 0.1, load_back - 0.005, 0.3, 0.06, 0.02);  // the tailgate's handle
        b.Box(paint, 0, deck + side_h / 2 + 0.05, load_front - 0.04, W - 0.1, side_h + 0.1, 0.08, {.bevel = 0.03});
        b.Box(kWood, 0.2, deck + 0.3, load_z + 0.2, 0.7, 0.5, 0.7, {.bevel = 0.02});
        for (int side : {-1, 1}) b.Arc(paint, side * x, s.rear, zr, s.rear + 0.08, tyre + 0.1, 0.06, -80, 80, 7);
        break;
    }
    case Load::Flat:
    case Load::Logs: {
        // A flat deck with rails and stakes along its sides and a headboard
        // behind the cab, carrying crates or a stack of logs.
        b.Box(cargo_paint, 0, deck, load_z, W - 0.04, 0.14, load_l, {.bevel = 0.03});
        for (int side : {-1, 1}) b.Box(kTrim, side * (W / 2 - 0.03), deck - 0.04, load_z, 0.06, 0.12, load_l);
        const int stakes = 4;
        for (int i = 0; i < stakes; ++i) {
            const double z = load_back + 0.2 + i * (load_l - 0.4) / (stakes - 1);
            for (int side : {-1, 1})
                b.Box(cargo_paint, side * (W / 2 - 0.06), deck + 0.4, z, 0.08, 0.7, 0.08);
        }
        b.Box(kTrim, 0, deck + 0.45, load_front - 0.04, W - 0.04, 0.8, 0.08, {.bevel = 0.02});
        for (int i = 0; i < 3; ++i)
            b.Box(kChrome, 0, deck + 0.2 + 0.25 * i, load_front - 0.085, W - 0.16, 0.04, 0.02);
        if (s.load == Load::Logs) {
            const double d = 0.44, log_l = load_l - 0.5, z = load_z - 0.05;
            const double rows[][2] = {{-1.5, 0}, {-0.5, 0}, {0.5, 0}, {1.5, 0}, {-1, 1}, {0, 1}, {1, 1}, {-0.5, 2}, {0.5, 2}};
            for (const auto& [across, up] : rows) {
                const double lx = across * d * 0.98, lh = deck + 0.07 + d / 2 + up * d * 0.86;
                b.AlongZ(kBark, lx, lh, z, d, log_l);
                for (int end : {-1, 1}) b.AlongZ(kLogEnd, lx, lh, z + end * (log_l / 2), d * 0.86, 0.02);
            }
        } else {
            b.Box(kWood, 0, deck + 0.5, load_z + load_l * 0.15, 1.3, 0.9, 1.4, {.bevel = 0.03});
            b.Box(kWood, 0.1, deck + 0.35, load_z - load_l * 0.22, 1.1, 0.6, 1.0, {.bevel = 0.03});
            b.Box(kAmber, 0, deck + 0.95, load_z + load_l * 0.15, W - 0.1, 0.02, 0.08);  // the crate's strap
        }
        break;
    }
    case Load::Box: {
        const double box_w = W, box_h = H - deck - 0.05;
        b.Box(cargo_paint, 0, deck + box_h / 2, load_z, box_w, box_h, load_l, {.bevel = 0.06});
        for (int side : {-1, 1}) {
            b.Box(paint, side * (box_w / 2 + 0.005), deck + box_h * 0.6, load_z, 0.02, 0.22, load_l - 0.3);
            for (int i = 0; i < 3; ++i)  // marker lamps along the foot of the box
                b.Box(kAmber, side * (box_w / 2 + 0.005), deck + 0.12, load_back + 0.3 + i * (load_l - 0.6) / 2, 0.02,
                      0.06, 0.1);
        }
        for (int side : {-1, 1})  // corner posts
            for (int end : {-1, 1})
                b.Box(Shade(cargo_paint, 0.85), side * (box_w / 2 - 0.03), deck + box_h / 2, load_z + end * (load_l / 2 - 0.03),
                      0.08, box_h - 0.04, 0.08);
        // The rear doors: the seam between them, their locking bars and hinges.
        b.Box(kDark, 0, deck + box_h / 2, load_back - 0.003, 0.025, box_h - 0.16, 0.02);
        for (int side : {-1, 1}) {
            b.Box(kChrome, side * 0.35, deck + box_h / 2, load_back - 0.01, 0.04, box_h - 0.3, 0.03);
            for (int i = 0; i < 3; ++i)
                b.Box(kTrim, side * (box_w / 2 - 0.12), deck + 0.3 + i * (box_h - 0.6) / 2, load_back - 0.01, 0.12, 0.06, 0.03);
        }
        b.Box(kTrim, 0, deck - 0.02, load_z, box_w + 0.02, 0.08, load_l + 0.02);
        cargo = Collider("Cargo", nullptr, false, V(0, Builder::H(deck + box_h / 2), load_z), V(box_w, box_h, load_l));
        break;
    }
    case Load::Tank: {
        const double radius = std::min(W / 2 - 0.08, (H - deck - 0.1) / 2);
        const double centre = deck + radius;
        b.AlongZ(cargo_paint, 0, centre, load_z, radius * 2, load_l - radius * 0.6);
        for (int end : {-1, 1})
            b.Part("sphere", cargo_paint, 0, centre, load_z + end * (load_l / 2 - radius * 0.3), radius * 2, radius * 2,
                   radius * 0.6);
        for (double at : {-0.3, 0.0, 0.3}) b.AlongZ(kChrome, 0, centre, load_z + at * load_l, radius * 2 + 0.04, 0.1);
        b.Box(kDark, 0, centre + radius + 0.02, load_z, 0.5, 0.04, load_l * 0.6);
        for (double at : {-0.2, 0.2}) {  // hatches on top, saddles below
            b.Upright(kTrim, 0, centre + radius - 0.05, load_z + at * load_l, 0.4, 0.12);
            b.Box(kDark, 0, deck - 0.02, load_z + at * load_l * 1.6, W - 0.5, 0.2, 0.25);
        }
        // A ladder up the back, and the outlet valve below it.
        for (int side : {-1, 1}) b.Box(kTrim, side * 0.22, centre, load_back - 0.02, 0.04, radius * 2, 0.04);
        for (int i = 0; i < 5; ++i)
            b.Box(kTrim, 0, centre - radius + 0.2 + i * (radius * 2 - 0.3) / 4, load_back - 0.02, 0.44, 0.03, 0.03);
        b.AlongZ(kChrome, 0.5, deck - 0.05, load_back + 0.15, 0.16, 0.3);
        cargo = Collider("Cargo", nullptr, false, V(0, Builder::H(centre), load_z), V(radius * 2, radius * 2, load_l));
        break;
    }
    case Load::Dump: {
        // An open tipper body whose ends lean out, ribbed sides, a front wall
        // standing over the cab's back, the load heaped inside, and the ram
        // that tips it.
        const double side_h = std::min(1.2, H - deck - 0.3);
        b.Box(cargo_paint, 0, deck + side_h / 2, load_z, W - 0.04, side_h + 0.14, load_l - 0.1,
              {.bevel = 0.04, .top_length = (load_l - 0.02) / (load_l - 0.1)});
        for (int side : {-1, 1}) {
            for (double at : {-0.33, 0.0, 0.33})
                b.Box(kDark, side * (W / 2 - 0.01), deck + side_h / 2, load_z + at * load_l, 0.04, side_h - 0.1, 0.1);
            b.Box(Shade(cargo_paint, 0.8), side * (W / 2 - 0.01), deck + side_h + 0.05, load_z, 0.08, 0.08, load_l - 0.04);
        }
        b.Box(cargo_paint, 0, deck + side_h / 2 + 0.15, load_front - 0.06, W - 0.04, side_h + 0.3, 0.12, {.bevel = 0.03});
        b.Box(kStone, 0, deck + side_h + 0.02, load_z, W - 0.24, 0.12, load_l - 0.3);
        b.Part("sphere", kStone, 0, deck + side_h + 0.02, load_z - 0.1, W - 0.5, 0.5, load_l * 0.65);
        b.Upright(kChrome, 0, frame_h, load_front - 0.3, 0.14, deck - frame_h);
        b.AlongX(kTrim, 0, deck - 0.02, load_back + 0.12, 0.12, W - 0.6);  // the tipping hinge
        cargo = Collider("Cargo", nullptr, false, V(0, Builder::H(deck + side_h / 2), load_z),
                         V(W - 0.04, side_h, load_l));
        break;
    }
    case Load::None:
        break;
    }
    // Mudguards over the rear wheels (a pickup's bed has its own arches).
    if (!pickup)
        for (int side : {-1, 1}) b.Arc(kDark, side * x, s.rear, zr, s.rear + 0.1, tyre + 0.12, 0.05, -85, 70, 7);

    // Lamps on the back, at the frame's height.
    const double lamp_z = -L / 2 + 0.01, lamp_h = r + 0.32;
    for (int side : {-1, 1}) {
        l.brake.push_back(b.Light(root, side < 0 ? "BrakeLightL" : "BrakeLightR", kBrakeOff, side * (W / 2 - 0.18),
                                  lamp_h, lamp_z, 0.26, 0.16, 0.04));
        l.reverse.push_back(b.Light(root, side < 0 ? "ReverseLightL" : "ReverseLightR", kReverseOff,
                                    side * (W / 2 - 0.44), lamp_h, lamp_z, 0.16, 0.16, 0.04));
    }

    colliders.push_back(Collider("Cabin", nullptr, false, V(0, Builder::H((cab_base + cab_top) / 2), cab_z),
                                 V(cab_w, cab_top - cab_base, cab_l)));
    if (!cargo.is_null()) colliders.push_back(cargo);
    colliders.push_back(Collider("CarFront", "CarFront", true, V(0, Builder::H(r + 0.35), L / 2 - 0.2),
                                 V(0.8 * W, 0.5, 0.3)));
    colliders.push_back(Collider("CarBack", "CarBack", true, V(0, Builder::H(r + 0.35), -L / 2 + 0.2),
                                 V(0.8 * W, 0.5, 0.3)));
}

// ---------------------------------------------------------------- the prefab

Json Tuning(const VehicleRow& s, const Layout& l) {
    const bool tractor = s.kind == Kind::Tractor;
    Json t;
    t["mass"] = R(s.mass);
    // Tractors carry their weight over the big rear wheels.
    // A truck's load sits high enough to roll it in a turn, low enough that its
    // tyres slide before it tips; a tractor's weight sits low, over its big rear wheels.
    t["centerOfMass"] = tractor ? V(0, -0.3, -0.08 * s.length) : V(0, -0.1, 0);
    t["maxMotorForce"] = R(s.power);
    t["topSpeed"] = R(s.top);
    t["reverseTopSpeed"] = tractor ? 10 : 15;
    // Brakes in proportion to the mass, so that every vehicle stops alike.
    t["maxBrakeForce"] = R(s.mass * (tractor ? 8.0 : 7.5));
    t["handbrakeForce"] = R(s.mass * 5.0);
    t["idleBrakeForce"] = R(s.mass * 0.5);
    t["maxSteerAngle"] = tractor ? 40 : 35;
    t["highSpeedSteerAngle"] = tractor ? 20 : 8;
    t["steerSpeed"] = 90;
    t["wheels"] = l.wheels;
    t["wheelRadius"] = R(s.front);
    t["suspensionRestLength"] = R(kRestLength);
    t["suspensionStiffness"] = 30;
    t["suspensionDamping"] = 4;
    t["suspensionCompression"] = 2.5;
    t["frictionSlip"] = R(s.grip);
    t["rollInfluence"] = 1;  // the sideways tyre force rolls the body as it would
    return t;
}

// What turns the wheels and switches the lights.
Json Visuals(const Layout& l) {
    return Json{{"type", "VehicleVisuals"},
                {"fields",
                 {{"wheels", l.wheel_refs},
                  {"brakeLights", l.brake},
                  {"reverseLights", l.reverse},
                  {"brakeLightOff", kBrakeOff},
                  {"brakeLightOn", kBrakeOn},
                  {"reverseLightOff", kReverseOff},
                  {"reverseLightOn", kReverseOn}}}};
}

Json Prefab(const VehicleRow& s) {
    Builder b(s);
    Json root;
    root["name"] = s.file;
    root["tag"] = "Player";
    root["id"] = 1;
    Layout l;
    Json colliders = Json::array();
    Json visuals;  // children are added to `visuals` first, then moved under the root
    if (s.kind == Kind::Tractor)
        TractorBody(b, visuals, l, colliders);
    else
        TruckBody(b, visuals, l, colliders);

    const bool tractor = s.kind == Kind::Tractor;
    const double fr = s.front;
    // The chassis collider: the one collider tagged "Player".
    Json chassis = tractor ? Json{{"size", V(s.width, 1, s.length)}, {"center", V(0, Builder::H(fr + 0.55), 0)}}
                           : Json{{"size", V(s.width, 1, s.length)},
                                  {"center", V(0, Builder::H(std::max(s.front, s.rear) + 0.5), 0)}};
    root["components"] = Json::array(
        {Json{{"type", "Rigidbody"}, {"fields", {{"drag", 0.05}, {"angularDrag", 0.05}}}},
         Json{{"type", "BoxCollider"}, {"fields", chassis}},
         Json{{"type", "DriveController"}, {"fields", {{"tuning", Tuning(s, l)}}}},
         Visuals(l),
         // The engine pitched by speed and the reversing beep; the pitches are the component's.
         Json{{"type", "EngineSound"}, {"fields", {{"engineClip", kEngineClip}, {"reverseClip", kReverseClip}}}},
         // The level's crash and finish detection rides on every vehicle a level can spawn.
         Json{{"type", "GameOverCollider"}}});
    root["children"] = colliders;
    root["children"].push_back(b.Body());
    for (auto& c : visuals["children"]) root["children"].push_back(c);
    return Json{{"format", 1}, {"objects", Json::array({root})}};
}

// ---------------------------------------------------------------- writing

// JSON with short arrays and small objects on one line, so the files read (and diff) well.
void Write(std::string& out, const Json& j, int indent) {
    const std::string flat = j.dump();
    if (!j.is_structured() || flat.size() + indent < 100) {
        // Spaces after separators, outside of strings.
        bool in_string = false;
        for (size_t i = 0; i < flat.size(); ++i) {
            const char c = flat[i];
            out += c;
            if (c == '"' && (i == 0 || flat[i - 1] != '\\')) in_string = !in_string;
            if (!in_string && (c == ',' || c == ':')) out += ' ';
        }
        return;
    }
    const std::string pad(indent + 2, ' ');
    const bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    size_t n = 0;
    for (auto it = j.begin(); it != j.end(); ++it) {
        out += pad;
        if (object) out += Json(it.key()).dump() + ": ";
        Write(out, *it, indent + 2);
        out += ++n < j.size() ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (object ? "}" : "]");
}

std::string KindName(const VehicleRow& s) {
    static const char* const kinds[] = {"tractor", "cab-over truck", "long-hood truck"};
    static const char* const loads[] = {"", "", " flatbed", " with a box", " with a tank", " with a tipper", " flatbed with logs"};
    if (s.load == Load::Pickup) return "pickup";
    return std::string(kinds[static_cast<int>(s.kind)]) + loads[static_cast<int>(s.load)];
}

void Table() {
    std::printf("| prefab | name | kind | colours | length x width x height | mass | power | top speed | grip | wheels front/rear | price | videos |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    auto row = [](const VehicleRow& s) {
        const std::string colours = *s.loadColour && std::string(s.loadColour) != s.colour
                                        ? std::string(s.colour) + " / " + s.loadColour
                                        : std::string(s.colour);
        std::printf("| %s | %s | %s | %s | %.1f x %.1f x %.2f m | %.0f kg | %.0f N | %.0f km/h | %.2f | %.2f / %.2f m | %d | %d |\n",
                    s.file, s.name, KindName(s).c_str(), colours.c_str(), s.length, s.width, s.height, s.mass, s.power, s.top,
                    s.grip, s.front, s.rear, s.price, s.videos);
    };
    for (const VehicleRow& s : kTractors) row(s);
    for (const VehicleRow& s : kTrucks) row(s);
}

// The spawner's vehicles, which levelgen writes into every level: the
// tractors' prefabs in the tractor page's order, the trucks' in the truck page's.
Json FleetList() {
    Json vehicles = Json::array(), trucks = Json::array();
    for (const VehicleRow& s : kTractors) vehicles.push_back(std::string("prefabs/") + s.file + ".json");
    for (const VehicleRow& s : kTrucks) trucks.push_back(std::string("prefabs/") + s.file + ".json");
    return Json{{"note", "The spawner's vehicles: the six tractors in the tractor page's order, then the ten trucks "
                         "in the truck page's order, that tools/vehiclegen makes. Written by `vehiclegen --fleet`."},
                {"vehicles", vehicles},
                {"trucks", trucks}};
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "vehiclegen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the drive demo's vehicles

// The drive demo's truck and tractor are tuned by hand (their physics pins the
// demo's golden run); the generator only dresses them. Sizes and colours of
// their bodies, the wheels' places and radii come from each prefab's tuning.
constexpr VehicleRow kDemoTruck = {"Truck", "", Kind::CabOver, Load::Box, "#2F6DB5", "#F4F4F0", 6.4f, 2.4f, 3.0f,
                                   4000, 12000, 85, 0.85f, 0.5f, 0.5f, 0, 0};
constexpr VehicleRow kDemoTractor = {"Tractor", "", Kind::Tractor, Load::None, "#C8322B", "", 3.6f, 2.26f, 3.0f,
                                     3000, 9000, 38, 0.7f, 0.45f, 0.75f, 0, 0};

// Rewrites the prefab in `text` with a fresh body for `row`: the root's
// components and every child holding a collider are kept as they are, every
// other child is made anew. Running it on its
// own output changes nothing. False with the reason when the file is not a
// vehicle prefab.
bool Dress(const std::string& text, VehicleRow row, std::string& out, std::string& error) {
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty()) {
        error = "not a prefab (no objects)";
        return false;
    }
    const Json& old = doc["objects"][0];
    const Json* tuning = nullptr;
    if (old.contains("components") && old["components"].is_array())
        for (const Json& c : old["components"])
            if (c.value("type", "") == "DriveController" && c.contains("fields") && c["fields"].contains("tuning"))
                tuning = &c["fields"]["tuning"];
    if (!tuning || !tuning->contains("wheels") || (*tuning)["wheels"].size() != 4) {
        error = "no DriveController with four wheels";
        return false;
    }
    // The wheels in the tuning's order: front left, front right, rear left, rear right.
    const Json& wheels = (*tuning)["wheels"];
    auto radius = [&](int i) { return wheels[i].value("radius", tuning->value("wheelRadius", 0.5)); };
    auto at = [&](int i, int axis) { return wheels[i]["position"][axis].get<double>(); };
    row.front = static_cast<float>(radius(0));
    row.rear = static_cast<float>(radius(2));
    Builder b(row);
    b.axles = Builder::Axles{at(1, 0), at(1, 2), at(3, 0), at(3, 2)};
    // The ground under the settled wheels, as the body's parts measure from it.
    double ground = 0;
    for (int i = 0; i < 4; ++i) ground += (at(i, 1) - radius(i) - kMountAboveCentre) / 4;
    const double lift = ground - kGround;

    Layout l;
    Json colliders = Json::array(), visuals;
    if (row.kind == Kind::Tractor) TractorBody(b, visuals, l, colliders);
    else TruckBody(b, visuals, l, colliders);

    Json root;
    root["name"] = old.value("name", row.file);
    if (old.contains("tag")) root["tag"] = old["tag"];
    root["id"] = 1;
    // No VehicleVisuals: the demo's wheels and lamps stand still, so that
    // nothing but the body's looks differs from the tuned prefab.
    root["components"] = old["components"];
    root["children"] = Json::array();
    for (const Json& child : old.value("children", Json::array())) {
        bool solid = false;
        for (const Json& c : child.value("components", Json::array())) solid |= c.value("type", "") == "BoxCollider";
        if (solid) root["children"].push_back(child);
    }
    Json body = b.Body();
    if (std::fabs(lift) > 0.0005) body["transform"] = Json{{"position", V(0, lift, 0)}};
    root["children"].push_back(body);
    for (Json c : visuals["children"]) {
        Json& p = c["transform"]["position"];
        p[1] = R(p[1].get<double>() + lift);
        root["children"].push_back(c);
    }
    Json prefab = doc;
    prefab["objects"] = Json::array({root});
    out.clear();
    Write(out, prefab, 0);
    out += "\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool fleet = argc == 3 && std::string(argv[1]) == "--fleet";
    const bool demo = argc == 3 && std::string(argv[1]) == "--demo";
    if (argc != 2 && !fleet && !demo) {
        std::fprintf(stderr, "usage: vehiclegen OUT_DIR | --fleet FILE | --table | --demo PREFAB_DIR\n");
        return 2;
    }
    if (demo) {
        for (const VehicleRow* row : {&kDemoTruck, &kDemoTractor}) {
            const std::string path = std::string(argv[2]) + "/" + row->file + ".json";
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string out, error;
            if (!in.good() && !in.eof()) error = "cannot read it";
            if (!error.empty() || !Dress(text, *row, out, error)) {
                std::fprintf(stderr, "vehiclegen: %s: %s\n", path.c_str(), error.c_str());
                return 1;
            }
            if (!WriteFile(path, out)) return 1;
        }
        return 0;
    }
    if (fleet) {
        std::string text;
        Write(text, FleetList(), 0);
        return WriteFile(argv[2], text + "\n") ? 0 : 1;
    }
    if (std::string(argv[1]) == "--table") {
        Table();
        return 0;
    }
    std::vector<const VehicleRow*> all;
    for (const VehicleRow& s : kTractors) all.push_back(&s);
    for (const VehicleRow& s : kTrucks) all.push_back(&s);
    for (const VehicleRow* s : all) {
        std::string text;
        Write(text, Prefab(*s), 0);
        text += "\n";
        if (!WriteFile(std::string(argv[1]) + "/" + s->file + ".json", text)) return 1;
    }
    return 0;
}
