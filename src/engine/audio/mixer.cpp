#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace ym {

float Mixer::ClampPitch(float pitch) {
    // Tested first because a NaN fails both comparisons in clamp and would come through unchanged.
    if (std::isnan(pitch)) return 1.0f;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

int Mixer::Play(std::shared_ptr<const AudioClipData> clip, float gain, bool loop, float pitch) {
    // Turns away clips with no frames, for which the loop's fmod by length would give NaN.
    if (!clip || clip->frames() == 0 || clip->rate <= 0) return 0;
    Voice v;
    v.id = next_id_++;
    v.clip = std::move(clip);
    // Current and target start equal, so a new voice begins at its gain rather than gliding from
    // the default.
    v.gain = v.target_gain = gain;
    v.pitch = v.target_pitch = ClampPitch(pitch);
    v.loop = loop;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::Stop(int voice) {
    if (Voice* v = Find(voice)) {
        // Find skips stopped voices, so a later SetGain cannot undo the fade; the next Run plays
        // it and removes the voice.
        v->stopped = true;
        v->target_gain = 0.0f;
    }
}

size_t Mixer::voice_count() const {
    return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.stopped; }));
}

const Mixer::Voice* Mixer::Find(int voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice && !v.stopped) return &v;
    return nullptr;
}

Mixer::Voice* Mixer::Find(int voice) {
    return const_cast<Voice*>(static_cast<const Mixer*>(this)->Find(voice));
}

void Mixer::SetGain(int voice, float gain) {
    if (Voice* v = Find(voice)) v->target_gain = gain;
}

void Mixer::SetPitch(int voice, float pitch) {
    if (Voice* v = Find(voice)) v->target_pitch = ClampPitch(pitch);
}

void Mixer::Mix(float* out, size_t frames) { Run(out, frames); }

void Mixer::Advance(size_t frames) { Run(nullptr, frames); }

// Over a block of n frames the step (clip frames per output frame) glides from
// `step` by `step_change` a frame, so frame i reads the clip at
//   position + i * step + step_change * i * (i - 1) / 2,
// and the block ends where i = n puts it: the same figure whether or not
// anything is rendered, so timings never depend on a device.
void Mixer::Run(float* out, size_t frames) {
    if (frames == 0) return;
    const auto n = static_cast<double>(frames);
    for (Voice& v : voices_) {
        const double scale = static_cast<double>(v.clip->rate) / rate_;
        const double step = v.pitch * scale;
        // Going from step 1 to 2 over 4 frames changes it by 0.25 a frame: the reads are at 0, 1,
        // 2.25 and 3.75, and the block ends at 5.5.
        const double step_change = (v.target_pitch * scale - step) / n;
        if (out) Render(v, out, frames, step, step_change);
        v.position += n * step + step_change * n * (n - 1.0) / 2.0;
        const auto length = static_cast<double>(v.clip->frames());
        if (v.loop) v.position = std::fmod(v.position, length);
        v.pitch = v.target_pitch;
        v.gain = v.target_gain;
    }
    // Removal follows rendering, so a stopped voice still gets its fading block.
    std::erase_if(voices_, [](const Voice& v) {
        return v.stopped || (!v.loop && v.position >= static_cast<double>(v.clip->frames()));
    });
}

void Mixer::Render(const Voice& v, float* out, size_t frames, double step, double step_change) const {
    if (v.gain <= 0.0f && v.target_gain <= 0.0f) return;
    const size_t length = v.clip->frames();
    const auto end = static_cast<double>(length);
    const AudioClipData& clip = *v.clip;
    const float gain_change = (v.target_gain - v.gain) / static_cast<float>(frames);
    for (size_t i = 0; i < frames; ++i) {
        const auto k = static_cast<double>(i);
        double at = v.position + k * step + step_change * k * (k - 1.0) / 2.0;
        if (v.loop) at = std::fmod(at, end);
        else if (at >= end) break;
        const auto first = static_cast<size_t>(at);
        const auto frac = static_cast<float>(at - static_cast<double>(first));
        // After the last frame comes the first again (a loop) or silence.
        const size_t next = first + 1 < length ? first + 1 : 0;
        const float keep = v.loop || first + 1 < length ? 1.0f : 0.0f;
        const float gain = v.gain + gain_change * static_cast<float>(i + 1);
        for (size_t c = 0; c < 2; ++c) {
            const float a = clip.Sample(first, c);
            const float b = clip.Sample(next, c) * keep;
            out[i * 2 + c] += (a + (b - a) * frac) * gain;
        }
    }
}

}  // namespace ym
