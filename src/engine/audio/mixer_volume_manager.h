#pragma once
// The sound package of a run: SDL2 audio with our own mixer.
//
// Every call is recorded as the silent package records it, and the voices
// move on with the frame's real (unscaled) time whether or not a device is
// open, so a run without a sound card (CI, headless) hears nothing but sees
// the same calls and the same timings: a one-shot stops playing when its clip
// has run out, with or without a device.
//
// - Clips: WAV files named by their path in the content folder, decoded once
//   with SDL to stereo float at their own rate (clip_cache.h: once for all the
//   runs that share a cache); the mixer resamples them to 48 kHz as it plays.
//   A clip that cannot be found or read is logged once and plays nothing.
// - Sounds (PlaySoundOnce, and AudioSource::Play) follow the global sound
//   volume, music (PlayMusic) the music volume; both apply at once to what
//   is playing (gliding over the frame's samples). Starting music that
//   already plays leaves it playing. Music fades in over its fade time. A
//   source's own voice stops when the source is destroyed, also with
//   keep_across_loads: nothing could stop it after; survivors of scene loads
//   (the audio facade's sources) keep playing. A stopped voice is no longer
//   playing at once, and fades out over the next frame's samples rather than
//   breaking off with a click.
// - Pitch: every voice of a source plays at the source's pitch, read once a
//   frame and reached smoothly over the frame's samples; clamped to
//   Mixer::kMinPitch..kMaxPitch (0.25..4). A one-shot at pitch p lasts its
//   length / p, with or without a device.
// - Per source: its volume and mute, and for spatial sources the distance to
//   the listener (the main camera): full volume up to minDistance, falling
//   linearly to silence at maxDistance. Without a main camera spatial sources
//   play unattenuated.
// - Music makes room for the game's sustained sounds: while a source's own
//   looping sound plays (a vehicle's engine, its reversing beep) the music
//   is lowered by up to kMusicDuckDepth, in proportion to that sound's gain
//   up to kDuckFullAt, gliding down over kDuckAttackSeconds and back over
//   kDuckReleaseSeconds. One-shots (clicks, crashes) duck nothing.
// - Master: the sum goes through a fixed headroom gain and a peak limiter
//   (master_limiter.h), so what is heard or recorded never passes -1.5 dBFS.
// - Output: once a frame (after LateUpdate), the frame's time worth of mixed
//   samples is queued to the device; at most kMaxQueuedSeconds wait there,
//   so a clock running faster than real time drops sound rather than piling it up.
//
// One package per World, made after the world and destroyed before it.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/clip_cache.h"
#include "engine/audio/master_limiter.h"
#include "engine/audio/mixer.h"
#include "engine/core/silent_volume_manager.h"
#include "engine/core/world.h"
#include "platform/audio.h"

namespace ym {

class MixerVolumeManager final : public SilentVolumeManager, public WorldSystem {
public:
    static constexpr int kRate = 48000;
    static constexpr double kLeadSeconds = 0.05;       // kept queued ahead of the device
    static constexpr double kMaxQueuedSeconds = 0.25;
    static constexpr float kMusicDuckDepth = 0.55f;  // music at 45 % under a full sustained sound
    static constexpr float kDuckFullAt = 0.3f;       // a sustained sound's gain that ducks fully
    static constexpr float kDuckAttackSeconds = 0.3f;
    static constexpr float kDuckReleaseSeconds = 1.2f;

    // With clips of its own, or with a cache shared by runs one after another.
    MixerVolumeManager(World& world, std::string content_dir);
    MixerVolumeManager(World& world, std::shared_ptr<ClipCache> clips);
    ~MixerVolumeManager() override;
    MixerVolumeManager(const MixerVolumeManager&) = delete;
    MixerVolumeManager& operator=(const MixerVolumeManager&) = delete;

    // Opens the default sound device through SDL. False with the reason; the
    // package then goes on silent.
    bool OpenDevice(std::string& why);
    bool has_device() const { return device_ != 0; }
    // Receives every mixed block as well (tests, capture): stereo frames.
    void set_output(std::function<void(const float* samples, size_t frames)> output) { output_ = std::move(output); }

    void PlaySoundOnce(AudioSource& source, const std::string& clip, float volume_scale) override;
    void PlayMusic(AudioSource& source, float volume_scale, float fade_seconds, bool keep_across_loads) override;
    void StopMusic(AudioSource& source) override;
    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;

    void OnRender(World& world) override;

    size_t voice_count() const { return mixer_.voice_count(); }
    // How far the music is lowered now, 0..kMusicDuckDepth.
    float music_duck() const { return duck_ * kMusicDuckDepth; }

private:
    enum class Kind { Sound, Music };
    struct Voice {
        int voice = 0;
        Ref<AudioSource> source;
        bool main = false;  // the source's own voice (Play, music), not a one-shot
        bool loop = false;
        Kind kind = Kind::Sound;
        float scale = 1.0f;
        float fade_seconds = 0.0f;
        double started = 0.0;          // mixer seconds
        float source_factor = 1.0f;    // volume, mute and distance, as last seen
    };

    std::shared_ptr<const AudioClipData> Clip(const std::string& name);
    void Start(AudioSource& source, const std::string& clip, bool main, Kind kind, float scale, float fade, bool loop);
    void StopMain(const AudioSource& source);
    float SourceFactor(const AudioSource& source, const Vec3* listener) const;
    void FollowSustainedSounds(float seconds);

    World& world_;
    std::shared_ptr<ClipCache> clip_cache_;
    Mixer mixer_{kRate};
    std::vector<Voice> voices_;
    std::set<std::string> failed_clips_;  // logged once each
    double mixed_seconds_ = 0.0;
    double frame_debt_ = 0.0;  // fractions of a sample frame carried to the next frame
    float duck_ = 0.0f;  // 0..1 of kMusicDuckDepth
    MasterLimiter master_{kRate};
    std::vector<float> block_;
    std::function<void(const float*, size_t)> output_;
    uint32_t device_ = 0;
    bool sdl_audio_started_ = false;
};

}  // namespace ym
