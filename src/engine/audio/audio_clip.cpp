#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <vector>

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
        auto converted = std::make_shared<std::vector<int16_t>>(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(int16_t));
        const int got = SDL_AudioStreamGet(stream, converted->data(), static_cast<int>(converted->size() * sizeof(int16_t)));
        converted->resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) / 2 * 2 : 0);
        clip->samples = *converted;
        clip->storage = std::move(converted);
    }
    SDL_FreeAudioStream(stream);
    if (!put) {
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    return clip;
}

// 16-bit PCM in one or two channels: the samples where SDL read them, kept
// with the clip (no copy to make and no second buffer to fill).
std::shared_ptr<const AudioClipData> AsIs16(WavFile& wav) {
    auto clip = std::make_shared<AudioClipData>();
    clip->rate = wav.format.freq;
    clip->channels = wav.format.channels;
    const size_t frames = wav.length / (sizeof(int16_t) * static_cast<size_t>(clip->channels));
    clip->samples = {reinterpret_cast<const int16_t*>(wav.buffer), frames * static_cast<size_t>(clip->channels)};
    clip->storage = std::shared_ptr<Uint8>(wav.buffer, SDL_FreeWAV);
    wav.buffer = nullptr;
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
