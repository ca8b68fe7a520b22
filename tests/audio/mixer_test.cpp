#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/audio/mixer_volume_manager.h"
#include "engine/core/world.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/debug.h"
#include "platform/engine.h"

using namespace ym;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A mono 16-bit WAV of a constant level at 22050 Hz: after resampling to the
// mixer's 48 kHz stereo its middle still reads `level`, so sums are easy to check.
void WriteWav(const fs::path& file, float level, double seconds) {
    const uint32_t rate = 22050;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t data_bytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + data_bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(data_bytes);
    const auto sample = static_cast<int16_t>(level * 32767.0f);
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>(sample));
}

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("ym_audio_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "audio");
        WriteWav(dir / "audio/a.wav", 0.1f, 0.5);
        WriteWav(dir / "audio/b.wav", 0.2f, 1.0);
        WriteWav(dir / "audio/music.wav", 0.05f, 0.3);
        std::ofstream(dir / "audio/bad.wav") << "not a sound";
        world.NewScene("S");
        sink = Debug::AddSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        Debug::RemoveSink(sink);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    AudioSource* Source(const std::string& name, const std::string& clip, bool loop = false) {
        auto* s = world.CreateObject(name)->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    }
    // A package whose mixed output is collected in `samples` (left, right, ...).
    std::unique_ptr<MixerVolumeManager> Package(bool capture = true) {
        auto p = std::make_unique<MixerVolumeManager>(world, dir.string());
        if (capture)
            p->set_output([this](const float* s, size_t frames) { samples.insert(samples.end(), s, s + frames * 2); });
        return p;
    }
    // The left sample at `seconds` into the capture.
    float At(double seconds) const {
        auto i = static_cast<size_t>(seconds * MixerVolumeManager::kRate) * 2;
        return i < samples.size() ? samples[i] : -99.0f;
    }

    fs::path dir;
    World world;
    std::vector<float> samples;
    std::vector<std::string> log;
    int sink = 0;
};

TEST_F(SoundFixture, TwoOneShotsAndLoopingMusicMixTogether) {
    auto sound = Package();
    AudioSource* click = Source("Click", "audio/a.wav");
    AudioSource* horn = Source("Horn", "audio/b.wav");
    AudioSource* menu = Source("Menu", "audio/music.wav", true);
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    sound->PlaySoundOnce(*horn, horn->clip, 1.0f);
    sound->PlayMusic(*menu, 1.0f, 0.0f, false);
    world.RunSeconds(1.5, kFrame);

    EXPECT_NEAR(At(0.25), 0.35f, 0.005f);  // both one-shots and the music
    EXPECT_NEAR(samples[static_cast<size_t>(0.25 * MixerVolumeManager::kRate) * 2 + 1], 0.35f, 0.005f);  // right
    EXPECT_NEAR(At(0.75), 0.25f, 0.005f);  // the short one has ended
    EXPECT_NEAR(At(1.25), 0.05f, 0.005f);  // the music loops on
    EXPECT_TRUE(sound->IsPlaying(*menu));
    EXPECT_EQ(sound->voice_count(), 1u);

    // The same sound again on the same source overlaps; music already playing goes on.
    samples.clear();
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    sound->PlaySoundOnce(*click, click->clip, 0.5f);
    sound->PlayMusic(*menu, 1.0f, 0.0f, false);
    world.RunSeconds(0.2, kFrame);
    EXPECT_NEAR(At(0.1), 0.2f, 0.005f);
    EXPECT_EQ(sound->voice_count(), 3u);
    sound->StopMusic(*menu);
    EXPECT_FALSE(sound->IsPlaying(*menu));
    EXPECT_EQ(sound->calls().size(), 7u);  // every call recorded, as the silent package records them
}

TEST_F(SoundFixture, WithoutADeviceTheTimingsAreTheSame) {
    // Captured and silent packages side by side see their one-shots end together.
    auto heard = Package();
    auto silent = Package(false);
    AudioSource* horn = Source("Horn", "audio/b.wav");
    horn->loop = false;
    heard->Play(*horn);
    silent->Play(*horn);
    EXPECT_FALSE(heard->has_device());
    world.RunSeconds(0.95, kFrame);
    EXPECT_TRUE(heard->IsPlaying(*horn));
    EXPECT_TRUE(silent->IsPlaying(*horn));
    world.RunSeconds(0.1, kFrame);
    EXPECT_FALSE(heard->IsPlaying(*horn));
    EXPECT_FALSE(silent->IsPlaying(*horn));
    // Time scale 0 (a paused level) does not stop the sound's clock.
    world.set_time_scale(0.0f);
    silent->Play(*horn);
    world.RunSeconds(1.05, kFrame);
    EXPECT_FALSE(silent->IsPlaying(*horn));
}

