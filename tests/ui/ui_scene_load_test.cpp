/*
 * Loads scene files from the UI fixture folder and checks what they produce in a world. The good
 * scene is followed from file to button calls, logged in order by a probe component, and on to the
 * scaled draw list. The broken scenes must each be refused with an error that gives the file and
 * the reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/content_library.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"
#include "ui_call_probe.h"
#include "ui_test_support.h"

namespace ym {
namespace {

// A world on the UI fixture folder's build list.
class UiSceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto entries = MakeBuildList(std::string(YM_FIXTURES_DIR) + "/ui", error);
        // Must be fatal, since the next line dereferences the result; a fatal failure here also
        // keeps the test body from running.
        ASSERT_TRUE(entries) << error;
        w.SetBuildList(std::move(*entries));
        test::SetScreen(w, 1280, 720);  // the canvas matches height: scale 2/3
    }
    World w;
};

TEST_F(UiSceneFiles, AButtonFromASceneFileCallsItsHandlersWithTheirArguments) {
    ASSERT_TRUE(w.LoadSceneNow("UiMission")) << w.last_load_error();
    auto* probe = FindObjectOfType<test::UiCallProbe>();
    ASSERT_NE(probe, nullptr);

    // The start button: 300x120 canvas units, 100 above the bottom centre.
    test::Click(w, {640, 100});
    // The order matters as well as the arguments, and the float has six decimals because the probe
    // formats it with std::to_string.
    const std::vector<std::string> want = {"StartTimer", "SelectControlScheme 3", "SetVolume 0.250000",
                                           "OpenScene LevelSelection"};
    EXPECT_EQ(probe->log, want);

    // The probe appends, so without this the second click's calls would follow the first's and the
    // comparison would fail.
    probe->log.clear();
    EXPECT_TRUE(UiSystem::ClickPath(w, "Canvas/MissionPanel/StartButton"));
    EXPECT_EQ(probe->log, want);

    // What the renderer gets from the file: panel, button, label, scaled.
    auto items = BuildDrawList(w);
    ASSERT_EQ(items.size(), 3u);
    // At scale 2/3, 300x120 becomes 200x80; x is 640 - 200 / 2 = 540 and y is 100 * 2/3.
    test::ExpectRect(items[1].rect, {540, 200.0f / 3.0f, 200, 80});
    EXPECT_EQ(items[2].text, "START");
    EXPECT_FLOAT_EQ(items[2].font_size, 32.0f);
    EXPECT_EQ(items[2].alignment, TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(items[2].outline_width, 2.0f);  // 3 canvas units
    EXPECT_EQ(items[2].outline_color, (Color{0.1f, 0.1f, 0.2f, 0.5f}));
}

TEST_F(UiSceneFiles, BadUiDataIsASceneErrorNamingFileAndReason) {
    struct Case {
        const char* scene;
        std::string reason;
    };
    // Reasons are matched as literal text, so the misspelt 'StartTimr' has to stay as it is.
    const Case cases[] = {
        {"UiUnknownMethod", "onClick[1]: 'UiCallProbe' has no button-callable method 'StartTimr'"},
        {"UiWrongArgument", "onClick[0]: 'UiCallProbe.SetVolume' takes a float, not a string"},
        {"UiBadArgumentKind", "onClick[0]: argumentKind must be 0 (none), 1 (int), 2 (float) or 3 (string)"},
        {"UiNoTarget", "onClick[0]: the call of 'StartTimer' has no target"},
        {"UiBadFill", "fillAmount must be within 0..1"},
        {"UiBadAlignment", "alignment must be 0..8"},
        {"UiBadOutline", "outlineWidth must be within 0..16"},
        {"UiBadImageOutline", "width must be within 0..16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_FALSE(w.LoadSceneNow(c.scene));
        const std::string error = w.last_load_error();
        EXPECT_NE(error.find(std::string("scenes/") + c.scene + ".json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // All cases share one world, so a probe left behind by a refused scene would also fail the
        // cases after it.
        EXPECT_EQ(FindObjectOfType<test::UiCallProbe>(true), nullptr);
    }
}

}  // namespace
}  // namespace ym
