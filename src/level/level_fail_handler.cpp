/*
 * Shows the stored failure reason when the screen starts and answers its buttons, each with a
 * sound first. Scene changes go through the end_screen helpers, while a skip is handed to the ads
 * manager.
 */
#include "level/level_fail_handler.h"

#include "ads/ads_manager.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "level/end_screen_steps.h"
#include "level/game_manager_dont_destroy.h"
#include "platform/registry.h"

namespace ym {

void LevelFailHandler::Start() {
    // On a timeout LevelManager stores the reason before it loads this screen; without the
    // persistent manager the text stays as the scene set it.
    if (auto* gm = GameManagerDontDestroy::Instance()) screen::SetText(failText, gm->failText);
}

void LevelFailHandler::MainMenu() {
    screen::PlaySound();
    end_screen::LeaveFor(*this, scenes::MainMenu);
}

void LevelFailHandler::RestartScene() {
    screen::PlaySound();
    end_screen::RestartLevel(*this);
}

void LevelFailHandler::SkipLevel() {
    screen::PlaySound();
    if (auto* ads = AdsManager::Instance()) ads->ShowRewardedVideo(RewardType::WatchToSkip);
}

}  // namespace ym

YM_REGISTER(ym::LevelFailHandler, [](auto& t) {
    t.Field("failText", &ym::LevelFailHandler::failText);
    t.Method("MainMenu", &ym::LevelFailHandler::MainMenu);
    t.Method("RestartScene", &ym::LevelFailHandler::RestartScene);
    t.Method("SkipLevel", &ym::LevelFailHandler::SkipLevel);
});
