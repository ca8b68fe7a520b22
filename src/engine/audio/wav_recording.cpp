/*
 * Builds a 16-bit stereo WAV file in memory: the buffer begins with room for the header, Append
 * adds converted samples behind it, and bytes() fills the header in from the frames counted so far
 * before Write hands it all to the atomic writer.
 */
#include "engine/audio/wav_recording.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/atomic_file.h"

namespace ym {

namespace {

constexpr size_t kHeaderBytes = 44;

// Low byte first, as WAV wants, whatever the host's byte order: 0x1234 becomes 34 12. It
// overwrites, so the buffer must already reach that far.
void Put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

WavRecording::WavRecording(int rate) : rate_(rate), bytes_(kHeaderBytes, '\0') {}

void WavRecording::Append(const float* samples, size_t frames) {
    if (overflow_) return;
    if (frames_ + frames > kMaxFrames) {
        // From here on later blocks are dropped too, even ones that would fit, so the recording
        // never has a gap.
        overflow_ = true;
        return;
    }
    const size_t at = bytes_.size();
    bytes_.resize(at + frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        // NaN is replaced first because clamp would let it through and lround has no defined
        // result for it. 0.5 becomes 16384 and -1 becomes -32767.
        const float v = std::isnan(samples[i]) ? 0.0f : std::clamp(samples[i], -1.0f, 1.0f);
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
        Put16(bytes_, at + i * 2, static_cast<uint16_t>(s));
    }
    frames_ += frames;
}

const std::string& WavRecording::bytes() {
    const auto data = static_cast<uint32_t>(frames_ * 4);
    const auto rate = static_cast<uint32_t>(rate_);
    std::memcpy(bytes_.data(), "RIFF", 4);
    // Counts all that follows this field: 36 header bytes plus the samples. One second at 48 kHz
    // gives 192000 + 36 = 192036; kMaxFrames keeps the sum within 32 bits.
    Put32(bytes_, 4, 36 + data);
    std::memcpy(bytes_.data() + 8, "WAVEfmt ", 8);
    Put32(bytes_, 16, 16);        // the format block's size
    Put16(bytes_, 20, 1);         // PCM
    Put16(bytes_, 22, 2);         // stereo
    Put32(bytes_, 24, rate);
    Put32(bytes_, 28, rate * 4);  // bytes a second
    Put16(bytes_, 32, 4);         // bytes a frame
    Put16(bytes_, 34, 16);        // bits a sample
    std::memcpy(bytes_.data() + 36, "data", 4);
    Put32(bytes_, 40, data);
    return bytes_;
}

bool WavRecording::Write(const std::string& path, std::string& error) {
    if (overflow_) {
        error = "cannot write " + path + ": the run's sound is longer than a WAV file holds (" +
                std::to_string(kMaxFrames / static_cast<uint64_t>(rate_) / 60) + " minutes)";
        return false;
    }
    return WriteFileAtomically(path, bytes(), error);
}

}  // namespace ym
