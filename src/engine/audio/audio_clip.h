#pragma once
// Decoded sound clips: interleaved float samples in the mixer's format.
#include <memory>
#include <string>
#include <vector>

namespace ym {

struct AudioClipData {
    int rate = 48000;
    int channels = 2;
    std::vector<float> samples;  // interleaved, -1..1

    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
    double seconds() const { return static_cast<double>(frames()) / rate; }
};

// Decodes a WAV file with SDL and converts it to `rate` Hz stereo float
// (resampled and channel-mapped as needed). Null with the reason on failure.
std::shared_ptr<const AudioClipData> LoadWavClip(const std::string& file, int rate, std::string& error);

}  // namespace ym
