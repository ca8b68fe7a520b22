/*
 * Checks which store PrefsStore::Current() hands out. An installed store comes first; without one,
 * calls reach a fallback whose keys belong to the current World. The tests go back to the fallback
 * in both ways, by installing null and by destroying the installed store, so none of them leaves a
 * store installed for the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"

namespace ym {
namespace {

TEST(PrefsCurrent, FallsBackToMemoryAndRoutesToTheInstalledStore) {
    PrefsStore& fallback = PrefsStore::Current();
    fallback.SetInt("FallbackKey", 3);
    EXPECT_EQ(PrefsStore::Current().GetInt("FallbackKey"), 3);

    MemoryPrefsStore installed;
    PrefsStore::Install(&installed);
    EXPECT_EQ(&PrefsStore::Current(), &installed);
    PrefsStore::Current().SetInt("InstalledKey", 9);
    EXPECT_EQ(installed.GetInt("InstalledKey"), 9);
    EXPECT_FALSE(fallback.HasKey("InstalledKey"));

    PrefsStore::Install(nullptr);
    EXPECT_EQ(&PrefsStore::Current(), &fallback);
}

TEST(PrefsCurrent, DestroyingTheInstalledStoreUninstallsIt) {
    PrefsStore& fallback = PrefsStore::Current();
    {
        // The optional lets the test end the store's life at a chosen point without a call to
        // Install(nullptr).
        std::optional<MemoryPrefsStore> store(std::in_place);
        PrefsStore::Install(&*store);
        store.reset();
        EXPECT_EQ(&PrefsStore::Current(), &fallback);
    }
    PrefsStore::Current().SetInt("StillWorks", 1);
    EXPECT_EQ(PrefsStore::Current().GetInt("StillWorks"), 1);
}

// With nothing installed each world keeps its own keys: a second world (a
// test, a tool) never starts with the first one's progress.
TEST(PrefsCurrent, WithoutAStoreEachWorldKeepsItsOwnKeys) {
    auto first = std::make_unique<World>();
    PrefsStore::Current().SetInt("Coins", 500);
    {
        World second;  // the newest: the current one now
        EXPECT_FALSE(PrefsStore::Current().HasKey("Coins"));
        PrefsStore::Current().SetInt("Coins", 7);
        // Makes the older world current again while the newer one is still alive. Being declared
        // last, the scope ends before second is destroyed.
        World::CurrentScope scope(*first);
        EXPECT_EQ(PrefsStore::Current().GetInt("Coins"), 500);
    }
    EXPECT_EQ(PrefsStore::Current().GetInt("Coins"), 500);
    first.reset();
    EXPECT_FALSE(PrefsStore::Current().HasKey("Coins")) << "a world's keys go with it";
}

}  // namespace
}  // namespace ym
