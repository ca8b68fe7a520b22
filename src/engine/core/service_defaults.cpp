// The services a world makes for itself while the app or a test installs no
// others: ads that are never ready and a sound package without a device.
#include <algorithm>

#include "engine/core/silent_volume_manager.h"
#include "engine/core/world.h"
#include "platform/ad_mediator.h"
#include "platform/audio.h"
#include "platform/game_object.h"
#include "platform/video_ad_service.h"

namespace ym {
namespace {

// Ads that can be initialized but are never ready. Both Ready calls answer false and both Show
// calls do nothing, so a caller that checks readiness first takes its path without an ad.
class NoAdMediator final : public AdMediator {
public:
    bool IsInitialized() const override { return initialized_; }
    void Initialize() override { initialized_ = true; }
    void ShowBanner(BannerPosition, BannerSize) override {}
    void HideBanner() override {}
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedVideoReady() const override { return false; }
    void ShowRewardedVideo() override {}
    // The handler is dropped, since no ad completes here. The caller still gets a value to pass to
    // Unsubscribe, which ignores it.
    int OnRewardedVideoCompleted(CompletionHandler) override { return 0; }
    int OnInterstitialClosed(CompletionHandler) override { return 0; }
    void Unsubscribe(int) override {}

private:
    bool initialized_ = false;
};

// Initialization is remembered but changes nothing: both IsReady overloads stay false whatever
// string they are given.
class NoVideoAdService final : public VideoAdService {
public:
    void Initialize(const std::string&, bool) override { initialized_ = true; }
    bool IsInitialized() const override { return initialized_; }
    bool IsReady() const override { return false; }
    bool IsReady(const std::string&) const override { return false; }
    void Show() override {}
    void Show(const std::string&, const ShowOptions&) override {}

private:
    bool initialized_ = false;
};

// What a world gets while nothing is installed: its own, so no volume, playing
// source or recorded call of one world reaches another.
template <class Service, class StandIn>
Service& InstalledOrOwn(World& world) {
    if (Service* installed = world.FindSystem<Service>()) return *installed;
    StandIn& own = world.GetSystem<StandIn>();
    // Installed under the Service type as well, so the next call finds it in the lookup above.
    world.Install<Service>(own);
    return own;
}

}  // namespace

AdMediator& AdMediator::Of(World& world) { return InstalledOrOwn<AdMediator, NoAdMediator>(world); }
VideoAdService& VideoAdService::Of(World& world) { return InstalledOrOwn<VideoAdService, NoVideoAdService>(world); }
VolumeManager& VolumeManager::Of(World& world) { return InstalledOrOwn<VolumeManager, SilentVolumeManager>(world); }

// ---- SilentVolumeManager

void SilentVolumeManager::PlaySoundOnce(AudioSource& source, const std::string& clip, float volume_scale) {
    // Sound volume 0.5, scale 0.8 and source volume 0.5 are recorded as 0.2. A one-shot does not
    // enter playing_, so IsPlaying is not affected.
    calls_.push_back({"sound", source.gameObject().name(), clip, sound_volume_ * volume_scale * source.volume});
}

// The two unnamed parameters have no effect without a device. The source counts as playing, just
// as after Play.
void SilentVolumeManager::PlayMusic(AudioSource& source, float volume_scale, float, bool) {
    playing_.insert(&source);
    calls_.push_back({"music", source.gameObject().name(), source.clip, music_volume_ * volume_scale * source.volume});
}

// Recorded even if the source was not playing, unlike Stop.
void SilentVolumeManager::StopMusic(AudioSource& source) {
    playing_.erase(&source);
    calls_.push_back({"stop", source.gameObject().name(), source.clip, 0.0f});
}

void SilentVolumeManager::Play(AudioSource& source) {
    // Without a device there is no end of the clip to wait for: it plays until stopped.
    playing_.insert(&source);
    calls_.push_back({"play", source.gameObject().name(), source.clip, sound_volume_ * source.volume});
}

void SilentVolumeManager::Stop(AudioSource& source) {
    // erase returns the number of entries removed, so stopping an idle source leaves no record.
    // When OnDisable and then OnDestroy stop the same source, the second call adds nothing.
    if (playing_.erase(&source)) calls_.push_back({"stopsource", source.gameObject().name(), source.clip, 0.0f});
}

bool SilentVolumeManager::IsPlaying(const AudioSource& source) const { return playing_.count(&source) > 0; }

// A value outside the range is pulled to its nearest end: 1.5 becomes 1. Calls already recorded
// keep their volume.
void SilentVolumeManager::SetSoundVolume(float v) { sound_volume_ = std::clamp(v, 0.0f, 1.0f); }
void SilentVolumeManager::SetMusicVolume(float v) { music_volume_ = std::clamp(v, 0.0f, 1.0f); }

// ---- AudioSource

void AudioSource::Awake() {
    if (playOnAwake) Play();
}
void AudioSource::OnDisable() { Stop(); }
// Covers a source that was played again after OnDisable. playing_ holds bare pointers, so a source
// must leave it before it is freed.
void AudioSource::OnDestroy() { Stop(); }
// The manager is looked up on each call, so one installed later takes over from the next call on.
void AudioSource::Play() { VolumeManager::Of(world()).Play(*this); }
void AudioSource::PlayOneShot(const std::string& c, float volume_scale) {
    VolumeManager::Of(world()).PlaySoundOnce(*this, c, volume_scale);
}
void AudioSource::Stop() { VolumeManager::Of(world()).Stop(*this); }
bool AudioSource::isPlaying() const { return VolumeManager::Of(world()).IsPlaying(*this); }

}  // namespace ym
