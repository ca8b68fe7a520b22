// The five operations behave the same on every store the game may get.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>

#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/sqlite_prefs_store.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

// One way of making a store; each contract test runs once per kind. The function receives the
// test's own directory, which a store without files can ignore.
struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PrefsStore>(const test::TempDir&)> open;
};

// Without this, GoogleTest would print the parameter as raw bytes.
void PrintTo(const StoreKind& c, std::ostream* os) { *os << c.name; }

class PrefsStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use store_
    // without checking it for null.
    void SetUp() override {
        store_ = GetParam().open(dir_);
        ASSERT_NE(store_, nullptr);
    }
    test::TempDir dir_;
    // Declared after dir_ and so destroyed before it: the store closes its files before the
    // directory is removed.
    std::unique_ptr<PrefsStore> store_;
};

// Entries is read last, which also shows that the lookups before it did not create the keys they
// missed.
TEST_P(PrefsStoreContract, AbsentKeysReadAsDefaults) {
    EXPECT_FALSE(store_->HasKey("CarIndex"));
    EXPECT_EQ(store_->GetInt("CarIndex"), 0);
    EXPECT_EQ(store_->GetString("YouTubeLink"), "");
    EXPECT_TRUE(store_->Entries().empty());
}

TEST_P(PrefsStoreContract, WritesCreateAndReplaceEntries) {
    store_->SetInt("TotalCoins", 1000);
    store_->SetString("YouTubeLink", "https://example.invalid/channel");
    EXPECT_TRUE(store_->HasKey("TotalCoins"));
    EXPECT_EQ(store_->GetInt("TotalCoins"), 1000);
    EXPECT_EQ(store_->GetString("YouTubeLink"), "https://example.invalid/channel");

    store_->SetInt("TotalCoins", 2000);
    store_->SetString("YouTubeLink", "");
    EXPECT_EQ(store_->GetInt("TotalCoins"), 2000);
    EXPECT_TRUE(store_->HasKey("YouTubeLink"));  // an empty text is still an entry
    EXPECT_EQ(store_->GetString("YouTubeLink"), "");
    EXPECT_FALSE(store_->HasKey("totalcoins"));  // names are case-sensitive
}

TEST_P(PrefsStoreContract, IntsAndStringsAreKeptApart) {
    store_->SetInt("Key", 7);
    EXPECT_EQ(store_->GetString("Key"), "");

    store_->SetString("Text", "42");
    EXPECT_EQ(store_->GetInt("Text"), 0);  // no parsing of texts

    // A later write of the other type replaces the entry.
    store_->SetString("Key", "seven");
    EXPECT_EQ(store_->GetInt("Key"), 0);
    EXPECT_EQ(store_->GetString("Key"), "seven");
    store_->SetInt("Text", -3);
    EXPECT_EQ(store_->GetString("Text"), "");
    EXPECT_EQ(store_->GetInt("Text"), -3);
}

// Keys are written in the order b, a, a, c and must come back as a, b, c. The second write to a
// turns the text \"x\" into the int -5, so four writes leave three entries.
TEST_P(PrefsStoreContract, EntriesListEveryKeyOnceSortedWithItsType) {
    store_->SetInt("b", 1);
    store_->SetString("a", "x");
    store_->SetInt("a", -5);  // replaces the text
    store_->SetString("c", "hello");

    const auto entries = store_->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "a");
    // Int values are listed as decimal text, and is_int is what tells them from a string with the
    // same characters.
    EXPECT_EQ(entries[0].value, "-5");
    EXPECT_TRUE(entries[0].is_int);
    EXPECT_EQ(entries[1].key, "b");
    EXPECT_EQ(entries[1].value, "1");
    EXPECT_EQ(entries[2].key, "c");
    EXPECT_EQ(entries[2].value, "hello");
    EXPECT_FALSE(entries[2].is_int);
}

// The kind's name ends each test's name, as in
// Stores/PrefsStoreContract.AbsentKeysReadAsDefaults/Memory, so it must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefsStoreContract,
    ::testing::Values(
        StoreKind{"Memory",
                  [](const test::TempDir&) -> std::unique_ptr<PrefsStore> {
                      return std::make_unique<MemoryPrefsStore>();
                  }},
        StoreKind{"Sqlite",
                  [](const test::TempDir& dir) -> std::unique_ptr<PrefsStore> {
                      // The directory is new for each test, so the file never holds keys from an
                      // earlier one.
                      return SqlitePrefsStore::Open(dir / "prefs.sqlite");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ym
