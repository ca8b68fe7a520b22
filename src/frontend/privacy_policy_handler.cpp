/*
 * Stores the player's consent and moves on to the main menu, or opens the policy's web page, which
 * leaves the consent unchanged.
 */
#include "frontend/privacy_policy_handler.h"

#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/settings_names.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

void PrivacyPolicyHandler::Accept() {
    // TitleHandler reads this key and skips the consent scene once it is not 0.
    PrefsStore::Of(world()).SetInt(keys::PrivacyPolicy, 1);
    SceneManager::LoadScene(scenes::MainMenu);
}

void PrivacyPolicyHandler::BtnPrivacyPolicy() { Application::OpenURL(Application::Setting(settings::PrivacyPolicyUrl)); }

}  // namespace ym

YM_REGISTER(ym::PrivacyPolicyHandler, [](auto& t) {
    t.Method("Accept", &ym::PrivacyPolicyHandler::Accept);
    t.Method("BtnPrivacyPolicy", &ym::PrivacyPolicyHandler::BtnPrivacyPolicy);
});
