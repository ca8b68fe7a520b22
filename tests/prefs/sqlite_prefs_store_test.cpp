/*
 * Checks a healthy store from the outside: values are written, the store is closed, and a new one
 * on the same path must give them back. A second SQLite connection reads the file's marks, or
 * holds the write lock to make the store's writes fail. During such a failure the store answers
 * from memory, counts the unsaved values as pending and logs once; the next write that succeeds
 * carries them to the file. Reports about the browser's copies reach the open store through a free
 * function and change the same saving state.
 */
#include "engine/prefs/sqlite_prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/prefs/browser_storage.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

using namespace std::string_literals;

class SqlitePrefsStoreFile : public ::testing::Test {
protected:
    // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. After
    // a failure the caller gets null.
    std::unique_ptr<SqlitePrefsStore> Open(const SqlitePrefsOptions& options = {}) {
        auto store = SqlitePrefsStore::Open(file_, options);
        EXPECT_NE(store, nullptr);
        return store;
    }
    // Declared before file_, which is built from it. It is also destroyed after file_, once the
    // test body has closed its stores.
    test::TempDir dir_;
    std::filesystem::path file_ = dir_ / "prefs.sqlite";
};

struct IntCase {
    std::string key;
    int32_t value;
};
struct TextCase {
    std::string key;
    std::string value;
};

// Covers both ends of the int32 range, and a stored 0, which only HasKey tells from a missing key.
// Keys with quotes, statement ends or a parameter mark must reach SQL as data, and the empty key
// counts as a key like the others.
const std::vector<IntCase> kInts = {
    {"TotalCoins", 0},
    {"CurrentLevel", 1},
    {"Vehicle3", -1},
    {"Min", std::numeric_limits<int32_t>::min()},
    {"Max", std::numeric_limits<int32_t>::max()},
    {"'; DROP TABLE prefs; --", 13},
    {"Robert\"); DELETE FROM prefs WHERE (\"1\"=\"1", 14},
    {"?1", 15},
    {"", 16},
    {"ключ 🔑", 17},
};
// The `s` suffix keeps all 12 bytes of "before\0after"; as a plain literal it would end after 6.
// The empty text must still count as present, and the 100000-byte one is far larger than a
// database page.
const std::vector<TextCase> kTexts = {
    {"YouTubeLink", "https://example.invalid/c?x=1&y='2'"},
    {"Empty", ""},
    {"Unicode", "Grüße, трактор, 拖拉机, 🚜"},
    {"Quotes", "it's \"quoted\"; DROP TABLE prefs; --"},
    {"EmbeddedNul", "before\0after"s},
    {"Long", std::string(100000, 'z')},
};

TEST_F(SqlitePrefsStoreFile, ValuesSurviveCloseAndReopen) {
    {
        auto store = Open();
        for (const auto& c : kInts) store->SetInt(c.key, c.value);
        for (const auto& c : kTexts) store->SetString(c.key, c.value);
    }
    auto store = Open();
    for (const auto& c : kInts) {
        EXPECT_TRUE(store->HasKey(c.key)) << c.key;
        EXPECT_EQ(store->GetInt(c.key), c.value) << c.key;
        // Reading a key as the other type gives that type's default, "" here and 0 below, never a
        // converted value.
        EXPECT_EQ(store->GetString(c.key), "") << c.key;
    }
    for (const auto& c : kTexts) {
        EXPECT_TRUE(store->HasKey(c.key)) << c.key;
        EXPECT_EQ(store->GetString(c.key), c.value) << c.key;
        EXPECT_EQ(store->GetInt(c.key), 0) << c.key;
    }
    // 10 numbers and 6 texts, 16 entries in all. The two lists share no key, so a lost or doubled
    // entry changes the count.
    EXPECT_EQ(store->Entries().size(), kInts.size() + kTexts.size());
}

TEST_F(SqlitePrefsStoreFile, ReplacementByTheOtherTypeSurvivesReopen) {
    {
        auto store = Open();
        // Goes both ways, number to text and text to number. A key has one value, so the older one
        // must be gone after reopening and not lie beside the new one.
        store->SetInt("Flip", 5);
        store->SetString("Flip", "five");
        store->SetString("Flop", "six");
        store->SetInt("Flop", 6);
    }
    auto store = Open();
    EXPECT_EQ(store->GetString("Flip"), "five");
    EXPECT_EQ(store->GetInt("Flip"), 0);
    EXPECT_EQ(store->GetInt("Flop"), 6);
    EXPECT_EQ(store->GetString("Flop"), "");
}

int64_t QueryInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW) << sqlite3_errmsg(db);
    const int64_t value = sqlite3_column_int64(stmt, 0);
    // A statement left open would make sqlite3_close refuse to close the connection.
    sqlite3_finalize(stmt);
    return value;
}

