#include "frontend/garage_page.h"

#include "foundation/saved_keys.h"
#include "foundation/screen_steps.h"
#include "platform/prefs_store.h"

namespace ym::garage {

Offer OfferFor(int32_t counter, int index, bool channel_opened, bool ride_flag) {
    if (counter <= 0) return index == 1 && !channel_opened ? Offer::Channel : Offer::Play;
    return ride_flag ? Offer::Play : Offer::Unlock;
}

void ShowOffer(Offer offer, const OfferButtons& b) {
    screen::SetActive(b.play, offer == Offer::Play);
    screen::SetActive(b.video_offer, offer == Offer::Unlock);
    screen::SetActive(b.or_label, offer == Offer::Unlock);
    screen::SetActive(b.buy, offer == Offer::Unlock);
    screen::SetActive(b.channel, offer == Offer::Channel);
    screen::SetActive(b.watch_video, false);
}

std::string WatchUnlockText(int32_t videos) {
    return "Watch " + std::to_string(videos) + (videos > 1 ? " Videos" : " Video");
}

void ShowModel(const std::vector<Ref<GameObject>>& models, int count, int index) {
    for (int i = 0; i < count && i < static_cast<int>(models.size()); ++i) screen::SetActive(models[i], i == index);
}

const int32_t* PriceOf(const std::vector<int32_t>& prices, int index) {
    return index >= 0 && index < static_cast<int>(prices.size()) ? &prices[index] : nullptr;
}

bool BuyWithCoins(PrefsStore& prefs, const std::string& counter_key, int32_t price) {
    int32_t coins = prefs.GetInt(keys::TotalCoins);
    if (coins < price) return false;
    prefs.SetInt(keys::TotalCoins, coins - price);
    prefs.SetInt(counter_key, 0);
    return true;
}

void ReleaseChannelVehicle(PrefsStore& prefs, const std::string& counter_key) {
    prefs.SetInt(counter_key, 0);
    prefs.SetInt(keys::YouTube, 1);
}

void OpenChannel(const PrefsStore& prefs) {
    std::string link = prefs.GetString(keys::YouTubeLink);
    // The address comes from the store: the platform opens it only when it is
    // an http or https address, and refuses (and logs) anything else.
    Application::OpenURL(link);
    Debug::Log("Youtube Link : " + link);
}

bool CoversVehicles(size_t size, int count, const char* field, std::string& error) {
    if (size >= static_cast<size_t>(count)) return true;
    error = std::string(field) + " needs an entry for each of the " + std::to_string(count) + " vehicles, has " +
            std::to_string(size);
    return false;
}

}  // namespace ym::garage
