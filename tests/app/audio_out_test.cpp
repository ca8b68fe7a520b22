// The game binary's --audio-out: the sound of a headless run, mixed on the
// virtual clock into a WAV file, heard the way a player would hear the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "run_game.h"
#include "support/temp_dir.h"

namespace {

using ym::app::RunGame;
using ym::app::RunResult;
namespace fs = std::filesystem;

constexpr int kRate = 48000;
const double kMinusOneDb = std::pow(10.0, -1.0 / 20.0);  // of full scale

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

// A run's sound, left and right interleaved, in -1..1; checked to be the one
// format --audio-out writes (48 kHz, stereo, 16-bit PCM, nothing after the data).
struct Heard {
    std::vector<float> samples;

    static std::optional<Heard> Read(const fs::path& file) {
        const std::string b = ReadBytes(file);
        EXPECT_GE(b.size(), 44u) << file;
        if (b.size() < 44) return std::nullopt;
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(b, 16, 4), 16u);
        EXPECT_EQ(Le(b, 20, 2), 1u);      // PCM
        EXPECT_EQ(Le(b, 22, 2), 2u);      // stereo
        EXPECT_EQ(Le(b, 24, 4), 48000u);  // frames a second
        EXPECT_EQ(Le(b, 28, 4), 48000u * 4);
        EXPECT_EQ(Le(b, 32, 2), 4u);
        EXPECT_EQ(Le(b, 34, 2), 16u);
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(Le(b, 40, 4), b.size() - 44);
        Heard h;
        for (size_t at = 44; at + 1 < b.size(); at += 2)
            h.samples.push_back(static_cast<float>(static_cast<int16_t>(Le(b, at, 2))) / 32767.0f);
        return h;
    }

    double seconds() const { return static_cast<double>(samples.size()) / 2 / kRate; }
    size_t Index(double seconds) const {
        return std::min(samples.size(), static_cast<size_t>(std::max(0.0, seconds) * kRate) * 2);
    }
    float Peak(double from = 0.0, double to = 1e9) const {
        float peak = 0.0f;
        for (size_t i = Index(from); i < Index(to); ++i) peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    double Rms(double from, double to) const {
        double sum = 0.0;
        const size_t first = Index(from), last = Index(to);
        for (size_t i = first; i < last; ++i) sum += static_cast<double>(samples[i]) * samples[i];
        return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
    }
};

double Db(double level) { return 20.0 * std::log10(std::max(level, 1e-9)); }

// The real times of the log lines that end with `text`, from --log-times' "[g G r R f F] text".
std::vector<double> LoggedTimes(const RunResult& r, const std::string& text) {
    std::vector<double> times;
    for (const std::string& line : r.lines) {
        const size_t r_at = line.find(" r ");
        if (line.rfind("[g ", 0) == 0 && r_at != std::string::npos && line.size() >= text.size() &&
            line.compare(line.size() - text.size(), text.size(), text) == 0)
            times.push_back(std::stod(line.substr(r_at + 3)));
    }
    return times;
}

std::optional<double> LoggedAt(const RunResult& r, const std::string& text) {
    const std::vector<double> times = LoggedTimes(r, text);
    return times.empty() ? std::nullopt : std::optional<double>(times.front());
}

std::string Lines(const RunResult& r) {
    std::string all;
    for (const std::string& l : r.lines) all += l + "\n";
    return all;
}

// A 16-bit mono WAV of silence.
void WriteSilence(const fs::path& file, double seconds) {
    const uint32_t rate = 22050, frames = static_cast<uint32_t>(seconds * rate), data = frames * 2;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v)); out.put(static_cast<char>(v >> 8)); };
    out.write("RIFF", 4);
    u32(36 + data);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out.write("data", 4);
    u32(data);
    for (uint32_t i = 0; i < frames; ++i) u16(0);
}

