#pragma once
// The main menu: the purse, the menu music, the menu's first-run seeding, the
// game's one sound switch, the graphics quality and the rear-view switch on
// the settings panel, two web pages and the way on to the vehicle selection.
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
    Ref<Text> RearViewText;  // the rear-view button's caption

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
    // The rear-view button: on and off; the next level's follow camera reads the saved switch.
    void RearViewOnOff();

private:
    YM_REGISTRY_FRIEND
    void SeedFirstRun();
    void ApplySoundSwitch(bool on);
    void ShowQuality();
    void ShowRearView();

    Ref<Image> BTN_SOUND;
    SpriteRef BTN_SOUND_ON;
    SpriteRef BTN_SOUND_OFF;
};

}  // namespace ym
