#pragma once
// What both level-selection components share: lock images over the levels
// that are not yet unlocked, the button container shifted by the unlocked
// count, and the hand-over of a chosen level to the loading screen.
// `levelSelection` (30 levels) and `LevelSelectionHandler` (20) differ only
// in the options below and in their navigation buttons.
#include <cstdint>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

class LevelSelectionPage : public Component {
public:
    YM_COMPONENT(LevelSelectionPage)

    int32_t TotalUnlockLevels = 0;           // copy of the saved "TotalUnlockLevels"
    std::vector<Ref<Image>> _Levels;         // element k covers the button of level k + 1
    Ref<RectTransform> myRectTransform;      // the container of the level buttons
    std::vector<int32_t> LevelPosition;      // sideways offset of the container, by unlocked count

    void Start() override;
    // Starts level `i` when it is unlocked.
    void LoadScene(int32_t i);

protected:
    struct Options {
        int levels;              // lock images refreshed
        bool seeds_first_run;    // seeds "levelselection", "CurrentLevel", "TotalUnlockLevels"
        bool clicks;             // click sound on its buttons
        bool ends_ride;          // a level button clears "WatchVideoAndGetCar"
    };
    explicit LevelSelectionPage(Options options) : options_(options) {}
    void Click() const;

private:
    void CheckLevelUnlock();
    void ShiftContainer();

    Options options_;
};

}  // namespace ym
