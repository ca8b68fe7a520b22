#pragma once
// Dust behind the driving wheels of the player's vehicle while it moves on
// loose ground (a GroundSurface marked loose, off its paved strips). Sits on
// an object of the level at the world's origin with a MeshFilter and a
// MeshRenderer: the puffs are drawn as that object's mesh, rebuilt each frame
// while there are any and switched off when there are none.
#include "platform/engine.h"
#include "presentation/dust_particles.h"

namespace ym {

class DriveController;
class GroundSurface;

class WheelDust : public Component {
public:
    YM_COMPONENT(WheelDust)

    float minSpeed = 4.0f;          // km/h: slower raises none
    float fullSpeed = 30.0f;        // km/h: the thickest dust from here on
    float puffsPerSecond = 24.0f;   // per driving wheel at full speed
    float throwBack = 0.25f;        // of the vehicle's speed, thrown backwards with the puff
    float groundClearance = 0.35f;  // metres: a wheel higher than this over the ground raises none

    const DustParticles& particles() const { return particles_; }

    void Awake() override;
    void Update() override;

private:
    // Whether driving wheel `index` stands on loose ground; `at` is where it touches.
    bool OnLooseGround(const DriveController& car, int index, Vec3& at) const;

    DustParticles particles_;
    float owed_ = 0.0f;  // puffs due but not yet thrown, per wheel
    bool drawn_ = false;
};

}  // namespace ym
