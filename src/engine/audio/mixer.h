#pragma once
// Our mixer: voices playing decoded clips, each with its own gain and pitch,
// summed into interleaved stereo float frames at the mixer's rate. It knows
// nothing of devices or sources; the sound package drives it once a frame.
//
// A voice reads its clip at pitch x (clip rate / mixer rate) clip frames per
// output frame, interpolating linearly between neighbouring frames, so clips
// of any rate play at their own speed and a looping voice runs from its last
// frame into its first without a seam. Gain and pitch changes glide linearly
// over the next mixed block rather than jumping, so a sound that is turned or
// pitched once a frame does not click. Pitch is clamped to kMinPitch..kMaxPitch
// (a NaN reads as 1); a one-shot at pitch p lasts its length / p.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace ym {

class Mixer {
public:
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;
    static float ClampPitch(float pitch);

    explicit Mixer(int rate) : rate_(rate) {}

    // A new voice, from the clip's start; returns its id (never 0).
    int Play(std::shared_ptr<const AudioClipData> clip, float gain, bool loop, float pitch = 1.0f);
    // Stops at once for Playing; what is heard fades out over the next mixed
    // block rather than breaking off with a click.
    void Stop(int voice);
    void StopAll() { voices_.clear(); }
    // False once a voice was stopped or its (non-looping) clip has ended.
    bool Playing(int voice) const { return Find(voice) != nullptr; }
    // Both reached over the next mixed (or advanced) block.
    void SetGain(int voice, float gain);
    void SetPitch(int voice, float pitch);
    size_t voice_count() const;  // the playing ones
    int rate() const { return rate_; }

    // Adds `frames` stereo frames of every voice to `out` (which the caller
    // clears) and moves the voices on. The sum is not bounded here: the
    // master stage (master_limiter.h) keeps it within full scale.
    void Mix(float* out, size_t frames);
    // Moves the voices on without output: the same timing with no device.
    void Advance(size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const AudioClipData> clip;
        double position = 0.0;  // clip frames, fractional
        float gain = 1.0f, target_gain = 1.0f;
        float pitch = 1.0f, target_pitch = 1.0f;
        bool loop = false;
        bool stopped = false;  // fading out over the next block, then gone
    };
    const Voice* Find(int voice) const;
    Voice* Find(int voice);
    void Run(float* out, size_t frames);
    void Render(const Voice& v, float* out, size_t frames, double step, double step_change) const;

    int rate_;
    std::vector<Voice> voices_;
    int next_id_ = 1;
};

}  // namespace ym
