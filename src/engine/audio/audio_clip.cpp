#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <cstring>

namespace ym {

namespace {

// The file's samples as SDL read them, freed with it.
struct WavFile {
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    ~WavFile() {
        if (buffer) SDL_FreeWAV(buffer);
    }
    bool Load(const std::string& file, std::string& error) {
        if (SDL_LoadWAV(file.c_str(), &format, &buffer, &length)) return true;
        buffer = nullptr;
        error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return false;
    }
};

// Format and channels only, through SDL's audio stream: SDL's resampling drops the end of a clip.
std::shared_ptr<const AudioClipData> ThroughStream(const WavFile& wav, std::string& error) {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(wav.format.format, wav.format.channels, wav.format.freq, AUDIO_F32SYS, 2, wav.format.freq);
    if (!stream) {
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    const bool put = SDL_AudioStreamPut(stream, wav.buffer, static_cast<int>(wav.length)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    auto clip = std::make_shared<AudioClipData>();
    clip->rate = wav.format.freq;
    if (put) {
        clip->samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, clip->samples.data(), static_cast<int>(clip->samples.size() * sizeof(float)));
        clip->samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) / 2 * 2 : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!put) {
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    return clip;
}

// 16-bit PCM, mono or stereo, as SDL's stream converts it (each sample times
// 1/32768, a mono sample on both sides), without its buffers: several times faster.
std::shared_ptr<const AudioClipData> Direct16(const WavFile& wav) {
    const size_t channels = wav.format.channels;
    const size_t frames = wav.length / (2 * channels);
    auto clip = std::make_shared<AudioClipData>();
    clip->rate = wav.format.freq;
    clip->samples.resize(frames * 2);
    constexpr float kScale = 1.0f / 32768.0f;
    auto sample = [&wav](size_t i) {
        int16_t v;
        std::memcpy(&v, wav.buffer + i * 2, 2);
        return static_cast<float>(v) * kScale;
    };
    float* out = clip->samples.data();
    if (channels == 1)
        for (size_t f = 0; f < frames; ++f) out[f * 2] = out[f * 2 + 1] = sample(f);
    else
        for (size_t i = 0; i < frames * 2; ++i) out[i] = sample(i);
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClipData> LoadWavClip(const std::string& file, std::string& error) {
    WavFile wav;
    if (!wav.Load(file, error)) return nullptr;
    if (wav.format.format == AUDIO_S16SYS && (wav.format.channels == 1 || wav.format.channels == 2)) return Direct16(wav);
    return ThroughStream(wav, error);
}

std::shared_ptr<const AudioClipData> LoadWavClipThroughStream(const std::string& file, std::string& error) {
    WavFile wav;
    if (!wav.Load(file, error)) return nullptr;
    return ThroughStream(wav, error);
}

}  // namespace ym
