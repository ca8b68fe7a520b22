// An entry that no build of ours writes (another tool wrote it) is one
// unreadable key, not a damaged store: it reads as absent and is named once,
// every other entry keeps its value and the file stays where it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/prefs/sqlite_prefs_store.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

namespace fs = std::filesystem;

struct BadEntryCase {
    const char* name;
    const char* insert;  // a row as another tool writes it, past our CHECK rules
    const char* named;   // how the one log line names it
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const BadEntryCase& c, std::ostream* os) { *os << c.name; }

// Each row is (key, int_value, text_value). The integers lie outside the 32-bit range on both
// sides: 5000000000 is above 2147483647, and -2147483649 is one below the minimum.
const BadEntryCase kBadEntries[] = {
    {"IntegerBeyond32Bits", "('TotalCoins', 5000000000, NULL)", "\"TotalCoins\" (an integer beyond 32 bits)"},
    {"NegativeBeyond32Bits", "('TotalCoins', -2147483649, NULL)", "\"TotalCoins\" (an integer beyond 32 bits)"},
    {"Real", "('TotalCoins', 1.5, NULL)", "\"TotalCoins\" (a real number)"},
    {"BlobAsInteger", "('TotalCoins', x'00ff', NULL)", "\"TotalCoins\" (a blob)"},
    {"BlobAsText", "('TotalCoins', NULL, x'00ff')", "\"TotalCoins\" (a blob)"},
    {"TextInTheIntegerColumn", "('TotalCoins', 'many', NULL)", "\"TotalCoins\" (a value in the wrong column)"},
    {"BothValues", "('TotalCoins', 1, 'one')", "\"TotalCoins\" (two values)"},
    {"NoValue", "('TotalCoins', NULL, NULL)", "\"TotalCoins\" (no value)"},
    {"BlobKey", "(x'546f74616c436f696e73', 1, NULL)", "an entry without a text key"},
};

class PrefsBadEntry : public ::testing::TestWithParam<BadEntryCase> {
protected:
    // TotalCoins is left unwritten because each case supplies its own row; these three keys are
    // the neighbours that must come through intact.
    void SetUp() override {
        auto store = SqlitePrefsStore::Open(file_);
        ASSERT_NE(store, nullptr);
        store->SetInt("TotalUnlockLevels", 7);
        store->SetString("PolicyAccepted", "yes");
        store->SetInt("Tractor2", 1);
    }

    // The row is spliced into the SQL as text, so it must be a complete parenthesised tuple in the
    // column order of the INSERT.
    void WriteAsAnotherTool(const std::string& row) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        const std::string sql = "PRAGMA ignore_check_constraints = 1; DELETE FROM prefs WHERE key = 'TotalCoins'; "
                                "INSERT INTO prefs (key, int_value, text_value) VALUES " + row + ";";
        char* error = nullptr;
        // error stays null on success, and the streamed message is evaluated only when the check
        // fails; sqlite3_free accepts null.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
        sqlite3_close(db);
    }

    test::TempDir dir_;
    // Built from dir_, so it must stay declared after it.
    fs::path file_ = dir_ / "prefs.sqlite";
};

TEST_P(PrefsBadEntry, ReadsAsAbsentIsNamedOnceAndNothingElseIsLost) {
    WriteAsAnotherTool(GetParam().insert);
    {
        // Capturing starts before Open, so the single expected line covers the open and all the
        // reads below.
        test::LogCapture log;
        auto store = SqlitePrefsStore::Open(file_);
        ASSERT_NE(store, nullptr);
        // GetInt gives 0 for a missing key, so HasKey is needed to tell an absent entry from a
        // stored 0.
        EXPECT_FALSE(store->HasKey("TotalCoins"));
        EXPECT_EQ(store->GetInt("TotalCoins"), 0);
        EXPECT_EQ(store->GetInt("TotalUnlockLevels"), 7);
        EXPECT_EQ(store->GetString("PolicyAccepted"), "yes");
        EXPECT_EQ(store->GetInt("Tractor2"), 1);
        EXPECT_TRUE(store->saving());
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        EXPECT_NE(line.find(GetParam().named), std::string::npos) << line;
        EXPECT_NE(line.find("\"" + file_.string() + "\""), std::string::npos) << line;
        EXPECT_NE(line.find("reads as absent"), std::string::npos) << line;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
        // The game's next write of the key replaces the entry.
        store->SetInt("TotalCoins", 1000);
        // Changing 7 to 8 shows that an ordinary key still saves beside the replaced entry.
        store->SetInt("TotalUnlockLevels", 8);
    }
    test::LogCapture log;
    auto store = SqlitePrefsStore::Open(file_);
    ASSERT_NE(store, nullptr);
    // For BlobKey, the SetInt added a text-keyed row beside the blob-keyed one, so 1000 is read
    // back while one line is still logged. In the other cases the bad row itself was replaced and
    // the log stays empty.
    EXPECT_EQ(store->GetInt("TotalCoins"), 1000);
    EXPECT_EQ(store->GetInt("TotalUnlockLevels"), 8);
    EXPECT_EQ(store->GetString("PolicyAccepted"), "yes");
    // A blob key is no key the game can write: it stays, and is named again.
    EXPECT_EQ(log.lines().size(), std::string(GetParam().name) == "BlobKey" ? 1u : 0u);
}

// Case names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, PrefsBadEntry, ::testing::ValuesIn(kBadEntries),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsBadEntries, ManyAreNamedOnOneLine) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    SqlitePrefsStore::Open(file)->SetInt("Kept", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA ignore_check_constraints = 1;";
    // Adds Bad0 to Bad7, each with a real number in the integer column. With no column list, the
    // values depend on the table's column order.
    for (int i = 0; i < 8; ++i) sql += "INSERT INTO prefs VALUES ('Bad" + std::to_string(i) + "', 0.5, NULL);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    test::LogCapture log;
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Kept"), 3);
    // Only Kept is listed; the eight unreadable rows are left out of Entries.
    EXPECT_EQ(store->Entries().size(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("8 entries of"), std::string::npos) << log.lines()[0];
    // The line counts all 8 entries but leaves 3 of them unnamed, which means five are spelled
    // out. A change to that limit changes this number.
    EXPECT_NE(log.lines()[0].find("and 3 more"), std::string::npos) << log.lines()[0];
}

}  // namespace
}  // namespace ym
