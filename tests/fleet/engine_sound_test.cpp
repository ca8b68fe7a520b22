// The vehicles' engine sound: on every shipped prefab, pitched by speed and
// pedal, silent with the engine off or the game paused, the reversing beep,
// and heard through our mixer at the game's sound volume.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drive/drive_fixture.h"
#include "engine/audio/mixer_volume_manager.h"
#include "engine/core/silent_volume_manager.h"
#include "engine/drive/engine_sound.h"
#include "engine/drive/vehicle_visuals.h"
#include "platform/audio.h"
#include "platform/time.h"
#include "platform/volume_manager.h"

namespace ym::test {
namespace {

constexpr const char* kTruck0 = "prefabs/Truck0.json";  // 100 km/h, quick to speed

class EngineSoundTest : public DriveTest {
protected:
    struct Heard {
        Car car;
        EngineSound* sound;
        AudioSource* engine() const { return sound->engine_source(); }
        AudioSource* beep() const { return sound->reverse_source(); }
    };
    Heard Make(const char* prefab = kTruck0) {
        Heard h{MakeCar(prefab), nullptr};
        h.sound = h.car.object->GetComponent<EngineSound>();
        EXPECT_NE(h.sound, nullptr) << prefab;
        return h;
    }
    // The pitch the formula gives for the car as it goes now.
    static float Expected(const Heard& h, float pedal) {
        const float speed = std::min(1.0f, h.car.drive->speed() / h.car.drive->tuning.topSpeed);
        return 0.8f + 1.0f * std::min(1.0f, 0.75f * speed + 0.25f * pedal);
    }
    bool Played(const std::string& what, const std::string& object) const {
        for (const auto& c : silent.calls())
            if (c.what == what && c.object == object) return true;
        return false;
    }
    SilentVolumeManager silent;
};

TEST_F(EngineSoundTest, EveryPrefabCarriesTheEngineAndTheBeepWithClipsThatExist) {
    world.Install<VolumeManager>(silent);
    const struct {
        const char* stem;
        int count;
    } pages[] = {{"Tractor", 6}, {"Truck", 10}};
    for (const auto& page : pages)
        for (int i = 0; i < page.count; ++i) {
            const std::string prefab = std::string("prefabs/") + page.stem + std::to_string(i) + ".json";
            SCOPED_TRACE(prefab);
            Heard h = Make(prefab.c_str());
            ASSERT_NE(h.sound, nullptr);
            Seconds(0.1);
            ASSERT_NE(h.engine(), nullptr);
            ASSERT_NE(h.beep(), nullptr);
            for (const AudioSource* s : {h.engine(), h.beep()}) {
                EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(YM_CONTENT_DIR) / s->clip)) << s->clip;
                EXPECT_TRUE(s->loop);
                EXPECT_TRUE(s->spatial);
            }
            EXPECT_EQ(h.engine()->clip, "audio/Engine.wav");
            EXPECT_EQ(h.beep()->clip, "audio/Reverse.wav");
            EXPECT_TRUE(h.engine()->isPlaying());
            EXPECT_FALSE(h.beep()->isPlaying());
            Destroy(h.car.object);
        }
}

TEST_F(EngineSoundTest, ThePitchIdlesStandingAndRisesWithThrottleAndSpeed) {
    world.Install<VolumeManager>(silent);
    Heard h = Make();
    Seconds(1.5);
    EXPECT_NEAR(h.sound->pitch(), 0.8f, 0.01f);  // idle
    EXPECT_EQ(h.engine()->pitch, h.sound->pitch());
    EXPECT_NEAR(h.engine()->volume, h.sound->engineVolume, 1e-4f);

    h.car.controls().throttle = 1.0f;
    float last = h.sound->pitch();
    for (int second = 0; second < 20; ++second) {
        Seconds(1.0);
        SCOPED_TRACE(second);
        EXPECT_GT(h.sound->pitch(), last - 1e-4f);  // never falls while the vehicle speeds up
        // Close behind the formula: the sound eases towards it over a fraction of a second.
        EXPECT_NEAR(h.sound->pitch(), Expected(h, 1.0f), 0.04f) << h.car.drive->speed() << " km/h";
        EXPECT_EQ(h.engine()->pitch, h.sound->pitch());
        last = h.sound->pitch();
    }
    EXPECT_GT(h.car.drive->speed(), 0.9f * h.car.drive->tuning.topSpeed);
    EXPECT_GT(h.sound->pitch(), 1.7f);

    // Off the throttle at speed: the pedal's share goes, the speed's stays.
    h.car.controls().throttle = 0.0f;
    Seconds(1.0);
    EXPECT_NEAR(h.sound->pitch(), Expected(h, 0.0f), 0.04f);
    EXPECT_LT(h.sound->pitch(), last - 0.15f);
}

