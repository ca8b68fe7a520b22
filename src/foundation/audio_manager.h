#pragma once
// The game's one entry point for music and interface sounds. Each sound and
// each music track is an audio source on a child of "SFXSources" or
// "MusicSources" under this object, addressed by the child's name.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/registry.h"

namespace ym {

// The one facade of a run: registers itself in Awake (never searched for),
// survives scene loads and removes later copies.
class AudioManager : public Component, public InstanceAccessor<AudioManager, InstanceLookup::RegisteredOnly> {
public:
    YM_COMPONENT(AudioManager)
    // Fills its tables before the screens of its first scene start and call it.
    static constexpr int kExecutionOrder = -100;

    std::vector<Ref<AudioSource>> SoundAudioSources;  // length set in the scene
    std::vector<Ref<AudioSource>> MusicAudioSources;

    void Awake() override;
    void Start() override;

    void PlaySound(const std::string& Clip);
    void PlayMusic(const std::string& Clip);
    void StopMusic(const std::string& Clip);

private:
    void PlaySound(int index);
    void PlayMusic(int index);
    void StopMusic(int index);
};

}  // namespace ym
