#include "engine/audio/master_limiter.h"

#include <algorithm>
#include <cmath>

namespace ym {

MasterLimiter::MasterLimiter(int rate)
    : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)))), ring_(kLookahead + 1) {}

void MasterLimiter::Process(float* samples, size_t frames) {
    const size_t size = ring_.size();
    for (size_t i = 0; i < frames; ++i) {
        Frame& in = ring_[head_];
        const Frame out = in;  // the oldest frame leaves as this one comes in
        in.left = samples[i * 2] * kHeadroomGain;
        in.right = samples[i * 2 + 1] * kHeadroomGain;
        const float peak = std::max(std::fabs(in.left), std::fabs(in.right));
        in.need = peak > kCeiling ? kCeiling / peak : 1.0f;

        // Recover, but no faster than every frame still in the delay allows:
        // a frame k frames from leaving pulls the gain a k-th of the way to its
        // need, so each ramp ends on its frame's need by the time it leaves.
        float next = gain_ + (1.0f - gain_) * release_;
        next = std::min(next, out.need);
        for (size_t k = 1; k < size; ++k) {
            const Frame& f = ring_[(head_ + k) % size];
            if (f.need < gain_) next = std::min(next, gain_ + (f.need - gain_) / static_cast<float>(k));
        }
        gain_ = next;
        // The clamp only takes off a last bit of rounding: the gain already fits the ceiling.
        samples[i * 2] = std::clamp(out.left * gain_, -kCeiling, kCeiling);
        samples[i * 2 + 1] = std::clamp(out.right * gain_, -kCeiling, kCeiling);
        head_ = (head_ + 1) % size;
    }
}

}  // namespace ym
