// The quality levels' names, the saved key and the first run's choice from
// the title's timings: checked without GL.
#include <gtest/gtest.h>

#include "engine/prefs/memory_prefs_store.h"
#include "engine/render/render_quality.h"
#include "foundation/saved_keys.h"

using namespace ym;

namespace {

TEST(RenderQuality, NamesReadBackAndOthersAreRefused) {
    for (RenderQuality q : {RenderQuality::Low, RenderQuality::Medium, RenderQuality::High})
        EXPECT_EQ(ParseQuality(QualityName(q)), q);
    // The match is exact: a capital, a trailing space or a level's number is enough to be refused.
    for (const char* bad : {"", "High", "ultra", "low ", "2"}) EXPECT_FALSE(ParseQuality(bad)) << bad;
}

TEST(RenderQuality, LowerLevelsDrawLess) {
    const QualityDetail &low = DetailOf(RenderQuality::Low), &medium = DetailOf(RenderQuality::Medium),
                        &high = DetailOf(RenderQuality::High);
    EXPECT_LT(low.shadow_taps, medium.shadow_taps);
    EXPECT_LT(medium.shadow_taps, high.shadow_taps);
    // Low and medium may share one shadow map size, unlike the taps, which must rise at each step.
    EXPECT_LE(low.shadow_map_size, medium.shadow_map_size);
    EXPECT_EQ(low.msaa_samples, 0);
    EXPECT_GT(high.msaa_samples, 0);
}

TEST(RenderQuality, TheSavedKeyKeepsTheChoiceAndANonsenseValueCountsAsNone) {
    MemoryPrefsStore prefs;
    EXPECT_FALSE(SavedQuality(prefs));
    SaveQuality(prefs, RenderQuality::Low);
    // The level is stored by its name, not as a number, so reordering the enum would not change
    // what a saved choice means.
    EXPECT_EQ(prefs.GetString(kQualityKey), "low");
    EXPECT_EQ(SavedQuality(prefs), RenderQuality::Low);
    prefs.SetString(kQualityKey, "fastest");
    EXPECT_FALSE(SavedQuality(prefs));
    prefs.SetInt(kQualityKey, 2);  // a number where a name belongs
    EXPECT_FALSE(SavedQuality(prefs));
}

// The two constants are declared apart, so their text is compared rather than their addresses.
TEST(RenderQuality, TheGameAndTheRendererShareTheKey) {
    // The settings panel writes the key the renderer reads.
    EXPECT_STREQ(keys::GraphicsQuality, kQualityKey);
}

TEST(RenderQuality, TheSettingsCycleVisitsEveryLevel) {
    EXPECT_EQ(NextQuality(RenderQuality::Low), RenderQuality::Medium);
    EXPECT_EQ(NextQuality(RenderQuality::Medium), RenderQuality::High);
    EXPECT_EQ(NextQuality(RenderQuality::High), RenderQuality::Low);
}

TEST(QualityChooser, PicksTheBestLevelWhoseFrameFitsTheBudget) {
    // A level fits when the time of one fill multiplied by the level's fills per frame stays
    // within the budget. If the budget were 12 ms and a level took 4 fills, a fill could last up
    // to 3 ms. Index 2 belongs to High and index 1 to Medium.
    const double budget = QualityChooser::kBudgetMs;
    const double* fills = QualityChooser::kFillsPerFrame;
    const struct {
        double fill_ms;
        RenderQuality want;
    } cases[] = {
        {0.5 * budget / fills[2], RenderQuality::High},
        {budget / fills[2], RenderQuality::High},  // just fits
        {1.01 * budget / fills[2], RenderQuality::Medium},
        {1.01 * budget / fills[1], RenderQuality::Low},
        {100.0, RenderQuality::Low},
    };
    for (const auto& c : cases) EXPECT_EQ(QualityChooser::ChoiceFor(c.fill_ms), c.want) << c.fill_ms;
}

TEST(QualityChooser, DecidesOnTheMedianOfEnoughFrames) {
    QualityChooser chooser;
    // Half of the longest fill time that High allows, so the fast frames alone clearly choose
    // High.
    const double fast = 0.5 * QualityChooser::kBudgetMs / QualityChooser::kFillsPerFrame[2];
    // The loop stops one frame short of the number needed. One frame in five is a 500 ms stall,
    // which would lift a mean to roughly 100 ms and so to Low; the median ignores them while they
    // stay a minority.
    for (int i = 0; i < QualityChooser::kFramesNeeded - 1; ++i) {
        // A few stalls (the title's first frames build shaders) do not count.
        chooser.Add(i % 5 == 0 ? 500.0 : fast);
        EXPECT_FALSE(chooser.done());
    }
    chooser.Add(fast);
    ASSERT_TRUE(chooser.done());
    EXPECT_EQ(chooser.Choice(), RenderQuality::High);
}

}  // namespace
