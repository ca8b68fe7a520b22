#pragma once
// The last stage of our mix: a fixed headroom gain, then a peak limiter with a
// short look-ahead, so the summed sound never goes past kCeiling however many
// voices meet (music, engine, a crash and a click at once).
//
// The limiter delays what it is given by kLookahead + 1 frames. When a frame
// ahead would go past the ceiling, the gain ramps down linearly to exactly the
// gain that frame needs, reaching it as the frame leaves the delay: never a
// step in gain (no click), never a sample past the ceiling. With nothing loud
// ahead the gain recovers towards 1 over about kReleaseSeconds.
#include <cstddef>
#include <vector>

namespace ym {

class MasterLimiter {
public:
    static constexpr float kHeadroomGain = 0.7f;   // -3.1 dB before the limiter
    static constexpr float kCeiling = 0.8414f;     // -1.5 dBFS, below the -1 dBFS we promise
    static constexpr size_t kLookahead = 48;       // 1 ms at 48 kHz
    static constexpr double kReleaseSeconds = 0.08;

    explicit MasterLimiter(int rate);

    // Replaces `frames` interleaved stereo frames in place by the limited
    // output, delayed by kLookahead + 1 frames (a run starts with that much
    // silence).
    void Process(float* samples, size_t frames);
    float gain() const { return gain_; }

private:
    struct Frame {
        float left = 0.0f, right = 0.0f;
        float need = 1.0f;  // the most gain this frame allows
    };
    float release_;  // the share of the way back to 1 recovered per frame
    float gain_ = 1.0f;
    std::vector<Frame> ring_;  // kLookahead + 1 frames: the delay and the frame coming in
    size_t head_ = 0;          // where the next frame comes in; the oldest frame leaves from here
};

}  // namespace ym
