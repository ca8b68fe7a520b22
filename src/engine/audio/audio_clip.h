#pragma once
// Sound clips as 16-bit samples, mono or stereo, at the file's own rate, kept
// as the file holds them (a quarter of the memory of stereo floats for a mono
// file); the mixer converts and resamples them as it plays them (see mixer.h).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ym {

struct AudioClipData {
    int rate = 48000;   // frames per second
    int channels = 2;   // 1 or 2
    std::span<const int16_t> samples;  // interleaved, in `storage`
    std::shared_ptr<const void> storage;  // what holds the samples: the buffer the file was read into

    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
    double seconds() const { return static_cast<double>(frames()) / rate; }
    // One side (0 left, 1 right) of a frame in -1..1: the sample times 1/32768,
    // a mono sample on both sides.
    float Sample(size_t frame, size_t side) const {
        return static_cast<float>(samples[frame * static_cast<size_t>(channels) + (channels == 2 ? side : 0)]) * (1.0f / 32768.0f);
    }
};

// Reads a WAV file with SDL, every frame kept: a loop stays exactly as long
// as it was written. 16-bit PCM in one or two channels (all our clips) is
// kept as it is; other formats and layouts go through SDL's audio stream to
// 16-bit stereo. Null with the reason on failure.
std::shared_ptr<const AudioClipData> LoadWavClip(const std::string& file, std::string& error);

}  // namespace ym
