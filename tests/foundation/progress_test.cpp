/*
 * Checks the rules by which Progress changes the saved purse, levels and first-run keys, one table
 * row per rule. A row's entries are written to a new store file, its action runs on a second open,
 * and a third open is compared with the entries expected. Since the whole set of integer entries
 * is compared, a key written by mistake fails as surely as a wrong value.
 */
#include "foundation/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/sqlite_prefs_store.h"
#include "support/temp_dir.h"

namespace ym {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

using Entries = std::map<std::string, int32_t>;

// An empty result means that the action returns nothing, which differs from a false that refuses a
// purchase.
struct Case {
    const char* name;
    Entries before;                                  // written into a fresh store first
    std::function<std::optional<bool>(Progress&)> act;  // a result where the call gives one
    std::optional<bool> result;
    Entries after;  // every integer entry of the store once reopened
};

using FirstRun = Progress::FirstRun;

// Gives the void EarnCoins the return type the table's actions need.
std::optional<bool> Earn(Progress& p, int32_t amount) {
    p.EarnCoins(amount);
    return std::nullopt;
}

// The rows at the limits guard against overflow. A purse of kMax - 10 plus 1000 stops at kMax, and
// a price of -5 on kMax - 1 would give kMax + 4 and stops there too. Taking kMax from kMin would
// wrap round to a positive number, so that purchase must be refused with the purse unchanged.
const Case kCases[] = {
    {"EarningAddsToThePurse", {{"TotalCoins", 500}}, [](Progress& p) { return Earn(p, 1000); }, {},
     {{"TotalCoins", 1500}}},
    {"EarningIntoAnAbsentPurseStartsAtZero", {}, [](Progress& p) { return Earn(p, 500); }, {},
     {{"TotalCoins", 500}}},
    {"AFullPurseStaysFull", {{"TotalCoins", kMax}}, [](Progress& p) { return Earn(p, 1000); }, {},
     {{"TotalCoins", kMax}}},
    {"APurseNearlyFullFillsUp", {{"TotalCoins", kMax - 10}}, [](Progress& p) { return Earn(p, 1000); }, {},
     {{"TotalCoins", kMax}}},
    {"SpendingThePriceExactlyLeavesZero", {{"TotalCoins", 800}},
     [](Progress& p) { return std::optional(p.SpendCoins(800)); }, true, {{"TotalCoins", 0}}},
    {"SpendingMoreThanThePurseIsRefused", {{"TotalCoins", 800}},
     [](Progress& p) { return std::optional(p.SpendCoins(801)); }, false, {{"TotalCoins", 800}}},
    {"SpendingFromAnAbsentPurseIsRefusedAndWritesNothing", {},
     [](Progress& p) { return std::optional(p.SpendCoins(1)); }, false, {}},
    {"ANegativePriceStopsAtAFullPurse", {{"TotalCoins", kMax - 1}},
     [](Progress& p) { return std::optional(p.SpendCoins(-5)); }, true, {{"TotalCoins", kMax}}},
    {"ADeepDebtPaysNothing", {{"TotalCoins", kMin}},
     [](Progress& p) { return std::optional(p.SpendCoins(kMax)); }, false, {{"TotalCoins", kMin}}},
    {"FinishingTheHighestLevelOpensTheNext", {{"CurrentLevel", 3}, {"TotalUnlockLevels", 3}},
     [](Progress& p) {
         // The current level equals the unlocked count, 3 and 3, so the count goes to 4.
         // CurrentLevel itself stays.
         p.CompleteCurrentLevel();
         return std::nullopt;
     },
     {}, {{"CurrentLevel", 3}, {"TotalUnlockLevels", 4}}},
    {"FinishingAReplayedLowerLevelUnlocksNothing", {{"CurrentLevel", 2}, {"TotalUnlockLevels", 5}},
     [](Progress& p) {
         // Level 2 is below the count of 5, so nothing opens.
         p.CompleteCurrentLevel();
         return std::nullopt;
     },
     {}, {{"CurrentLevel", 2}, {"TotalUnlockLevels", 5}}},
    {"FinishingTheLastNumberedLevelStaysThere", {{"CurrentLevel", kMax}, {"TotalUnlockLevels", kMax}},
     [](Progress& p) {
         // One more than kMax does not fit the integer, so the count has to stay.
         p.CompleteCurrentLevel();
         return std::nullopt;
     },
     {}, {{"CurrentLevel", kMax}, {"TotalUnlockLevels", kMax}}},
    {"UnlockingThroughAHigherLevelRaisesTheCount", {{"TotalUnlockLevels", 3}},
     [](Progress& p) {
         p.UnlockThrough(7);
         return std::nullopt;
     },
     {}, {{"TotalUnlockLevels", 7}}},
    {"UnlockingThroughALowerLevelKeepsTheCount", {{"TotalUnlockLevels", 9}},
     [](Progress& p) {
         // The count is never lowered: the larger of 9 and 7 stays.
         p.UnlockThrough(7);
         return std::nullopt;
     },
     {}, {{"TotalUnlockLevels", 9}}},
    {"TheLevelSelectionSeedsAFreshDevice", {},
     [](Progress& p) {
         p.SeedFirstRun(FirstRun::LevelSelection);
         return std::nullopt;
     },
     {}, {{"levelselection", 1}, {"CurrentLevel", 1}, {"TotalUnlockLevels", 1}}},
    {"TheLevelSelectionSeedsOnlyOnce", {{"levelselection", 1}, {"CurrentLevel", 4}, {"TotalUnlockLevels", 4}},
     [](Progress& p) {
         // The marker is present, so none of the three keys is touched.
         p.SeedFirstRun(FirstRun::LevelSelection);
         return std::nullopt;
     },
     {}, {{"levelselection", 1}, {"CurrentLevel", 4}, {"TotalUnlockLevels", 4}}},
    // Its marker is its own: everything under it is written while it is absent.
    {"TheLevelSelectionsFirstVisitWritesOverEarlierUnlocks", {{"TotalUnlockLevels", 4}},
     [](Progress& p) {
         p.SeedFirstRun(FirstRun::LevelSelection);
         return std::nullopt;
     },
     {}, {{"levelselection", 1}, {"CurrentLevel", 1}, {"TotalUnlockLevels", 1}}},
    {"TheMainMenuSeedsTheStartingPurse", {},
     [](Progress& p) {
         p.SeedFirstRun(FirstRun::MainMenu);
         return std::nullopt;
     },
     {}, {{"SetPlayerPref", 0}, {"MusicOnCount", 0}, {"TotalCoins", 1000}}},
    // "SetPlayerPref" is shared by both main menus: each still writes its own absent keys.
    {"TheMainMenuAfterTheOtherMenuSeedsItsAbsentKeys", {{"SetPlayerPref", 1}, {"TotalUnlockLevels", 1}},
     [](Progress& p) {
         // Each key is decided by its own absence. The marker keeps its 1 and is not reset to 0,
         // while the missing music count and purse are written.
         p.SeedFirstRun(FirstRun::MainMenu);
         return std::nullopt;
     },
     {}, {{"SetPlayerPref", 1}, {"MusicOnCount", 0}, {"TotalCoins", 1000}, {"TotalUnlockLevels", 1}}},
    {"TheOtherMenuKeepsWhatIsWritten", {{"SetPlayerPref", 0}, {"TotalUnlockLevels", 6}, {"TotalCoins", 20}},
     [](Progress& p) {
         // Only CurrentLevel is missing and gets written. The purse of 20 is not topped up, and
         // this menu adds no "MusicOnCount".
         p.SeedFirstRun(FirstRun::LevelMenu);
         return std::nullopt;
     },
     {}, {{"SetPlayerPref", 0}, {"CurrentLevel", 1}, {"TotalUnlockLevels", 6}, {"TotalCoins", 20}}},
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the struct's raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ProgressTest : public ::testing::TestWithParam<Case> {};

// Entries of other types are left out, so a string written by mistake would not show in the
// comparison.
Entries IntEntries(const PrefsStore& store) {
    Entries out;
    for (const PrefsStore::Entry& e : store.Entries())
        if (e.is_int) out[e.key] = store.GetInt(e.key);
    return out;
}

// Each change reaches the file: a second open of the store reads it back.
TEST_P(ProgressTest, ChangesTheSavedKeysAsTheRuleSays) {
    const Case& c = GetParam();
    test::TempDir dir("ym-progress");
    const auto file = dir / "prefs.sqlite";
    {
        // The block closes the store at its end, so the next open reads from the file and not from
        // this object's memory.
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        for (const auto& [key, value] : c.before) store->SetInt(key, value);
    }
    {
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        Progress progress(*store);
        EXPECT_EQ(c.act(progress), c.result);
    }
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(IntEntries(*store), c.after);
}

// The row names become test names, so they must be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, ProgressTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ym
