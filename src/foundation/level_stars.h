#pragma once
// How well a completed level went: one to three stars from the time left
// against the level's limit and whether a parking wall was touched.
//
// Three stars for a clean run that kept at least 30 % of the limit;
// each of the two faults (slower than that, a wall touched) takes one away.
// The limits are set at 1.6 times the slowest vehicle's clean drive, which
// leaves it 37.5 % of the limit, so a clean drive on the route earns three
// and a slow run with a wall touch earns one.
namespace ym {

struct LevelStars {
    // The quick share of the limit, in tenths (compared as tenths, so that a
    // run leaving exactly 30 % counts as quick whatever the rounding of 0.3).
    static constexpr float kQuickTenths = 3.0f;

    // `limit` is the level's starting time; one that is not above 0 counts
    // every completion as quick.
    static int For(float time_left, float limit, bool wall_touched) {
        const bool quick = limit <= 0.0f || time_left * 10.0f >= kQuickTenths * limit;
        return 3 - (quick ? 0 : 1) - (wall_touched ? 1 : 0);
    }
};

}  // namespace ym
