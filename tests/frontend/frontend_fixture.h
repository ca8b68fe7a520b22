#pragma once
// The front end's fixture content (tests/fixtures/frontend: title, consent,
// main menu, vehicle selection, level selection, loading, a Level1) in a
// world of its own, with the in-memory store, the scripted ad services and
// the recording sound package installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/adsim/scripted_ads.h"
#include "engine/core/silent_volume_manager.h"
#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"
#include "engine/scene/content_library.h"
#include "engine/ui/ui_system.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ym::test {

inline constexpr const char* kChannel = "https://video.example.com/@YardmasterStudio";
inline constexpr const char* kStorePage = "https://store.example.com/apps/details?id=com.yardmaster.game";
inline constexpr const char* kMoreGames = "https://store.example.com/developer?id=Yardmaster+Studio";
inline constexpr const char* kPrivacyPage = "https://yardmaster.example.com/privacy";

class FrontendTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Install<PrefsStore>(prefs);
        world.Install<AdMediator>(mediator);
        world.Install<VideoAdService>(video);
        world.Install<VolumeManager>(sound);
        sink = Debug::AddSink([this](const std::string& line) { log.push_back(line); });
        std::string error;
        auto list = MakeBuildList(YM_FIXTURES_DIR "/frontend", error);
        ASSERT_TRUE(list) << error;
        world.SetBuildList(std::move(*list));
        world.app().settings = {{"YouTubeLink", kChannel},
                                {"RateUsUrl", kStorePage},
                                {"MoreGamesUrl", kMoreGames},
                                {"PrivacyPolicyUrl", kPrivacyPage},
                                {"AdsGameId", "test-game"}};
    }
    void TearDown() override {
        Debug::RemoveSink(sink);
    }

    // The title with its persistent managers; it routes on in its first frame,
    // and the scene it opens has started after the second.
    void Boot() {
        ASSERT_TRUE(world.LoadSceneNow("Title")) << world.last_load_error();
        world.RunFrames(2, frame);
    }
    // Through the title with consent given, into the main menu.
    void BootToMenu() {
        prefs.SetInt("PrivacyPolicy", 1);
        prefs.SetInt("setPrivacyPolicy", 0);
        Boot();
        ASSERT_EQ(Active(), "MainMenu");
    }
    // Switches scene and runs until the new one has started.
    void GoTo(const std::string& scene) {
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        world.RunFrames(2, frame);
        ASSERT_EQ(Active(), scene);
    }
    void Click(const std::string& path) {
        ClickResult r = UiSystem::ClickPath(world, path);
        ASSERT_TRUE(r.ok) << r.error;
    }
    void Run(double seconds) { world.RunSeconds(seconds, frame); }

    std::string Active() const { return SceneManager::GetActiveSceneName(); }
    GameObject* At(const std::string& path) const { return world.FindPath(path); }
    bool Shown(const std::string& path) const {
        GameObject* o = At(path);
        return o && o->active_in_hierarchy();
    }
    std::string TextOf(const std::string& path) const {
        GameObject* o = At(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text() : "<no text at " + path + ">";
    }
    // A garage page's offer: which of its buttons show, in the order of the page's table.
    std::string OfferShown(const std::string& page) const {
        std::string out;
        for (const char* b : {"PlayButton", "VideoOffer", "OrLabel", "BuyButton", "YouTubeButton", "WatchVideoBtn"})
            if (Shown(page + b)) out += std::string(out.empty() ? "" : " ") + b;
        return out;
    }
    // The garage models that show: "3" when only model 3 of "TruckGarage/Truck0..9" does.
    std::string ModelsShown(const std::string& prefix, int count) const {
        std::string out;
        for (int i = 0; i < count; ++i)
            if (Shown(prefix + std::to_string(i))) out += std::to_string(i);
        return out;
    }
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    const std::vector<std::string>& Opened() { return world.app().opened_urls; }
    // What the sound package was asked, as "sound BtnClick" or "music Menu".
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (auto& c : sound.calls()) out.push_back(c.what + " " + c.object);
        return out;
    }

    MemoryPrefsStore prefs;
    ScriptedAdMediator mediator;
    ScriptedVideoAdService video;
    SilentVolumeManager sound;
    World world;
    float frame = 1.0f / 60.0f;
    std::vector<std::string> log;
    int sink = 0;
};

}  // namespace ym::test
