// Read and write errors at every point of opening, checking and writing a
// healthy store: the nth file operation fails, for every n the step makes.
// Whatever fails, nothing is moved aside, a write that reports success is in
// the next run, and a loss of saving is said.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "engine/prefs/sqlite_prefs_store.h"
#include "fault_vfs.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

namespace fs = std::filesystem;

struct SweepCase {
    const char* name;
    bool reads;  // else writes (and truncates and syncs)
    int code;
    bool existing;  // a written store, else none yet
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

const SweepCase kSweeps[] = {
    {"ReadErrorOpeningAStore", true, SQLITE_IOERR_READ, true},
    {"DeviceReadErrorOpeningAStore", true, SQLITE_IOERR_CORRUPTFS, true},
    {"WriteErrorOpeningAStore", false, SQLITE_IOERR_WRITE, true},
    {"DiskFullOpeningAStore", false, SQLITE_FULL, true},
    {"ReadErrorCreatingAStore", true, SQLITE_IOERR_READ, false},
    {"WriteErrorCreatingAStore", false, SQLITE_IOERR_WRITE, false},
};

bool AnythingMovedAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
}

class PrefsFaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(PrefsFaultSweep, NothingMovedAsideNothingSavedIsLostEveryLossIsSaid) {
    const SweepCase& c = GetParam();
    int points = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("failing operation " + std::to_string(n));
        test::TempDir dir;
        const fs::path file = dir / "prefs.sqlite";
        if (c.existing) {
            auto store = SqlitePrefsStore::Open(file);
            ASSERT_NE(store, nullptr);
            store->SetInt("TotalCoins", 4200);
            store->SetString("Notes", std::string(9000, 'n'));  // overflow pages for the check to read
        }
        bool hit = false;
        bool said = false;
        bool saved_coins = false;
        bool saved_level = false;
        {
            test::FaultVfs vfs;
            (c.reads ? vfs.faults.nth_read : vfs.faults.nth_write) = n;
            vfs.faults.nth_code = c.code;
            test::LogCapture log;
            {
                auto store = SqlitePrefsStore::Open(file, {PrefsSync::Normal, 10, 0});
                if (store) {
                    if (c.existing && store->saving()) {
                        EXPECT_EQ(store->GetInt("TotalCoins"), 4200);
                    }
                    store->SetInt("TotalCoins", 4300);  // a write inside the same run
                    saved_coins = store->saving();
                    store->SetInt("TotalUnlockLevels", 2);
                    saved_level = store->saving();
                }
            }
            hit = vfs.faults.hit;
            said = !log.lines().empty();
            for (const auto& line : log.lines()) EXPECT_EQ(line.find("moved it to"), std::string::npos) << line;
        }
        if (!hit) break;  // every operation of the step has failed once
        ++points;
        EXPECT_FALSE(AnythingMovedAside(dir.path()));
        // The next run, with the fault gone.
        test::LogCapture log;
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(AnythingMovedAside(dir.path()));
        const int32_t coins = store->GetInt("TotalCoins");
        if (saved_coins) {
            EXPECT_EQ(coins, 4300);
        } else if (c.existing) {
            EXPECT_TRUE(coins == 4200 || coins == 4300) << coins;
        }
        if (saved_level) {
            EXPECT_EQ(store->GetInt("TotalUnlockLevels"), 2);
        }
        if (c.existing) {
            EXPECT_EQ(store->GetString("Notes").size(), 9000u);
        }
        // A write that did not reach the file was said.
        if (!(saved_coins && saved_level)) {
            EXPECT_TRUE(said) << "a write was lost without a word";
        }
    }
    EXPECT_GT(points, 5);
    RecordProperty("fault_points", points);
    std::printf("%s: %d injected faults\n", c.name, points);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsFaultSweep, ::testing::ValuesIn(kSweeps),
                         [](const auto& info) { return std::string(info.param.name); });

// A store from a newer build is judged by its header: no log, no index beside it.
TEST(PrefsNewerStore, IsLeftWithoutSidecars) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.sqlite";
    SqlitePrefsStore::Open(file)->SetInt("TotalCoins", 4200);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    const std::string bytes = test::ReadBytes(file);

    test::LogCapture log;
    EXPECT_EQ(SqlitePrefsStore::Open(file), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("newer version of the game (layout version 2, this build reads 1)"),
              std::string::npos)
        << log.lines()[0];
    for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(file.string() + suffix)) << suffix;
    EXPECT_TRUE(test::ReadBytes(file) == bytes);
}

}  // namespace
}  // namespace ym
