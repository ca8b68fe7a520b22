/*
 * Applies the player's control scheme and keeps three places in step: the visible buttons, the
 * DriveSettings and the saved preference. Start reads the saved scheme and passes it through
 * SelectControlScheme, the same path a later choice takes, before the base class starts.
 */
#include "level/drive_touch_controls.h"

#include "foundation/saved_keys.h"
#include "foundation/screen_steps.h"
#include "level/game_pause.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

void DriveTouchControls::Start() {
    ShowButtons(false);
    // The player's last choice, else the steering wheel; a stored value out of range counts as absent.
    const PrefsStore& prefs = PrefsStore::Of(world());
    int32_t scheme = prefs.HasKey(keys::ControlScheme) ? prefs.GetInt(keys::ControlScheme) : keys::kDefaultControlScheme;
    // A stored 7, for example, becomes the default. Without this SelectControlScheme would ignore
    // it and no scheme would be set.
    if (scheme < 0 || scheme > 3) scheme = keys::kDefaultControlScheme;
    SelectControlScheme(scheme);
    TouchControls::Start();
}

// The two elements are always opposites; a list with fewer than two entries just skips the absent
// ones.
void DriveTouchControls::ShowButtons(bool touch_buttons) {
    if (controllerBtn.size() > 0) screen::SetActive(controllerBtn[0], touch_buttons);
    if (controllerBtn.size() > 1) screen::SetActive(controllerBtn[1], !touch_buttons);
}

// Tilt and joystick leave the buttons and the pause panel as they are. An unknown index returns
// before anything is stored.
void DriveTouchControls::SelectControlScheme(int32_t index) {
    switch (static_cast<ControlType>(index)) {
        case ControlType::TouchButtons:
        case ControlType::SteeringWheel:
            ShowButtons(index == static_cast<int32_t>(ControlType::TouchButtons));
            if (auto* pause = GamePause::Instance()) pause->ResumeGame();
            break;
        case ControlType::Tilt:
        case ControlType::Joystick:
            break;
        default:
            return;
    }
    DriveSettings::Of(world()).SetControlType(index);
    PrefsStore& prefs = PrefsStore::Of(world());
    // Writes only when the value changes. The HasKey test matters because reading an absent key
    // could give the same number as `index`.
    if (!prefs.HasKey(keys::ControlScheme) || prefs.GetInt(keys::ControlScheme) != index) prefs.SetInt(keys::ControlScheme, index);
}

void DriveTouchControls::ChangeCameraView() {
    screen::PlaySound();
    if (DriveCamera* camera = Drive::PlayerCamera()) camera->NextView();
}

}  // namespace ym

YM_REGISTER(ym::DriveTouchControls, [](auto& t) {
    ym::Inherit<ym::TouchControls>(t);
    t.Field("controllerBtn", &ym::DriveTouchControls::controllerBtn);
    t.Method("SelectControlScheme", &ym::DriveTouchControls::SelectControlScheme);
    t.Method("ChangeCameraView", &ym::DriveTouchControls::ChangeCameraView);
});
