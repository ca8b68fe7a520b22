/*
 * Plays and stops sounds and music tracks chosen by name. Awake settles which copy survives, Start
 * binds the table slots to audio sources, and the name overloads then find matching slots and pass
 * their indices to the private overloads, which work through the world's VolumeManager. Until
 * Start has run, the tables do not yet hold the sources it looks up.
 */
#include "foundation/audio_manager.h"

#include "platform/volume_manager.h"

namespace ym {

void AudioManager::Awake() {
    AudioManager* registered = CachedInstance();
    if (!registered) {
        SetInstance(this);
    } else if (registered != this) {
        // The later copy destroys its whole object and returns, so it is never marked to survive
        // scene loads.
        Destroy(&gameObject());
        return;
    }
    DontDestroyOnLoad(&gameObject());
}

void AudioManager::Start() {
    auto fill = [this](std::vector<Ref<AudioSource>>& sources, const char* group) {
        Transform* parent = transform().Find(group);
        for (size_t i = 0; i < sources.size(); ++i) {
            // Slot i takes child i of the group. A missing group or child, or one without an audio
            // source, leaves the slot empty, and the play and stop calls skip it.
            Transform* child = parent ? parent->GetChild(static_cast<int>(i)) : nullptr;
            sources[i].Reset(child ? child->gameObject().GetComponent<AudioSource>() : nullptr);
        }
    };
    fill(SoundAudioSources, "SFXSources");
    fill(MusicAudioSources, "MusicSources");
}

void AudioManager::PlaySound(const std::string& Clip) {
    // The search does not stop at the first match: children sharing a name all play, and an
    // unknown name plays nothing.
    for (size_t i = 0; i < SoundAudioSources.size(); ++i)
        if (auto* s = SoundAudioSources[i].get(); s && s->gameObject().name() == Clip) PlaySound(static_cast<int>(i));
}

void AudioManager::PlayMusic(const std::string& Clip) {
    for (size_t i = 0; i < MusicAudioSources.size(); ++i)
        if (auto* s = MusicAudioSources[i].get(); s && s->gameObject().name() == Clip) PlayMusic(static_cast<int>(i));
}

void AudioManager::StopMusic(const std::string& Clip) {
    for (size_t i = 0; i < MusicAudioSources.size(); ++i)
        if (auto* s = MusicAudioSources[i].get(); s && s->gameObject().name() == Clip) StopMusic(static_cast<int>(i));
}

void AudioManager::PlaySound(int index) {
    // The index is not range-checked; the name overloads only pass indices taken from the table's
    // own size.
    if (auto* s = SoundAudioSources[index].get()) VolumeManager::Of(world()).PlaySoundOnce(*s, s->clip, 1.0f);
}

void AudioManager::PlayMusic(int index) {
    if (auto* s = MusicAudioSources[index].get()) VolumeManager::Of(world()).PlayMusic(*s, 1.0f, 0.0f, false);
}

void AudioManager::StopMusic(int index) {
    if (auto* s = MusicAudioSources[index].get()) {
        s->Stop();
        VolumeManager::Of(world()).StopMusic(*s);
    }
}

}  // namespace ym

YM_REGISTER(ym::AudioManager, [](auto& t) {
    t.Field("SoundAudioSources", &ym::AudioManager::SoundAudioSources);
    t.Field("MusicAudioSources", &ym::AudioManager::MusicAudioSources);
});
