/*
 * Drives a simulated advert network inside a World and reads the outcome from its state, the texts
 * under AdsCanvas, the event handlers and the stored coins. A network is built on a world from
 * settings texts, and its mediator and video service must be initialised before they report an
 * advert ready. A test then shows an advert, moves the clock with Frame or RunSeconds, and ends it
 * by running out its length, calling CloseAdvert or clicking Close. Handlers run at the start of a
 * later frame, so results are read only after more frames have run.
 */
#include <gtest/gtest.h>

#include "ads/ads_manager.h"
#include "engine/adsim/sim_ad_network.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/ui/ui_system.h"
#include "foundation/saved_keys.h"
#include "platform/ui.h"

using namespace ym;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Fixes the video length at 5 s, which the countdown texts and the waits of 5.05 s and 5.1 s in
// the tests rely on; a change here has to be carried into them.
SimAdSettings Settings(const std::string& readiness, bool test_mode = false) {
    auto s = SimAdSettings::FromSettings({{"AdsGameId", "game-7"}, {"AdsReadiness", readiness},
                                          {"AdsVideoSeconds", "5"}, {"AdsTestMode", test_mode ? "true" : "false"}});
    // The message is evaluated only when the expectation fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(s.problems.empty()) << s.problems.front();
    return s;
}

// A world with a scene, a simulated network on it and both services started.
struct SimAds {
    // Leaves nothing to see of the state before the start, so a test that looks at that has to
    // build its own world and network.
    explicit SimAds(const std::string& readiness, bool test_mode = false) : network(world, Settings(readiness, test_mode)) {
        world.SetBuildList({{"A", [](World&, Scene&, std::string&) { return true; }},
                            {"B", [](World&, Scene&, std::string&) { return true; }}});
        EXPECT_TRUE(world.LoadSceneNow("A"));
        network.mediator().Initialize();
        network.video().Initialize("game-7", false);
    }
    Text* Find(const std::string& path) {
        GameObject* o = world.FindPath(path);
        return o ? o->GetComponent<Text>() : nullptr;
    }
    // Declared before the network, which is constructed on it; members are destroyed in reverse
    // order, so the world outlives the network.
    World world;
    SimAdNetwork network;
};

