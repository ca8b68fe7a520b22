/*
 * Answers the level-complete screen's buttons: leaving for the main menu or level selection plays
 * a sound and goes through LeaveFor, while a restart calls RestartLevel directly.
 */
#include "level/level_complete_handler.h"

#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "level/end_screen_steps.h"
#include "platform/registry.h"

namespace ym {

void LevelCompleteHandler::MainMenu() {
    screen::PlaySound();
    end_screen::LeaveFor(*this, scenes::MainMenu);
}

void LevelCompleteHandler::LevelSelection() {
    screen::PlaySound();
    end_screen::LeaveFor(*this, scenes::LevelSelection);
}

void LevelCompleteHandler::RestartScene() { end_screen::RestartLevel(*this); }

}  // namespace ym

// Persistent calls find a method by its registered name, so changing a string here breaks the
// calls that use it.
YM_REGISTER(ym::LevelCompleteHandler, [](auto& t) {
    t.Method("MainMenu", &ym::LevelCompleteHandler::MainMenu);
    t.Method("LevelSelection", &ym::LevelCompleteHandler::LevelSelection);
    t.Method("RestartScene", &ym::LevelCompleteHandler::RestartScene);
});
