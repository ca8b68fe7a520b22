#include "frontend/boat_selection_page_handler.h"

#include <algorithm>

#include "foundation/first_run_seeds.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "frontend/garage_page.h"
#include "platform/prefs_store.h"

namespace ym {

void BoatSelectionPageHandler::Start() {
    screen::MenuMusic();
    UpdateCoins();
    CheckVideoCounter();
    // The page index is 0 or more; a damaged negative store value opens at 0.
    countBoat = std::max<int32_t>(0, PrefsStore::Of(world()).GetInt(keys::CarIndex));
    Debug::Log("countBoat" + std::to_string(countBoat));
    garage::ShowModel(CarsInGarage, kTractors, tractor_on_show());
    CallDebug();
}

void BoatSelectionPageHandler::CheckVideoCounter() {
    PrefsStore& prefs = PrefsStore::Of(world());
    FirstRunSeeds counters(prefs, keys::SetVideoCounter, FirstRunSeeds::Marker::Shared);
    counters.Int(keys::SetVideoCounter, 1);
    for (int i = 0; i < kTractors; ++i) counters.Int(keys::CarKey(i), keys::kCarVideoSeeds[i]);
    counters.Int(keys::CarIndex, 0);

    FirstRunSeeds ride(prefs, keys::SetNewPlayerPref, FirstRunSeeds::Marker::OwnedAlone);
    ride.Int(keys::SetNewPlayerPref, 1);
    ride.Int(keys::WatchVideoAndGetCar, 0);
}

void BoatSelectionPageHandler::CallDebug() {
    PrefsStore& prefs = PrefsStore::Of(world());
    const int t = tractor_on_show();
    const std::string counter = keys::CarKey(t);
    screen::SetText(TEXT_WATCHUNLOCK, garage::WatchUnlockText(prefs.GetInt(counter)));
    if (const int32_t* price = garage::PriceOf(CarPrice, t)) screen::SetText(BuyCarTex, std::to_string(*price));
    UpdateCoins();
    const int32_t c = prefs.GetInt(counter);
    const bool ride = prefs.GetInt(keys::WatchVideoAndGetCar) != 0;
    garage::Offer offer = garage::OfferFor(c, t, prefs.GetInt(keys::YouTube) != 0, ride);
    garage::ShowOffer(offer, {PlayBtn, WatchVideoAndGetcar, OrLabel, BuyCar, YouTube, WatchVideoBtn});
    // A locked tractor taken for a ride becomes the one the level spawns.
    if (c > 0 && ride) prefs.SetInt(keys::CarIndex, t);
}

void BoatSelectionPageHandler::UpdateCoins() {
    screen::SetText(TotalCoins, std::to_string(PrefsStore::Of(world()).GetInt(keys::TotalCoins)));
}

void BoatSelectionPageHandler::BuyCarByCoins() {
    const int t = tractor_on_show();
    const int32_t* price = garage::PriceOf(CarPrice, t);
    if (price && garage::BuyWithCoins(PrefsStore::Of(world()), keys::CarKey(t), *price)) CallDebug();
}

void BoatSelectionPageHandler::WatchVideoToUnlockTractor() {
    PrefsStore& prefs = PrefsStore::Of(world());
    const std::string counter = keys::CarKey(tractor_on_show());
    prefs.SetInt(counter, prefs.GetInt(counter) - 1);
    CallDebug();
}

void BoatSelectionPageHandler::SetCarIndex() {
    screen::PlaySound();
    PrefsStore& prefs = PrefsStore::Of(world());
    const int t = tractor_on_show();
    const int32_t c = prefs.GetInt(keys::CarKey(t));
    // The unreduced index: past 5 it names no key and reads 0.
    Debug::Log("Car Index " + std::to_string(prefs.GetInt(keys::CarKey(countBoat))));
    Debug::Log("CarIndex " + std::to_string(prefs.GetInt(keys::CarIndex)));
    if (c <= 0) prefs.SetInt(keys::CarIndex, t);
    SceneManager::LoadScene(scenes::LevelSelection);
}

void BoatSelectionPageHandler::OnClick(const std::string& _click) {
    screen::PlaySound();
    StartSequence(ieOnClick(_click));
}

Sequence BoatSelectionPageHandler::ieOnClick(std::string _click) {
    co_await WaitSeconds(kClickDelay);
    OnClickComplete(_click);
}

void BoatSelectionPageHandler::Moved() {
    garage::ShowModel(CarsInGarage, kTractors, tractor_on_show());
    CallDebug();
}

void BoatSelectionPageHandler::OnClickComplete(const std::string& _click) {
    if (_click == "BTN_RARROW") {
        ++countBoat;
        Moved();
    } else if (_click == "BTN_LARROW") {
        if (countBoat > 0) {
            --countBoat;
        } else {
            // Wrapping from 0 walks back through 5, 4, ... 1, then index 6 (tractor 0).
            ++countBoatLeft;
            countBoat = kTractors - (countBoatLeft % kTractors);
        }
        Moved();
    } else if (_click == "BTN_BACK") {
        screen::PlaySound();
        Debug::Log("BTN_BACK");
        SceneManager::LoadScene(scenes::MainMenu);
    } else if (_click == "BTN_YOUTUBE") {
        screen::PlaySound(sounds::Button_Click);
        garage::ReleaseChannelVehicle(PrefsStore::Of(world()), keys::CarKey(1));
        CallDebug();
        garage::OpenChannel(PrefsStore::Of(world()));
    } else if (_click == "BTN_WATCHVIDEO" || _click == "BTN_MOREGAMES") {
        screen::PlaySound();
        Debug::Log(_click);
    }
}

}  // namespace ym

YM_REGISTER(ym::BoatSelectionPageHandler, [](auto& t) {
    using P = ym::BoatSelectionPageHandler;
    t.Field("BTN_RIGHT", &P::BTN_RIGHT);
    t.Field("BTN_LEFT", &P::BTN_LEFT);
    t.Field("WatchVideoBtn", &P::WatchVideoBtn);
    t.Field("WatchVideoAndGetcar", &P::WatchVideoAndGetcar);
    t.Field("OrLabel", &P::OrLabel);
    t.Field("PlayBtn", &P::PlayBtn);
    t.Field("BuyCar", &P::BuyCar);
    t.Field("YouTube", &P::YouTube);
    t.Field("TotalCoins", &P::TotalCoins);
    t.Field("CarPrice", &P::CarPrice);
    t.Field("TEXT_WATCHUNLOCK", &P::TEXT_WATCHUNLOCK);
    t.Field("BuyCarTex", &P::BuyCarTex);
    t.Field("CarsInGarage", &P::CarsInGarage);
    t.Method("CallDebug", &P::CallDebug);
    t.Method("UpdateCoins", &P::UpdateCoins);
    t.Method("BuyCarByCoins", &P::BuyCarByCoins);
    t.Method("WatchVideoToUnlockTractor", &P::WatchVideoToUnlockTractor);
    t.Method("SetCarIndex", &P::SetCarIndex);
    t.Method("OnClick", &P::OnClick);
    t.AfterLoad([](P& page, std::string& error) {
        return ym::garage::CoversVehicles(page.CarPrice.size(), P::kTractors, "CarPrice", error) &&
               ym::garage::CoversVehicles(page.CarsInGarage.size(), P::kTractors, "CarsInGarage", error);
    });
});
