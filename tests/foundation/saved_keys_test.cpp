/*
 * Checks the table of saved keys against the helpers that build the vehicle counters' names, and
 * the table's own names, types and defaults.
 */
#include "foundation/saved_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ym::keys {
namespace {

// Gives a pointer into the table itself, or null for a name it does not hold.
const KeyInfo* Find(std::string_view name) {
    for (const auto& key : kAllKeys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

// The spelled-out counters in the table are the ones the helpers build, and no more.
TEST(SavedKeys, TableHoldsEveryVehicleCounterAsAnInt) {
    for (int i = 0; i < kTruckCount; ++i) {
        const KeyInfo* key = Find(TruckVideosLeftKey(i));
        ASSERT_NE(key, nullptr) << TruckVideosLeftKey(i);
        EXPECT_EQ(key->type, KeyType::Int);
    }
    for (int i = 0; i < kTractorCount; ++i) {
        const KeyInfo* key = Find(TractorVideosLeftKey(i));
        ASSERT_NE(key, nullptr) << TractorVideosLeftKey(i);
        EXPECT_EQ(key->type, KeyType::Int);
    }
    // Indexes start at zero, so the count itself is the first index past the last vehicle.
    EXPECT_EQ(Find(TruckVideosLeftKey(kTruckCount)), nullptr);
    EXPECT_EQ(Find(TractorVideosLeftKey(kTractorCount)), nullptr);
}

TEST(SavedKeys, NamesAreUniqueAcrossKeysAndMarkers) {
    // Keys and markers go into one set, so a marker named like a key fails too.
    std::set<std::string_view> names;
    for (const auto& key : kAllKeys) EXPECT_TRUE(names.insert(key.name).second) << key.name;
    for (const auto& marker : kFirstRunMarkers) {
        EXPECT_TRUE(names.insert(marker.name).second) << marker.name;
    }
}

TEST(SavedKeys, OnlyTheChannelLinkIsAString) {
    for (const auto& key : kAllKeys) {
        // Comparing the two conditions checks both directions: the link is a string, and no other
        // key is.
        EXPECT_EQ(key.type == KeyType::String, key.name == YouTubeLink) << key.name;
        EXPECT_EQ(key.int_default, 0) << key.name;
        EXPECT_EQ(key.string_default, "") << key.name;
    }
}

}  // namespace
}  // namespace ym::keys
