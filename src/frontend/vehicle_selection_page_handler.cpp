/*
 * Registers the truck page's fields and methods by name; the page's behaviour comes from
 * GaragePage, set up by the options in kRow.
 */
#include "frontend/vehicle_selection_page_handler.h"

#include "platform/registry.h"

YM_REGISTER(ym::VehicleSelectionPageHandler, [](auto& t) {
    using P = ym::VehicleSelectionPageHandler;
    t.Field("BTN_RIGHT", &P::BTN_RIGHT);
    t.Field("BTN_LEFT", &P::BTN_LEFT);
    t.Field("WatchVideoBtn", &P::WatchVideoBtn);
    t.Field("WatchVideoAndGetVehicle", &P::video_offer);
    t.Field("OrLabel", &P::OrLabel);
    t.Field("PlayBtn", &P::PlayBtn);
    t.Field("BuyVehicle", &P::buy_button);
    t.Field("YouTube", &P::YouTube);
    t.Field("TotalCoins", &P::TotalCoins);
    // This name and "VehiclesInGarage" also stand in kRow as prices_field and models_field, so a
    // rename has to cover both places.
    t.Field("VehiclePrice", &P::prices);
    t.Field("TEXT_WATCHUNLOCK", &P::TEXT_WATCHUNLOCK);
    t.Field("BuyVehicleTex", &P::price_text);
    t.Field("VehiclesInGarage", &P::models);
    t.Field("ModelsOnTurntable", &P::stands);
    t.Method("CallDebug", &P::CallDebug);
    t.Method("UpdateCoins", &P::UpdateCoins);
    t.Method("BuyVehicleByCoins", &P::BuyWithCoins);
    t.Method("WatchVideoToUnlockVehicle", &P::CountWatchedVideo);
    t.Method("SetVehicleIndex", &P::Play);
    t.Method("OnClick", &P::OnClick);
    // Runs CheckTables once the page is loaded and passes its result and error text on.
    t.AfterLoad([](P& page, std::string& error) { return page.CheckTables(error); });
});
