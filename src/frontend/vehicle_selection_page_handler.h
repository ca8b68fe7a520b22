#pragma once
// The truck page of "VehicleSelection": ten trucks shown one at a time behind
// a left and a right arrow, each unlocked, locked behind rewarded videos
// (or bought with coins), or, for truck 1, waiting for the channel button.
// All of its state but the index on show lives in the saved keys.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace ym {

class VehicleSelectionPageHandler : public Component, public InstanceAccessor<VehicleSelectionPageHandler> {
public:
    YM_COMPONENT(VehicleSelectionPageHandler)
    static constexpr int kVehicles = 10;
    static constexpr float kClickDelay = 0.35f;

    Ref<Button> BTN_RIGHT;
    Ref<Button> BTN_LEFT;
    Ref<GameObject> WatchVideoBtn;
    Ref<GameObject> WatchVideoAndGetVehicle;
    Ref<GameObject> OrLabel;
    Ref<GameObject> PlayBtn;
    Ref<GameObject> BuyVehicle;
    Ref<GameObject> YouTube;
    Ref<Text> TotalCoins;
    std::vector<int32_t> VehiclePrice;
    Ref<Text> TEXT_WATCHUNLOCK;
    Ref<Text> BuyVehicleTex;
    std::vector<Ref<GameObject>> VehiclesInGarage;

    void Start() override;
    void Update() override;

    void CallDebug();
    void UpdateCoins();
    void BuyVehicleByCoins();
    void WatchVideoToUnlockVehicle();
    void SetVehicleIndex();
    void OnClick(const std::string& _click);

    int vehicle_on_show() const { return vehicleCount; }

private:
    void CheckVideoCounter();
    Sequence ieOnClick(std::string _click);
    void OnClickComplete(const std::string& _click);
    void Moved();
    std::string CounterKey() const;

    int vehicleCount = 0;
};

}  // namespace ym
