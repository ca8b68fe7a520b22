#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cmath>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "engine/audio/master_limiter.h"
#include "engine/audio/mixer_volume_manager.h"
#include "engine/core/world.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/debug.h"
#include "platform/engine.h"
#include "support/temp_dir.h"

using namespace ym;
namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kToneHz = 220.0;
constexpr double kToneLevel = 0.5;
// Every sum is heard through the master stage's headroom gain (well below its limit here).
constexpr float kHeard = MasterLimiter::kHeadroomGain;

// A WAV file of `bits`-bit integer samples (8 unsigned, 16 signed), `channels` interleaved.
void WriteRawWav(const fs::path& file, int bits, int channels, const std::vector<int>& samples, uint32_t rate = 44100) {
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * (bits / 8));
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    u32(rate * channels * (bits / 8));
    u16(static_cast<uint16_t>(channels * (bits / 8)));
    u16(static_cast<uint16_t>(bits));
    out.write("data", 4);
    u32(bytes);
    for (int v : samples) {
        if (bits == 8) out.put(static_cast<char>(v));
        else u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
}

// A mono 16-bit WAV at 22050 Hz whose samples `wave` gives by time in seconds.
void WriteWav(const fs::path& file, double seconds, const std::function<double(double)>& wave) {
    const uint32_t rate = 22050;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int> samples(frames);
    for (uint32_t i = 0; i < frames; ++i) samples[i] = static_cast<int>(std::lround(wave(static_cast<double>(i) / rate) * 32767.0));
    WriteRawWav(file, 16, 1, samples, rate);
}

// A constant level: after the mixer's resampling to 48 kHz stereo its middle
// still reads `level`, so sums are easy to check.
void WriteWav(const fs::path& file, float level, double seconds) {
    WriteWav(file, seconds, [level](double) { return level; });
}

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir = folder.path();
        fs::create_directories(dir / "audio");
        WriteWav(dir / "audio/a.wav", 0.1f, 0.5);
        WriteWav(dir / "audio/b.wav", 0.2f, 1.0);
        WriteWav(dir / "audio/music.wav", 0.05f, 0.3);
        // 220 whole cycles in one second, starting on its peak: a loop that
        // reads anything but its first frame after its last shows the seam.
        WriteWav(dir / "audio/tone.wav", 1.0, [](double t) { return kToneLevel * std::cos(2 * M_PI * kToneHz * t); });
        std::ofstream(dir / "audio/bad.wav") << "not a sound";
        world.NewScene("S");
        sink = Debug::AddSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        Debug::RemoveSink(sink);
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
    // The frequency of the capture's left channel between two times, from its rising zero crossings.
    double Frequency(double from, double to) const {
        const auto first = static_cast<size_t>(from * MixerVolumeManager::kRate);
        const auto last = std::min(static_cast<size_t>(to * MixerVolumeManager::kRate), samples.size() / 2);
        int rising = 0;
        for (size_t i = first + 1; i < last; ++i) rising += samples[(i - 1) * 2] < 0.0f && samples[i * 2] >= 0.0f;
        return rising / (static_cast<double>(last - first) / MixerVolumeManager::kRate);
    }
    // The largest change from one captured sample to the next, either channel,
    // after the master stage's delay (silence before the first mixed frame).
    float LargestStep() const {
        float step = 0.0f;
        for (size_t i = (MasterLimiter::kLookahead + 2) * 2; i < samples.size(); ++i) step = std::max(step, std::fabs(samples[i] - samples[i - 2]));
        return step;
    }
    // The left sample at `seconds` into the capture.
    float At(double seconds) const {
        auto i = static_cast<size_t>(seconds * MixerVolumeManager::kRate) * 2;
        return i < samples.size() ? samples[i] : -99.0f;
    }

    ym::test::TempDir folder{"ym-audio"};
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

    EXPECT_NEAR(At(0.25), 0.35f * kHeard, 0.005f);  // both one-shots and the music
    EXPECT_NEAR(samples[static_cast<size_t>(0.25 * MixerVolumeManager::kRate) * 2 + 1], 0.35f * kHeard, 0.005f);  // right
    EXPECT_NEAR(At(0.75), 0.25f * kHeard, 0.005f);  // the short one has ended
    EXPECT_NEAR(At(1.25), 0.05f * kHeard, 0.005f);  // the music loops on
    EXPECT_TRUE(sound->IsPlaying(*menu));
    EXPECT_EQ(sound->voice_count(), 1u);

    // The same sound again on the same source overlaps; music already playing goes on.
    samples.clear();
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    sound->PlaySoundOnce(*click, click->clip, 0.5f);
    sound->PlayMusic(*menu, 1.0f, 0.0f, false);
    world.RunSeconds(0.2, kFrame);
    EXPECT_NEAR(At(0.1), 0.2f * kHeard, 0.005f);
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

