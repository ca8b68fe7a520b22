/*
 * Covers the choice of the data directory and what comes back when a store is opened there. The
 * choice is tested as a table of plain strings handed to ResolveDataDir, so no case has to change
 * an environment variable. The opening tests use real temporary directories and close one store
 * before opening the next on the same path. Where a file blocks the path, OpenPrefsStore still
 * yields a working store while SqlitePrefsStore::Open yields null.
 */
#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/prefs/open_prefs_store.h"
#include "engine/prefs/sqlite_prefs_store.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

struct DirCase {
    const char* name;
    const char* explicit_dir;
    // Null here and in home means the variable is unset, which is a different case from an empty
    // string.
    const char* xdg;
    const char* home;
    const char* expected;
};

void PrintTo(const DirCase& c, std::ostream* os) { *os << c.name; }

class PrefsDataDir : public ::testing::TestWithParam<DirCase> {};

TEST_P(PrefsDataDir, Resolves) {
    const auto& c = GetParam();
    EXPECT_EQ(ResolveDataDir(c.explicit_dir, c.xdg, c.home), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrefsDataDir,
    ::testing::Values(
        DirCase{"ExplicitWins", "/opt/saves", "/x/data", "/home/p", "/opt/saves"},
        DirCase{"Xdg", "", "/x/data", "/home/p", "/x/data/yardmaster"},
        DirCase{"HomeWhenXdgUnset", "", nullptr, "/home/p", "/home/p/.local/share/yardmaster"},
        DirCase{"HomeWhenXdgEmpty", "", "", "/home/p", "/home/p/.local/share/yardmaster"},
        DirCase{"RelativeXdgIgnored", "", "rel/data", "/home/p", "/home/p/.local/share/yardmaster"},
        DirCase{"NothingSet", "", nullptr, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsOpen, CreatesTheDataDirAndKeepsValuesAcrossRuns) {
    test::TempDir tmp;
    const auto dir = tmp / "nested/data";
    {
        // The inner scope closes this store, so the 1500 read later has to come from the file.
        auto store = OpenPrefsStore(dir.string());
        store->SetInt("TotalCoins", 1500);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / kPrefsFileName));
    auto store = OpenPrefsStore(dir.string());
    EXPECT_EQ(store->GetInt("TotalCoins"), 1500);
}

TEST(PrefsOpen, FallsBackToMemoryWhenNoFileStoreCanBeOpened) {
    test::TempDir tmp;
    const auto blocker = tmp / "not-a-dir";
    test::WriteBytes(blocker, "x");  // the data directory's place is taken by a file
    test::LogCapture log;

    auto store = OpenPrefsStore(blocker.string());
    ASSERT_NE(store, nullptr);
    // The cast gives null for an object of another type, so this shows the returned store is not
    // the SQLite one.
    EXPECT_EQ(dynamic_cast<SqlitePrefsStore*>(store.get()), nullptr);
    store->SetInt("TotalCoins", 5);
    EXPECT_EQ(store->GetInt("TotalCoins"), 5);

    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find(blocker.string()), std::string::npos) << log.lines().front();
    EXPECT_NE(log.lines().back().find("memory"), std::string::npos) << log.lines().back();
    EXPECT_EQ(test::ReadBytes(blocker), "x");
}

TEST(PrefsOpen, SqliteOpenReturnsNullAndLogsWhenTheFileCannotBeCreated) {
    test::TempDir tmp;
    test::WriteBytes(tmp / "file", "x");
    // A regular file stands where the parent directory should be, so creation fails whatever the
    // permissions are.
    const auto file = tmp / "file" / "prefs.sqlite";
    test::LogCapture log;
    EXPECT_EQ(SqlitePrefsStore::Open(file), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
}

}  // namespace
}  // namespace ym
