#pragma once
// The sound package without a sound device: keeps the volumes and which
// sources play, and records every call, so headless runs and tests can see
// what would be heard.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/volume_manager.h"

namespace ym {

class SilentVolumeManager : public VolumeManager {
public:
    struct Call {
        std::string what;    // "sound", "music", "stop", "play", "stopsource"
        std::string object;  // name of the source's object
        std::string clip;
        float volume;        // effective volume: global volume x scale x source volume
    };

    void PlaySoundOnce(AudioSource& source, const std::string& clip, float volume_scale) override;
    void PlayMusic(AudioSource& source, float volume_scale, float fade_seconds, bool keep_across_loads) override;
    void StopMusic(AudioSource& source) override;
    void Play(AudioSource& source) override;
    void Stop(AudioSource& source) override;
    bool IsPlaying(const AudioSource& source) const override;

    float SoundVolume() const override { return sound_volume_; }
    float MusicVolume() const override { return music_volume_; }
    void SetSoundVolume(float v) override;
    void SetMusicVolume(float v) override;

    const std::vector<Call>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    float sound_volume_ = 1.0f;
    float music_volume_ = 1.0f;
    std::unordered_set<const AudioSource*> playing_;
    std::vector<Call> calls_;
};

}  // namespace ym
