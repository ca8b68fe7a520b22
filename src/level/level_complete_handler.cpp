/*
 * Plays the button sound and leaves for the main menu or level selection, or restarts the level
 * without a sound; the scene changes themselves are left to the end_screen steps.
 */
#include "level/level_complete_handler.h"

#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "level/end_screen_steps.h"
#include "platform/registry.h"

namespace ym {

void LevelCompleteHandler::MainMenu() {
    screen::PlaySound();
    end_screen::LeaveFor(scenes::MainMenu);
}

void LevelCompleteHandler::LevelSelection() {
    screen::PlaySound();
    end_screen::LeaveFor(scenes::LevelSelection);
}

// Shares RestartLevel with the fail screen, so a change there affects both.
void LevelCompleteHandler::RestartScene() { end_screen::RestartLevel(); }

}  // namespace ym

YM_REGISTER(ym::LevelCompleteHandler, [](auto& t) {
    t.Method("MainMenu", &ym::LevelCompleteHandler::MainMenu);
    t.Method("LevelSelection", &ym::LevelCompleteHandler::LevelSelection);
    t.Method("RestartScene", &ym::LevelCompleteHandler::RestartScene);
});