TEST(SimAdReadiness, SettingTextsAreReadOrRefusedWithTheForms) {
    struct Case {
        const char* text;
        bool ok;
        AdReadiness::Mode mode;
        double value;
    } cases[] = {
        {"always", true, AdReadiness::Mode::Always, 0},      {"never", true, AdReadiness::Mode::Never, 0},
        {"after:2.5", true, AdReadiness::Mode::After, 2.5},  {"after:0", true, AdReadiness::Mode::After, 0},
        {"fraction:0.25", true, AdReadiness::Mode::Fraction, 0.25},
        {"fraction:1.5", false, {}, 0}, {"after:-1", false, {}, 0}, {"after:", false, {}, 0},
        {"after:3s", false, {}, 0},     {"fraction:nan", false, {}, 0}, {"Always", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        auto r = AdReadiness::Parse(c.text, error);
        // Has to be the stopping form: with EXPECT, a text wrongly refused would go on to read an
        // empty optional.
        ASSERT_EQ(r.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r->mode, c.mode) << c.text;
            EXPECT_DOUBLE_EQ(r->value, c.value) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
    // An unreadable setting leaves no advert ready rather than every one.
    auto s = SimAdSettings::FromSettings({{"AdsReadiness", "sometimes"}, {"AdsVideoSeconds", "-2"}});
    // Each bad text falls back on its own: readiness to Never, and a length of -2 s to 5 s. The
    // two problems match the two bad texts, so the absent game identifier and test mode are not
    // counted.
    EXPECT_EQ(s.readiness.mode, AdReadiness::Mode::Never);
    EXPECT_FLOAT_EQ(s.video_seconds, 5.0f);
    EXPECT_EQ(s.problems.size(), 2u);
}

TEST(SimAdReadiness, ModesDecideWhenEachAdvertIsReady) {
    {
        World world;
        world.NewScene("S");
        SimAdNetwork network(world, Settings("always"));
        EXPECT_FALSE(network.mediator().IsRewardedVideoReady());  // not before the service starts
        network.mediator().Initialize();
        EXPECT_TRUE(network.mediator().IsRewardedVideoReady());
        EXPECT_TRUE(network.mediator().IsInterstitialReady());
        EXPECT_FALSE(network.video().IsReady("rewardedVideo"));
        network.video().Initialize("", false);  // no game identifier: stays off
        EXPECT_FALSE(network.video().IsInitialized());
        network.video().Initialize("game-7", false);
        EXPECT_TRUE(network.video().IsReady("rewardedVideo"));
        EXPECT_TRUE(network.video().IsReady());
        EXPECT_FALSE(network.video().IsReady("bonusVideo"));  // no such placement
    }
    {
        SimAds never("never");
        never.world.RunSeconds(30);
        EXPECT_FALSE(never.network.mediator().IsRewardedVideoReady());
        EXPECT_FALSE(never.network.mediator().IsInterstitialReady());
        EXPECT_FALSE(never.network.video().IsReady("rewardedVideo"));
    }
    {
        // after:2 counts real time, also at time scale 0, and again after each show.
        SimAds after("after:2");
        after.world.set_time_scale(0.0f);
        // 1.9 s is just short of the 2 s wait, and the 0.15 s below takes the total to 2.05 s,
        // past it by about three frames. If the wait used scaled time, scale 0 would keep the
        // advert from loading at all.
        after.world.RunSeconds(1.9);
        EXPECT_FALSE(after.network.mediator().IsInterstitialReady());
        after.world.RunSeconds(0.15);
        ASSERT_TRUE(after.network.mediator().IsInterstitialReady());
        after.network.mediator().ShowInterstitial();
        after.world.Frame(kFrame);
        after.network.CloseAdvert();
        EXPECT_FALSE(after.network.mediator().IsInterstitialReady());
        after.world.RunSeconds(2.05);
        EXPECT_TRUE(after.network.mediator().IsInterstitialReady());
    }
    {
        // fraction:P draws each load from the run's seeded generator: the same seed, the same answers.
        auto answers = [](uint32_t seed) {
            SimAds ads("fraction:0.5");
            // Set before the loop runs its first frame, so the draws made in the loop follow from
            // this seed.
            ads.world.random().seed(seed);
            std::string out;
            for (int i = 0; i < 40; ++i) {
                // Slightly more than one retry interval, so a load that failed in the last round
                // has been tried again before the answer is read.
                ads.world.RunSeconds(AdReadiness::kRetrySeconds + 0.1);
                bool ready = ads.network.mediator().IsInterstitialReady();
                out += ready ? '1' : '0';
                if (ready) {
                    // Using up the advert makes the next round depend on a new load; otherwise one
                    // lucky draw could be counted many times.
                    ads.network.mediator().ShowInterstitial();
                    ads.network.CloseAdvert();
                }
            }
            return out;
        };
        std::string a = answers(11), b = answers(11), c = answers(12);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, c);
        auto ones = std::count(a.begin(), a.end(), '1');
        // Forty rounds at one half give about 20 ones, and the limits accept 9 to 31. As the seeds
        // are fixed, the check does not hang on the luck of a single run.
        EXPECT_GT(ones, 8);
        EXPECT_LT(ones, 32);
        SimAds none("fraction:0");
        none.world.RunSeconds(20);
        EXPECT_FALSE(none.network.mediator().IsRewardedVideoReady());
    }
}

struct SimAdsWithManager : ::testing::Test {
    // The three services are installed before the AdsManager is added, so they are in place when
    // its first frame runs.
    void SetUp() override {
        ads.world.Install<PrefsStore>(prefs);
        ads.world.Install<AdMediator>(ads.network.mediator());
        ads.world.Install<VideoAdService>(ads.network.video());
        manager = ads.world.CreateObject("AdsManager")->AddComponent<AdsManager>();
        ads.world.Frame(kFrame);
    }
    // Declared before ads, so it is destroyed after the world in which it is installed.
    MemoryPrefsStore prefs;
    SimAds ads{"always"};
    AdsManager* manager = nullptr;
};

TEST_F(SimAdsWithManager, AWatchedVideoRunsItsLengthOnRealTimeAndPays) {
    prefs.SetInt(keys::TotalCoins, 100);
    ads.world.set_time_scale(0.0f);  // a paused level: the video still runs
    manager->ShowRewardedVideo(RewardType::Coins);
    EXPECT_EQ(ads.network.showing(), SimAdNetwork::Showing::RewardedVideo);
    EXPECT_FALSE(ads.network.mediator().IsRewardedVideoReady());  // one advert at a time
    Text* countdown = ads.Find("AdsCanvas/Fullscreen/Countdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_EQ(countdown->text(), "Reward in 5");
    EXPECT_EQ(ads.Find("AdsCanvas/Fullscreen/Label")->text(), "Advert: rewarded video");
    ads.world.RunSeconds(2.5);
    EXPECT_EQ(countdown->text(), "Reward in 3");
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 100);
    ads.world.RunSeconds(2.55);
    EXPECT_EQ(ads.network.showing(), SimAdNetwork::Showing::None);
    // The overlay object is kept and only switched off, so the path still finds it after the
    // advert.
    EXPECT_FALSE(ads.world.FindPath("AdsCanvas/Fullscreen")->active_self());
    // The reward comes with an event in a frame after the video's end; this frame makes sure that
    // it has arrived. Coins then go from 100 to 600, a payment of 500.
    ads.world.Frame(kFrame);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 600);
    EXPECT_EQ(manager->currentRewardType, RewardType::None);
}

