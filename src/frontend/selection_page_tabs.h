#pragma once
// The two tabs of "VehicleSelection": the tractor page (shown first; its
// "CarIndex" is what the levels spawn) and the truck page. Each tab shows the
// objects of its page (panel, garage models) and hides the other page's.
#include <vector>

#include "platform/engine.h"

namespace ym {

class SelectionPageTabs : public Component {
public:
    YM_COMPONENT(SelectionPageTabs)

    std::vector<Ref<GameObject>> TractorPage;
    std::vector<Ref<GameObject>> TruckPage;

    void ShowTractorPage();
    void ShowTruckPage();

private:
    void Show(bool tractors);
};

}  // namespace ym
