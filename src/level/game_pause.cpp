#include "level/game_pause.h"

#include "foundation/screen_steps.h"
#include "platform/registry.h"

namespace ym {

void GamePause::Start() { screen::SetActive(pausePanel, false); }

void GamePause::PauseGame() {
    screen::PlaySound();
    screen::SetActive(pausePanel, true);
    Time::set_time_scale(0.0f);
}

void GamePause::ResumeGame() {
    screen::PlaySound();
    screen::SetActive(pausePanel, false);
    Time::set_time_scale(1.0f);
}

}  // namespace ym

YM_REGISTER(ym::GamePause, [](auto& t) {
    t.Field("pausePanel", &ym::GamePause::pausePanel);
    t.Method("PauseGame", &ym::GamePause::PauseGame);
    t.Method("ResumeGame", &ym::GamePause::ResumeGame);
});
