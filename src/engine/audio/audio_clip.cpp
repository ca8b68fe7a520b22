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
        SDL_NewAudioStream(wav.format.format, wav.format.channels, wav.format.freq, AUDIO_S16SYS, 2, wav.format.freq);
    if (!stream) {
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    const bool put = SDL_AudioStreamPut(stream, wav.buffer, static_cast<int>(wav.length)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    auto clip = std::make_shared<AudioClipData>();
    clip->rate = wav.format.freq;
    clip->channels = 2;
    if (put) {
        clip->samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        const int got = SDL_AudioStreamGet(stream, clip->samples.data(), static_cast<int>(clip->samples.size() * sizeof(int16_t)));
        clip->samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) / 2 * 2 : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!put) {
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    return clip;
}

// 16-bit PCM in one or two channels: the samples as the file holds them.
std::shared_ptr<const AudioClipData> AsIs16(const WavFile& wav) {
    auto clip = std::make_shared<AudioClipData>();
    clip->rate = wav.format.freq;
    clip->channels = wav.format.channels;
    const size_t frames = wav.length / (sizeof(int16_t) * static_cast<size_t>(clip->channels));
    clip->samples.resize(frames * static_cast<size_t>(clip->channels));
    std::memcpy(clip->samples.data(), wav.buffer, clip->samples.size() * sizeof(int16_t));
    return clip;
}

}  // namespace

std::shared_ptr<const AudioClipData> LoadWavClip(const std::string& file, std::string& error) {
    WavFile wav;
    if (!wav.Load(file, error)) return nullptr;
    if (wav.format.format == AUDIO_S16SYS && (wav.format.channels == 1 || wav.format.channels == 2)) return AsIs16(wav);
    return ThroughStream(wav, error);
}

}  // namespace ym
