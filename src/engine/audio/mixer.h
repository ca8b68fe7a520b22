#pragma once
// Our mixer: voices playing decoded clips, each with its own gain, summed
// into interleaved stereo float frames. It knows nothing of devices or
// sources; the sound package drives it once a frame.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace ym {

class Mixer {
public:
    // A new voice, from the clip's start; returns its id (never 0).
    int Play(std::shared_ptr<const AudioClipData> clip, float gain, bool loop);
    void Stop(int voice);
    void StopAll() { voices_.clear(); }
    // False once a voice was stopped or its (non-looping) clip has ended.
    bool Playing(int voice) const { return Find(voice) != nullptr; }
    void SetGain(int voice, float gain);
    size_t voice_count() const { return voices_.size(); }

    // Adds `frames` stereo frames of every voice to `out` (which the caller
    // clears), clamped to -1..1, and moves the voices on.
    void Mix(float* out, size_t frames);
    // Moves the voices on without output: the same timing with no device.
    void Advance(size_t frames);

private:
    struct Voice {
        int id = 0;
        std::shared_ptr<const AudioClipData> clip;
        size_t position = 0;  // frames
        float gain = 1.0f;
        bool loop = false;
    };
    const Voice* Find(int voice) const;
    void Run(float* out, size_t frames);

    std::vector<Voice> voices_;
    int next_id_ = 1;
};

}  // namespace ym
