#include <gtest/gtest.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/prefs/memory_prefs_store.h"

namespace ym {
namespace {

TEST(PrefsOfWorld, UsesTheWorldsOwnMemoryStoreUntilOneIsInstalled) {
    World world;
    PrefsStore& own = PrefsStore::Of(world);
    own.SetInt("OwnKey", 3);
    EXPECT_EQ(PrefsStore::Of(world).GetInt("OwnKey"), 3);

    MemoryPrefsStore installed;
    world.Install<PrefsStore>(installed);
    EXPECT_EQ(&PrefsStore::Of(world), &installed);
    PrefsStore::Of(world).SetInt("InstalledKey", 9);
    EXPECT_EQ(installed.GetInt("InstalledKey"), 9);
    EXPECT_FALSE(own.HasKey("InstalledKey"));
}

// A store installed in one world serves that world only, whichever world is
// current: a second world (a test, a tool) never sees the first one's progress.
TEST(PrefsOfWorld, AStoreServesTheWorldItIsInstalledInOnly) {
    MemoryPrefsStore device;
    auto first = std::make_unique<World>();
    first->Install<PrefsStore>(device);
    PrefsStore::Of(*first).SetInt("Coins", 500);
    {
        World second;  // the newest: the current one now
        EXPECT_FALSE(PrefsStore::Of(second).HasKey("Coins"));
        PrefsStore::Of(second).SetInt("Coins", 7);
        EXPECT_EQ(PrefsStore::Of(*first).GetInt("Coins"), 500);
    }
    EXPECT_EQ(device.GetInt("Coins"), 500);
    first.reset();
    EXPECT_EQ(device.GetInt("Coins"), 500) << "an installed store is not the world's to free";
}

// With nothing installed each world keeps its own keys, and they go with it.
TEST(PrefsOfWorld, WithoutAStoreEachWorldKeepsItsOwnKeys) {
    World first;
    PrefsStore::Of(first).SetInt("Coins", 500);
    World second;
    EXPECT_FALSE(PrefsStore::Of(second).HasKey("Coins"));
    PrefsStore::Of(second).SetInt("Coins", 7);
    EXPECT_EQ(PrefsStore::Of(first).GetInt("Coins"), 500);
}

}  // namespace
}  // namespace ym