TEST_F(EngineSoundTest, TheEngineFallsSilentWhenKilledOrPausedAndComesBack) {
    world.Install<VolumeManager>(silent);
    Heard h = Make();
    Seconds(0.5);
    ASSERT_TRUE(h.engine()->isPlaying());
    struct Step {
        const char* what;
        std::function<void()> silence, resume;
    } steps[] = {
        {"engine killed", [&] { h.car.drive->KillEngine(); }, [&] { h.car.drive->StartEngine(); }},
        {"game paused", [] { Time::set_time_scale(0.0f); }, [] { Time::set_time_scale(1.0f); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        silent.ClearCalls();
        s.silence();
        Seconds(0.05);
        EXPECT_TRUE(h.engine()->isPlaying());  // fading out, not cut
        EXPECT_LT(h.engine()->volume, h.sound->engineVolume);
        Seconds(0.3);
        EXPECT_FALSE(h.engine()->isPlaying());
        EXPECT_TRUE(Played("stopsource", "Engine Sound AudioSource"));
        Seconds(2.0);
        EXPECT_FALSE(h.engine()->isPlaying());
        s.resume();
        Seconds(0.05);
        EXPECT_TRUE(h.engine()->isPlaying());
        Seconds(0.5);
        EXPECT_NEAR(h.engine()->volume, h.sound->engineVolume, 1e-4f);
    }
}

TEST_F(EngineSoundTest, TheBeepSoundsWhileReversingAndStopsWhenDrivingOn) {
    world.Install<VolumeManager>(silent);
    Heard h = Make();
    Seconds(0.5);
    EXPECT_FALSE(h.beep()->isPlaying());
    h.car.controls().brake = 1.0f;  // from standing, the brake pedal reverses
    Seconds(2.0);
    ASSERT_LT(h.car.drive->forward_speed(), -3.0f);
    EXPECT_TRUE(h.beep()->isPlaying());
    EXPECT_GT(h.sound->pitch(), 1.2f);  // reversing fast for reverse: the engine revs
    // The game paused: no beep either.
    Time::set_time_scale(0.0f);
    Seconds(0.1);
    EXPECT_FALSE(h.beep()->isPlaying());
    Time::set_time_scale(1.0f);
    Seconds(0.1);
    EXPECT_TRUE(h.beep()->isPlaying());
    h.car.controls().brake = 0.0f;
    h.car.controls().throttle = 1.0f;
    Seconds(3.0);
    ASSERT_GT(h.car.drive->forward_speed(), 3.0f);
    EXPECT_FALSE(h.beep()->isPlaying());
    EXPECT_TRUE(Played("play", "Reverse Sound AudioSource"));
    EXPECT_TRUE(Played("stopsource", "Reverse Sound AudioSource"));
}

// The engine's firing rate heard in the left channel between two times: rises
// through +10 % of the peak after having been below -10 %, per second, so the
// clip's noise and ripples near zero do not count.
double FiringRate(const std::vector<float>& s, double from, double to) {
    const int rate = MixerVolumeManager::kRate;
    const auto first = static_cast<size_t>(from * rate), last = std::min(static_cast<size_t>(to * rate), s.size() / 2);
    float peak = 0.0f;
    for (size_t i = first; i < last; ++i) peak = std::max(peak, std::fabs(s[i * 2]));
    int rises = 0;
    bool low = false;
    for (size_t i = first; i < last; ++i) {
        const float v = s[i * 2];
        if (v < -0.1f * peak) low = true;
        if (low && v > 0.1f * peak) ++rises, low = false;
    }
    return rises / (static_cast<double>(last - first) / rate);
}

TEST_F(EngineSoundTest, ThroughTheMixerTheEngineIsHeardAtTheSoundVolumeAndItsPitch) {
    MixerVolumeManager mixer(world, YM_CONTENT_DIR);
    std::vector<float> heard;
    mixer.set_output([&](const float* s, size_t frames) { heard.insert(heard.end(), s, s + frames * 2); });
    world.Install<VolumeManager>(mixer);
    Heard h = Make();

    // The game's sound switch off: silent while the engine runs.
    mixer.SetSoundVolume(0.0f);
    Seconds(1.0);
    ASSERT_TRUE(h.engine()->isPlaying());
    ASSERT_FALSE(heard.empty());
    for (float v : heard) ASSERT_EQ(v, 0.0f);

    // On again: the idle is heard, then the rising engine.
    mixer.SetSoundVolume(1.0f);
    heard.clear();
    Seconds(1.0);
    const double idle = FiringRate(heard, 0.3, 1.0);
    const float idle_pitch = h.sound->pitch();
    float peak = 0.0f;
    for (float v : heard) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.1f);
    h.car.controls().throttle = 1.0f;
    Seconds(12.0);
    heard.clear();
    Seconds(1.0);
    const double fast = FiringRate(heard, 0.0, 1.0);
    const float fast_pitch = h.sound->pitch();
    ASSERT_GT(fast_pitch, idle_pitch + 0.6f);
    // What is heard rises as the pitch does.
    EXPECT_NEAR(fast / idle, fast_pitch / idle_pitch, 0.05 * fast_pitch / idle_pitch) << idle << " -> " << fast << " Hz";
    EXPECT_NEAR(idle, 40.0 * idle_pitch, 2.0);  // the clip fires at 40 Hz
    EXPECT_NEAR(fast, 40.0 * fast_pitch, 2.0);

    // Killed: silence once it has faded.
    h.car.drive->KillEngine();
    Seconds(0.5);
    heard.clear();
    Seconds(0.5);
    for (float v : heard) ASSERT_EQ(v, 0.0f);
}

}  // namespace
}  // namespace ym::test
