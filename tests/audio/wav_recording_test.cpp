// The WAV file of a run's sound: its header and its samples.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/wav_recording.h"
#include "support/temp_dir.h"

using namespace ym;
namespace fs = std::filesystem;

namespace {

// Samples start after the 44-byte header, two bytes each, low byte first. Each byte goes through
// unsigned char, because a negative char would sign-extend and overwrite the high byte. Bytes 0x00
// 0xE0 give 0xE000, which reads as -8192.
int16_t SampleAt(const std::string& b, size_t index) {
    const size_t at = 44 + index * 2;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8));
}

TEST(WavRecording, SamplesAreRoundedToSixteenBitsAndHeldAtFullScale) {
    WavRecording wav(48000);
    const float frames[] = {0.0f, 0.5f, -1.0f, 1.0f, 2.0f, -3.0f, NAN, 1.0f / 65534.0f, -0.25f, 0.999999f};
    wav.Append(frames, 3);
    // A frame is a left and a right float, so the first three frames used six values and the
    // second call starts at index 6. Both calls must land in one unbroken run of samples.
    wav.Append(frames + 6, 2);
    ASSERT_EQ(wav.frames(), 5u);
    const std::string& b = wav.bytes();
    ASSERT_EQ(b.size(), 44u + 5 * 4);
    // Scaling is by 32767 with rounding: 0.5 gives 16383.5, held as 16384, and -0.25 gives
    // -8191.75, held as -8192. Values beyond full scale stop at 32767 or -32767, so -32768 does
    // not occur, and NAN becomes 0.
    const int16_t expected[] = {0, 16384, -32767, 32767, 32767, -32767, 0, 1, -8192, 32767};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(SampleAt(b, i), expected[i]) << i;
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(b.substr(36, 4), "data");
    // 5 frames of 2 channels at 2 bytes make 20, which fits in the lowest byte of the size field.
    EXPECT_EQ(static_cast<unsigned char>(b[40]), 20u);  // the data's bytes
}

TEST(WavRecording, ARunLongerThanAFileHoldsIsRefusedAndNothingIsWritten) {
    const test::TempDir dir("ym-wav");
    const fs::path out = dir / "long.wav";
    WavRecording wav(48000);
    const float frame[] = {0.1f, 0.1f};
    wav.Append(frame, 1);
    // Past the 32-bit sizes: nothing more is read or kept.
    wav.Append(nullptr, static_cast<size_t>(WavRecording::kMaxFrames));
    // One frame was already held, so kMaxFrames more goes over the limit. The count stays at 1,
    // and the refusal shows up in Write.
    EXPECT_EQ(wav.frames(), 1u);
    std::string error;
    EXPECT_FALSE(wav.Write(out.string(), error));
    EXPECT_EQ(error, "cannot write " + out.string() + ": the run's sound is longer than a WAV file holds (372 minutes)");
    EXPECT_FALSE(fs::exists(out));
}

TEST(WavRecording, AWrittenFileHoldsExactlyItsBytes) {
    const test::TempDir dir("ym-wav");
    const fs::path out = dir / "tone.wav";
    WavRecording wav(48000);
    std::vector<float> tone;
    for (int i = 0; i < 4800; ++i) {
        const auto v = static_cast<float>(0.3 * std::sin(i * 0.05));
        tone.push_back(v);
        tone.push_back(-v);
    }
    wav.Append(tone.data(), 4800);
    std::string error;
    ASSERT_TRUE(wav.Write(out.string(), error)) << error;
    std::ifstream in(out, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Comparing inside EXPECT_TRUE keeps a failure from printing two binary strings of 19244 bytes
    // each.
    EXPECT_TRUE(written == wav.bytes());
    EXPECT_EQ(fs::file_size(out), 44u + 4800 * 4);
}

}  // namespace
