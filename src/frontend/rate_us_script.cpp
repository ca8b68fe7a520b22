/*
 * Decides at the start whether to ask for a rating, and handles the answer. The saved RateUs
 * number drives it: Start opens the panel at certain counts, and Rate overwrites the number with
 * kRated, which matches none of them. After an answer the panel stays up briefly with the thanks,
 * then a delayed call closes it.
 */
#include "frontend/rate_us_script.h"

#include "foundation/first_run_seeds.h"
#include "foundation/saved_keys.h"
#include "foundation/screen_steps.h"
#include "foundation/settings_names.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

namespace {
// A rating, whatever its stars, stops both the counting and the asking.
constexpr int32_t kRated = 50;
}  // namespace

void RateUsScript::Start() {
    PrefsStore& prefs = PrefsStore::Of(world());
    FirstRunSeeds seeds(prefs, keys::SerPlayerPref, FirstRunSeeds::Marker::OwnedAlone);
    seeds.Int(keys::SerPlayerPref, 1);
    seeds.Int(keys::RateUs, 0);

    int32_t count = prefs.GetInt(keys::RateUs);
    // The panel is also hidden explicitly: a count of 4 or kRated switches it off even if the
    // scene has it active.
    screen::SetActive(RateUsPanel, count == 3 || count == 5 || count == 7);
    Debug::Log("Rate Us Count " + std::to_string(count));
    for (const Ref<GameObject>* star : {&Star1, &Star2, &Star3, &Star4, &Star5}) screen::SetActive(*star, false);
}

void RateUsScript::Rate(int stars) {
    const Ref<GameObject>* lit[] = {&Star1, &Star2, &Star3, &Star4, &Star5};
    // Lights the stars from the first up to the chosen one, so 3 lights Star1 to Star3. The table
    // has five entries, so stars must not exceed 5.
    for (int k = 0; k < stars; ++k) screen::SetActive(*lit[k], true);
    // Saved at once rather than in the delayed calls, so the answer counts even if the scene is
    // left before they run.
    PrefsStore::Of(world()).SetInt(keys::RateUs, kRated);
    screen::SetActive(ThanksText, true);
    if (stars < 5)
        Invoke(&RateUsScript::CloseRateUsPanel, 2.0f);
    else
        Invoke(&RateUsScript::RateGame, 1.5f);
}

void RateUsScript::RateOneStar() { Rate(1); }
void RateUsScript::RateTwoStars() { Rate(2); }
void RateUsScript::RateThreeStars() { Rate(3); }
void RateUsScript::RateFourStars() { Rate(4); }
void RateUsScript::RateFiveStars() { Rate(5); }

// Leaves the saved count alone, so the panel opens again at the next Start if the count is still
// the same.
void RateUsScript::BackButton() { screen::SetActive(RateUsPanel, false); }

void RateUsScript::CloseRateUsPanel() { screen::SetActive(RateUsPanel, false); }

void RateUsScript::RateGame() {
    screen::SetActive(RateUsPanel, false);
    Application::OpenURL(Application::Setting(settings::RateUsUrl));
}

}  // namespace ym

YM_REGISTER(ym::RateUsScript, [](auto& t) {
    using ym::RateUsScript;
    t.Field("Star1", &RateUsScript::Star1);
    t.Field("Star2", &RateUsScript::Star2);
    t.Field("Star3", &RateUsScript::Star3);
    t.Field("Star4", &RateUsScript::Star4);
    t.Field("Star5", &RateUsScript::Star5);
    t.Field("ThanksText", &RateUsScript::ThanksText);
    t.Field("RateUsPanel", &RateUsScript::RateUsPanel);
    t.Method("RateOneStar", &RateUsScript::RateOneStar);
    t.Method("RateTwoStars", &RateUsScript::RateTwoStars);
    t.Method("RateThreeStars", &RateUsScript::RateThreeStars);
    t.Method("RateFourStars", &RateUsScript::RateFourStars);
    t.Method("RateFiveStars", &RateUsScript::RateFiveStars);
    t.Method("BackButton", &RateUsScript::BackButton);
});
