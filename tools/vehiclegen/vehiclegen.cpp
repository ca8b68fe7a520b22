// Makes the garage's vehicle prefabs from the table in fleet_table.h: six
// tractors and ten trucks. The rest of the tuning and the whole body follow
// from each row's kind, load and size.
//
//   vehiclegen OUT_DIR        writes OUT_DIR/Tractor0.json .. Tractor5.json, Truck0.json .. Truck9.json
//   vehiclegen --fleet FILE   writes the spawner's lists of the tractors' and the trucks' prefabs (content/levels/fleet.json)
//   vehiclegen --table        prints the table (with the pages' prices and video counters) as Markdown
//
// The output depends on nothing but this folder, so the committed prefabs can
// be checked against a fresh run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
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

const char* kChrome = "builtin:chrome";
const char* kGlass = "builtin:glass";
const char* kDark = "builtin:dark";
const char* kWheelColours = "builtin:vertexcolor";
const char* kHeadlight = "materials/headlight.json";
const char* kBrakeOff = "materials/brake_off.json";
const char* kBrakeOn = "materials/brake_on.json";
const char* kReverseOff = "materials/reverse_off.json";
const char* kReverseOn = "materials/reverse_on.json";
const char* kEngineClip = "audio/Engine.wav";
const char* kReverseClip = "audio/Reverse.wav";

// Builds one prefab: objects under the root, with ids for the references.
class Builder {
public:
    explicit Builder(const VehicleRow& s) : s_(s), body_(std::string("builtin:") + s.colour) {}

    const VehicleRow& row() const { return s_; }
    const std::string& body() const { return body_; }

    // y of a height above the settled ground.
    static float H(float above_ground) { return above_ground + kGround; }