TEST_F(SoundFixture, ALoopPlaysAtItsSourcesPitchWithinTheClampedRange) {
    auto sound = Package();
    struct Case {
        float pitch;
        double heard;  // the pitch the tone is heard at
    } cases[] = {{1.0f, 1.0}, {2.0f, 2.0}, {0.5f, 0.5}, {1.8f, 1.8}, {0.8f, 0.8},
                 {9.0f, Mixer::kMaxPitch}, {0.01f, Mixer::kMinPitch}, {-1.0f, Mixer::kMinPitch}, {NAN, 1.0}};
    for (const Case& c : cases) {
        AudioSource* tone = Source("Tone", "audio/tone.wav", true);
        tone->pitch = c.pitch;
        samples.clear();
        sound->Play(*tone);
        world.RunSeconds(2.2, kFrame);
        // One second clear of the start; a crossing more or less is allowed for.
        EXPECT_NEAR(Frequency(1.0, 2.0), kToneHz * c.heard, kToneHz * c.heard * 0.01 + 1.0) << c.pitch;
        sound->Stop(*tone);
        world.Destroy(&tone->gameObject());
    }
}

TEST_F(SoundFixture, PitchAndVolumeChangesAndStopsOfAPlayingLoopGlideWithoutClicks) {
    auto sound = Package();
    AudioSource* engine = Source("Engine", "audio/tone.wav", true);
    engine->pitch = 0.8f;
    sound->Play(*engine);
    // Every frame a new pitch (a sweep up and down as an engine revs), every
    // half second a jump of pitch and volume in one frame; the loop's seam goes by many times.
    for (int frame = 0; frame < 360; ++frame) {
        const float sweep = 0.5f - 0.5f * std::cos(static_cast<float>(frame) * 0.05f);
        engine->pitch = frame % 30 == 0 ? (frame % 60 == 0 ? 1.8f : 0.8f) : 0.8f + sweep;
        engine->volume = frame % 30 == 0 ? (frame % 60 == 0 ? 0.2f : 1.0f) : engine->volume;
        world.Frame(kFrame);
    }
    // Stopped (or its source gone) at any point of the tone: it fades out over a frame instead of breaking off.
    for (int frames : {7, 12, 20}) {
        sound->Stop(*engine);
        EXPECT_FALSE(sound->IsPlaying(*engine));
        world.RunSeconds(0.1, kFrame);
        // Starting on the tone's peak is the clip's own click: started silent, it is turned up.
        engine->volume = 0.0f;
        sound->Play(*engine);
        world.Frame(kFrame);
        engine->volume = 1.0f;
        world.RunSeconds(frames * kFrame, kFrame);
    }
    world.Destroy(&engine->gameObject());
    world.RunSeconds(0.1, kFrame);
    EXPECT_EQ(sound->voice_count(), 0u);
    ASSERT_GT(samples.size(), size_t{2 * 48000 * 5});
    // A sine's steepest step at the highest pitch; a seam, a jump in position
    // or a jump in gain would be many times that.
    const auto steepest = static_cast<float>(kToneLevel * kHeard * 2 * M_PI * kToneHz * 1.8 / MixerVolumeManager::kRate);
    EXPECT_LT(LargestStep(), steepest * 1.1f);
    EXPECT_GT(LargestStep(), steepest * 0.5f);  // the tone was heard
}

TEST_F(SoundFixture, AOneShotAtPitchPLastsItsLengthOverPWithOrWithoutADevice) {
    auto heard = Package();
    auto silent = Package(false);
    for (float pitch : {2.0f, 0.5f, 1.0f, 4.0f}) {
        AudioSource* horn = Source("Horn", "audio/b.wav");  // one second long
        horn->pitch = pitch;
        samples.clear();
        heard->Play(*horn);
        silent->Play(*horn);
        const double length = 1.0 / pitch;
        world.RunSeconds(length - 0.05, kFrame);
        EXPECT_TRUE(heard->IsPlaying(*horn)) << pitch;
        EXPECT_TRUE(silent->IsPlaying(*horn)) << pitch;
        EXPECT_NEAR(At(length - 0.1), 0.2f * kHeard, 0.005f) << pitch;
        world.RunSeconds(0.1, kFrame);
        EXPECT_FALSE(heard->IsPlaying(*horn)) << pitch;
        EXPECT_FALSE(silent->IsPlaying(*horn)) << pitch;
        EXPECT_EQ(At(length + 0.03), 0.0f) << pitch;
        world.Destroy(&horn->gameObject());
    }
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
    EXPECT_NEAR(At(0.1), (0.1f + 0.025f) * kHeard, 0.005f);
    // A source's own volume and mute count too.
    samples.clear();
    click->volume = 0.5f;
    menu->mute = true;
    sound->PlaySoundOnce(*click, click->clip, 1.0f);
    world.RunSeconds(0.2, kFrame);
    EXPECT_NEAR(At(0.1), 0.05f * kHeard, 0.005f);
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
        EXPECT_NEAR(At(0.1), c.level * kHeard, 0.004f) << c.distance;
        sound->Stop(*engine);
    }
}

