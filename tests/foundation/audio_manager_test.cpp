/*
 * Drives AudioManager against a volume manager that records calls, and compares the record as
 * lines of text. Each test starts from a small "Menu" scene built in code, with the facade taken
 * from Instance() once a frame has run. Loading "Level1" brings in a second facade, which shows
 * that the first one survives a change of scene.
 */
#include <gtest/gtest.h>

#include "engine/core/silent_volume_manager.h"
#include "engine/core/world.h"
#include "foundation/audio_manager.h"

using namespace ym;

namespace {

struct AudioFacadeTest : ::testing::Test {
    void SetUp() override {
        world.Install<VolumeManager>(sound);
        world.SetBuildList({{"Menu", [](World& w, Scene&, std::string&) {
                                 Build(w, {"BtnClick", "BtnClick", "Horn"}, {"Menu", "Ingame"});
                                 return true;
                             }},
                            {"Level1", [](World& w, Scene&, std::string&) {
                                 Build(w, {"BtnClick"}, {"Other"});  // a second facade
                                 return true;
                             }}});
        ASSERT_TRUE(world.LoadSceneNow("Menu"));
        world.Frame(1 / 60.f);
        facade = AudioManager::Instance();
        ASSERT_NE(facade, nullptr);
        // Drops whatever was recorded while the scene started, so Calls() holds the test's own
        // calls only.
        sound.ClearCalls();
    }

    // Sources are found by the name of their object, and the clip name only follows from it. The
    // two arrays are given their sizes here but no entries. "BtnClick" appears twice in the menu
    // on purpose, to make one name stand for two sources.
    static void Build(World& w, std::vector<std::string> sounds, std::vector<std::string> music) {
        GameObject* root = w.CreateObject("AudioManager");
        auto* audio = root->AddComponent<AudioManager>();
        GameObject* sfx = w.CreateObject("SFXSources", &root->transform());
        GameObject* mus = w.CreateObject("MusicSources", &root->transform());
        for (auto& n : sounds) w.CreateObject(n, &sfx->transform())->AddComponent<AudioSource>()->clip = n + ".wav";
        for (auto& n : music) w.CreateObject(n, &mus->transform())->AddComponent<AudioSource>()->clip = n + ".ogg";
        audio->SoundAudioSources.resize(sounds.size());
        audio->MusicAudioSources.resize(music.size());
    }

    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (auto& c : sound.calls()) out.push_back(c.what + " " + c.object + " " + std::to_string(c.volume));
        return out;
    }

    // Declared before the world so that it is destroyed after it: the world has this manager
    // installed.
    SilentVolumeManager sound;
    World world;
    AudioManager* facade = nullptr;
};

TEST_F(AudioFacadeTest, EverySourceWithTheNamePlaysAndUnknownNamesDoNothing) {
    facade->PlaySound("BtnClick");
    facade->PlaySound("NoSuchSound");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound BtnClick 1.000000", "sound BtnClick 1.000000"}));
}

// At volume zero a sound is still requested, twice for the two "BtnClick" sources, and recorded
// with 0. Stopping the music leaves two entries, both at the music volume of that moment.
TEST_F(AudioFacadeTest, MusicPlaysLoopingAndStopsAtTheGlobalVolume) {
    facade->PlayMusic("Menu");
    sound.SetSoundVolume(0);
    sound.SetMusicVolume(0);
    facade->PlaySound("BtnClick");
    facade->StopMusic("Menu");
    sound.SetSoundVolume(1);
    facade->PlaySound("Horn");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"music Menu 1.000000", "sound BtnClick 0.000000",
                                                 "sound BtnClick 0.000000", "stopsource Menu 0.000000",
                                                 "stop Menu 0.000000",
                                                 "sound Horn 1.000000"}));
}

TEST_F(AudioFacadeTest, SecondFacadeDestroysItselfAndTheFirstKeepsPlaying) {
    facade->PlayMusic("Menu");
    SceneManager::LoadScene("Level1");
    // The load requested above takes effect as frames run, and the second facade needs to have
    // started to remove itself.
    world.RunFrames(2);
    EXPECT_EQ(AudioManager::Instance(), facade);
    EXPECT_EQ(FindObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_NE(facade->transform().Find("MusicSources/Menu"), nullptr);
    facade->PlaySound("Horn");  // the first facade's tables are intact
    EXPECT_EQ(Calls().back(), "sound Horn 1.000000");
}

}  // namespace
