#pragma once
// What both level-selection components share: lock images over the levels
// that are not yet unlocked, the button container shifted by the unlocked
// count, each level's best stars and time left on its button, and the
// hand-over of a chosen level to the loading screen.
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
    // Each level's best on its button, element k for level k + 1: the group
    // (hidden while the level is locked), its best time left, and three lit
    // stars per level (elements 3k to 3k + 2) over their empty outlines.
    std::vector<Ref<GameObject>> Results;
    std::vector<Ref<Text>> BestTimes;
    std::vector<Ref<GameObject>> LitStars;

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
    void ShowBests();

    Options options_;
};

}  // namespace ym