TEST_F(SoundFixture, MusicIsLoweredWhileASustainedSoundPlaysAndComesBackAfter) {
    auto sound = Package();
    AudioSource* menu = Source("Ingame", "audio/music.wav", true);
    AudioSource* engine = Source("Engine", "audio/a.wav", true);
    AudioSource* horn = Source("Horn", "audio/b.wav");
    engine->volume = 0.6f;
    sound->PlayMusic(*menu, 1.0f, 0.0f, false);
    world.RunSeconds(0.5, kFrame);
    EXPECT_NEAR(At(0.4), 0.05f * kHeard, 0.002f);
    // A one-shot, however long, lowers nothing.
    sound->PlaySoundOnce(*horn, horn->clip, 1.0f);
    world.RunSeconds(0.9, kFrame);
    EXPECT_NEAR(At(1.3), (0.05f + 0.2f) * kHeard, 0.002f);
    EXPECT_EQ(sound->music_duck(), 0.0f);
    world.RunSeconds(0.2, kFrame);

    // The engine runs: the music glides down under it, then holds there.
    samples.clear();
    sound->Play(*engine);
    world.RunSeconds(0.1, kFrame);
    const float early = sound->music_duck();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, MixerVolumeManager::kMusicDuckDepth * 0.5f);  // a glide, not a jump
    world.RunSeconds(2.4, kFrame);
    EXPECT_NEAR(sound->music_duck(), MixerVolumeManager::kMusicDuckDepth, 0.01f);
    const float ducked = 0.05f * (1.0f - MixerVolumeManager::kMusicDuckDepth);
    EXPECT_NEAR(At(2.4), (0.1f * 0.6f + ducked) * kHeard, 0.002f);
    // A quieter engine (far, or faded) lowers the music less.
    engine->volume = 0.15f;
    world.RunSeconds(6.0, kFrame);
    EXPECT_NEAR(sound->music_duck(), MixerVolumeManager::kMusicDuckDepth * 0.5f, 0.01f);

    // Stopped: the music comes back to its full level.
    sound->Stop(*engine);
    samples.clear();
    world.RunSeconds(6.0, kFrame);
    EXPECT_LT(sound->music_duck(), 0.01f);
    EXPECT_NEAR(At(5.9), 0.05f * kHeard, 0.002f);
}

// What SDL's audio stream makes of a file as stereo floats at its own rate.
std::vector<float> SdlStereoFloats(const fs::path& file) {
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &format, &buffer, &length)) return {};
    SDL_AudioStream* stream = SDL_NewAudioStream(format.format, format.channels, format.freq, AUDIO_F32SYS, 2, format.freq);
    SDL_AudioStreamPut(stream, buffer, static_cast<int>(length));
    SDL_AudioStreamFlush(stream);
    std::vector<float> out(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
    const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(float)));
    out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) / 2 * 2 : 0);
    SDL_FreeAudioStream(stream);
    SDL_FreeWAV(buffer);
    return out;
}

TEST(SoundClips, TheShippedClipsLoadAsTheirFilesHoldThem) {
    size_t count = 0;
    for (auto& e : fs::directory_iterator(fs::path(YM_CONTENT_DIR) / "audio")) {
        if (e.path().extension() != ".wav") continue;
        std::string error;
        auto clip = LoadWavClip(e.path().string(), error);
        ASSERT_TRUE(clip) << e.path() << ": " << error;
        // 16-bit mono, 44 bytes of header: every sample kept, none doubled.
        EXPECT_EQ(clip->channels, 1) << e.path();
        EXPECT_EQ(clip->samples.size() * 2, fs::file_size(e.path()) - 44) << e.path();
        EXPECT_GT(clip->seconds(), 0.01) << e.path();
        ++count;
    }
    EXPECT_GT(count, 0u);
}

