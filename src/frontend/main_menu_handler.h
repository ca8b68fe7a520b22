#pragma once
// The main menu: the purse, the menu music, the menu's first-run seeding, the
// game's one sound switch and the graphics quality on the settings panel, two
// web pages and the way on to the vehicle selection.
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

class MainMenuHandler : public Component, public InstanceAccessor<MainMenuHandler> {
public:
    YM_COMPONENT(MainMenuHandler)

    Ref<Text> TotalCoins;
    Ref<GameObject> Menu;
    Ref<GameObject> Setting;
    bool isSoundPause = false;  // picks the sound button's picture at each enabling
    Ref<Text> SoundOnoffText;
    Ref<Text> QualityText;  // the graphics button's caption

    void OnEnable() override;
    void Start() override;

    void UpdateCoins();
    void StartGame();
    void OnSettingClick();
    void OnSettingClose();
    void MoreGames();
    void RateUs();
    void SoundOnOff();
    // The graphics button: low, medium, high, then low again; the renderer
    // follows the saved key from its next frame.
    void QualityCycle();

private:
    YM_REGISTRY_FRIEND
    void SeedFirstRun();
    void ApplySoundSwitch(bool on);
    void ShowQuality();

    Ref<Image> BTN_SOUND;
    SpriteRef BTN_SOUND_ON;
    SpriteRef BTN_SOUND_OFF;
};

}  // namespace ym
