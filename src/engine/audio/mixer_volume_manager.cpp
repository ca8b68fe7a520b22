/*
 * Ties each mixer voice to the audio source that started it and, once a frame, turns the sources'
 * state into gains, pitches and a mixed block. The play calls go through Start, which fetches the
 * clip, begins a mixer voice and lists it in voices_. OnRender then drops finished voices,
 * refreshes each source_factor, moves the music duck and sets the gains before it mixes; the order
 * matters, since the duck reads the fresh factors and the gains read both. The block goes through
 * the limiter to the output callback and the device queue.
 */
#include "engine/audio/mixer_volume_manager.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/debug.h"
#include "platform/game_object.h"

namespace ym {

MixerVolumeManager::MixerVolumeManager(World& world, std::string content_dir)
    : MixerVolumeManager(world, std::make_shared<ClipCache>(std::move(content_dir))) {}

MixerVolumeManager::MixerVolumeManager(World& world, std::shared_ptr<ClipCache> clips)
    : world_(world), clip_cache_(std::move(clips)) {
    world_.AddSystem(this);
}

MixerVolumeManager::~MixerVolumeManager() {
    world_.RemoveSystem(this);
    // OpenDevice can start the audio subsystem and still fail to open a device, so the two are
    // undone separately, the device before the subsystem it runs on.
    if (device_) SDL_CloseAudioDevice(device_);
    if (sdl_audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerVolumeManager::OpenDevice(std::string& why) {
    if (device_) return true;
    // A second try after a failed open skips the start, so SDL counts one start and the
    // destructor's single quit balances it.
    if (!sdl_audio_started_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = std::string("SDL audio: ") + SDL_GetError();
            return false;
        }
        sdl_audio_started_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the hardware, we always mix 48 kHz stereo float.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        why = std::string("no sound device: ") + SDL_GetError();
        return false;
    }
    // SDL opens a device paused; without this call the queue would never drain.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

std::shared_ptr<const AudioClipData> MixerVolumeManager::Clip(const std::string& name) {
    // A failed name is remembered for good, so a clip asked for again costs a set lookup instead
    // of another load and log line.
    if (failed_clips_.count(name)) return nullptr;
    std::string reason;
    std::shared_ptr<const AudioClipData> clip = clip_cache_->Get(name, reason);
    if (!clip) {
        failed_clips_.insert(name);
        Debug::Log("Sound: cannot play '" + name + "': " + reason);
        return nullptr;
    }
    return clip;
}

void MixerVolumeManager::Start(AudioSource& source, const std::string& clip_name, bool main, Kind kind, float scale,
                               float fade, bool loop) {
    auto clip = Clip(clip_name);
    if (!clip) return;
    Voice p;
    p.source.Reset(&source);
    p.main = main;
    p.loop = loop;
    p.kind = kind;
    p.scale = scale;
    p.fade_seconds = fade;
    p.started = mixed_seconds_;
    p.source_factor = source.mute ? 0.0f : source.volume;  // distance joins at the next mix
    const float global = kind == Kind::Music ? MusicVolume() : SoundVolume();
    // A voice that fades in starts at 0 and OnRender raises it. Any other starts at its gain
    // straight away: sound volume 0.8, scale 0.5 and source volume 0.5 give 0.2.
    p.voice = mixer_.Play(std::move(clip), fade > 0.0f ? 0.0f : global * scale * p.source_factor, loop, source.pitch);
    if (p.voice) voices_.push_back(p);
}

void MixerVolumeManager::StopMain(const AudioSource& source) {
    // Only the source's own voice goes; its one-shots play on. The entry is erased here, while the
    // mixer still fades out what is heard.
    std::erase_if(voices_, [&](const Voice& p) {
        if (!p.main || p.source.get() != &source) return false;
        mixer_.Stop(p.voice);
        return true;
    });
}

void MixerVolumeManager::PlaySoundOnce(AudioSource& source, const std::string& clip, float volume_scale) {
    SilentVolumeManager::PlaySoundOnce(source, clip, volume_scale);
    // With main false, one-shots of one source may overlap, and Stop, StopMusic and IsPlaying pass
    // them by.
    Start(source, clip, false, Kind::Sound, volume_scale, 0.0f, false);
}

void MixerVolumeManager::PlayMusic(AudioSource& source, float volume_scale, float fade_seconds, bool keep_across_loads) {
    SilentVolumeManager::PlayMusic(source, volume_scale, fade_seconds, keep_across_loads);
    for (Voice& p : voices_)
        if (p.main && p.source.get() == &source && mixer_.Playing(p.voice)) {
            p.kind = Kind::Music;  // already playing: it goes on, at the new scale
            // The start time and fade length stay as they were, so a fade under way carries on;
            // the next OnRender applies the new gain.
            p.scale = volume_scale;
            return;
        }
    // A voice that has ended stays listed until the next OnRender, so it is cleared here to keep
    // one own voice per source.
    StopMain(source);
    Start(source, source.clip, true, Kind::Music, volume_scale, fade_seconds, true);
}

void MixerVolumeManager::StopMusic(AudioSource& source) {
    SilentVolumeManager::StopMusic(source);
    StopMain(source);
}

void MixerVolumeManager::Play(AudioSource& source) {
    SilentVolumeManager::Play(source);
    StopMain(source);  // playing again starts over
    Start(source, source.clip, true, Kind::Sound, 1.0f, 0.0f, source.loop);
}

void MixerVolumeManager::Stop(AudioSource& source) {
    SilentVolumeManager::Stop(source);
    StopMain(source);
}

bool MixerVolumeManager::IsPlaying(const AudioSource& source) const {
    for (const Voice& p : voices_)
        if (p.main && p.source.get() == &source && mixer_.Playing(p.voice)) return true;
    return false;
}

// With volume 0.8, minDistance 2 and maxDistance 10, a source 4 away gets 0.8 * (1 - 2 / 8) = 0.6.
// far is held at near or above and d >= far is tested first, so the division runs only when far is
// greater than near.
float MixerVolumeManager::SourceFactor(const AudioSource& source, const Vec3* listener) const {
    if (source.mute) return 0.0f;
    float factor = source.volume;
    if (source.spatial && listener) {
        const float d = glm::length(source.transform().position() - *listener);
        const float near = std::max(0.0f, source.minDistance);
        const float far = std::max(near, source.maxDistance);
        if (d >= far) factor = 0.0f;
        else if (d > near) factor *= 1.0f - (d - near) / (far - near);
    }
    return factor;
}

// The loudest sustained sound sets how far the music goes down; the duck
// follows it over real time, so it moves the same at any time scale.
void MixerVolumeManager::FollowSustainedSounds(float seconds) {
    float sustained = 0.0f;
    for (const Voice& p : voices_)
        if (p.main && p.loop && p.kind == Kind::Sound)
            sustained = std::max(sustained, SoundVolume() * p.scale * p.source_factor);
    // A sustained gain of 0.15 gives a target of 0.5, which lowers the music by 0.275 once the
    // glide settles; 0.3 and above give 1.
    const float target = std::min(1.0f, sustained / kDuckFullAt);
    const float glide = target > duck_ ? kDuckAttackSeconds : kDuckReleaseSeconds;
    // The exponential step covers the same share of the way however the time is cut into frames:
    // about 63 % after one glide time. Negative time counts as 0, so the duck cannot overshoot.
    duck_ += (target - duck_) * (1.0f - std::exp(-std::max(0.0f, seconds) / glide));
}

void MixerVolumeManager::OnRender(World& world) {
    // Voices that ended, and the own voices of sources that are gone.
    std::erase_if(voices_, [&](const Voice& p) {
        if (!mixer_.Playing(p.voice)) return true;
        // A one-shot outlives its source: it keeps the last source_factor and pitch it was given,
        // since the loop below skips voices without a source.
        if (p.main && !p.source) {
            mixer_.Stop(p.voice);
            return true;
        }
        return false;
    });

    bool spatial = false;
    for (const Voice& p : voices_)
        if (const AudioSource* s = p.source.get(); s && s->spatial) spatial = true;
    Vec3 listener_position(0.0f);
    // Stays null when no spatial source is listed or there is no main camera, and SourceFactor
    // then leaves distance out.
    const Vec3* listener = nullptr;
    if (spatial)
        if (Camera* camera = Camera::main()) {
            listener_position = camera->transform().position();
            listener = &listener_position;
        }
    for (Voice& p : voices_)
        if (const AudioSource* s = p.source.get()) {
            p.source_factor = SourceFactor(*s, listener);
            mixer_.SetPitch(p.voice, s->pitch);
        }
    FollowSustainedSounds(world.unscaled_delta_time());
    for (Voice& p : voices_) {
        const bool music = p.kind == Kind::Music;
        float gain = (music ? MusicVolume() * (1.0f - music_duck()) : SoundVolume()) * p.scale * p.source_factor;
        // The fade runs on mixed time, which is advanced only further down, so the first block
        // after Start aims at gain 0. With a 2 s fade, 0.5 s of mixed sound later the factor is
        // 0.25.
        if (p.fade_seconds > 0.0f)
            gain *= static_cast<float>(std::min(1.0, (mixed_seconds_ - p.started) / p.fade_seconds));
        mixer_.SetGain(p.voice, gain);
    }

    // The frame's real time worth of samples.
    frame_debt_ += static_cast<double>(world.unscaled_delta_time()) * kRate;
    // Only whole sample frames can be mixed. A 1/144 s frame is worth 333.33 of them: 333 are
    // mixed and the rest is carried over, so the sound does not drift behind the clock.
    const auto frames = static_cast<size_t>(frame_debt_);
    frame_debt_ -= static_cast<double>(frames);
    mixed_seconds_ += static_cast<double>(frames) / kRate;
    if (frames == 0) return;
    if (!device_ && !output_) {
        mixer_.Advance(frames);
        return;
    }
    // Mix adds to what the buffer holds, so it must be zeroed for every block; each frame takes
    // two floats.
    block_.assign(frames * 2, 0.0f);
    mixer_.Mix(block_.data(), frames);
    master_.Process(block_.data(), frames);
    if (output_) output_(block_.data(), frames);
    if (!device_) return;
    constexpr size_t kFrameBytes = 2 * sizeof(float);
    // SDL reports its queue in bytes, so both limits are too: 0.05 s is 2400 frames or 19200
    // bytes, 0.25 s is 12000 frames or 96000 bytes.
    const auto lead = static_cast<size_t>(kLeadSeconds * kRate) * kFrameBytes;
    const auto cap = static_cast<size_t>(kMaxQueuedSeconds * kRate) * kFrameBytes;
    size_t queued = SDL_GetQueuedAudioSize(device_);
    if (queued < lead) {
        // Late frames emptied the queue: pad with silence rather than crackle.
        std::vector<float> silence((lead - queued) / sizeof(float), 0.0f);
        SDL_QueueAudio(device_, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
        queued = lead;
    }
    // A block is queued whole or dropped whole. A drop touches only the device: the voices have
    // already moved on and the output callback has had the samples.
    if (queued + block_.size() * sizeof(float) <= cap)
        SDL_QueueAudio(device_, block_.data(), static_cast<Uint32>(block_.size() * sizeof(float)));
}

}  // namespace ym
