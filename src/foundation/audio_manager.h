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

class AudioManager : public Component {
public:
    YM_COMPONENT(AudioManager)
    // Fills its tables before the screens of its first scene start and call it.
    static constexpr int kExecutionOrder = -100;

    std::vector<Ref<AudioSource>> SoundAudioSources;  // length set in the scene
    std::vector<Ref<AudioSource>> MusicAudioSources;

    // The registered facade, or nullptr; never searches the scenes.
    static AudioManager* Instance();

    void Awake() override;
    void Start() override;

    void PlaySound(const std::string& Clip);
    void PlayMusic(const std::string& Clip);
    void StopMusic(const std::string& Clip);

private:
    void PlaySound(int index);
    void PlayMusic(int index);
    void StopMusic(int index);
    static Ref<AudioManager>& instance();
};

}  // namespace ym
