/*
 * Switches between two groups of objects; both public methods lead to Show, which also plays a
 * sound.
 */
#include "frontend/selection_page_tabs.h"

#include "foundation/screen_steps.h"
#include "platform/registry.h"

namespace ym {

void SelectionPageTabs::ShowTractorPage() { Show(true); }

void SelectionPageTabs::ShowTruckPage() { Show(false); }

void SelectionPageTabs::Show(bool tractors) {
    screen::PlaySound();
    // Hiding comes before showing, so an object listed on both pages ends up visible whichever tab
    // is chosen.
    for (const Ref<GameObject>& o : tractors ? TruckPage : TractorPage) screen::SetActive(o, false);
    for (const Ref<GameObject>& o : tractors ? TractorPage : TruckPage) screen::SetActive(o, true);
}

}  // namespace ym

YM_REGISTER(ym::SelectionPageTabs, [](auto& t) {
    t.Field("TractorPage", &ym::SelectionPageTabs::TractorPage);
    t.Field("TruckPage", &ym::SelectionPageTabs::TruckPage);
    t.Method("ShowTractorPage", &ym::SelectionPageTabs::ShowTractorPage);
    t.Method("ShowTruckPage", &ym::SelectionPageTabs::ShowTruckPage);
});
