#include "car_bodies.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render.h"

namespace ym::levelgen {

namespace {

// sRGB colours of the parts that are not paint.
constexpr const char* kGlass = "#2E4254";
constexpr const char* kDark = "#26282C";  // the underside and the wheel arches' insides
constexpr const char* kTrim = "#3A3D42";  // bumpers, grille
constexpr const char* kLamp = "#FFF4D6";
constexpr const char* kTail = "#B3261E";
constexpr const char* kAmber = "#F2A33A";
constexpr const char* kPlate = "#F2E6A0";
constexpr const char* kTyre = "#2A2B2E";
constexpr const char* kHub = "#C9CED6";

// How each kind's glasshouse sits on the body: where the windscreen's and the
// back's feet are (from the nose and the tail, as parts of the length), how
// far the windscreen's and the back window's tops lean in (parts of the
// glass's height), and the roof's height (a part of the car's).
struct Glasshouse {
    float front_foot, back_foot;
    float front_rake, back_rake;
    float roof = 1.0f;
};

Glasshouse GlasshouseOf(CarKind kind) {
    switch (kind) {
    case CarKind::Saloon: return {0.31f, 0.24f, 0.9f, 0.75f};
    case CarKind::Hatchback: return {0.29f, 0.05f, 0.85f, 0.3f};
    case CarKind::Van: return {0.17f, 0.03f, 0.6f, 0.0f, 1.08f};
    case CarKind::Pickup: return {0.3f, 0.0f, 0.8f, 0.05f};  // the cab's back is set by its length
    }
    return {0.3f, 0.2f, 0.8f, 0.6f};
}

class Parts {
public:
    void Box(const char* colour, const Vec3& at, const Vec3& size, float bevel = 0.0f, const Vec3& taper = {1, 1, 0},
             const Vec3& rotation = Vec3(0.0f), bool lamp = false) {
        BodyPart p;
        p.color = colour;
        p.position = at;
        p.size = size;
        // A bevel never takes more than a third of a part's thinnest side.
        p.bevel = std::min(bevel, std::min({size.x, size.y, size.z}) / 3.0f);
        p.taper = taper;
        p.rotation = rotation;
        p.lamp = lamp;
        list.push_back(std::move(p));
    }
    // A cylinder across the car (x), as an axle lies.
    void Across(const char* colour, const Vec3& at, float diameter, float length) {
        BodyPart p;
        p.shape = "cylinder";
        p.color = colour;
        p.position = at;
        p.size = Vec3(diameter, length, diameter);
        p.rotation = Vec3(0, 0, 90);
        list.push_back(std::move(p));
    }

