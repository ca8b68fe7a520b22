// Stars from a completed run, and the bests per level that the progress owner
// keeps across runs (a real store file, reopened between runs).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/prefs/sqlite_prefs_store.h"
#include "foundation/level_stars.h"
#include "foundation/progress.h"
#include "support/temp_dir.h"

namespace ym {
namespace {

struct StarsCase {
    float time_left, limit;
    bool wall;
    int stars;
};

TEST(LevelStars, TimeLeftAndWallTouchGiveOneToThreeStars) {
    const StarsCase cases[] = {
        {60.0f, 100.0f, false, 3},  // clean and quick
        {30.0f, 100.0f, false, 3},  // exactly the quick share
        {29.9f, 100.0f, false, 2},  // just slower
        {30.0f, 100.0f, true, 2},   // quick, a wall touched
        {29.9f, 100.0f, true, 1},   // slow with a wall touch
        {0.0f, 100.0f, true, 1},    // the last moment
        {0.0f, 100.0f, false, 2},
        {37.5f, 100.0f, false, 3},  // the slowest vehicle's clean drive on a limit of 1.6 times it
        {5.0f, 0.0f, false, 3},     // no limit: every completion is quick
    };
    for (const StarsCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.time_left) + " of " + std::to_string(c.limit) + (c.wall ? " wall" : ""));
        EXPECT_EQ(LevelStars::For(c.time_left, c.limit, c.wall), c.stars);
    }
}

TEST(LevelBests, AreKeptAcrossRunsAndNeverLowered) {
    test::TempDir dir("ym-bests");
    const auto file = dir / "prefs.sqlite";
    struct Run {
        int level, stars;
        float time_left;
        int best_stars, best_tenths;  // after the run, read from a fresh open
    };
    const Run runs[] = {
        {3, 2, 31.44f, 2, 314},
        {3, 1, 40.06f, 2, 401},   // more time, fewer stars: each best on its own
        {3, 3, 12.0f, 3, 401},
        {3, 1, 5.0f, 3, 401},     // a worse run lowers nothing
        {4, 1, -0.2f, 1, 0},      // a negative time counts as none left
        {4, 2, std::numeric_limits<float>::infinity(), 2, 0},  // a broken time is not a record
    };
    {
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        const Progress::LevelBest none = Progress(*store).BestOf(3);
        EXPECT_EQ(none.stars, 0);
        EXPECT_EQ(none.time_left_tenths, -1);
    }
    for (const Run& r : runs) {
        SCOPED_TRACE("level " + std::to_string(r.level) + " stars " + std::to_string(r.stars));
        {
            auto store = SqlitePrefsStore::Open(file);
            ASSERT_NE(store, nullptr);
            Progress(*store).RecordCompletion(r.level, r.stars, r.time_left);
        }
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        const Progress::LevelBest best = Progress(*store).BestOf(r.level);
        EXPECT_EQ(best.stars, r.best_stars);
        EXPECT_EQ(best.time_left_tenths, r.best_tenths);
    }
    auto store = SqlitePrefsStore::Open(file);
    EXPECT_EQ(store->GetInt("BestStars3"), 3);
    EXPECT_EQ(store->GetInt("BestTimeLeft3"), 401);
    EXPECT_FALSE(store->HasKey("BestStars5"));
}

}  // namespace
}  // namespace ym
