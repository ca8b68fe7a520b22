#include "engine/audio/mixer.h"

#include <algorithm>

namespace ym {

int Mixer::Play(std::shared_ptr<const AudioClipData> clip, float gain, bool loop) {
    if (!clip || clip->frames() == 0) return 0;
    Voice v;
    v.id = next_id_++;
    v.clip = std::move(clip);
    v.gain = gain;
    v.loop = loop;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::Stop(int voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

const Mixer::Voice* Mixer::Find(int voice) const {
    for (const Voice& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

void Mixer::SetGain(int voice, float gain) {
    for (Voice& v : voices_)
        if (v.id == voice) v.gain = gain;
}

void Mixer::Mix(float* out, size_t frames) {
    Run(out, frames);
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::Advance(size_t frames) { Run(nullptr, frames); }

void Mixer::Run(float* out, size_t frames) {
    for (Voice& v : voices_) {
        const size_t length = v.clip->frames();
        const float* samples = v.clip->samples.data();
        size_t done = 0;
        while (done < frames && (v.loop || v.position < length)) {
            if (v.position >= length) v.position = 0;
            const size_t n = std::min(frames - done, length - v.position);
            if (out && v.gain > 0.0f)
                for (size_t i = 0; i < n * 2; ++i) out[(done * 2) + i] += samples[v.position * 2 + i] * v.gain;
            v.position += n;
            done += n;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.clip->frames(); });
}

}  // namespace ym
