/*
 * Checks the table of stored keys against the helpers that build numbered names, and checks that
 * the table's names, types and defaults agree with each other.
 */
#include "foundation/saved_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ym::keys {
namespace {

// The loop takes each entry by reference so that the returned pointer leads into the table itself;
// a copy would leave it dangling. A name that is absent gives null, which callers test before
// reading the type.
const KeyInfo* Find(std::string_view name) {
    for (const auto& key : kAllKeys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

TEST(SavedKeys, VehicleKeysAreDecimalWithoutLeadingZeros) {
    EXPECT_EQ(VehicleKey(0), "Vehicle0");
    EXPECT_EQ(VehicleKey(9), "Vehicle9");
    EXPECT_EQ(VehicleKey(10), "Vehicle10");
    EXPECT_EQ(CarKey(0), "Car0");
    EXPECT_EQ(CarKey(5), "Car5");
}

// The spelled-out counters in the table are the ones the helpers build, and no more.
TEST(SavedKeys, TableHoldsEveryVehicleCounterAsAnInt) {
    for (int i = 0; i < kVehicleCount; ++i) {
        const KeyInfo* key = Find(VehicleKey(i));
        ASSERT_NE(key, nullptr) << VehicleKey(i);
        EXPECT_EQ(key->type, KeyType::Int);
    }
    for (int i = 0; i < kCarCount; ++i) {
        const KeyInfo* key = Find(CarKey(i));
        ASSERT_NE(key, nullptr) << CarKey(i);
        EXPECT_EQ(key->type, KeyType::Int);
    }
    // Indices start at 0, so the count itself is the first number past the end.
    EXPECT_EQ(Find(VehicleKey(kVehicleCount)), nullptr);
    EXPECT_EQ(Find(CarKey(kCarCount)), nullptr);
}

TEST(SavedKeys, NamesAreUniqueAcrossKeysAndMarkers) {
    std::set<std::string_view> names;
    // One set serves both loops, so a marker that repeats a key's name fails just as a repeated
    // key does.
    for (const auto& key : kAllKeys) EXPECT_TRUE(names.insert(key.name).second) << key.name;
    for (const auto& marker : kFirstRunMarkers) {
        EXPECT_TRUE(names.insert(marker.name).second) << marker.name;
    }
}

TEST(SavedKeys, OnlyTheChannelLinkIsAString) {
    for (const auto& key : kAllKeys) {
        // Comparing the two conditions checks both directions: the link must be a string, and no
        // other key may be.
        EXPECT_EQ(key.type == KeyType::String, key.name == YouTubeLink) << key.name;
        EXPECT_EQ(key.int_default, 0) << key.name;
        EXPECT_EQ(key.string_default, "") << key.name;
    }
}

}  // namespace
}  // namespace ym::keys