TEST_F(SimAdsWithManager, AVideoClosedEarlyIsSkippedAndPaysNothing) {
    prefs.SetInt(keys::TotalCoins, 100);
    manager->ShowRewardedVideo(RewardType::Coins);
    ads.world.RunSeconds(2.0);
    // The close button, as a script clicks it; the overlay survives a scene load in between.
    ASSERT_TRUE(ads.world.LoadSceneNow("B"));
    ClickResult click = UiSystem::ClickPath(ads.world, "AdsCanvas/Fullscreen/Close");
    ASSERT_TRUE(click) << click.error;
    EXPECT_EQ(ads.network.showing(), SimAdNetwork::Showing::None);
    // Longer than a whole video, so a clock still running after the close would have paid by now.
    ads.world.RunSeconds(6.0);
    EXPECT_EQ(prefs.GetInt(keys::TotalCoins), 100);
    // Reading the manager here relies on its object living through the load of B, since it was
    // created while A was loaded.
    EXPECT_EQ(manager->currentRewardType, RewardType::Coins);  // still pending, as the manager keeps it

    // The video service's placement reports the skip; watched to the end it reports finished.
    std::vector<ShowResult> results;
    ShowOptions options{[&](ShowResult r) { results.push_back(r); }};
    ads.network.video().Show("rewardedVideo", options);
    ads.world.RunSeconds(1.0);
    ads.network.CloseAdvert();
    // An unknown placement reports its failure through the same callback. No frame runs between
    // the close above and this call, yet the skip has to come out ahead of the failure.
    ads.network.video().Show("bonusVideo", options);
    ads.world.Frame(kFrame);
    ads.network.video().Show("rewardedVideo", options);
    ads.world.RunSeconds(5.1);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Failed, ShowResult::Finished}));
}

// Records the frame phase in which an advert's event arrives.
class FrameProbe : public Component {
public:
    YM_COMPONENT(FrameProbe)
    void Update() override { log->push_back("update " + std::to_string(world().frame_count())); }
    // Not owned, and read by Update without a null check, so it has to be set before the first
    // frame runs.
    std::vector<std::string>* log = nullptr;
};

TEST(SimAdEvents, CompletionsArriveAtTheStartOfTheNextFrameNeverInsideTheCall) {
    SimAds ads("always");
    std::vector<std::string> log;
    ads.world.CreateObject("Probe")->AddComponent<FrameProbe>()->log = &log;
    ads.network.mediator().OnInterstitialClosed([&](const std::string& network, const std::string& placement) {
        log.push_back("closed " + network + "/" + placement + " " + std::to_string(ads.world.frame_count()));
    });
    int rewarded = ads.network.mediator().OnRewardedVideoCompleted([&](const std::string&, const std::string&) {
        log.push_back("rewarded " + std::to_string(ads.world.frame_count()));
    });
    ads.world.Frame(kFrame);
    ads.network.mediator().ShowInterstitial();
    ads.world.Frame(kFrame);  // frame 2
    log.clear();
    ASSERT_TRUE(UiSystem::ClickPath(ads.world, "AdsCanvas/Fullscreen/Close"));
    EXPECT_TRUE(log.empty());  // not inside the click
    ads.world.Frame(kFrame);  // frame 3
    EXPECT_EQ(log, (std::vector<std::string>{"closed sim/interstitial 3", "update 3"}));

    log.clear();
    ads.network.mediator().ShowRewardedVideo();
    ads.world.RunSeconds(5.05);
    ASSERT_FALSE(log.empty());
    auto first_rewarded = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("rewarded", 0) == 0; });
    ASSERT_NE(first_rewarded, log.end());
    // Skips the nine characters of "rewarded ": "rewarded 300" gives "300", the frame number that
    // the following update line has to carry.
    const std::string frame = first_rewarded->substr(9);
    ASSERT_NE(first_rewarded + 1, log.end());
    EXPECT_EQ(*(first_rewarded + 1), "update " + frame);  // before that frame's Update
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("rewarded", 0) == 0; }), 1);

    // An unsubscribed handler hears nothing.
    ads.network.mediator().Unsubscribe(rewarded);
    log.clear();
    ads.network.mediator().ShowRewardedVideo();
    ads.world.RunSeconds(5.1);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("rewarded", 0) == 0; }), 0);
}

