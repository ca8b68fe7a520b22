/*
 * Loads a WAV file in one pass: SDL decodes it to raw bytes, an audio stream turns those into
 * stereo floats, and the result is copied into a clip. SDL's buffer and the stream are released on
 * every path.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>

namespace ym {

std::shared_ptr<const AudioClipData> LoadWavClip(const std::string& file, std::string& error) {
    SDL_AudioSpec wav_format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.c_str(), &wav_format, &buffer, &length)) {
        error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Format and channels only: SDL's resampling drops the end of a clip.
    SDL_AudioStream* stream = SDL_NewAudioStream(wav_format.format, wav_format.channels, wav_format.freq, AUDIO_F32SYS, 2, wav_format.freq);
    if (!stream) {
        SDL_FreeWAV(buffer);
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    // The flush tells the stream that no more input follows; without it, the stream may hold back
    // the clip's tail.
    const bool put = SDL_AudioStreamPut(stream, buffer, static_cast<int>(length)) == 0 && SDL_AudioStreamFlush(stream) == 0;
    SDL_FreeWAV(buffer);
    auto clip = std::make_shared<AudioClipData>();
    clip->rate = wav_format.freq;
    if (put) {
        clip->samples.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, clip->samples.data(), static_cast<int>(clip->samples.size() * sizeof(float)));
        // Bytes become floats, rounded down to whole stereo pairs: 28 bytes are 7 floats, of which
        // 6 stay. A failed read gives an empty clip.
        clip->samples.resize(got > 0 ? static_cast<size_t>(got) / sizeof(float) / 2 * 2 : 0);
    }
    SDL_FreeAudioStream(stream);
    if (!put) {
        error = std::string("cannot convert its samples (") + SDL_GetError() + ")";
        return nullptr;
    }
    return clip;
}

}  // namespace ym