TEST_F(SoundFixture, VolumeZeroSilencesAndTheNextClickAfterSwitchingOnIsHeard) {
    auto sound = Package();
    AudioSource* click = Source("BtnClick", "audio/a.wav");
    AudioSource* menu = Source("Menu", "audio/music.wav", true);
    sound->SetSoundVolume(0.0f);
    sound->SetMusicVolume(0.0f);
    sound->PlayMusic(*menu, 1.0f, 0.0f, false);
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    world.RunSeconds(0.6, kFrame);  // the click has run out
    ASSERT_FALSE(samples.empty());
    for (float s : samples) ASSERT_EQ(s, 0.0f);
    EXPECT_TRUE(sound->IsPlaying(*menu));  // silent, not stopped

    samples.clear();
    sound->SetSoundVolume(1.0f);
    sound->SetMusicVolume(0.5f);  // applies to the music already playing
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    world.RunSeconds(0.6, kFrame);
    EXPECT_NEAR(At(0.1), 0.1f + 0.025f, 0.005f);
    // A source's own volume and mute count too.
    samples.clear();
    click->volume = 0.5f;
    menu->mute = true;
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    world.RunSeconds(0.2, kFrame);
    EXPECT_NEAR(At(0.1), 0.05f, 0.005f);
}

TEST_F(SoundFixture, AClipThatCannotBePlayedIsLoggedOnceAndPlaysNothing) {
    auto sound = Package();
    struct Case {
        const char* clip;
        const char* line;
    } cases[] = {
        {"audio/missing.wav", "Sound: cannot play 'audio/missing.wav': file 'audio/missing.wav' not found in the content folder"},
        {"audio/bad.wav", "Sound: cannot play 'audio/bad.wav': not a readable WAV file"},
        {"../outside.wav", "Sound: cannot play '../outside.wav': '../outside.wav' has an empty, '.' or '..' part"},
    };
    for (const Case& c : cases) {
        AudioSource* s = Source("Src", c.clip);
        log.clear();
        samples.clear();
        sound->PlaySoundOnce(*s, c.clip, 1.0f);
        sound->PlaySoundOnce(*s, c.clip, 1.0f);
        sound->Play(*s);
        world.RunSeconds(0.1, kFrame);
        ASSERT_EQ(log.size(), 1u) << c.clip;
        EXPECT_EQ(log[0].rfind(c.line, 0), 0u) << log[0];
        EXPECT_FALSE(sound->IsPlaying(*s));
        for (float v : samples) ASSERT_EQ(v, 0.0f) << c.clip;
    }
    EXPECT_EQ(sound->voice_count(), 0u);
}

TEST_F(SoundFixture, SpatialSourcesFadeWithDistanceFromTheMainCamera) {
    auto sound = Package();
    GameObject* cam = world.CreateObject("Camera");
    cam->set_tag("MainCamera");
    cam->AddComponent<Camera>();
    struct Case {
        float distance;
        float level;
    } cases[] = {{0.5f, 0.1f}, {1.0f, 0.1f}, {6.0f, 0.05f}, {11.0f, 0.0f}, {40.0f, 0.0f}};
    for (const Case& c : cases) {
        AudioSource* engine = Source("Engine", "audio/a.wav");
        engine->spatial = true;
        engine->minDistance = 1.0f;
        engine->maxDistance = 11.0f;
        engine->transform().set_position({0.0f, 0.0f, c.distance});
        samples.clear();
        sound->Play(*engine);
        world.RunSeconds(0.2, kFrame);
        EXPECT_NEAR(At(0.1), c.level, 0.004f) << c.distance;
        sound->Stop(*engine);
    }
}

TEST(SoundClips, TheShippedClipsDecodeToTheMixersFormat) {
    size_t count = 0;
    for (auto& e : fs::directory_iterator(fs::path(YM_CONTENT_DIR) / "audio")) {
        if (e.path().extension() != ".wav") continue;
        std::string error;
        auto clip = LoadWavClip(e.path().string(), MixerVolumeManager::kRate, error);
        ASSERT_TRUE(clip) << e.path() << ": " << error;
        EXPECT_EQ(clip->channels, 2);
        EXPECT_GT(clip->seconds(), 0.01) << e.path();
        ++count;
    }
    EXPECT_GT(count, 0u);
}

TEST_F(SoundFixture, TheDiskDeviceRecordsWhatWasMixed) {
    const fs::path out = dir / "out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        MixerVolumeManager sound(world, dir.string());
        std::string why;
        ASSERT_TRUE(sound.OpenDevice(why)) << why;
        AudioSource* horn = Source("Horn", "audio/b.wav");
        sound.PlaySoundOnce(*horn, horn->clip, 1.0f);
        for (int f = 0; f < 30; ++f) {
            world.Frame(kFrame);
            SDL_Delay(16);
        }
        SDL_Delay(100);
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::ifstream in(out, std::ios::binary);
    std::vector<float> written;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) written.push_back(v);
    ASSERT_FALSE(written.empty());
    EXPECT_LT(written.size(), size_t{2 * 48000 * 3});  // the device ran in real time, not faster
    size_t at_level = 0;
    for (float s : written) at_level += std::abs(s - 0.2f) < 0.005f;
    EXPECT_GT(at_level, 2 * 4800u) << "written " << written.size();  // at least 0.1 s of the horn
}

}  // namespace
