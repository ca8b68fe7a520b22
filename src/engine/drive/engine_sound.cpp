/*
 * Turns the state of a neighbouring DriveController into two looping sounds. Start must run first:
 * it looks up the sibling components and makes both audio sources. LateUpdate then eases the pitch
 * towards target_pitch, moves the fade level, writes both to the engine source and starts or stops
 * each source. Every reference is checked before use, so without a controller the pitch rests at
 * idle and nothing plays.
 */
#include "engine/drive/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/drive/vehicle_visuals.h"
#include "platform/audio.h"
#include "platform/drive.h"
#include "platform/game_object.h"
#include "platform/registry.h"
#include "platform/time.h"

namespace ym {

// With the default settings, half of top speed and a full throttle give 0.75 * 0.5 + 0.25 * 1 =
// 0.625, hence a pitch of 0.8 + 1.0 * 0.625 = 1.425.
float EngineSound::target_pitch() const {
    const DriveController* drive = drive_.get();
    if (!drive) return idlePitch;
    const float along = drive->forward_speed();
    const float top = along < 0.0f ? drive->tuning.reverseTopSpeed : drive->tuning.topSpeed;
    // Speed beyond the top counts as 1, and a top speed of 0 gives 0 instead of a division by
    // zero.
    const float speed = top > 0.0f ? std::min(1.0f, std::fabs(along) / top) : 0.0f;
    const VehicleControls& c = drive->controls();
    const float pedal = std::clamp(Reversing() ? std::max(c.throttle, c.brake) : c.throttle, 0.0f, 1.0f);
    const float share = std::clamp(speedShare, 0.0f, 1.0f);
    const float rise = std::min(1.0f, share * speed + (1.0f - share) * pedal);
    return idlePitch + (fullPitch - idlePitch) * rise;
}

AudioSource* EngineSound::engine_source() const { return engine_.get(); }
AudioSource* EngineSound::reverse_source() const { return reverse_.get(); }

// As the reversing lights show it.
bool EngineSound::Reversing() const {
    // Without a VehicleVisuals the answer is false, so the beep stays silent and the throttle
    // alone counts as the pedal.
    const VehicleVisuals* visuals = visuals_.get();
    return visuals && visuals->reversing();
}

void EngineSound::Start() {
    drive_.Reset(GetComponent<DriveController>());
    visuals_.Reset(GetComponent<VehicleVisuals>());
    engine_.Reset(Drive::NewAudioSource(gameObject(), "Engine Sound AudioSource", minDistance, maxDistance, 0.0f,
                                        engineClip, true, false, false));
    reverse_.Reset(Drive::NewAudioSource(gameObject(), "Reverse Sound AudioSource", minDistance, maxDistance,
                                         reverseVolume, reverseClip, true, false, false));
    // Starting on the target avoids an audible slide from the field's initial 1.0.
    pitch_ = target_pitch();
    level_ = 0.0f;
}

void EngineSound::LateUpdate() {
    AudioSource* engine = engine_.get();
    AudioSource* beep = reverse_.get();
    const DriveController* drive = drive_.get();
    const bool running = drive && drive->engineRunning && Time::time_scale() > 0.0f;
    const float dt = Time::unscaled_delta_time();

    // Real time, so that the sound settles the same at any time scale.
    pitch_ += (target_pitch() - pitch_) * (1.0f - std::exp(-pitchResponse * dt));
    // A 0.05 s frame with a 0.15 s fade moves the level by a third; a fade time of 0 switches it
    // within one frame.
    const float fade = fadeSeconds > 0.0f ? dt / fadeSeconds : 1.0f;
    level_ = std::clamp(level_ + (running ? fade : -fade), 0.0f, 1.0f);
    if (engine) {
        engine->pitch = pitch_;
        engine->volume = engineVolume * level_;
        // Playback starts as soon as the level begins to rise but stops only once the fade has run
        // out; the clamp lands on exactly 0, so the equality test is reliable.
        if (running && !engine->isPlaying()) engine->Play();
        else if (!running && level_ == 0.0f && engine->isPlaying()) engine->Stop();
    }
    if (beep) {
        const bool beeping = running && Reversing();
        if (beeping && !beep->isPlaying()) beep->Play();
        else if (!beeping && beep->isPlaying()) beep->Stop();
    }
}

void EngineSound::OnDisable() {
    if (AudioSource* engine = engine_.get()) engine->Stop();
    if (AudioSource* beep = reverse_.get()) beep->Stop();
    // LateUpdate no longer runs while disabled, so the fade is reset here and the engine fades in
    // from silence on return.
    level_ = 0.0f;
}

}  // namespace ym

YM_REGISTER(ym::EngineSound, [](auto& t) {
    using ym::EngineSound;
    t.Field("engineClip", &EngineSound::engineClip);
    t.Field("reverseClip", &EngineSound::reverseClip);
    t.Field("engineVolume", &EngineSound::engineVolume);
    t.Field("reverseVolume", &EngineSound::reverseVolume);
    t.Field("idlePitch", &EngineSound::idlePitch);
    t.Field("fullPitch", &EngineSound::fullPitch);
    t.Field("speedShare", &EngineSound::speedShare);
    t.Field("pitchResponse", &EngineSound::pitchResponse);
    t.Field("fadeSeconds", &EngineSound::fadeSeconds);
    t.Field("minDistance", &EngineSound::minDistance);
    t.Field("maxDistance", &EngineSound::maxDistance);
});