class AudioOut : public ::testing::Test {
protected:
    fs::path Script(const char* name, const std::string& text) const {
        const fs::path file = dir / name;
        std::ofstream(file) << text;
        return file;
    }
    // The shipped content with clips replaced by silence: the same run then
    // lets one part of the mix be heard without the others.
    std::string ContentWithout(const std::vector<std::string>& clips) const {
        std::string name = "content_without";
        for (const std::string& c : clips) name += "_" + c;
        const fs::path copy = dir / name;
        fs::copy(YM_CONTENT_DIR, copy, fs::copy_options::recursive);
        for (const std::string& c : clips) WriteSilence(copy / "audio" / (c + ".wav"), 1.0);
        return copy.string();
    }
    const ym::test::TempDir folder{"ym-audio-out"};
    const fs::path dir = folder.path();
};

TEST_F(AudioOut, ALevelRunWithACrashStaysBelowMinusOneDbAndTheCrashIsHeardWhenItIsLogged) {
    // Level 6 from its mission panel, driven straight ahead into what stands there.
    const std::string script = YM_FIXTURES_DIR "/scripts/level_drive_ahead.txt";
    const fs::path wav = dir / "level6.wav";
    RunResult r = RunGame({"--headless", "--level", "6", "--script", script, "--seconds", "8", "--log-times",
                           "--audio-out", wav.string()});
    ASSERT_EQ(r.exit_code, 1) << Lines(r);  // the level fails
    const std::optional<double> crash = LoggedAt(r, "YOU  JUST  CRASHED!");
    ASSERT_TRUE(crash) << Lines(r);
    const std::optional<Heard> heard = Heard::Read(wav);
    ASSERT_TRUE(heard);
    // Up to the fail screen, where the level run ends.
    EXPECT_GT(heard->seconds(), *crash + 0.4);

    EXPECT_LE(heard->Peak(), kMinusOneDb) << "peak " << Db(heard->Peak()) << " dBFS";
    std::printf("level 6 run: peak %.2f dBFS\n", Db(heard->Peak()));
    // On the mission panel, before the start: the level's music, as the menus leave it playing.
    EXPECT_GT(heard->Rms(0.05, 0.45), 0.05);
    // The engine is heard while driving up to the crash.
    const double driving = heard->Rms(*crash - 1.0, *crash - 0.1);
    EXPECT_GT(driving, 0.03);
    // The crash: the sound jumps at its logged frame (within a frame), not before.
    const double frame = 1.0 / 60.0;
    EXPECT_LT(heard->Rms(*crash - 0.3, *crash - 2 * frame), driving * 1.1);
    const double at_crash = heard->Rms(*crash - frame, *crash + 0.1);
    EXPECT_GT(at_crash, driving * 1.3) << "before " << driving << ", at the crash " << at_crash;
    std::printf("level 6 run: %.1f dB RMS driving, %.1f dB RMS in the crash's first 0.1 s (logged at %.3f s)\n",
                Db(driving), Db(at_crash), *crash);

    // The same run again writes the same bytes.
    const fs::path again = dir / "again.wav";
    RunResult r2 = RunGame({"--headless", "--level", "6", "--script", script, "--seconds", "8", "--log-times",
                            "--audio-out", again.string()});
    ASSERT_EQ(r2.exit_code, 1);
    EXPECT_TRUE(ReadBytes(wav) == ReadBytes(again));
}

// From a fresh device into Level 1 through the menus (the title's audio
// facade plays the music), driven ahead at full throttle, then steered right
// into what stands beside the road.
constexpr const char* kIntoLevel1 = R"(real 1 click Canvas/Panel/AcceptButton
real 1.5 click Canvas/Menu/PlayButton
real 2 click Canvas/TractorPage/PlayButton
real 2.5 click Canvas/Levels/Level1
real 6 click Canvas/MissionPanel/StartButton
real 6.5 press Up
real 7.5 press Right
)";

