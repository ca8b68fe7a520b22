#pragma once
// The bodies of the level's cars (traffic and parked): a few kinds in turn,
// each a list of shaped parts that the VehicleBody component merges into one
// mesh when the car wakes: the painted body, glass, trim and tail lamps in
// one draw, the head lamps in a second. Looks only: the cars' colliders and
// triggers are the level builder's and do not follow the body.
#include <string>
#include <vector>

#include "engine/drive/vehicle_body.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace ym::levelgen {

enum class CarKind { Saloon, Hatchback, Van, Pickup };
inline constexpr CarKind kCarKinds[] = {CarKind::Saloon, CarKind::Hatchback, CarKind::Van, CarKind::Pickup};

// Where a car's wheels are, in its own space (ground at y 0, the nose along +z).
struct CarWheels {
    float radius = 0.35f;
    float x = 0.85f;  // half the track, to the wheel's middle
    float z = 1.4f;   // half the wheelbase
};

// The parts of a car of `kind` whose outside is `size` (width, height,
// length) from the ground up, painted `paint` (sRGB "#RRGGBB"). With
// `wheels_in_body` the tyres and hubs are parts too (a parked car, which
// never turns them); otherwise the body leaves the wheels to objects of
// their own.
std::vector<BodyPart> CarBody(CarKind kind, const Vec3& size, const CarWheels& wheels, const std::string& paint,
                              bool wheels_in_body);

// Puts a body on `o`: its mesh filter, a renderer with the vertex-colour
// material and the head lamps' material, and the VehicleBody with `parts`.
void AddCarBody(GameObject& o, std::vector<BodyPart> parts);

}  // namespace ym::levelgen
