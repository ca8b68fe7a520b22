// Scene-file fields of the audio source.
#include "platform/audio.h"
#include "platform/registry.h"

// These strings are the names by which scene files and --watch targets reach the members, so
// changing one breaks the scenes and watches that use it.
YM_REGISTER(ym::AudioSource, [](auto& t) {
    using ym::AudioSource;
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume);
    t.Field("pitch", &AudioSource::pitch);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("spatial", &AudioSource::spatial);
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("mute", &AudioSource::mute);
});
