/*
 * Turns the bonus line to a fixed text and hides the double-reward button; the amount is only
 * text, and no coins are added here.
 */
#include "level/level_bonus.h"

#include "foundation/screen_steps.h"
#include "platform/registry.h"

namespace ym {

void LevelBonus::UpdateBonus() {
    screen::SetText(BonusText, "Bonus Rewards : 1000 Coins");
    screen::SetActive(DoubleReward, false);
}

}  // namespace ym

YM_REGISTER(ym::LevelBonus, [](auto& t) {
    t.Field("BonusText", &ym::LevelBonus::BonusText);
    t.Field("DoubleReward", &ym::LevelBonus::DoubleReward);
    t.Method("UpdateBonus", &ym::LevelBonus::UpdateBonus);
});