TEST_F(AudioOut, InALevelTheEngineStandsOverTheLoweredMusicAndClicksAndCrashesSitBelowItsPeaks) {
    const fs::path script = Script("level1.txt", kIntoLevel1);
    std::optional<double> crash;
    double crash_heard_alone = 0.0;  // until a second hit's sound joins it
    auto run = [&](const std::string& content, const char* name) {
        const fs::path wav = dir / name;
        RunResult r = RunGame({"--headless", "--content", content, "--data-dir", (dir / name).string() + ".data",
                               "--script", script.string(), "--seconds", "11", "--log-times", "--audio-out", wav.string()});
        EXPECT_EQ(r.exit_code, 0) << Lines(r);
        const std::vector<double> crashes = LoggedTimes(r, "YOU  JUST  CRASHED!");
        crash = crashes.empty() ? std::nullopt : std::optional<double>(crashes.front());
        crash_heard_alone = crashes.size() > 1 ? crashes[1] - 1.0 / 60.0 : 1e9;
        std::optional<Heard> heard = Heard::Read(wav);
        return heard ? *heard : Heard{};
    };
    const Heard all = run(YM_CONTENT_DIR, "all.wav");
    const Heard music = run(ContentWithout({"Engine"}), "music.wav");
    const Heard engine = run(ContentWithout({"Menu", "Ingame"}), "engine.wav");
    const Heard sounds = run(ContentWithout({"Menu", "Ingame", "Engine"}), "sounds.wav");
    ASSERT_NEAR(all.seconds(), 11.0, 0.01);
    ASSERT_TRUE(crash);
    ASSERT_GT(*crash, 9.0);
    EXPECT_LE(all.Peak(), kMinusOneDb) << Db(all.Peak()) << " dBFS";

    // The level's mission panel (from 4.6 s): its music alone, the engine not running yet.
    const double waiting = music.Rms(4.8, 5.9);
    EXPECT_GT(waiting, 0.05);
    EXPECT_LT(engine.Rms(4.8, 5.9), 0.001);
    // At speed (full throttle from 6.5 s): the music is lowered, the engine at least as loud as it.
    const double music_driving = music.Rms(8.0, *crash - 0.1), engine_driving = engine.Rms(8.0, *crash - 0.1);
    EXPECT_LT(music_driving, waiting * 0.7) << waiting << " -> " << music_driving;
    EXPECT_GT(music_driving, waiting * 0.2);  // lowered, not gone
    EXPECT_GE(engine_driving, music_driving) << "engine " << Db(engine_driving) << " dB, music " << Db(music_driving) << " dB";
    std::printf("level 1 through the menus: peak %.2f dBFS; music %.1f dB RMS waiting, %.1f dB driving; engine %.1f dB RMS driving\n",
                Db(all.Peak()), Db(waiting), Db(music_driving), Db(engine_driving));
    // The crash is heard over both, at its logged frame.
    EXPECT_GT(all.Rms(*crash - 1.0 / 60.0, *crash + 0.1), all.Rms(8.0, *crash - 0.1) * 1.3);
    // The menu's clicks (1 to 2.5 s) and the crash, heard alone, peak below the music.
    const float menu_peak = music.Peak(3.0, 4.5), level_peak = music.Peak(4.8, 5.9);
    EXPECT_GT(sounds.Peak(0.9, 2.7), 0.05f);
    EXPECT_LT(sounds.Peak(0.9, 2.7), menu_peak);
    const double crash_end = std::min(*crash + 0.8, crash_heard_alone);
    EXPECT_GT(sounds.Peak(*crash - 0.1, crash_end), 0.05f);
    EXPECT_LT(sounds.Peak(*crash - 0.1, crash_end), level_peak);
}

