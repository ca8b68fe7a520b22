#pragma once
// The tractor page of "VehicleSelection", the truck page's twin for six
// tractors: its arrows wrap around, it plays the menu music and click sounds,
// and it honours the ride flag of the ride video. The tractor it stores under
// "CarIndex" is the vehicle the levels spawn; the ad manager's unlock and
// ride hand-outs call into it.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

class BoatSelectionPageHandler : public Component, public InstanceAccessor<BoatSelectionPageHandler> {
public:
    YM_COMPONENT(BoatSelectionPageHandler)
    static constexpr int kTractors = 6;
    static constexpr float kClickDelay = 0.35f;

    Ref<Button> BTN_RIGHT;
    Ref<Button> BTN_LEFT;
    Ref<GameObject> WatchVideoBtn;
    Ref<GameObject> WatchVideoAndGetcar;
    Ref<GameObject> OrLabel;
    Ref<GameObject> PlayBtn;
    Ref<GameObject> BuyCar;
    Ref<GameObject> YouTube;
    Ref<Text> TotalCoins;
    std::vector<int32_t> CarPrice;
    Ref<Text> TEXT_WATCHUNLOCK;
    Ref<Text> BuyCarTex;
    std::vector<Ref<GameObject>> CarsInGarage;

    void Start() override;

    void CallDebug();
    void UpdateCoins();
    void BuyCarByCoins();
    void WatchVideoToUnlockTractor();
    void SetCarIndex();
    void OnClick(const std::string& _click);

    int page_index() const { return countBoat; }
    // The tractor on show: the page index modulo six.
    int tractor_on_show() const { return countBoat % kTractors; }

private:
    void CheckVideoCounter();
    Sequence ieOnClick(std::string _click);
    void OnClickComplete(const std::string& _click);
    void Moved();

    int countBoat = 0;
    int countBoatLeft = 0;
};

}  // namespace ym
