#pragma once
// The front end's fixture content (tests/fixtures/frontend: title, consent,
// main menu, vehicle selection, level selection, loading, a Level1) in a
// game world of the test's own.
#include <string>

#include "engine/scene/content_library.h"
#include "engine/ui/ui_system.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/game_world_test.h"

namespace ym::test {

inline constexpr const char* kChannel = "https://video.example.com/@YardmasterStudio";
inline constexpr const char* kStorePage = "https://store.example.com/apps/details?id=com.yardmaster.game";
inline constexpr const char* kMoreGames = "https://store.example.com/developer?id=Yardmaster+Studio";
inline constexpr const char* kPrivacyPage = "https://yardmaster.example.com/privacy";

class FrontendTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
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
    const std::vector<std::string>& Opened() { return world.app().opened_urls; }
};

}  // namespace ym::test