TEST_F(AudioOut, WithTheSoundSwitchOffTheRunIsSilentFromTheSwitchOn) {
    // The menu's music is heard, the switch is pressed in the settings at 1.6 s,
    // then Level 1 is played: no click, music, engine or anything after.
    const fs::path script = Script("off.txt", R"(real 1 click Canvas/Panel/AcceptButton
real 1.3 click Canvas/Menu/SettingsButton
real 1.6 click Canvas/Setting/Card/SoundButton
real 1.8 click Canvas/Setting/Card/CloseButton
real 2 click Canvas/Menu/PlayButton
real 2.5 click Canvas/TractorPage/PlayButton
real 3 click Canvas/Levels/Level1
real 6.5 click Canvas/MissionPanel/StartButton
real 7 press Up
)");
    const fs::path wav = dir / "off.wav";
    RunResult r = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--script", script.string(), "--seconds",
                           "9", "--audio-out", wav.string()});
    ASSERT_EQ(r.exit_code, 0) << Lines(r);
    const std::optional<Heard> heard = Heard::Read(wav);
    ASSERT_TRUE(heard);
    ASSERT_NEAR(heard->seconds(), 9.0, 0.01);
    EXPECT_GT(heard->Rms(1.1, 1.55), 0.05);  // the menu's music
    // The switch's frame glides the music out; from the next frame on, nothing.
    EXPECT_EQ(heard->Peak(1.6 + 2.0 / 60.0), 0.0f);

    // The switch is saved: a level run on the same data is silent from its start, crash and all.
    const fs::path level = dir / "level.wav";
    RunResult run = RunGame({"--headless", "--level", "6", "--data-dir", (dir / "data").string(), "--script",
                             YM_FIXTURES_DIR "/scripts/level_drive_ahead.txt", "--seconds", "8", "--audio-out", level.string()});
    ASSERT_EQ(run.exit_code, 1) << Lines(run);
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "YOU  JUST  CRASHED!"), run.lines.end()) << Lines(run);
    const std::optional<Heard> level_heard = Heard::Read(level);
    ASSERT_TRUE(level_heard);
    EXPECT_GT(level_heard->seconds(), 6.0);
    EXPECT_EQ(level_heard->Peak(), 0.0f);
}

TEST_F(AudioOut, AFailedWriteIsAnErrorAndLeavesNoFileUnderTheName) {
    fs::create_directories(dir / "a_folder");
    struct Case {
        fs::path out;
        std::string message;
    } cases[] = {
        {dir / "missing" / "x.wav", "yardmaster: --audio-out: cannot write " + (dir / "missing" / "x.wav").string() +
                                        " (No such file or directory)"},
        {dir / "a_folder", "yardmaster: --audio-out: " + (dir / "a_folder").string() + " is a folder, not a file; not written"},
    };
    for (const Case& c : cases) {
        RunResult r = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--seconds", "0.5", "--audio-out",
                               c.out.string()});
        EXPECT_NE(r.exit_code, 0) << c.out;
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.message), r.lines.end()) << Lines(r);
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(fs::is_directory(dir / "a_folder"));
    EXPECT_TRUE(fs::is_empty(dir / "a_folder"));
    // Nothing but what was there: no temporary file left beside the names.
    size_t entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename() != "data";
    EXPECT_EQ(entries, 1u);

    // A file already there is replaced whole by a written one.
    const fs::path kept = dir / "kept.wav";
    std::ofstream(kept) << "old";
    RunResult ok = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--seconds", "0.5", "--audio-out", kept.string()});
    ASSERT_EQ(ok.exit_code, 0) << Lines(ok);
    const std::optional<Heard> heard = Heard::Read(kept);
    ASSERT_TRUE(heard);
    EXPECT_NEAR(heard->seconds(), 0.5, 0.001);
}

TEST_F(AudioOut, BadUsesAreRefusedBeforeTheRun) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--audio-out"}, "yardmaster: --audio-out needs a WAV file to write"},
        {{"--audio-out", ""}, "yardmaster: --audio-out needs a WAV file to write, not an empty name"},
        {{"--autopilot", "--all-levels", "--audio-out", (dir / "all.wav").string()},
         "yardmaster: --audio-out takes one level, not --all-levels"},
    };
    for (const Case& c : cases) {
        RunResult r = RunGame(c.args);
        EXPECT_EQ(r.exit_code, 2) << c.message;
        EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), c.message), r.lines.end()) << Lines(r);
    }
    EXPECT_FALSE(fs::exists(dir / "all.wav"));
}

}  // namespace
