#pragma once
// The rate-us panel: opens by itself when the count of finished levels stands
// at 3, 5 or 7; any star answer ends the asking for good, and only five stars
// lead to the game's page in the app store.
#include "platform/engine.h"

namespace ym {

class RateUsScript : public Component {
public:
    YM_COMPONENT(RateUsScript)

    Ref<GameObject> Star1;
    Ref<GameObject> Star2;
    Ref<GameObject> Star3;
    Ref<GameObject> Star4;
    Ref<GameObject> Star5;
    Ref<GameObject> ThanksText;
    Ref<GameObject> RateUsPanel;

    void Start() override;

    void RateOneStar();
    void RateTwoStars();
    void RateThreeStars();
    void RateFourStars();
    void RateFiveStars();
    void BackButton();

private:
    void Rate(int stars);
    void CloseRateUsPanel();
    void RateGame();
};

}  // namespace ym
