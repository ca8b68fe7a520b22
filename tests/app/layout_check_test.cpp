// `yardmaster check-layout`: one line per layout problem of a content folder
// at each screen size, on a fixture with one problem of each kind and a clean
// scene; and its refusals of a command line it cannot run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "run_game.h"

namespace ym::test {
namespace {

using ym::app::RunGame;
using ym::app::RunResult;

const std::string kLayout = YM_FIXTURES_DIR "/layout";

// The check measures text with the GL driver, which keeps a few allocations
// past its unloading where a leak checker runs: not ours to report.
struct DriverLeaksAside : ::testing::Environment {
    void SetUp() override { setenv("LSAN_OPTIONS", "detect_leaks=0", 1); }
};
const auto* const kDriverLeaksAside = ::testing::AddGlobalTestEnvironment(new DriverLeaksAside);

bool Has(const RunResult& r, const std::string& line) {
    return std::find(r.lines.begin(), r.lines.end(), line) != r.lines.end();
}

TEST(CheckLayout, ReportsEveryKindOfProblemAtEverySize) {
    RunResult r = RunGame({"check-layout", kLayout, "--size", "1920x1080", "--size", "2400x1080"});
    EXPECT_EQ(r.exit_code, 1);
    for (const char* size : {"1920x1080", "2400x1080"}) {
        SCOPED_TRACE(size);
        const std::string at = std::string(size) + " ";
        EXPECT_TRUE(Has(r, at + "Crowded: Canvas/Play overlaps Canvas/Options"));
        EXPECT_TRUE(Has(r, at + "Crowded: Canvas/Tiny (70, 70, 60 x 60) is smaller than a thumb (95 px)"));
        EXPECT_TRUE(Has(r, at + "Level1: Canvas/InGameUI/Timer (50, 970, 300 x 100) is under the banner (0, 930, 960 x 150)"));
        const auto starts = [&](const std::string& prefix) {
            return std::any_of(r.lines.begin(), r.lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
        };
        EXPECT_TRUE(starts(at + "Crowded: Canvas/Off ("));
        EXPECT_TRUE(starts(at + "Crowded: Canvas/Title text \"A TITLE FAR TOO LONG FOR ITS RECT\" is "));
        // The clean scene: a card over its buttons covers them whole, a readout below the banner is clear.
        EXPECT_FALSE(starts(at + "Clean:"));
        EXPECT_FALSE(starts(at + "Level1: Canvas/InGameUI/Distance"));
    }
    EXPECT_EQ(r.lines.back(), "check-layout: 3 scenes at 2 sizes, 10 problems");
}

TEST(CheckLayout, ACleanSceneExitsZero) {
    RunResult r = RunGame({"check-layout", kLayout, "--size", "1280x960", "--size", "2560x1080", "--scene", "Clean"});
    EXPECT_EQ(r.exit_code, 0);
    ASSERT_FALSE(r.lines.empty());
    EXPECT_EQ(r.lines.back(), "check-layout: 1 scenes at 2 sizes, 0 problems");
}

TEST(CheckLayout, RefusesWhatItCannotRun) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check-layout", kLayout},
             {"check-layout", kLayout, "--size", "wide"},
             {"check-layout", kLayout, "--size", "1920x1080", "--scene", "Nowhere"},
             {"check-layout", kLayout, "--size", "1920x1080", "--frobnicate"}}) {
        RunResult r = RunGame(args);
        EXPECT_EQ(r.exit_code, 2) << args.back();
    }
}

}  // namespace
}  // namespace ym::test
