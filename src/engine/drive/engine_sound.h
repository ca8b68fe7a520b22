#pragma once
// A vehicle's engine, heard: a looping engine clip pitched by the vehicle's
// speed and pedal, and the reversing beep while the reversing lights are on.
// Sits beside the DriveController (and the VehicleVisuals, whose reversing
// lights switch the beep) and only listens to them.
//
// Both sounds are spatial audio sources on child objects ("Engine Sound
// AudioSource", "Reverse Sound AudioSource"), made at Start by the package's
// audio-source creator and played through the sound package, so the game's
// sound volume (the menu's sound switch) applies to them as to every sound.
//
//   pitch = idlePitch + (fullPitch - idlePitch) * min(1, speedShare * speed + (1 - speedShare) * pedal)
//
// where speed is the vehicle's speed over its top speed (over its reverse top
// speed while going backwards) and pedal the throttle, or the brake while it
// reverses: idle 0.8 standing, 1.8 at top speed with the throttle held. The
// heard pitch follows that figure smoothly (pitchResponse per second of real
// time). The engine is silent while engineRunning is false and while the game
// is paused (time scale 0): it fades out over fadeSeconds of real time, then
// stops, and fades in again when the engine runs on.
#include <string>

#include "platform/component.h"

namespace ym {

class AudioSource;
class DriveController;
class VehicleVisuals;

class EngineSound : public Component {
public:
    YM_COMPONENT(EngineSound)

    std::string engineClip = "audio/Engine.wav";
    std::string reverseClip = "audio/Reverse.wav";
    float engineVolume = 0.6f;
    float reverseVolume = 0.4f;
    float idlePitch = 0.8f;
    float fullPitch = 1.8f;
    float speedShare = 0.75f;     // of the pitch's rise; the pedal gives the rest
    float pitchResponse = 4.0f;   // per second
    float fadeSeconds = 0.15f;
    // Full volume within minDistance of the listener (the main camera), none beyond maxDistance.
    float minDistance = 15.0f;
    float maxDistance = 90.0f;

    // The pitch the engine heads for now, from the controller's speed and pedals.
    float target_pitch() const;
    float pitch() const { return pitch_; }
    AudioSource* engine_source() const;
    AudioSource* reverse_source() const;

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    bool Reversing() const;

    Ref<DriveController> drive_;
    Ref<VehicleVisuals> visuals_;
    Ref<AudioSource> engine_;
    Ref<AudioSource> reverse_;
    float pitch_ = 1.0f;
    float level_ = 0.0f;  // the engine's fade, 0..1
};

}  // namespace ym
