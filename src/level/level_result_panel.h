#pragma once
// The complete screen's account of the run: the stars it earned lit over
// their empty outlines, the time it left and the level's best so far, from the persistent
// manager's last completion and the saved bests.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LevelResultPanel : public Component {
public:
    YM_COMPONENT(LevelResultPanel)

    std::vector<Ref<GameObject>> Stars;  // the first, second and third lit star
    Ref<Text> TimeText;             // "31.4 s left"
    Ref<Text> BestText;             // "Best: 3 stars, 33.0 s left"

    void Start() override;
};

// "31.4 s left": one decimal, as the level runs print it.
std::string TimeLeftText(float seconds);
// "3 stars, 33.0 s left" (a best time of -1 tenths leaves the time out).
std::string BestResultText(int stars, int time_left_tenths);

}  // namespace ym
