#include "frontend/vehicle_selection_page_handler.h"

#include <algorithm>

#include "foundation/first_run_seeds.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "frontend/garage_page.h"
#include "platform/prefs_store.h"

namespace ym {

namespace {
void ShowButton(const Ref<Button>& button, bool shown) {
    if (Button* b = button.get()) b->gameObject().SetActive(shown);
}
}  // namespace

std::string VehicleSelectionPageHandler::CounterKey() const { return keys::VehicleKey(vehicleCount); }

void VehicleSelectionPageHandler::Start() {
    UpdateCoins();
    CheckVideoCounter();
    // The index never leaves 0 to 9, also when the stored value was damaged.
    vehicleCount = std::clamp<int>(PrefsStore::Of(world()).GetInt(keys::VehicleIndex), 0, kVehicles - 1);
    Debug::Log("vehicleCount" + std::to_string(vehicleCount));
    garage::ShowModel(VehiclesInGarage, kVehicles, vehicleCount);
    CallDebug();
}

void VehicleSelectionPageHandler::CheckVideoCounter() {
    FirstRunSeeds seeds(PrefsStore::Of(world()), keys::SetVideoCounter, FirstRunSeeds::Marker::Shared);
    seeds.Int(keys::SetVideoCounter, 1);
    for (int i = 0; i < kVehicles; ++i) seeds.Int(keys::VehicleKey(i), keys::kVehicleVideoSeeds[i]);
    seeds.Int(keys::VehicleIndex, 0);
}

void VehicleSelectionPageHandler::Update() {
    if (vehicleCount >= kVehicles - 1) {
        ShowButton(BTN_RIGHT, false);
        ShowButton(BTN_LEFT, true);
    }
    if (vehicleCount <= 0) {
        ShowButton(BTN_LEFT, false);
        ShowButton(BTN_RIGHT, true);
    }
}

void VehicleSelectionPageHandler::CallDebug() {
    PrefsStore& prefs = PrefsStore::Of(world());
    screen::SetText(TEXT_WATCHUNLOCK, garage::WatchUnlockText(prefs.GetInt(CounterKey())));
    if (const int32_t* price = garage::PriceOf(VehiclePrice, vehicleCount))
        screen::SetText(BuyVehicleTex, std::to_string(*price));
    UpdateCoins();
    garage::Offer offer =
        garage::OfferFor(prefs.GetInt(CounterKey()), vehicleCount, prefs.GetInt(keys::YouTube) != 0, false);
    garage::ShowOffer(offer, {PlayBtn, WatchVideoAndGetVehicle, OrLabel, BuyVehicle, YouTube, WatchVideoBtn});
}

void VehicleSelectionPageHandler::UpdateCoins() {
    screen::SetText(TotalCoins, std::to_string(PrefsStore::Of(world()).GetInt(keys::TotalCoins)));
}

void VehicleSelectionPageHandler::BuyVehicleByCoins() {
    const int32_t* price = garage::PriceOf(VehiclePrice, vehicleCount);
    if (price && garage::BuyWithCoins(PrefsStore::Of(world()), CounterKey(), *price)) CallDebug();
}

void VehicleSelectionPageHandler::WatchVideoToUnlockVehicle() {
    PrefsStore& prefs = PrefsStore::Of(world());
    prefs.SetInt(CounterKey(), prefs.GetInt(CounterKey()) - 1);
    CallDebug();
}

void VehicleSelectionPageHandler::SetVehicleIndex() {
    PrefsStore& prefs = PrefsStore::Of(world());
    if (prefs.GetInt(CounterKey()) <= 0) prefs.SetInt(keys::VehicleIndex, vehicleCount);
    SceneManager::LoadScene(scenes::LevelSelection);
}

void VehicleSelectionPageHandler::OnClick(const std::string& _click) { StartSequence(ieOnClick(_click)); }

Sequence VehicleSelectionPageHandler::ieOnClick(std::string _click) {
    co_await WaitSeconds(kClickDelay);
    OnClickComplete(_click);
}

void VehicleSelectionPageHandler::Moved() {
    ShowButton(BTN_RIGHT, true);
    ShowButton(BTN_LEFT, true);
    garage::ShowModel(VehiclesInGarage, kVehicles, vehicleCount);
    CallDebug();
}

void VehicleSelectionPageHandler::OnClickComplete(const std::string& _click) {
    if (_click == "BTN_RARROW") {
        if (vehicleCount < kVehicles - 1) {
            ++vehicleCount;
            Moved();
        }
    } else if (_click == "BTN_LARROW") {
        if (vehicleCount > 0) {
            --vehicleCount;
            Moved();
        }
    } else if (_click == "BTN_BACK") {
        Debug::Log("BTN_BACK");
        SceneManager::LoadScene(scenes::MainMenu);
    } else if (_click == "BTN_YOUTUBE") {
        garage::ReleaseChannelVehicle(PrefsStore::Of(world()), keys::VehicleKey(1));
        CallDebug();
        garage::OpenChannel(PrefsStore::Of(world()));
    } else if (_click == "BTN_WATCHVIDEO" || _click == "BTN_MOREGAMES") {
        Debug::Log(_click);
    }
}

}  // namespace ym

YM_REGISTER(ym::VehicleSelectionPageHandler, [](auto& t) {
    using P = ym::VehicleSelectionPageHandler;
    t.Field("BTN_RIGHT", &P::BTN_RIGHT);
    t.Field("BTN_LEFT", &P::BTN_LEFT);
    t.Field("WatchVideoBtn", &P::WatchVideoBtn);
    t.Field("WatchVideoAndGetVehicle", &P::WatchVideoAndGetVehicle);
    t.Field("OrLabel", &P::OrLabel);
    t.Field("PlayBtn", &P::PlayBtn);
    t.Field("BuyVehicle", &P::BuyVehicle);
    t.Field("YouTube", &P::YouTube);
    t.Field("TotalCoins", &P::TotalCoins);
    t.Field("VehiclePrice", &P::VehiclePrice);
    t.Field("TEXT_WATCHUNLOCK", &P::TEXT_WATCHUNLOCK);
    t.Field("BuyVehicleTex", &P::BuyVehicleTex);
    t.Field("VehiclesInGarage", &P::VehiclesInGarage);
    t.Method("CallDebug", &P::CallDebug);
    t.Method("UpdateCoins", &P::UpdateCoins);
    t.Method("BuyVehicleByCoins", &P::BuyVehicleByCoins);
    t.Method("WatchVideoToUnlockVehicle", &P::WatchVideoToUnlockVehicle);
    t.Method("SetVehicleIndex", &P::SetVehicleIndex);
    t.Method("OnClick", &P::OnClick);
    t.AfterLoad([](P& page, std::string& error) {
        return ym::garage::CoversVehicles(page.VehiclePrice.size(), P::kVehicles, "VehiclePrice", error) &&
               ym::garage::CoversVehicles(page.VehiclesInGarage.size(), P::kVehicles, "VehiclesInGarage", error);
    });
});
