// The master stage: headroom, then a look-ahead limiter that no sum passes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/audio/master_limiter.h"

using namespace ym;

namespace {

constexpr int kRate = 48000;
constexpr size_t kDelay = MasterLimiter::kLookahead + 1;

struct Limited {
    std::vector<float> out;   // interleaved stereo
    std::vector<float> gain;  // after each frame
};

// `seconds` of a signal given by time (left, right), fed in blocks of `block`
// frames; the gain read after each frame from a twin fed frame by frame, whose
// output must be the same (the blocks' edges change nothing).
Limited Limit(double seconds, const std::function<std::pair<float, float>(double)>& signal, size_t block = 800) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    Limited r;
    for (size_t i = 0; i < frames; ++i) {
        const auto [left, right] = signal(static_cast<double>(i) / kRate);
        r.out.push_back(left);
        r.out.push_back(right);
    }
    std::vector<float> single = r.out;
    MasterLimiter limiter(kRate), twin(kRate);
    for (size_t at = 0; at < frames; at += block) limiter.Process(r.out.data() + at * 2, std::min(block, frames - at));
    for (size_t i = 0; i < frames; ++i) {
        twin.Process(single.data() + i * 2, 1);
        r.gain.push_back(twin.gain());
    }
    EXPECT_TRUE(single == r.out);
    return r;
}

TEST(MasterLimiter, BelowTheCeilingOnlyTheHeadroomAndTheDelayApply) {
    const Limited r = Limit(0.5, [](double t) {
        const auto v = static_cast<float>(0.9 * std::sin(2 * M_PI * 440 * t));
        return std::pair{v, -0.5f * v};
    });
    // 0.9 at -3 dB is 0.63, below the ceiling: the gain never moves.
    for (size_t i = 0; i < r.out.size() / 2; ++i) {
        const double t = static_cast<double>(i) - static_cast<double>(kDelay);
        const float in = t < 0 ? 0.0f : static_cast<float>(0.9 * std::sin(2 * M_PI * 440 * t / kRate));
        ASSERT_NEAR(r.out[i * 2], in * MasterLimiter::kHeadroomGain, 1e-5f) << i;
        ASSERT_NEAR(r.out[i * 2 + 1], -0.5f * in * MasterLimiter::kHeadroomGain, 1e-5f) << i;
    }
    for (float g : r.gain) ASSERT_EQ(g, 1.0f);
}

TEST(MasterLimiter, NoSumPassesTheCeilingAndTheGainNeverJumps) {
    struct Case {
        const char* name;
        std::function<std::pair<float, float>(double)> signal;
    } cases[] = {
        {"a sine three times full scale", [](double t) {
             const auto v = static_cast<float>(3.0 * std::sin(2 * M_PI * 220 * t));
             return std::pair{v, v};
         }},
        {"one sample of 10 in silence", [](double t) {
             return std::pair{std::fabs(t - 0.25) < 0.5 / kRate ? 10.0f : 0.0f, 0.0f};
         }},
        {"a step to twice full scale on the right", [](double t) { return std::pair{0.2f, t > 0.1 ? 2.0f : 0.0f}; }},
        {"bursts of full-scale voices piling up", [](double t) {
             const int voices = 1 + static_cast<int>(t * 20) % 6;  // 1 to 6 at once, changing every 50 ms
             const auto v = static_cast<float>(voices * 0.9 * std::sin(2 * M_PI * 97 * t));
             return std::pair{v, -v};
         }},
    };
    for (const Case& c : cases) {
        const Limited r = Limit(0.6, c.signal);
        float peak = 0.0f;
        for (float v : r.out) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, MasterLimiter::kCeiling) << c.name;
        EXPECT_GT(peak, MasterLimiter::kCeiling * 0.9f) << c.name;  // limited, not silenced
        // Down in ramps of at least the look-ahead: no step a listener hears as a click.
        float largest = 0.0f;
        for (size_t i = 1; i < r.gain.size(); ++i) largest = std::max(largest, std::fabs(r.gain[i] - r.gain[i - 1]));
        EXPECT_LE(largest, 1.0f / static_cast<float>(MasterLimiter::kLookahead)) << c.name;
    }
}

TEST(MasterLimiter, AfterALoudBurstTheGainComesBack) {
    const Limited r = Limit(1.0, [](double t) {
        const auto v = static_cast<float>((t < 0.2 ? 4.0 : 0.5) * std::sin(2 * M_PI * 300 * t));
        return std::pair{v, v};
    });
    EXPECT_LT(r.gain[static_cast<size_t>(0.19 * kRate)], 0.35f);
    EXPECT_GT(r.gain[static_cast<size_t>(0.2 * kRate + 6 * MasterLimiter::kReleaseSeconds * kRate)], 0.99f);
}

}  // namespace