    // A shape drawn with one material; `h` is the height of its centre above the ground.
    Json& Part(Json& parent, const char* name, const char* mesh, const std::string& material, double x, double h,
               double z, double sx, double sy, double sz, Json rotation = nullptr) {
        Json o;
        o["name"] = name;
        Json t;
        t["position"] = V(x, H(static_cast<float>(h)), z);
        if (!rotation.is_null()) t["rotation"] = rotation;
        t["scale"] = V(sx, sy, sz);
        o["transform"] = t;
        o["components"] = Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", std::string("builtin:") + mesh}}}},
                                        Json{{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}}}}});
        return Add(parent, std::move(o));
    }
    Json& Box(Json& parent, const char* name, const std::string& material, double x, double h, double z, double sx,
              double sy, double sz) {
        return Part(parent, name, "box", material, x, h, z, sx, sy, sz);
    }
    Json& Rounded(Json& parent, const char* name, const std::string& material, double x, double h, double z,
                  double sx, double sy, double sz) {
        return Part(parent, name, "roundedbox", material, x, h, z, sx, sy, sz);
    }
    // An upright cylinder `height` tall from its base at `base` above the ground.
    Json& Stack(Json& parent, const char* name, double x, double base, double z, double radius, double height) {
        return Part(parent, name, "cylinder", kChrome, x, base + height / 2, z, radius * 2, height / 2, radius * 2);
    }

    // A light whose renderer the visuals switch; returns its reference.
    Json Light(Json& parent, const char* name, const char* material, double x, double h, double z, double sx,
               double sy, double sz) {
        Json& o = Box(parent, name, material, x, h, z, sx, sy, sz);
        return Json{{"object", Id(o)}, {"component", "MeshRenderer"}};
    }

    // A wheel: a pivot at the wheel's centre that the visuals move, with the
    // wheel's one mesh (tread, sidewalls, rim and hub in vertex colours) on it.
    Json Wheel(Json& parent, int index, double x, double mount_y, double z, double radius, double width,
               const char* mesh) {
        Json w;
        w["name"] = "Wheel" + std::to_string(index);
        w["transform"] = Json{{"position", V(x, mount_y - kMountAboveCentre, z)}};
        Json& pivot = Add(parent, std::move(w));
        const Json axle = V(0, 0, 90);  // the wheel's width along the axle (x)
        PartAt(pivot, "Tyre", mesh, kWheelColours, V(0, 0, 0), V(radius * 2, width / 2, radius * 2), axle);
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
    void PartAt(Json& parent, const char* name, const char* mesh, const char* material, Json position, Json scale,
                Json rotation) {
        Json o;
        o["name"] = name;
        Json t;
        t["position"] = std::move(position);
        if (!rotation.is_null()) t["rotation"] = std::move(rotation);
        t["scale"] = std::move(scale);
        o["transform"] = t;
        o["components"] = Json::array({Json{{"type", "MeshFilter"}, {"fields", {{"mesh", std::string("builtin:") + mesh}}}},
                                        Json{{"type", "MeshRenderer"}, {"fields", {{"materials", {material}}}}}});
        Add(parent, std::move(o));
    }

    const VehicleRow& s_;
    std::string body_;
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

// ---------------------------------------------------------------- tractor

void TractorBody(Builder& b, Json& root, Layout& l, Json& colliders) {
    const VehicleRow& s = b.row();
    const double L = s.length, W = s.width, fr = s.front, rr = s.rear;
    const double tyre_rear = 0.22 + 0.32 * rr, tyre_front = 0.26;
    const double zr = -L / 2 + rr + 0.05, zf = L / 2 - fr - 0.05;
    const double xr = W / 2 - tyre_rear / 2, xf = W / 2 - 0.2 - tyre_front / 2;
    Wheels(b, root, l, xf, zf, xr, zr, tyre_front, tyre_rear);

    const std::string& paint = b.body();
    // The hood runs from the cab to the front, over a dark frame and a front weight.
    const double hood_w = std::min(1.05, 0.52 * W), hood_base = fr + 0.12, hood_h = 0.72;
    const double cab_l = 1.3, cab_z = zr + 0.2, cab_front = cab_z + cab_l / 2;
    const double hood_back = cab_front - 0.05, hood_front = L / 2 - 0.08;
    b.Box(root, "Frame", kDark, 0, fr + 0.02, (hood_front + zr) / 2, 0.7, 0.32, hood_front - zr);
    b.Box(root, "Weight", kDark, 0, fr * 0.8, L / 2 - 0.16, hood_w + 0.1, 0.34, 0.3);
    b.Rounded(root, "Hood", paint, 0, hood_base + hood_h / 2, (hood_back + hood_front) / 2, hood_w, hood_h,
              hood_front - hood_back);
    b.Box(root, "Grille", kChrome, 0, hood_base + hood_h * 0.45, hood_front + 0.02, hood_w * 0.72, hood_h * 0.6, 0.05);
    for (int side : {-1, 1})
        b.Box(root, side < 0 ? "HeadlightL" : "HeadlightR", kHeadlight, side * hood_w * 0.36,
              hood_base + hood_h * 0.85, hood_front + 0.03, 0.16, 0.1, 0.04);

    // The cab over the rear axle: a body-coloured tub between the wheels, the
    // glass box above the fenders, posts and a roof.
    const double floor = rr + 0.1, glass_base = floor + 0.3, roof = s.height;
    const double cab_w = std::min(0.86 * W, W - 0.2), tub_w = W - 2 * tyre_rear - 0.06;
    b.Rounded(root, "Tub", paint, 0, (fr + glass_base) / 2, cab_z, tub_w, glass_base - fr, cab_l);
    b.Box(root, "CabFloor", paint, 0, glass_base - 0.05, cab_z, cab_w, 0.1, cab_l);
    b.Box(root, "Cab", kGlass, 0, (glass_base + roof - 0.12) / 2, cab_z, cab_w - 0.06, roof - 0.12 - glass_base,
          cab_l - 0.06);
    const char* posts[] = {"PostFL", "PostFR", "PostBL", "PostBR"};
    int p = 0;
    for (int front : {1, -1})
        for (int side : {-1, 1})
            b.Box(root, posts[p++], paint, side * (cab_w / 2 - 0.04), (glass_base + roof) / 2,
                  cab_z + front * (cab_l / 2 - 0.04), 0.09, roof - glass_base, 0.09);
    b.Rounded(root, "Roof", paint, 0, roof - 0.07, cab_z, cab_w + 0.14, 0.14, cab_l + 0.2);

    // Mudguards over the big wheels, in the body colour.
    for (int side : {-1, 1})
        b.Rounded(root, side < 0 ? "FenderL" : "FenderR", paint, side * xr, 2 * rr + 0.07, zr, tyre_rear + 0.1, 0.1,
                  2 * rr * 0.95);
    // The exhaust stack, chrome, on the hood in front of the cab.
    b.Stack(root, "Exhaust", hood_w * 0.3, hood_base + hood_h, hood_back - 0.22, 0.065, roof - 0.1 - hood_base - hood_h);
    b.Box(root, "Hitch", kDark, 0, rr * 0.55, -L / 2 + 0.12, 0.5, 0.18, 0.24);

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

void TruckBody(Builder& b, Json& root, Layout& l, Json& colliders) {
    const VehicleRow& s = b.row();
    const double L = s.length, W = s.width, H = s.height, r = std::max(s.front, s.rear);
    const double tyre = W < 2.2 ? 0.26 : 0.34;
    const bool cab_over = s.kind == Kind::CabOver;
    const bool pickup = s.load == Load::Pickup;
    const double zf = cab_over ? L / 2 - 1.15 : L / 2 - (pickup ? 0.85 : 1.05), zr = -L / 2 + (pickup ? 1.0 : 1.35);
    const double x = W / 2 - tyre / 2 - 0.04;
    Wheels(b, root, l, x, zf, x, zr, tyre, tyre);

    const std::string& paint = b.body();
    const std::string cargo_paint = std::string("builtin:") + s.loadColour;
    const double front = L / 2 - 0.06, frame_h = r + 0.2;
    b.Box(root, "Frame", kDark, 0, frame_h, 0, W - 0.7, 0.3, L - 0.2);
    b.Box(root, "Bumper", kChrome, 0, r + 0.1, front, W, 0.26, 0.18);
    b.Box(root, "RearBumper", kDark, 0, r + 0.05, -L / 2 + 0.06, W - 0.1, 0.2, 0.12);

    // The cab (and, for the long-hood kind, the hood in front of it); the
    // glass takes the upper part of the cab, the hood stays below it.
    const double cab_l = cab_over ? 1.9 : (pickup ? 1.5 : 1.6), cab_base = r + 0.25, cab_top = std::min(H, 3.0);
    const double glass_h = std::min(0.72, 0.4 * (cab_top - cab_base)), glass_y = cab_top - 0.2 - glass_h / 2;
    const double hood_l = cab_over ? 0.0 : (pickup ? 1.35 : 1.75);
    const double cab_front = front - hood_l, cab_z = cab_front - cab_l / 2, cab_back = cab_front - cab_l;
    const double cab_w = W - 0.06;
    b.Rounded(root, "CabBody", paint, 0, (cab_base + cab_top) / 2, cab_z, cab_w, cab_top - cab_base, cab_l);
    b.Box(root, "Windscreen", kGlass, 0, glass_y, cab_front + 0.01, cab_w - 0.3, glass_h, 0.05);
    for (int side : {-1, 1})
        b.Box(root, side < 0 ? "WindowL" : "WindowR", kGlass, side * (cab_w / 2 + 0.01), glass_y - 0.03,
              cab_z + 0.15, 0.05, glass_h * 0.85, cab_l * 0.45);
    b.Rounded(root, "Visor", paint, 0, cab_top - 0.08, cab_z + 0.05, cab_w + 0.04, 0.16, cab_l + 0.06);
    for (int side : {-1, 1})
        b.Box(root, side < 0 ? "MirrorL" : "MirrorR", kDark, side * (cab_w / 2 + 0.12), glass_y - 0.15,
              cab_front - 0.1, 0.06, 0.4, 0.14);
    double grille_base;
    if (cab_over) {
        grille_base = r + 0.3;
        b.Box(root, "Grille", kChrome, 0, grille_base + 0.3, front + 0.01, W * 0.55, 0.5, 0.05);
        b.Stack(root, "Exhaust", cab_w / 2 - 0.15, frame_h, cab_back - 0.15, 0.08, H - frame_h + 0.15);
    } else {
        const double hood_base = r + 0.25, hood_top = glass_y - glass_h / 2 - 0.05, hood_w = W - (pickup ? 0.3 : 0.5);
        b.Rounded(root, "Hood", paint, 0, (hood_base + hood_top) / 2, cab_front + hood_l / 2, hood_w,
                  hood_top - hood_base, hood_l);
        grille_base = hood_base;
        b.Box(root, "Grille", kChrome, 0, (hood_base + hood_top) / 2, front + 0.01, hood_w - 0.35,
              (hood_top - hood_base) * 0.8, 0.05);
        for (int side : {-1, 1}) {
            b.Rounded(root, side < 0 ? "FenderL" : "FenderR", paint, side * x, 2 * s.front + 0.08, zf, tyre + 0.14,
                      0.12, 2 * s.front * 1.1);
            // Work trucks carry their exhausts up behind the cab; a pickup's stays under the body.
            if (!pickup)
                b.Stack(root, side < 0 ? "ExhaustL" : "ExhaustR", side * (cab_w / 2 - 0.12), frame_h, cab_back - 0.14,
                        0.08, H - frame_h + 0.2);
        }
    }
    for (int side : {-1, 1})
        b.Box(root, side < 0 ? "HeadlightL" : "HeadlightR", kHeadlight, side * (W / 2 - 0.28), grille_base + 0.12,
              front + 0.03, 0.3, 0.16, 0.04);

    // The load behind the cab.
    const double load_front = cab_back - (pickup ? 0.05 : 0.25), load_back = -L / 2 + 0.06;
    const double load_l = load_front - load_back, load_z = (load_front + load_back) / 2;
    const double deck = frame_h + 0.2;
    Json cargo = nullptr;
    switch (s.load) {
    case Load::Pickup: {
        // A short bed in the body colour, its sides level with the hood.
        const double side_h = 0.45;
        b.Box(root, "Deck", kDark, 0, deck, load_z, W - 0.1, 0.1, load_l);
        for (int side : {-1, 1})
            b.Rounded(root, side < 0 ? "BedSideL" : "BedSideR", paint, side * (W / 2 - 0.06), deck + side_h / 2,
                      load_z, 0.12, side_h, load_l);
        b.Box(root, "Tailgate", paint, 0, deck + side_h / 2, load_back + 0.05, W - 0.1, side_h, 0.1);
        b.Box(root, "Crate", "builtin:#A8865C", 0.2, deck + 0.3, load_z + 0.2, 0.7, 0.5, 0.7);
        break;
    }
    case Load::Flat: {
        // A flat deck with stakes along its sides and a crate strapped on.
        b.Box(root, "Deck", cargo_paint, 0, deck, load_z, W - 0.04, 0.14, load_l);
        const int stakes = 4;
        for (int i = 0; i < stakes; ++i) {
            const double z = load_back + 0.2 + i * (load_l - 0.4) / (stakes - 1);
            for (int side : {-1, 1})
                b.Box(root, side < 0 ? "StakeL" : "StakeR", cargo_paint, side * (W / 2 - 0.06), deck + 0.4, z, 0.08,
                      0.7, 0.08);
        }
        b.Box(root, "Headboard", kChrome, 0, deck + 0.45, load_front - 0.04, W - 0.04, 0.8, 0.08);
        b.Box(root, "Crate", "builtin:#A8865C", 0, deck + 0.5, load_z + load_l * 0.15, 1.3, 0.9, 1.4);
        break;
    }
    case Load::Box: {
        const double box_w = W, box_h = H - deck - 0.05;
        b.Rounded(root, "Box", cargo_paint, 0, deck + box_h / 2, load_z, box_w, box_h, load_l);
        for (int side : {-1, 1})
            b.Box(root, side < 0 ? "StripeL" : "StripeR", paint, side * (box_w / 2 + 0.005), deck + box_h * 0.6,
                  load_z, 0.02, 0.22, load_l - 0.3);
        b.Box(root, "BoxRail", kChrome, 0, deck - 0.02, load_z, box_w + 0.02, 0.08, load_l + 0.02);
        cargo = Collider("Cargo", nullptr, false, V(0, Builder::H(deck + box_h / 2), load_z), V(box_w, box_h, load_l));
        break;
    }
    case Load::Tank: {
        const double radius = std::min(W / 2 - 0.08, (H - deck - 0.1) / 2);
        const double centre = deck + radius;
        const Json along = V(90, 0, 0);  // the cylinder's length along the vehicle (z)
        b.Part(root, "Tank", "cylinder", cargo_paint, 0, centre, load_z, radius * 2, load_l / 2 - radius * 0.3,
               radius * 2, along);
        for (int end : {-1, 1})
            b.Part(root, end < 0 ? "TankEndB" : "TankEndF", "sphere", cargo_paint, 0, centre,
                   load_z + end * (load_l / 2 - radius * 0.3), radius * 2, radius * 2, radius * 0.6);
        for (double at : {-0.3, 0.3})
            b.Part(root, "Band", "cylinder", kChrome, 0, centre, load_z + at * load_l, radius * 2 + 0.04, 0.05,
                   radius * 2 + 0.04, along);
        b.Box(root, "Walkway", kDark, 0, centre + radius + 0.02, load_z, 0.5, 0.04, load_l * 0.6);
        cargo = Collider("Cargo", nullptr, false, V(0, Builder::H(centre), load_z), V(radius * 2, radius * 2, load_l));
        break;
    }
    case Load::Dump: {
        // An open tipper body: floor, high sides with ribs, a front wall over the cab's back.
        const double side_h = std::min(1.2, H - deck - 0.3);
        b.Box(root, "TipperFloor", cargo_paint, 0, deck, load_z, W - 0.04, 0.14, load_l);
        for (int side : {-1, 1}) {
            b.Box(root, side < 0 ? "TipperSideL" : "TipperSideR", cargo_paint, side * (W / 2 - 0.06),
                  deck + side_h / 2, load_z, 0.12, side_h, load_l);
            for (double at : {-0.33, 0.0, 0.33})
                b.Box(root, side < 0 ? "RibL" : "RibR", kDark, side * (W / 2 + 0.01), deck + side_h / 2,
                      load_z + at * load_l, 0.04, side_h - 0.1, 0.1);
        }
        b.Box(root, "TipperFront", cargo_paint, 0, deck + side_h / 2 + 0.1, load_front - 0.06, W - 0.04,
              side_h + 0.2, 0.12);
        b.Box(root, "Tailgate", cargo_paint, 0, deck + side_h / 2, load_back + 0.06, W - 0.04, side_h, 0.12);
        cargo = Collider("Cargo", nullptr, false, V(0, Builder::H(deck + side_h / 2), load_z),
                         V(W - 0.04, side_h, load_l));
        break;
    }
    case Load::None:
        break;
    }
    // Mudguards over the rear wheels.
    for (int side : {-1, 1})
        b.Box(root, side < 0 ? "MudguardL" : "MudguardR", kDark, side * x, 2 * s.rear + 0.1, zr, tyre + 0.12, 0.06,
              2 * s.rear * 1.15);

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
         Json{{"type", "VehicleVisuals"},
              {"fields",
               {{"wheels", l.wheel_refs},
                {"brakeLights", l.brake},
                {"reverseLights", l.reverse},
                {"brakeLightOff", kBrakeOff},
                {"brakeLightOn", kBrakeOn},
                {"reverseLightOff", kReverseOff},
                {"reverseLightOn", kReverseOn}}}},
         // The engine pitched by speed and the reversing beep; the pitches are the component's.
         Json{{"type", "EngineSound"}, {"fields", {{"engineClip", kEngineClip}, {"reverseClip", kReverseClip}}}},
         // The level's crash and finish detection rides on every vehicle a level can spawn.
         Json{{"type", "GameOverCollider"}}});
    root["children"] = colliders;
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
    static const char* const loads[] = {"", "", " flatbed", " with a box", " with a tank", " with a tipper"};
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

}  // namespace

int main(int argc, char** argv) {
    const bool fleet = argc == 3 && std::string(argv[1]) == "--fleet";
    if (argc != 2 && !fleet) {
        std::fprintf(stderr, "usage: vehiclegen OUT_DIR | --fleet FILE | --table\n");
        return 2;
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
