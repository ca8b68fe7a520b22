#pragma once
// The garage's vehicles in one table: six tractors (the spawner's templates,
// in the tractor page's order) and ten trucks (the truck page's order). Each
// row gives the look (kind, load, colours, size), the handling that differs
// (mass, power, top speed, grip, wheel sizes) and what the selection page
// shows (name, price, first-run video counter). The generator builds the
// prefabs from it; the garage tests hold the shipped selection scene to it.
namespace ym::fleet {

enum class Kind { Tractor, CabOver, LongHood };
enum class Load { None, Pickup, Flat, Box, Tank, Dump, Logs };

struct VehicleRow {
    const char* file;         // prefab name, also the root object's name
    const char* name;         // shown in the garage
    Kind kind;
    Load load;
    const char* colour;       // the body colour, sRGB
    const char* loadColour;   // the box, tank, tipper or deck
    float length, width, height;  // metres, outside of the body
    float mass;               // kg
    float power;              // maxMotorForce, N at the driven wheels
    float top;                // km/h
    float grip;               // frictionSlip
    float front, rear;        // wheel radii, m
    int price;                // coins on the selection page
    int videos;               // the page's first-run video counter
};

// Small to big, as the garage pictures them; the first two are free. A dearer
// tractor is bigger: it pulls harder and goes faster, its tyres grip more so
// that it corners as well as the small ones in spite of its bulk, and it turns
// wider, so it is harder to put in a bay. Tractors are slower and hold less
// sideways than any truck.
inline constexpr VehicleRow kTractors[] = {
    {"Tractor0", "RED RUNNER", Kind::Tractor, Load::None, "#C8322B", "", 3.5f, 1.8f, 2.6f, 2800, 9000, 32, 0.62f, 0.42f, 0.72f, 0, 0},
    {"Tractor1", "GREEN MEADOW", Kind::Tractor, Load::None, "#3F9B3A", "", 3.6f, 1.9f, 2.7f, 3000, 10500, 35, 0.65f, 0.44f, 0.76f, 0, 0},
    {"Tractor2", "BLUE OX", Kind::Tractor, Load::None, "#2F6FC9", "", 3.8f, 2.0f, 2.75f, 3300, 12500, 38, 0.69f, 0.45f, 0.80f, 800, 5},
    {"Tractor3", "ORANGE FIELD", Kind::Tractor, Load::None, "#E8862A", "", 4.0f, 2.1f, 2.85f, 3700, 15500, 42, 0.72f, 0.48f, 0.86f, 1500, 6},
    {"Tractor4", "GOLDEN ACRE", Kind::Tractor, Load::None, "#E8C22A", "", 4.2f, 2.2f, 2.95f, 4100, 18500, 46, 0.76f, 0.50f, 0.92f, 2500, 7},
    {"Tractor5", "PURPLE GIANT", Kind::Tractor, Load::None, "#7A4CC2", "", 4.4f, 2.3f, 3.05f, 4600, 22500, 50, 0.80f, 0.52f, 0.98f, 4000, 8},
};

inline constexpr VehicleRow kTrucks[] = {
    {"Truck0", "CITY PICKUP", Kind::LongHood, Load::Pickup, "#2F6FC9", "#2F6FC9", 5.4f, 2.0f, 2.0f, 2400, 9000, 100, 0.95f, 0.40f, 0.40f, 0, 0},
    {"Truck1", "BOX VAN", Kind::CabOver, Load::Box, "#C8322B", "#F4F4F0", 6.4f, 2.4f, 3.2f, 4200, 12500, 85, 0.86f, 0.48f, 0.48f, 0, 0},
    {"Truck2", "FLATBED", Kind::LongHood, Load::Flat, "#3F9B3A", "#6B6E73", 7.0f, 2.4f, 2.9f, 4600, 14000, 86, 0.86f, 0.50f, 0.50f, 500, 5},
    {"Truck3", "FUEL TANKER", Kind::CabOver, Load::Tank, "#E8862A", "#C9CED6", 7.4f, 2.5f, 3.1f, 6000, 15500, 70, 0.83f, 0.52f, 0.52f, 1000, 6},
    {"Truck4", "DUMP TRUCK", Kind::LongHood, Load::Dump, "#E8C22A", "#8A6A45", 6.8f, 2.5f, 3.0f, 5600, 17500, 78, 0.88f, 0.55f, 0.55f, 1500, 7},
    {"Truck5", "CARGO VAN", Kind::CabOver, Load::Box, "#1F8A8A", "#F2C53D", 7.2f, 2.5f, 3.4f, 5000, 15000, 84, 0.85f, 0.50f, 0.50f, 2000, 8},
    {"Truck6", "TIMBER FLATBED", Kind::LongHood, Load::Logs, "#7A4CC2", "#55585E", 7.8f, 2.5f, 2.9f, 5400, 16500, 88, 0.85f, 0.52f, 0.52f, 2500, 9},
    {"Truck7", "WATER TANKER", Kind::CabOver, Load::Tank, "#F4F4F0", "#3D7FB8", 7.8f, 2.5f, 3.2f, 6400, 18500, 80, 0.83f, 0.52f, 0.52f, 3000, 10},
    {"Truck8", "QUARRY DUMP", Kind::LongHood, Load::Dump, "#D9452B", "#6B6E73", 7.2f, 2.55f, 3.3f, 7000, 21000, 75, 0.90f, 0.58f, 0.58f, 4000, 11},
    {"Truck9", "NIGHT PICKUP", Kind::LongHood, Load::Pickup, "#2A2B2F", "#2A2B2F", 5.6f, 2.0f, 2.05f, 2600, 11000, 110, 0.98f, 0.42f, 0.42f, 5000, 12},
};

}  // namespace ym::fleet
