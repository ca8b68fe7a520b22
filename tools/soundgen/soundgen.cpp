// Makes the game's sounds: interface clicks, music loops, the engine loop and
// crash clips, as small 16-bit mono WAV files. Everything is synthesised from
// a fixed seed, so the same program always writes the same bytes and the
// committed files can be checked against it.
//
//   soundgen OUT_DIR      writes OUT_DIR/<Name>.wav for every sound
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

using Samples = std::vector<float>;

// A small deterministic noise source (xorshift32), independent of the C library.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

Samples Silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0f); }

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Adds a tone with an attack/decay envelope at `start` seconds.
void AddTone(Samples& out, double start, double length, double freq, float gain,
             const std::function<double(double)>& wave, double attack = 0.01, double release = 0.08) {
    const size_t first = static_cast<size_t>(start * kRate);
    const size_t count = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = 1.0;
        if (t < attack) env = t / attack;
        if (t > length - release) env = std::max(0.0, (length - t) / release);
        out[first + i] += static_cast<float>(gain * env * wave(std::fmod(t * freq, 1.0)));
    }
}

double Sine(double phase) { return std::sin(kTau * phase); }
double Square(double phase) { return phase < 0.5 ? 0.6 : -0.6; }
double Triangle(double phase) { return phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; }

Samples Click() {
    Samples s = Silence(0.06);
    Noise noise(7);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::exp(-t * 90.0);
        s[i] = static_cast<float>(env * (0.7 * std::sin(kTau * 1400 * t) + 0.25 * noise.Next()));
    }
    return s;
}

Samples Blip() {
    Samples s = Silence(0.16);
    AddTone(s, 0.0, 0.07, Midi(76), 0.5f, Sine, 0.004, 0.03);
    AddTone(s, 0.07, 0.09, Midi(83), 0.5f, Sine, 0.004, 0.05);
    return s;
}

// A loop of `bars` bars at `bpm`, four beats each; chords given as MIDI roots.
Samples MusicLoop(int bpm, const std::vector<int>& roots, bool drive) {
    const double beat = 60.0 / bpm;
    const double bar = 4 * beat;
    Samples s = Silence(bar * static_cast<double>(roots.size()));
    Noise noise(11);
    for (size_t b = 0; b < roots.size(); ++b) {
        const int root = roots[b];
        const bool minor = (root % 12) == 9;  // A minor in a C major loop
        const int third = minor ? 3 : 4;
        const double t0 = b * bar;
        // Bass on every beat, an arpeggio on eighths.
        for (int k = 0; k < 4; ++k)
            AddTone(s, t0 + k * beat, beat * 0.9, Midi(root - 24), 0.22f, drive ? Square : Triangle, 0.005, 0.05);
        const int arp[] = {0, third, 7, 12, 7, third, 0, 7};
        for (int k = 0; k < 8; ++k)
            AddTone(s, t0 + k * beat / 2, beat / 2 * 0.95, Midi(root + arp[k]), 0.12f, drive ? Triangle : Sine, 0.005, 0.06);
        if (drive) {
            // Hi-hat noise on the off-beats.
            for (int k = 0; k < 8; ++k) {
                const size_t first = static_cast<size_t>((t0 + (k + 0.5) * beat / 2) * kRate);
                for (size_t i = 0; i < kRate / 40 && first + i < s.size(); ++i)
                    s[first + i] += 0.08f * std::exp(-static_cast<float>(i) / (kRate / 200.0f)) * noise.Next();
            }
        }
    }
    return s;
}

Samples ReverseBeeper() {
    Samples s = Silence(1.0);
    AddTone(s, 0.0, 0.5, 1000.0, 0.4f, Sine, 0.005, 0.02);
    return s;
}

// One second of engine: a 40 Hz firing rhythm with its harmonics, an exact
// number of cycles so the loop has no seam. The vehicle pitches it by speed.
Samples EngineLoop() {
    Samples s = Silence(1.0);
    Noise noise(3);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(kTau * 40.0 * h * t) / (h * 1.3);
        const double pulse = 0.6 + 0.4 * std::sin(kTau * 40.0 * t);
        s[i] = static_cast<float>(0.3 * v * pulse + 0.03 * noise.Next());
    }
    return s;
}

Samples Crash(uint32_t seed, double length, double thump_hz) {
    Samples s = Silence(length);
    Noise noise(seed);
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float n = noise.Next();
        low += 0.08f * (n - low);  // a darker copy of the noise for the body
        const double env = std::exp(-t * 7.0);
        const double v = env * (0.45 * n + 0.9 * low) + std::exp(-t * 14.0) * 0.6 * std::sin(kTau * thump_hz * t);
        // Saturated: dense and loud for its peak, so it stands out of the mix below the music's peaks.
        s[i] = static_cast<float>(std::tanh(8.0 * v));
    }
    return s;
}

void Normalise(Samples& s, float peak) {
    float max = 0;
    for (float v : s) max = std::max(max, std::fabs(v));
    if (max > 0)
        for (float& v : s) v *= peak / max;
}

bool WriteWav(const std::string& path, const Samples& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(b, 1, 4, f); };
    auto u16 = [&](uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(b, 1, 2, f); };
    const uint32_t data_bytes = static_cast<uint32_t>(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f); u32(36 + data_bytes); std::fwrite("WAVE", 1, 4, f);
    std::fwrite("fmt ", 1, 4, f); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    std::fwrite("data", 1, 4, f); u32(data_bytes);
    for (float v : s) {
        const float c = std::max(-1.0f, std::min(1.0f, v));
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // Peaks set the mix: music at 0.5, the interface clicks and the crashes
    // below it (a crash is loud by its noise, not by its peak), the engine
    // loud enough to stand over the music, which ducks while it runs.
    struct Sound { const char* name; Samples samples; float peak; };
    std::vector<Sound> sounds;
    sounds.push_back({"BtnClick", Click(), 0.4f});
    sounds.push_back({"Button_Click", Blip(), 0.35f});
    sounds.push_back({"Menu", MusicLoop(96, {60, 67, 69, 65}, false), 0.5f});
    sounds.push_back({"Ingame", MusicLoop(120, {57, 65, 60, 67}, true), 0.5f});
    sounds.push_back({"Reverse", ReverseBeeper(), 0.5f});
    sounds.push_back({"Engine", EngineLoop(), 0.7f});
    sounds.push_back({"Crash1", Crash(21, 0.7, 55.0), 0.46f});
    sounds.push_back({"Crash2", Crash(22, 0.9, 45.0), 0.46f});
    sounds.push_back({"Crash3", Crash(23, 0.5, 70.0), 0.46f});
    int failures = 0;
    for (Sound& s : sounds) {
        Normalise(s.samples, s.peak);
        const std::string path = dir + "/" + s.name + ".wav";
        if (!WriteWav(path, s.samples)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
