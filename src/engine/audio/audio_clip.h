#pragma once
// Decoded sound clips: interleaved stereo float samples at the file's own
// rate; the mixer resamples them as it plays them (see mixer.h).
#include <memory>
#include <string>
#include <vector>

namespace ym {

struct AudioClipData {
    int rate = 48000;   // frames per second
    int channels = 2;   // always 2 from LoadWavClip
    std::vector<float> samples;  // interleaved, -1..1

    size_t frames() const { return samples.size() / static_cast<size_t>(channels); }
    double seconds() const { return static_cast<double>(frames()) / rate; }
};

// Decodes a WAV file with SDL and converts it to stereo float at its own rate,
// every frame kept: a loop stays exactly as long as it was written. Null with
// the reason on failure. 16-bit PCM (all our clips) is converted here, bit for
// bit as SDL's audio stream converts it; other formats go through that stream.
std::shared_ptr<const AudioClipData> LoadWavClip(const std::string& file, std::string& error);
// Every format through SDL's audio stream: what the direct conversion is held to.
std::shared_ptr<const AudioClipData> LoadWavClipThroughStream(const std::string& file, std::string& error);

}  // namespace ym
