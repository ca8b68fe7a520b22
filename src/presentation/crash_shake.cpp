/*
 * Lays a decaying wobble over the camera's pose and takes it off again. Crash sets the strength
 * and restarts the clock; LateUpdate advances it in unscaled time and applies OffsetAt and RollAt,
 * both scaled by Envelope. offset_, roll_now_ and applied_ record what was added, so Remove can
 * undo it before the next frame's pose is built.
 */
#include "presentation/crash_shake.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"
#include "presentation/crash_flash.h"

namespace ym {

void CrashShake::Crash(float strength) {
    strength = std::clamp(strength, 0.0f, 1.0f);
    // A weak hit can't cut a strong shake short: halfway through a full one Envelope is 0.25, so a
    // new 0.1 restarts at 0.25.
    if (shaking()) strength = std::max(strength, strength_ * Envelope(elapsed_));
    strength_ = strength;
    elapsed_ = 0.0f;
    left_ = duration;
    if (CrashFlash* f = flash.get()) f->Flash(strength);
}

// Falls from 1 to 0 over the duration, steeply at first.
float CrashShake::Envelope(float t) const {
    if (!(duration > 0.0f) || t >= duration) return 0.0f;
    const float k = 1.0f - std::max(t, 0.0f) / duration;
    return k * k;
}

Vec3 CrashShake::OffsetAt(float t, float strength) const {
    const float e = Envelope(t) * amplitude * strength;
    const float w = 2.0f * math::kPi * frequency * t;
    // Incommensurate wobbles on each axis read as a jolt, not a swing.
    return Vec3(std::sin(w) * e, std::sin(w * 1.37f + 1.1f) * e * 0.6f, std::sin(w * 0.71f + 2.3f) * e * 0.3f);
}

float CrashShake::RollAt(float t, float strength) const {
    return std::sin(2.0f * math::kPi * frequency * 0.83f * t + 0.4f) * Envelope(t) * roll * strength;
}

void CrashShake::Remove() {
    if (!applied_) return;
    Transform& cam = transform();
    // The roll comes off first because LateUpdate turned offset_ by the unrolled rotation. This
    // relies on nothing else having turned the camera since.
    const Quat unrolled = cam.rotation() * math::Euler(0.0f, 0.0f, -roll_now_);
    cam.SetPositionAndRotation(cam.position() - unrolled * offset_, unrolled);
    applied_ = false;
}

// Before anything places the camera this frame: the pose as the follow camera left it.
void CrashShake::Update() { Remove(); }

void CrashShake::LateUpdate() {
    // Does nothing if Update already removed the shake; otherwise it stops two offsets from adding
    // up.
    Remove();
    offset_ = Vec3(0.0f);
    roll_now_ = 0.0f;
    if (!shaking()) return;
    elapsed_ += Time::unscaled_delta_time();
    left_ = std::max(duration - elapsed_, 0.0f);
    if (!shaking()) return;
    offset_ = OffsetAt(elapsed_, strength_);
    roll_now_ = RollAt(elapsed_, strength_);
    Transform& cam = transform();
    cam.SetPositionAndRotation(cam.position() + cam.rotation() * offset_,
                               cam.rotation() * math::Euler(0.0f, 0.0f, roll_now_));
    applied_ = true;
}

void CrashShake::OnDisable() {
    Remove();
    left_ = 0.0f;
}

}  // namespace ym

YM_REGISTER(ym::CrashShake, [](auto& t) {
    using ym::CrashShake;
    t.Field("amplitude", &CrashShake::amplitude);
    t.Field("roll", &CrashShake::roll);
    t.Field("duration", &CrashShake::duration);
    t.Field("frequency", &CrashShake::frequency);
    t.Field("flash", &CrashShake::flash);
    t.Method("Crash", &CrashShake::Crash);
    t.AfterLoad([](CrashShake& s, std::string& error) {
        // The negated comparisons reject NaN too. A zero duration passes, and Envelope then
        // returns 0.
        if (!(s.duration >= 0.0f) || !(s.amplitude >= 0.0f) || !(s.frequency >= 0.0f)) error = "duration, amplitude and frequency must not be negative";
        return error.empty();
    });
})
