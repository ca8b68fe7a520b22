#pragma once
// What the truck page and the tractor page share: the offer a vehicle gets,
// the "Watch N Videos" label, the garage models, buying with coins and the
// video-channel button. Each page keeps its own index and keys.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/prefs_store.h"
#include "platform/ui.h"

namespace ym::garage {

// What the page offers for the vehicle on show.
enum class Offer {
    Play,     // unlocked (or ridden with the ride video): the play button
    Channel,  // vehicle 1 before the channel was opened: only the channel button
    Unlock,   // locked: the video offer, the "or" label and the buy button
};

// The offer for a vehicle whose remaining-video counter is `counter`.
// Vehicle 1 waits for the channel button until "YouTube" is set; a locked
// vehicle shows Play while the ride flag is set.
Offer OfferFor(int32_t counter, int index, bool channel_opened, bool ride_flag);

// The page's buttons; each shows for one offer only.
struct OfferButtons {
    Ref<GameObject> play, video_offer, or_label, buy, channel, watch_video;
};
void ShowOffer(Offer offer, const OfferButtons& buttons);

// "Watch 5 Videos", "Watch 1 Video" (singular for 1 or less).
std::string WatchUnlockText(int32_t videos);

// Shows model `index` and hides the others among the first `count` models.
void ShowModel(const std::vector<Ref<GameObject>>& models, int count, int index);

// The price of vehicle `index`, or nullptr when the table has no such entry.
const int32_t* PriceOf(const std::vector<int32_t>& prices, int index);

// Pays `price` from the purse and unlocks the counter key; false, with
// nothing changed, when the purse is short.
bool BuyWithCoins(PrefsStore& prefs, const std::string& counter_key, int32_t price);

// The channel button's first half: vehicle 1 of the page is released and the
// channel counts as opened (shared by both pages).
void ReleaseChannelVehicle(PrefsStore& prefs, const std::string& counter_key);
// Its second half: opens the stored channel address (only an http or https
// address opens) and logs it.
void OpenChannel(const PrefsStore& prefs);

// A checked scene field: a table the page indexes by vehicle must cover every vehicle.
bool CoversVehicles(size_t size, int count, const char* field, std::string& error);

}  // namespace ym::garage
