#pragma once
// A run's mixed sound kept as a 16-bit PCM stereo WAV file (--audio-out): the
// mixer's float frames, each sample rounded to the nearest of 32767 steps a
// side, so the same run always gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace ym {

class WavRecording {
public:
    // The most frames one file holds: its sizes are 32-bit (about 6.2 hours at 48 kHz).
    static constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;

    explicit WavRecording(int rate);

    // Interleaved stereo frames, -1..1 (beyond is held at full scale). Frames
    // past kMaxFrames are not kept; Write then refuses.
    void Append(const float* samples, size_t frames);
    uint64_t frames() const { return frames_; }
    int rate() const { return rate_; }
    // The whole file as it is written.
    const std::string& bytes();

    // Writes the file whole or not at all (engine/core/atomic_file.h). False
    // with the reason; whatever was at `path` is left as it was.
    bool Write(const std::string& path, std::string& error);

private:
    int rate_;
    uint64_t frames_ = 0;
    bool overflow_ = false;
    std::string bytes_;  // the header's 44 bytes, then the samples
};

}  // namespace ym
