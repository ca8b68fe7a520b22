/*
 * Builds a small game in code and brings it to the briefing of a level, so that tests need no
 * scene files. StartLevel registers the scenes, loads the boot scene with the persistent managers,
 * then requests the level and runs frames until its LevelManager has started. The order matters:
 * the managers must exist before the level wakes, and time is frozen between loading and start.
 * Tests then work through manager and look up panels by their path.
 */
#pragma once
// A small game for level tests: a boot scene with the persistent managers,
// a level scene with its LevelManager and panels, and the scenes a level leads to.
#include <string>

#include "foundation/audio_manager.h"
#include "level/game_manager_dont_destroy.h"
#include "level/level_manager.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/game_world_test.h"

namespace ym::test {

struct LevelOptions {
    float time_left = 20.0f;
    bool with_audio = true;
};

class LevelFixture : public GameWorldTest {
protected:
    // Boot (persistent managers), then the level scene, started and in briefing.
    void StartLevel(const std::string& level_name = "Level7", LevelOptions options = {}) {
        // The scenes a level leads to need no content; returning true is enough for them to load.
        auto empty = [](World&, Scene&, std::string&) { return true; };
        LevelOptions opts = options;
        world.SetBuildList({
            {"Boot", [opts](World& w, Scene&, std::string&) {
                 w.CreateObject("GameManager")->AddComponent<GameManagerDontDestroy>();
                 if (opts.with_audio) BuildAudio(w);
                 return true;
             }},
            {level_name, [opts](World& w, Scene&, std::string&) {
                 BuildLevel(w, opts);
                 return true;
             }},
            {"LevelFail", empty}, {"LevelComplete", empty}, {"MainMenu", empty}, {"VehicleSelection", empty},
        });
        ASSERT_TRUE(world.LoadSceneNow("Boot"));
        world.Frame(frame);
        ASSERT_TRUE(SceneManager::LoadScene(level_name));
        world.Frame(frame);  // the level loads at the end of this frame
        world.set_time_scale(0.0f);  // the level's display handler freezes time when the scene wakes
        world.Frame(frame);          // LevelManager.Start
        manager = LevelManager::Instance();
        // An ASSERT just returns from this function, so a test that goes on after a failure here
        // would do so with a null manager.
        ASSERT_NE(manager, nullptr);
    }

    static void BuildAudio(World& w) {
        GameObject* root = w.CreateObject("AudioManager");
        auto* audio = root->AddComponent<AudioManager>();
        GameObject* sfx = w.CreateObject("SFXSources", &root->transform());
        GameObject* music = w.CreateObject("MusicSources", &root->transform());
        // The object names are what a sound is asked for by, as in BtnClick, and the sources hang
        // below their group object.
        for (const char* n : {"BtnClick"}) w.CreateObject(n, &sfx->transform())->AddComponent<AudioSource>()->clip = "audio/click.wav";
        for (const char* n : {"Menu", "Ingame"}) {
            auto* s = w.CreateObject(n, &music->transform())->AddComponent<AudioSource>();
            s->clip = std::string("audio/") + n + ".ogg";
            s->loop = true;
        }
        // The sizes match the sources created above, one sound and two music tracks; keep them in
        // step when adding a name.
        audio->SoundAudioSources.resize(1);
        audio->MusicAudioSources.resize(2);
    }

    // The fields are filled in after AddComponent and before the first frame of the level, in
    // which LevelManager.Start reads them.
    static LevelManager* BuildLevel(World& w, const LevelOptions& opts) {
        GameObject* canvas = w.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        auto panel = [&](const char* name) { return w.CreateObject(name, &canvas->transform()); };
        GameObject* mission = panel("MissionPanel");
        GameObject* ingame = panel("InGameUI");
        GameObject* controls = panel("ControlPanel");
        GameObject* fade = panel("FadeScreen");
        GameObject* buttons = panel("ControllerButtons");
        // Starts hidden, so a test can see the level switch it on.
        buttons->SetActive(false);
        auto* timer = w.CreateObject("Timer", &ingame->transform())->AddComponent<Text>();
        auto* lm = w.CreateObject("LevelManager")->AddComponent<LevelManager>();
        lm->timeLeft = opts.time_left;
        lm->TimerText = timer;
        lm->MissionPanel = mission;
        lm->InGameUI = ingame;
        lm->ControlPanel = controls;
        lm->FadeSreen = fade;
        lm->ControllerButtonOnOff = buttons;
        return lm;
    }

    GameObject* Find(const std::string& path) { return world.FindPath(path); }
    bool Active(const std::string& path) {
        // A missing object counts as inactive, so a misspelt path passes a check that expects
        // false.
        GameObject* o = Find(path);
        return o && o->active_in_hierarchy();
    }
    std::string TimerText() { return manager->TimerText ? manager->TimerText->text() : "<gone>"; }

    // Set by StartLevel and null before that. It is a plain pointer and does not turn null when
    // the level scene is unloaded.
    LevelManager* manager = nullptr;
};

}  // namespace ym::test
