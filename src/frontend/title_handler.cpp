/*
 * Makes sure the consent key exists, then picks the next scene from it within the same Start.
 */
#include "frontend/title_handler.h"

#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

void TitleHandler::Start() {
    PrefsStore& prefs = PrefsStore::Of(world());
    // The marker's presence counts, not its value, so later starts do not reset an accepted
    // consent to 0.
    if (!prefs.HasKey(keys::setPrivacyPolicy)) {
        prefs.SetInt(keys::PrivacyPolicy, 0);
        prefs.SetInt(keys::setPrivacyPolicy, 0);
    }
    CallScene();
}

void TitleHandler::CallScene() {
    if (PrefsStore::Of(world()).GetInt(keys::PrivacyPolicy) != 0)
        SceneManager::LoadScene(scenes::MainMenu);
    else
        SceneManager::LoadScene(scenes::PrivacyPolicy);
}

}  // namespace ym

YM_REGISTER(ym::TitleHandler, [](auto&) {});
