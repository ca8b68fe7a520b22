/*
 * Fills the star objects and result texts once, in Start, from the persistent manager's last run
 * and the saved bests; the two free functions only build the strings.
 */
#include "level/level_result_panel.h"

#include <cstdio>

#include "foundation/progress.h"
#include "foundation/screen_steps.h"
#include "level/game_manager_dont_destroy.h"
#include "platform/prefs_store.h"
#include "platform/registry.h"

namespace ym {

std::string TimeLeftText(float seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f s left", static_cast<double>(seconds));
    return text;
}

std::string BestResultText(int stars, int time_left_tenths) {
    std::string text = std::to_string(stars) + (stars == 1 ? " star" : " stars");
    // The tenths split into a whole and a decimal part: 330 gives 33 and 0, so 33.0. A negative
    // value means no time, which leaves the stars alone.
    if (time_left_tenths >= 0)
        text += ", " + std::to_string(time_left_tenths / 10) + "." + std::to_string(time_left_tenths % 10) + " s left";
    return text;
}

void LevelResultPanel::Start() {
    const GameManagerDontDestroy* gm = GameManagerDontDestroy::Instance();
    const int stars = gm ? gm->lastStars : 0;
    // With 2 stars, indices 0 and 1 light up and index 2 goes dark; without a manager every star
    // goes dark.
    for (size_t i = 0; i < Stars.size(); ++i) screen::SetActive(Stars[i], static_cast<int>(i) < stars);
    if (!gm || gm->lastLevel <= 0) {
        // Opened without a level behind it: no run to tell about.
        screen::SetText(TimeText, "");
        screen::SetText(BestText, "");
        return;
    }
    screen::SetText(TimeText, TimeLeftText(gm->lastTimeLeft));
    const Progress::LevelBest best = Progress(PrefsStore::Of(world())).BestOf(gm->lastLevel);
    // Zero stars counts as no saved best and clears the line.
    screen::SetText(BestText, best.stars > 0 ? "Best: " + BestResultText(best.stars, best.time_left_tenths) : "");
}

}  // namespace ym

YM_REGISTER(ym::LevelResultPanel, [](auto& t) {
    t.Field("Stars", &ym::LevelResultPanel::Stars);
    t.Field("TimeText", &ym::LevelResultPanel::TimeText);
    t.Field("BestText", &ym::LevelResultPanel::BestText);
});