// What the mixer reads of a clip is, bit for bit, what SDL's audio stream
// makes of the file as stereo floats: for our 16-bit files, mono and stereo,
// the extremes included. Other formats go through that stream to 16 bits.
TEST(SoundClips, TheMixerReadsWhatSdlsStreamGives) {
    ym::test::TempDir folder("ym-clips");
    const fs::path stereo = folder.path() / "stereo.wav", mono = folder.path() / "mono.wav", bytes = folder.path() / "u8.wav";
    // Left and right apart.
    WriteRawWav(stereo, 16, 2, {0, 1, -32768, 32767, 12345, -12345, -1, 2, 300, -7});
    WriteRawWav(mono, 16, 1, {-32768, 32767, 0, -1, 4097});
    WriteRawWav(bytes, 8, 1, {0, 255, 128, 1, 200});
    std::vector<fs::path> files{stereo, mono};
    for (auto& e : fs::directory_iterator(fs::path(YM_CONTENT_DIR) / "audio"))
        if (e.path().extension() == ".wav") files.push_back(e.path());
    auto read = [](const AudioClipData& clip) {
        std::vector<float> out;
        for (size_t f = 0; f < clip.frames(); ++f)
            for (size_t side = 0; side < 2; ++side) out.push_back(clip.Sample(f, side));
        return out;
    };
    for (const fs::path& file : files) {
        std::string error;
        auto clip = LoadWavClip(file.string(), error);
        ASSERT_TRUE(clip) << file << ": " << error;
        const std::vector<float> mixed = read(*clip), sdl = SdlStereoFloats(file);
        ASSERT_EQ(mixed.size(), sdl.size()) << file;
        EXPECT_EQ(std::memcmp(mixed.data(), sdl.data(), sdl.size() * sizeof(float)), 0) << file;
    }
    std::string error;
    auto clip = LoadWavClip(bytes.string(), error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, 2);
    const std::vector<float> mixed = read(*clip), sdl = SdlStereoFloats(bytes);
    ASSERT_EQ(mixed.size(), sdl.size());
    for (size_t i = 0; i < sdl.size(); ++i) EXPECT_NEAR(mixed[i], sdl[i], 1.0f / 32768) << i;
}

TEST(SoundClips, TheShippedLoopsRunFromTheirLastFrameIntoTheirFirstWithoutASeam) {
    // The engine and the reversing beep of every vehicle, and the facade's music.
    for (const char* name : {"Engine.wav", "Reverse.wav", "Menu.wav", "Ingame.wav"}) {
        std::string error;
        auto clip = LoadWavClip((fs::path(YM_CONTENT_DIR) / "audio" / name).string(), error);
        ASSERT_TRUE(clip) << name << ": " << error;
        const size_t n = clip->frames();
        ASSERT_GT(n, 1u) << name;
        float inside = 0.0f;
        for (size_t i = 1; i < n; ++i) inside = std::max(inside, std::fabs(clip->Sample(i, 0) - clip->Sample(i - 1, 0)));
        EXPECT_LE(std::fabs(clip->Sample(0, 0) - clip->Sample(n - 1, 0)), inside) << name;
    }
}

// Runs one after another (the sweep's levels) share one cache of clips: the
// second run plays what the first decoded without reading the file again, and
// hears exactly what a run with clips of its own hears. A clip that could not
// be read is not kept: the next run reads it again, and says why again.
TEST_F(SoundFixture, RunsSharingAClipCacheReadEachFileOnceAndHearTheSame) {
    auto clips = std::make_shared<ClipCache>(dir.string());
    auto run = [&](std::shared_ptr<ClipCache> cache) {
        World run_world;
        run_world.NewScene("Run");
        std::vector<float> heard;
        MixerVolumeManager sound = cache ? MixerVolumeManager(run_world, cache) : MixerVolumeManager(run_world, dir.string());
        sound.set_output([&heard](const float* s, size_t frames) { heard.insert(heard.end(), s, s + frames * 2); });
        for (const char* clip : {"audio/b.wav", "audio/late.wav"}) {
            auto* source = run_world.CreateObject(clip)->AddComponent<AudioSource>();
            source->clip = clip;
            source->loop = true;
            sound.Play(*source);
        }
        run_world.RunSeconds(0.5, kFrame);
        return heard;
    };
    const std::vector<float> own = run(nullptr);
    ASSERT_GT(*std::max_element(own.begin(), own.end()), 0.1f);  // b.wav heard
    EXPECT_EQ(run(clips), own);
    EXPECT_EQ(clips->size(), 1u);  // b.wav; late.wav is not there yet
    EXPECT_EQ(std::count(log.begin(), log.end(), "Sound: cannot play 'audio/late.wav': file 'audio/late.wav' not found in the content folder"), 2);

    fs::remove(dir / "audio/b.wav");  // the cache has it decoded
    WriteWav(dir / "audio/late.wav", 0.1f, 1.0);
    const std::vector<float> shared = run(clips);
    EXPECT_EQ(clips->size(), 2u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Sound: cannot play 'audio/b.wav': file 'audio/b.wav' not found in the content folder"), 0);
    WriteWav(dir / "audio/b.wav", 0.2f, 1.0);
    EXPECT_EQ(shared, run(nullptr));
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
    for (float s : written) at_level += std::abs(s - 0.2f * kHeard) < 0.005f;
    EXPECT_GT(at_level, 2 * 4800u) << "written " << written.size();  // at least 0.1 s of the horn
}

}  // namespace
