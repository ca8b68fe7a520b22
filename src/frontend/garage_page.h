#pragma once
// One garage page of "VehicleSelection": a row of vehicles shown one at a time
// behind a left and a right arrow, each unlocked (Play), locked behind
// rewarded videos (the video offer, or buying it with coins), or, for vehicle
// 1, waiting for the video-channel button. All of its state but the index on
// show lives in the saved keys.
//
// The truck page and the tractor page are this logic with a row each
// (`GarageRow`): their vehicle kind and saved keys, how many vehicles, whether
// the arrows wrap around, whether a locked vehicle may be ridden once, and
// whether the page plays the menu music and click sounds.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ym {

struct GarageRow {
    int count;                              // vehicles on the page
    std::string (*videos_left_key)(int);    // the key counting vehicle N's remaining videos
    const int32_t* videos_left_seeds;       // their first-run values, `count` of them
    const char* index_key;                  // the index the page opens at, written by Play
    // What Play on an unlocked (or ridden) vehicle leaves in "GaragePick" for
    // the level's spawner: this page's pick of vehicle N.
    int32_t (*garage_pick)(int);
    const char* index_log;                  // the log line of the index at opening
    // Arrows: wrapping around with an index unbounded above (the vehicle on
    // show is the index modulo `count`) and never hidden; else stopping at
    // both ends, each hidden there.
    bool wraps;
    // A locked vehicle shows Play while "WatchVideoAndGetCar" is set, and
    // becomes the indexed one; the flag is seeded under "SetNewPlayerPref".
    bool rides;
    // The menu music at opening and the click sounds.
    bool sounds;
    // Play logs the counter under the unreduced index and the stored index.
    bool logs_play;
    const char* prices_field;               // the scene's names of the two tables, for load errors
    const char* models_field;
};

// Not registered itself: each page registers these fields under its own names.
class GaragePage : public Component {
public:
    static constexpr float kClickDelay = 0.35f;

    Ref<Button> BTN_RIGHT;
    Ref<Button> BTN_LEFT;
    Ref<GameObject> WatchVideoBtn;    // a further watch-video button; every refresh hides it
    Ref<GameObject> video_offer;      // the video offer for a locked vehicle
    Ref<GameObject> OrLabel;
    Ref<GameObject> PlayBtn;
    Ref<GameObject> buy_button;       // buy with coins
    Ref<GameObject> YouTube;          // the video-channel button
    Ref<Text> TotalCoins;
    std::vector<int32_t> prices;      // by vehicle
    Ref<Text> TEXT_WATCHUNLOCK;
    Ref<Text> price_text;             // the price of the vehicle on show
    std::vector<Ref<GameObject>> models;  // by vehicle; exactly one shows
    // By vehicle: its 3D model on the garage's turntable, shown with it (none in a scene without one).
    std::vector<Ref<GameObject>> stands;

    void Start() override;
    void Update() override;

    // The refresh: texts and which buttons show.
    void CallDebug();
    void UpdateCoins();
    void BuyWithCoins();
    // One watched video counts for the vehicle on show.
    void CountWatchedVideo();
    // Play: remembers the vehicle (when unlocked) and opens the level selection.
    void Play();
    // Runs the named action 0.35 game seconds later.
    void OnClick(const std::string& _click);

    const GarageRow& row() const { return row_; }
    int32_t page_index() const { return index_; }
    int vehicle_on_show() const { return row_.wraps ? index_ % row_.count : index_; }

    // A table the page indexes by vehicle must cover every vehicle.
    bool CheckTables(std::string& error) const;

protected:
    explicit GaragePage(const GarageRow& row) : row_(row) {}

private:
    void CheckVideoCounter();
    Sequence ieOnClick(std::string _click);
    void OnClickComplete(const std::string& _click);
    void StepRight();
    void StepLeft();
    void Moved();
    void ShowVehicle();  // its model and stand alone, then the refresh
    void ShowArrow(const Ref<Button>& arrow, bool shown);
    void Sound(const char* name) const;
    std::string VideosLeftKey() const { return row_.videos_left_key(vehicle_on_show()); }

    GarageRow row_;
    int32_t index_ = 0;
    int32_t wraps_left_ = 0;  // how often the left arrow wrapped from index 0, modulo the count
};

}  // namespace ym
