#include <gtest/gtest.h>

#include <optional>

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
        std::optional<MemoryPrefsStore> store(std::in_place);
        PrefsStore::Install(&*store);
        store.reset();
        EXPECT_EQ(&PrefsStore::Current(), &fallback);
    }
    PrefsStore::Current().SetInt("StillWorks", 1);
    EXPECT_EQ(PrefsStore::Current().GetInt("StillWorks"), 1);
}

}  // namespace
}  // namespace ym