    std::vector<BodyPart> list;
};

}  // namespace

std::vector<BodyPart> CarBody(CarKind kind, const Vec3& size, const CarWheels& wheels, const std::string& paint_hex,
                              bool wheels_in_body) {
    Parts b;
    const char* paint = paint_hex.c_str();
    const float W = size.x, H = size.y, L = size.z, r = wheels.radius;
    const Glasshouse g = GlasshouseOf(kind);
    const bool pickup = kind == CarKind::Pickup, van = kind == CarKind::Van;

    // The body below the windows: skirts between and round the wheels' arches
    // up to the wheels' tops, over them a shoulder to the belt line.
    const float base = std::max(0.12f, r * 0.55f);
    const float belt = (van ? 0.52f : 0.57f) * H;
    const float sill = std::min(2.0f * r + 0.04f, belt - 0.1f);
    const float arch = r + 0.06f, skirt_h = sill - base, skirt_y = (base + sill) / 2;
    b.Box(kDark, Vec3(0, base + 0.04f, 0), Vec3(W - 0.3f, 0.1f, L - 0.4f));
    b.Box(kDark, Vec3(0, skirt_y, 0), Vec3(W - 0.5f, skirt_h, L - 0.3f));
    const float front_end = L / 2, back_end = -L / 2;
    const std::pair<float, float> skirts[] = {
        {wheels.z + arch, front_end}, {-wheels.z + arch, wheels.z - arch}, {back_end, -wheels.z - arch}};
    for (const auto& [from, to] : skirts)
        if (to - from > 0.05f) b.Box(paint, Vec3(0, skirt_y, (from + to) / 2), Vec3(W, skirt_h, to - from), 0.04f);

    // The glasshouse: tinted glass from the belt to the roof, its windscreen
    // and back window leaning in, a painted roof on it and pillars at its corners.
    const float roof = H * g.roof, glass_h = roof - 0.07f - belt;
    const float front_foot = L / 2 - g.front_foot * L;
    const float rake_f = g.front_rake * glass_h, rake_b = g.back_rake * glass_h;
    // A panel van has glass only in its front doors: the panel behind them
    // starts at the door pillar and would shadow glass left inside it.
    const float b_pillar = van ? front_foot - rake_f - 0.35f : 0.0f;
    const float back_foot = pickup ? front_foot - 1.0f : van ? b_pillar - 0.03f : -L / 2 + g.back_foot * L;
    const float glass_l = front_foot - back_foot, top_l = glass_l - rake_f - rake_b;
    const float glass_z = (front_foot + back_foot) / 2, shift = (rake_b - rake_f) / 2;
    const float glass_w = W - 0.12f, narrow = 0.86f, glass_y = belt + glass_h / 2;
    b.Box(kGlass, Vec3(0, glass_y, glass_z), Vec3(glass_w, glass_h, glass_l), 0.03f,
          Vec3(narrow, top_l / glass_l, shift));
    // The roof covers the glass and a van's panel.
    const float panel_back = -L / 2 + g.back_foot * L;
    const float roof_front = front_foot - rake_f, roof_back = van ? panel_back : back_foot + rake_b;
    b.Box(paint, Vec3(0, roof - 0.05f, (roof_front + roof_back) / 2),
          Vec3(glass_w * narrow + 0.06f, 0.08f, roof_front - roof_back + 0.08f), 0.03f);
    // Pillars lean in with the glass's sides: their middles on the sides' middles, just outside.
    const float lean = glm::degrees(std::atan2(glass_w * (1.0f - narrow) / 2, glass_h));
    const float pillar_x = glass_w * (1.0f + narrow) / 4 - 0.03f;
    auto pillar = [&](float foot_z, float top_shift, float thick) {
        for (int side : {-1, 1})
            b.Box(paint, Vec3(side * pillar_x, glass_y, foot_z), Vec3(0.08f, glass_h, thick), 0.0f,
                  Vec3(1, 1, top_shift), Vec3(0, 0, side * lean));
    };
    pillar(front_foot - 0.04f, -rake_f, 0.1f);
    const float c_thick = kind == CarKind::Hatchback ? 0.3f : 0.12f;
    if (!van) pillar(back_foot + c_thick / 2 - 0.01f, rake_b, c_thick);
    if (van) {
        const float panel_l = b_pillar - panel_back;
        b.Box(paint, Vec3(0, glass_y, (b_pillar + panel_back) / 2), Vec3(glass_w + 0.02f, glass_h, panel_l), 0.0f,
              Vec3((glass_w * narrow + 0.02f) / (glass_w + 0.02f), 1, 0));
        pillar(b_pillar, 0.0f, 0.1f);
    } else if (!pickup) {
        pillar((front_foot - rake_f + back_foot + rake_b) / 2 + 0.05f, 0.0f, 0.1f);
    }

    // The shoulder, and a pickup's open bed behind its cab.
    const float shoulder_back = pickup ? back_foot - 0.02f : back_end;
    const float shoulder_l = front_end - shoulder_back, shoulder_h = belt - sill;
    b.Box(paint, Vec3(0, sill + shoulder_h / 2, (front_end + shoulder_back) / 2), Vec3(W, shoulder_h, shoulder_l), 0.08f,
          Vec3(0.96f, 1, 0));
    if (pickup) {
        const float bed_front = shoulder_back, bed_l = bed_front - back_end, wall_h = belt + 0.06f - sill;
        const float wall_y = sill + wall_h / 2, bed_z = (bed_front + back_end) / 2;
        b.Box(kDark, Vec3(0, sill + 0.03f, bed_z), Vec3(W - 0.16f, 0.06f, bed_l));
        for (int side : {-1, 1}) b.Box(paint, Vec3(side * (W / 2 - 0.04f), wall_y, bed_z), Vec3(0.08f, wall_h, bed_l));
        b.Box(paint, Vec3(0, wall_y, back_end + 0.04f), Vec3(W, wall_h, 0.08f));
        b.Box(paint, Vec3(0, wall_y, bed_front - 0.03f), Vec3(W - 0.1f, wall_h, 0.06f));
    }

    // Nose and tail: bumpers, the grille between the head lamps, indicators,
    // tail lamps and the number plate; mirrors at the windscreen's feet.
    for (int end : {1, -1})
        b.Box(kTrim, Vec3(0, base + 0.1f, end * (L / 2 - 0.06f)), Vec3(W + 0.04f, 0.16f, 0.18f), 0.05f);
    const float lamp_y = belt - 0.09f;
    b.Box(kTrim, Vec3(0, lamp_y - 0.02f, L / 2 + 0.005f), Vec3(W * 0.34f, 0.1f, 0.03f));
    for (int side : {-1, 1}) {
        b.Box(kLamp, Vec3(side * (W / 2 - 0.26f), lamp_y, L / 2 + 0.01f), Vec3(0.3f, 0.11f, 0.04f), 0.0f, {1, 1, 0},
              Vec3(0.0f), true);
        b.Box(kAmber, Vec3(side * (W / 2 - 0.06f), lamp_y, L / 2 + 0.005f), Vec3(0.08f, 0.07f, 0.03f));
        b.Box(kTail, Vec3(side * (W / 2 - 0.2f), lamp_y, -L / 2 - 0.01f), Vec3(0.28f, 0.12f, 0.04f));
        b.Box(paint, Vec3(side * (W / 2 + 0.05f), belt + 0.07f, front_foot - 0.12f), Vec3(0.12f, 0.09f, 0.06f));
    }
    b.Box(kPlate, Vec3(0, base + 0.3f, -L / 2 - 0.01f), Vec3(0.44f, 0.1f, 0.02f));

    if (wheels_in_body)
        for (float x : {-wheels.x, wheels.x})
            for (float z : {-wheels.z, wheels.z}) {
                b.Across(kTyre, Vec3(x, r, z), 2.0f * r, 0.22f);
                b.Across(kHub, Vec3(x, r, z), r * 0.9f, 0.24f);
            }
    return std::move(b.list);
}

void AddCarBody(GameObject& o, std::vector<BodyPart> parts) {
    o.AddComponent<MeshFilter>();
    o.AddComponent<MeshRenderer>()->materials = {MaterialRef{"builtin:vertexcolor", ""},
                                                 MaterialRef{"materials/headlight.json", ""}};
    o.AddComponent<VehicleBody>()->parts = std::move(parts);
}

}  // namespace ym::levelgen