TEST(SimAdOverlays, AFullScreenAdvertTakesThePointerUntilItEnds) {
    SimAds ads("always");
    // A scene button filling the screen, under the advert.
    GameObject* canvas = ads.world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* play = ads.world.CreateObject("Play", &canvas->transform());
    play->AddComponent<RectTransform>()->Stretch();
    play->AddComponent<Image>();
    int clicks = 0;
    play->AddComponent<Button>()->AddListener([&] { ++clicks; });
    ads.world.Frame(kFrame);
    const Vec2 centre(640.0f, 360.0f);
    ASSERT_TRUE(UiSystem::ClickAt(ads.world, centre));
    EXPECT_EQ(clicks, 1);

    // The default placement: a video that can be closed, and ends by itself.
    ads.network.video().Show();
    EXPECT_EQ(ads.network.showing(), SimAdNetwork::Showing::Video);
    EXPECT_EQ(ads.Find("AdsCanvas/Fullscreen/Label")->text(), "Advert: video");
    EXPECT_EQ(ads.Find("AdsCanvas/Fullscreen/Countdown")->text(), "Ad ends in 5");
    EXPECT_FALSE(UiSystem::ClickAt(ads.world, centre));
    EXPECT_EQ(clicks, 1);
    ads.world.RunSeconds(5.05);
    EXPECT_EQ(ads.network.showing(), SimAdNetwork::Showing::None);
    ASSERT_TRUE(UiSystem::ClickAt(ads.world, centre));
    EXPECT_EQ(clicks, 2);

    // The close button is hit by the pointer too, at the top right.
    ads.network.mediator().ShowInterstitial();
    UiRect close = ads.world.FindPath("AdsCanvas/Fullscreen/Close")->GetComponent<RectTransform>()->screen_rect();
    EXPECT_GT(close.x, 1000.0f);
    EXPECT_GT(close.y, 600.0f);
    ASSERT_TRUE(UiSystem::ClickAt(ads.world, close.center()));
    EXPECT_EQ(ads.network.showing(), SimAdNetwork::Showing::None);
    // Still 2: the click that closed the advert was not passed on to the scene button beneath it.
    EXPECT_EQ(clicks, 2);
}

TEST(SimAdBanners, ShownAndHiddenAtTopLeftAndTopCentreInTheStandardSize) {
    SimAds ads("always", /*test_mode=*/true);
    ads.world.app().screen_width = 1920;
    ads.world.app().screen_height = 1080;
    ads.world.Frame(kFrame);
    struct Case {
        // The banner is 320 x 3 = 960 pixels wide and 50 x 3 = 150 high. Centred on a 1920 pixel
        // screen its left edge is at 960 - 480 = 480, and with y growing upwards its lower edge is
        // at 1080 - 150 = 930.
        BannerPosition position;
        float x, y;  // expected bottom-left corner in pixels; 320x50 units at 3 pixels a unit
    } cases[] = {{BannerPosition::TopLeft, 0.0f, 1080.0f - 150.0f},
                 {BannerPosition::TopCenter, 960.0f - 480.0f, 1080.0f - 150.0f}};
    for (const Case& c : cases) {
        ads.network.mediator().ShowBanner(c.position, BannerSize::Standard);
        EXPECT_TRUE(ads.network.banner_visible());
        GameObject* banner = ads.world.FindPath("AdsCanvas/Banner");
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(banner->active_in_hierarchy());
        UiRect r = banner->GetComponent<RectTransform>()->screen_rect();
        EXPECT_NEAR(r.x, c.x, 0.01f);
        EXPECT_NEAR(r.y, c.y, 0.01f);
        EXPECT_NEAR(r.width, 960.0f, 0.01f);
        EXPECT_NEAR(r.height, 150.0f, 0.01f);
        EXPECT_EQ(ads.Find("AdsCanvas/Banner/Label")->text(), "Test Ad");
        ads.network.mediator().HideBanner();
        EXPECT_FALSE(ads.network.banner_visible());
        EXPECT_FALSE(banner->active_in_hierarchy());
    }
    // Test mode marks the full-screen adverts too.
    ads.network.mediator().ShowInterstitial();
    EXPECT_EQ(ads.Find("AdsCanvas/Fullscreen/Label")->text(), "Test Ad: interstitial");
    EXPECT_EQ(ads.Find("AdsCanvas/Fullscreen/Countdown")->text(), "");

    // A banner asked for before one has loaded appears once it has.
    SimAds late("after:1");
    late.network.mediator().ShowBanner(BannerPosition::TopLeft, BannerSize::Standard);
    EXPECT_FALSE(late.network.banner_visible());
    // The request is remembered: no second ShowBanner is made, and the 1.05 s only take the clock
    // past the 1 s load time.
    late.world.RunSeconds(1.05);
    EXPECT_TRUE(late.network.banner_visible());
    EXPECT_EQ(late.Find("AdsCanvas/Banner/Label")->text(), "Advert");
}

}  // namespace

