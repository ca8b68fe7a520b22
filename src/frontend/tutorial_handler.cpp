/*
 * Hides one of two panels per call; the two methods share no state and may come in either order.
 */
#include "frontend/tutorial_handler.h"

#include "foundation/screen_steps.h"
#include "platform/registry.h"

namespace ym {

void TutorialHandler::TapToCountinue1() { screen::SetActive(TutorialBG1, false); }

void TutorialHandler::TapToCountinue2() { screen::SetActive(TutorialBG2, false); }

}  // namespace ym

// The spelling is part of each registered name, so a rename must also reach whatever looks it up.
YM_REGISTER(ym::TutorialHandler, [](auto& t) {
    t.Field("TutorialBG1", &ym::TutorialHandler::TutorialBG1);
    t.Field("TutorialBG2", &ym::TutorialHandler::TutorialBG2);
    t.Method("TapToCountinue1", &ym::TutorialHandler::TapToCountinue1);
    t.Method("TapToCountinue2", &ym::TutorialHandler::TapToCountinue2);
});
