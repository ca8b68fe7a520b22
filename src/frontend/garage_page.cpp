#include "frontend/garage_page.h"

#include <algorithm>
#include <limits>

#include "foundation/first_run_seeds.h"
#include "foundation/progress.h"
#include "foundation/saved_int.h"
#include "foundation/saved_keys.h"
#include "foundation/scene_names.h"
#include "foundation/screen_steps.h"
#include "platform/prefs_store.h"

namespace ym {

namespace {

// What the page offers for the vehicle on show.
enum class Offer {
    Play,     // unlocked (or ridden with the ride video): the play button
    Channel,  // vehicle 1 before the channel was opened: only the channel button
    Unlock,   // locked: the video offer, the "or" label and the buy button
};

Offer OfferFor(int32_t videos_left, int vehicle, bool channel_opened, bool ride_flag) {
    if (videos_left <= 0) return vehicle == 1 && !channel_opened ? Offer::Channel : Offer::Play;
    return ride_flag ? Offer::Play : Offer::Unlock;
}

// "Watch 5 Videos", "Watch 1 Video" (singular for 1 or less).
std::string WatchUnlockText(int32_t videos) {
    return "Watch " + std::to_string(videos) + (videos > 1 ? " Videos" : " Video");
}

bool Covers(size_t size, int count, const char* field, std::string& error) {
    if (size >= static_cast<size_t>(count)) return true;
    error = std::string(field) + " needs an entry for each of the " + std::to_string(count) + " vehicles, has " +
            std::to_string(size);
    return false;
}

}  // namespace

void GaragePage::Sound(const char* name) const {
    if (row_.sounds) screen::PlaySound(name);
}

void GaragePage::Start() {
    if (row_.sounds) screen::MenuMusic();
    UpdateCoins();
    CheckVideoCounter();
    const int32_t stored = PrefsStore::Of(world()).GetInt(row_.index_key);
    // A damaged stored value opens at a valid index: 0 or more on a wrapping
    // page, within the vehicles on the other.
    index_ = row_.wraps ? std::max<int32_t>(0, stored) : std::clamp<int32_t>(stored, 0, row_.count - 1);
    Debug::Log(row_.index_log + std::to_string(index_));
    ShowVehicle();
}

void GaragePage::CheckVideoCounter() {
    PrefsStore& prefs = PrefsStore::Of(world());
    FirstRunSeeds counters(prefs, keys::SetVideoCounter, FirstRunSeeds::Marker::Shared);
    counters.Int(keys::SetVideoCounter, 1);
    for (int i = 0; i < row_.count; ++i) counters.Int(row_.videos_left_key(i), row_.videos_left_seeds[i]);
    counters.Int(row_.index_key, 0);
    if (!row_.rides) return;
    FirstRunSeeds ride(prefs, keys::SetNewPlayerPref, FirstRunSeeds::Marker::OwnedAlone);
    ride.Int(keys::SetNewPlayerPref, 1);
    ride.Int(keys::WatchVideoAndGetCar, 0);
}

void GaragePage::ShowArrow(const Ref<Button>& arrow, bool shown) {
    if (Button* b = arrow.get()) b->gameObject().SetActive(shown);
}

// A stopping page hides the arrow that leads nowhere.
void GaragePage::Update() {
    if (row_.wraps) return;
    if (index_ >= row_.count - 1) {
        ShowArrow(BTN_RIGHT, false);
        ShowArrow(BTN_LEFT, true);
    }
    if (index_ <= 0) {
        ShowArrow(BTN_LEFT, false);
        ShowArrow(BTN_RIGHT, true);
    }
}

void GaragePage::CallDebug() {
    PrefsStore& prefs = PrefsStore::Of(world());
    const int v = vehicle_on_show();
    screen::SetText(TEXT_WATCHUNLOCK, WatchUnlockText(prefs.GetInt(VideosLeftKey())));
    if (v >= 0 && v < static_cast<int>(prices.size())) screen::SetText(price_text, std::to_string(prices[v]));
    UpdateCoins();
    const int32_t videos_left = prefs.GetInt(VideosLeftKey());
    const bool ride = row_.rides && prefs.GetInt(keys::WatchVideoAndGetCar) != 0;
    const Offer offer = OfferFor(videos_left, v, prefs.GetInt(keys::YouTube) != 0, ride);
    screen::SetActive(PlayBtn, offer == Offer::Play);
    screen::SetActive(video_offer, offer == Offer::Unlock);
    screen::SetActive(OrLabel, offer == Offer::Unlock);
    screen::SetActive(buy_button, offer == Offer::Unlock);
    screen::SetActive(YouTube, offer == Offer::Channel);
    screen::SetActive(WatchVideoBtn, false);
    // A locked vehicle taken for a ride becomes the one the level spawns.
    if (videos_left > 0 && ride) prefs.SetInt(row_.index_key, v);
}

void GaragePage::UpdateCoins() { screen::SetText(TotalCoins, std::to_string(Progress(PrefsStore::Of(world())).Coins())); }

void GaragePage::BuyWithCoins() {
    const int v = vehicle_on_show();
    if (v < 0 || v >= static_cast<int>(prices.size())) return;
    PrefsStore& prefs = PrefsStore::Of(world());
    if (!Progress(prefs).SpendCoins(prices[v])) return;
    prefs.SetInt(VideosLeftKey(), 0);
    CallDebug();
}

// No lower bound: a counter below 0 still means unlocked (and stops at the
// lowest 32-bit value).
void GaragePage::CountWatchedVideo() {
    PrefsStore& prefs = PrefsStore::Of(world());
    prefs.SetInt(VideosLeftKey(), SaturatingSub(prefs.GetInt(VideosLeftKey()), 1));
    CallDebug();
}

void GaragePage::Play() {
    Sound(sounds::BtnClick);
    PrefsStore& prefs = PrefsStore::Of(world());
    if (row_.logs_play) {
        // The unreduced index: past the last vehicle it names no key and reads 0.
        Debug::Log("Car Index " + std::to_string(prefs.GetInt(row_.videos_left_key(index_))));
        Debug::Log("CarIndex " + std::to_string(prefs.GetInt(row_.index_key)));
    }
    const bool ridden = row_.rides && prefs.GetInt(keys::WatchVideoAndGetCar) != 0;
    if (prefs.GetInt(VideosLeftKey()) <= 0) prefs.SetInt(row_.index_key, vehicle_on_show());
    // The level spawns what this page offered Play for: an unlocked vehicle,
    // or a locked tractor taken for a ride.
    if (prefs.GetInt(VideosLeftKey()) <= 0 || ridden) prefs.SetInt(keys::GaragePick, row_.garage_pick(vehicle_on_show()));
    SceneManager::LoadScene(scenes::LevelSelection);
}

void GaragePage::OnClick(const std::string& _click) {
    Sound(sounds::BtnClick);
    StartSequence(ieOnClick(_click));
}

Sequence GaragePage::ieOnClick(std::string _click) {
    co_await WaitSeconds(kClickDelay);
    OnClickComplete(_click);
}

// Steps keep the vehicle on show in order and never overflow: at the top of
// the 32-bit range the index drops by a multiple of the count.
void GaragePage::StepRight() {
    if (row_.wraps)
        index_ = index_ < std::numeric_limits<int32_t>::max() ? index_ + 1 : index_ % row_.count + 1;
    else if (index_ < row_.count - 1)
        ++index_;
    else
        return;
    Moved();
}

// Wrapping from 0 walks back through the last vehicle, the one before, ...
// vehicle 1, then index `count` (vehicle 0), and again.
void GaragePage::StepLeft() {
    if (index_ > 0) {
        --index_;
    } else if (row_.wraps) {
        wraps_left_ = (wraps_left_ + 1) % row_.count;
        index_ = row_.count - wraps_left_;
    } else {
        return;
    }
    Moved();
}

void GaragePage::Moved() {
    if (!row_.wraps) {
        ShowArrow(BTN_RIGHT, true);
        ShowArrow(BTN_LEFT, true);
    }
    ShowVehicle();
}

void GaragePage::ShowVehicle() {
    const int v = vehicle_on_show();
    for (int i = 0; i < row_.count && i < static_cast<int>(models.size()); ++i) screen::SetActive(models[i], i == v);
    for (int i = 0; i < row_.count && i < static_cast<int>(stands.size()); ++i) screen::SetActive(stands[i], i == v);
    CallDebug();
}

void GaragePage::OnClickComplete(const std::string& _click) {
    if (_click == "BTN_RARROW") {
        StepRight();
    } else if (_click == "BTN_LARROW") {
        StepLeft();
    } else if (_click == "BTN_BACK") {
        Sound(sounds::BtnClick);
        Debug::Log("BTN_BACK");
        SceneManager::LoadScene(scenes::MainMenu);
    } else if (_click == "BTN_YOUTUBE") {
        Sound(sounds::Button_Click);
        // Vehicle 1 of this page is released and the channel counts as opened
        // (for both pages: "YouTube" is shared).
        PrefsStore& prefs = PrefsStore::Of(world());
        prefs.SetInt(row_.videos_left_key(1), 0);
        prefs.SetInt(keys::YouTube, 1);
        CallDebug();
        const std::string link = prefs.GetString(keys::YouTubeLink);
        // The address comes from the store: the platform opens it only when it
        // is an http or https address, and refuses (and logs) anything else.
        Application::OpenURL(link);
        Debug::Log("Youtube Link : " + link);
    } else if (_click == "BTN_WATCHVIDEO" || _click == "BTN_MOREGAMES") {
        Sound(sounds::BtnClick);
        Debug::Log(_click);
    }
}

bool GaragePage::CheckTables(std::string& error) const {
    return Covers(prices.size(), row_.count, row_.prices_field, error) &&
           Covers(models.size(), row_.count, row_.models_field, error) &&
           (stands.empty() || Covers(stands.size(), row_.count, "ModelsOnTurntable", error));
}

}  // namespace ym