TEST_F(SqlitePrefsStoreFile, FileIsMarkedAsOursAndUsesAWriteAheadLog) {
    auto store = Open();
    store->SetInt("TotalCoins", 1);
    sqlite3* db = nullptr;
    // Opened read-only while the store is still open, so this connection cannot change the file it
    // checks.
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(QueryInt(db, "PRAGMA application_id"), SqlitePrefsStore::kApplicationId);
    EXPECT_EQ(QueryInt(db, "PRAGMA user_version"), SqlitePrefsStore::kSchemaVersion);
    // The write is in the log, readable by another connection before any checkpoint.
    EXPECT_EQ(QueryInt(db, "SELECT int_value FROM prefs WHERE key = 'TotalCoins'"), 1);
    sqlite3_close(db);
    // The store must still be open here, since the last connection to close normally removes the
    // log.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefs.sqlite-wal"));
}

TEST_F(SqlitePrefsStoreFile, FailedWriteIsLoggedOnceTheValueHoldsAndIsSavedWhenWritingWorksAgain) {
    // The short wait for a lock makes each blocked write below give up quickly.
    auto store = Open({PrefsSync::Normal, /*busy_timeout_ms=*/10});
    store->SetInt("TotalCoins", 100);

    // Another connection holds the write lock, as a second instance of the game would.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock without changing anything, and with a write-ahead log
    // readers are not blocked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        test::LogCapture log;
        store->SetInt("TotalCoins", 200);
        // The second failure in a row adds a pending value but no second line.
        store->SetString("YouTubeLink", "addr");
        // One line for the stretch of failures, naming the key, the file and the consequence.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("\"TotalCoins\""), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(file_.string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("progress will not be saved"), std::string::npos) << log.lines()[0];
    }
    EXPECT_FALSE(store->saving());
    // TotalCoins and YouTubeLink are waiting. The 100 written before the lock is in the file, but
    // GetInt already answers with the newer 200.
    EXPECT_EQ(store->pending(), 2u);
    EXPECT_EQ(store->GetInt("TotalCoins"), 200);
    EXPECT_EQ(store->GetString("YouTubeLink"), "addr");
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // Once the lock is gone the next write takes the held values along.
    test::LogCapture log;
    // This one write stores three values, its own and the two held ones, which takes pending from
    // 2 to 0.
    store->SetInt("RateUs", 3);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("works again"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(store->saving());
    EXPECT_EQ(store->pending(), 0u);
    // Closes before reopening, so the values below are read from the file and not from this
    // store's memory.
    store.reset();
    store = Open();
    EXPECT_EQ(store->GetInt("RateUs"), 3);
    EXPECT_EQ(store->GetInt("TotalCoins"), 200);
    EXPECT_EQ(store->GetString("YouTubeLink"), "addr");
}

// The browser copies the saves folder after the write returned: a copy it refuses
// is said at once, as a write that failed, not only at the next write; the next
// copy that works says so as soon as it ends.
TEST_F(SqlitePrefsStoreFile, TheBrowsersCopiesAreReportedAtOnceByTheStoreThatIsOpen) {
    auto store = Open();
    store->SetInt("TotalCoins", 50);
    ASSERT_TRUE(store->saving());
    {
        test::LogCapture log;
        // No store is passed: the report finds the open one by itself, and saving() changes
        // without any write in between.
        ReportBrowserStorageCopy(false, "QuotaExceededError");
        EXPECT_FALSE(store->saving());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("browser's storage"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("QuotaExceededError"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(file_.string()), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("progress will not be saved"), std::string::npos) << log.lines()[0];
        ReportBrowserStorageCopy(false, "QuotaExceededError");
        EXPECT_EQ(log.lines().size(), 1u) << "said once for the stretch";
    }
    {
        test::LogCapture log;
        ReportBrowserStorageCopy(true, "");
        EXPECT_TRUE(store->saving());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("works again"), std::string::npos) << log.lines()[0];
        ReportBrowserStorageCopy(true, "");
        EXPECT_EQ(log.lines().size(), 1u) << "a copy that works while saving works says nothing";
    }

    // A store that is gone hears nothing; the one opened after it does.
    store.reset();
    // The report must not reach the store destroyed on the line above.
    ReportBrowserStorageCopy(false, "gone");
    const test::TempDir other_dir;
    auto first = SqlitePrefsStore::Open(other_dir / "first.sqlite");
    auto second = SqlitePrefsStore::Open(other_dir / "second.sqlite");
    ASSERT_TRUE(first && second);
    // Closing the first store must not cut off the second, which was opened later and is still
    // listening.
    first.reset();
    ReportBrowserStorageCopy(false, "QuotaExceededError");
    EXPECT_FALSE(second->saving());
}

// A copy that works does not hide a value the file could not take.
TEST_F(SqlitePrefsStoreFile, ABrowserCopyThatWorksLeavesAFailedWriteReported) {
    auto store = Open();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("TotalCoins", 200);
    ASSERT_FALSE(store->saving());
    // Two separate things can stop saving, a refused copy and a blocked write. Good news about the
    // first leaves the pending value, and so saving(), as they were.
    ReportBrowserStorageCopy(true, "");
    EXPECT_FALSE(store->saving());
    EXPECT_EQ(store->pending(), 1u);
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

}  // namespace
}  // namespace ym
