/*
 * Ties the scene's names for the tractor page to members inherited from GaragePage, then checks
 * the loaded tables against the page's vehicle count.
 */
#include "frontend/boat_selection_page_handler.h"

#include "platform/registry.h"

YM_REGISTER(ym::BoatSelectionPageHandler, [](auto& t) {
    using P = ym::BoatSelectionPageHandler;
    t.Field("BTN_RIGHT", &P::BTN_RIGHT);
    t.Field("BTN_LEFT", &P::BTN_LEFT);
    t.Field("WatchVideoBtn", &P::WatchVideoBtn);
    t.Field("WatchVideoAndGetcar", &P::video_offer);
    t.Field("OrLabel", &P::OrLabel);
    t.Field("PlayBtn", &P::PlayBtn);
    t.Field("BuyCar", &P::buy_button);
    t.Field("YouTube", &P::YouTube);
    t.Field("TotalCoins", &P::TotalCoins);
    // Load errors print this name from prices_field in kRow, so the two must change together.
    t.Field("CarPrice", &P::prices);
    t.Field("TEXT_WATCHUNLOCK", &P::TEXT_WATCHUNLOCK);
    t.Field("BuyCarTex", &P::price_text);
    t.Field("CarsInGarage", &P::models);
    t.Field("ModelsOnTurntable", &P::stands);
    t.Method("CallDebug", &P::CallDebug);
    t.Method("UpdateCoins", &P::UpdateCoins);
    t.Method("BuyCarByCoins", &P::BuyWithCoins);
    t.Method("WatchVideoToUnlockTractor", &P::CountWatchedVideo);
    t.Method("SetCarIndex", &P::Play);
    t.Method("OnClick", &P::OnClick);
    // With five prices for six tractors, CheckTables returns false and sets error to "CarPrice
    // needs an entry for each of the 6 vehicles, has 5"; only ModelsOnTurntable may be empty.
    t.AfterLoad([](P& page, std::string& error) { return page.CheckTables(error); });
});
