#pragma once
// A short shake of the camera it sits on when the player's vehicle crashes,
// laid over whatever placed the camera this frame (the follow camera runs
// first; this runs after it) and taken off again before the next frame's
// placing, so the follow camera never eases towards a shaken pose. The shake
// decays to nothing over `duration` seconds of real time (a crash slows or
// stops game time), follows a fixed wobble (no random draws, so a run
// replays the same) and starts the screen flash when one is linked.
#include "platform/engine.h"

namespace ym {

class CrashFlash;

class CrashShake : public Component, public InstanceAccessor<CrashShake> {
public:
    YM_COMPONENT(CrashShake)
    static constexpr int kExecutionOrder = 100;  // after the follow camera's LateUpdate

    float amplitude = 0.35f;  // metres of sway at full strength, at the start
    float roll = 2.5f;        // degrees of roll at full strength, at the start
    float duration = 0.5f;    // seconds until it has died away
    float frequency = 14.0f;  // wobbles per second
    Ref<CrashFlash> flash;    // flashed with every crash; may be empty

    // A crash of `strength` (0..1, clamped): starts the shake over, never
    // weaker than one still running, and the flash.
    void Crash(float strength);

    bool shaking() const { return left_ > 0.0f; }
    // The offset and roll being applied this frame, in the camera's space.
    const Vec3& offset() const { return offset_; }
    float roll_degrees() const { return roll_now_; }

    // The sway and roll `t` seconds into a shake of `strength`: zero from `duration` on.
    Vec3 OffsetAt(float t, float strength) const;
    float RollAt(float t, float strength) const;

    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    float Envelope(float t) const;
    void Remove();

    float strength_ = 0.0f;
    float elapsed_ = 0.0f;
    float left_ = 0.0f;
    Vec3 offset_{0.0f};
    float roll_now_ = 0.0f;
    bool applied_ = false;
};

}  // namespace ym
