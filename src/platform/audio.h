#pragma once
// Audio sources: a clip on an object, played once or looping, mixed by the
// sound package. Clips are named by their asset path under content/audio.
#include <string>

#include "platform/component.h"

namespace ym {

class AudioSource : public Component {
public:
    YM_COMPONENT(AudioSource)

    std::string clip;           // asset path of the clip, e.g. "audio/btn_click.wav"
    float volume = 1.0f;        // 0..1, before the package's global volumes
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool spatial = false;       // 3D: attenuated between minDistance and maxDistance
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool mute = false;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Direct playback, outside the volume-managed operations.
    void Play();
    void PlayOneShot(const std::string& clip, float volume_scale = 1.0f);
    void Stop();
    bool isPlaying() const;

    // Set by the sound package while it plays this source.
    int voice = -1;
};

}  // namespace ym
