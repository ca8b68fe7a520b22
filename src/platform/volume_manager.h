#pragma once
// The sound package: global sound and music volumes, and the volume-managed
// ways to play a source.
#include <string>

namespace ym {

class World;

class AudioSource;

class VolumeManager {
public:
    virtual ~VolumeManager() = default;

    // Plays `clip` once on `source` as a sound, at the global sound volume times
    // `volume_scale`. Several plays may overlap.
    virtual void PlaySoundOnce(AudioSource& source, const std::string& clip, float volume_scale) = 0;
    // Plays the source's clip looping as music at the global music volume,
    // fading in over `fade_seconds`; `keep_across_loads` keeps it managed across scene loads.
    virtual void PlayMusic(AudioSource& source, float volume_scale, float fade_seconds, bool keep_across_loads) = 0;
    // Stops a looping music source; the package no longer manages it.
    virtual void StopMusic(AudioSource& source) = 0;
    // Plain source control, used by AudioSource's own Play/Stop.
    virtual void Play(AudioSource& source) = 0;
    virtual void Stop(AudioSource& source) = 0;
    virtual bool IsPlaying(const AudioSource& source) const = 0;

    virtual float SoundVolume() const = 0;
    virtual float MusicVolume() const = 0;
    virtual void SetSoundVolume(float volume) = 0;  // 0..1
    virtual void SetMusicVolume(float volume) = 0;  // 0..1

    // The package installed in `world` (world.Install<VolumeManager>), else
    // the world's own silent one that still tracks volumes and playing state.
    static VolumeManager& Of(World& world);
};

}  // namespace ym
