// A file that is not a usable store is moved aside, never lost, and play goes
// on with a fresh store at the same path.
#include <gtest/gtest.h>

#include <ostream>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>

#include "engine/prefs/sqlite_prefs_store.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

namespace fs = std::filesystem;

// SQLite forms these names by adding the suffix to the whole file name: the write-ahead log, the
// log's shared-memory index and the rollback journal. A store is moved whole only if those present
// go with it.
constexpr std::string_view kSidecars[] = {"-wal", "-shm", "-journal"};

// The C++ standard fixes the mt19937 sequence, so a seed gives the same bytes in every run and a
// failing case can be repeated. Callers pass different seeds to get different contents.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    return bytes;
}

// Runs SQL on a file the way another program would. With `keep_log` the
// database is left with its write-ahead log full and unmerged.
void RunSql(const fs::path& file, const std::string& sql, bool keep_log = false) {
    sqlite3* db = nullptr;
    // A fatal assertion here only leaves RunSql, so the caller runs on; the test checks
    // HasFailure() once the damage is made.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    // The last connection to close normally merges the log into the database and deletes the log
    // and its index. This switch leaves both on disk, as a program that died would.
    if (keep_log) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
}

// A closed store spread over many pages.
void WriteStore(const fs::path& file) {
    // The store is closed when this function returns, so callers can cut or overwrite the file
    // with no connection open on it.
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 300; ++i) {
        // 300 values of 200 bytes make 60000 bytes, well over the 24576 that the CorruptedPage
        // case needs. The letter goes round the alphabet: key 0 and key 26 both hold 'a'.
        store->SetString("Key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
}

void Truncate(const fs::path& file, uintmax_t size) { fs::resize_file(file, size); }

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// `make` gets a path where nothing exists yet and must leave at least one file there or beside it.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamageCases[] = {
    {"TruncatedStore",
     [](const fs::path& f) {
         WriteStore(f);
         Truncate(f, fs::file_size(f) / 2);
     }},
    {"TruncatedInsideHeader",
     [](const fs::path& f) {
         WriteStore(f);
         // An SQLite header is 100 bytes long, so the file keeps its opening signature but not the
         // whole header.
         Truncate(f, 60);
     }},
    {"CorruptedPage",
     [](const fs::path& f) {
         WriteStore(f);
         std::string bytes = test::ReadBytes(f);
         ASSERT_GT(bytes.size(), 6u * 4096);
         // Overwrites bytes 20480 to 24575. The header and everything before the block stay good,
         // so reading the start of the file does not show the damage. The size check above keeps
         // the block inside the file, so its length does not change.
         bytes.replace(5 * 4096, 4096, RandomBytes(4096, 7));
         test::WriteBytes(f, bytes);
     }},
    {"RandomBytes", [](const fs::path& f) { test::WriteBytes(f, RandomBytes(8192, 1)); }},
    {"RandomBytesWithSidecars",
     [](const fs::path& f) {
         test::WriteBytes(f, RandomBytes(8192, 2));
         test::WriteBytes(f.string() + "-wal", RandomBytes(5000, 3));
         test::WriteBytes(f.string() + "-shm", RandomBytes(32768, 4));
     }},
    {"TextFile", [](const fs::path& f) { test::WriteBytes(f, "TotalCoins=1000\n"); }},
    {"OtherProgramsDatabase",
     [](const fs::path& f) {
         RunSql(f, "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT);"
                   "INSERT INTO users (name) VALUES ('ada'), ('bob');");
     }},
    {"OtherProgramsDatabaseWithUnmergedLog",
     [](const fs::path& f) {
         // The table and its row are still in the log when the connection closes. Moving the main
         // file without its "-wal" would lose them.
         RunSql(f, "PRAGMA journal_mode = WAL; CREATE TABLE notes (body TEXT);"
                   "INSERT INTO notes VALUES ('only in the log');",
                /*keep_log=*/true);
         ASSERT_GT(fs::file_size(f.string() + "-wal"), 0u);
     }},
    {"OtherProgramsDatabaseWithLogButNoIndex",
     [](const fs::path& f) {
         RunSql(f, "PRAGMA journal_mode = WAL; CREATE TABLE notes (body TEXT);"
                   "INSERT INTO notes VALUES ('only in the log');",
                /*keep_log=*/true);
         // A reader of this database first has to rebuild the index from the log.
         fs::remove(f.string() + "-shm");
     }},
    {"OtherProgramsTableNamedPrefs",
     [](const fs::path& f) {
         // The table has the store's own name but not its columns, so finding a table called prefs
         // proves nothing about who wrote the file.
         RunSql(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
                   "INSERT INTO prefs VALUES ('TotalCoins', 5);");
     }},
    {"OtherProgramsEmptyDatabaseWithItsMark",
     [](const fs::path& f) { RunSql(f, "PRAGMA application_id = 1234; PRAGMA user_version = 1;"); }},
    {"OlderLayoutVersion",
     [](const fs::path& f) {
         WriteStore(f);
         RunSql(f, "PRAGMA user_version = 0;");
     }},
    {"ForeignTriggerAdded",
     [](const fs::path& f) {
         WriteStore(f);
         // Table and rows are intact, but the first insert would empty the table.
         RunSql(f, "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
     }},
    {"ColumnRenamed",
     [](const fs::path& f) {
         WriteStore(f);
         // The rows are all still there, yet SQL that names text_value no longer runs.
         RunSql(f, "ALTER TABLE prefs RENAME COLUMN text_value TO text;");
     }},
    {"TableDropped",
     [](const fs::path& f) {
         WriteStore(f);
         RunSql(f, "DROP TABLE prefs;");
     }},
    // Passes the quick check; a write would add a second entry for the key and
    // the next run would read the old one.
    {"KeysOutOfOrder",
     [](const fs::path& f) {
         {
             // The inner block closes the store, so the bytes read next are those of a finished
             // file.
             auto store = SqlitePrefsStore::Open(f);
             ASSERT_NE(store, nullptr);
             for (const char* key : {"KeyAAA", "KeyBBB", "KeyCCC"}) store->SetInt(key, 1);
         }
         std::string bytes = test::ReadBytes(f);
         const size_t at = bytes.find("KeyAAA");
         ASSERT_NE(at, std::string::npos);
         // The key must occur once in the file; a second copy, in an index for instance, would
         // keep the old spelling and make this a different kind of damage.
         ASSERT_EQ(bytes.find("KeyAAA", at + 1), std::string::npos);
         // The new key has the same length, so no record size or offset changes. The stored order
         // becomes ZZZ, BBB, CCC: a search for KeyZZZ goes past KeyCCC and misses the entry at the
         // front.
         bytes.replace(at, 6, "KeyZZZ");
         test::WriteBytes(f, bytes);
     }},
    {"LeftoverLogWithoutStore",
     [](const fs::path& f) { test::WriteBytes(f.string() + "-wal", RandomBytes(4096, 5)); }},
};

class PrefsDamagedFile : public ::testing::TestWithParam<DamageCase> {
protected:
    // The file and sidecars as they were before opening, by suffix.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        // The main file goes under the empty suffix, so moved name plus suffix gives the copy's
        // path for it and for the sidecars alike. With only a leftover log, the map holds just
        // "-wal".
        if (fs::exists(file_)) files[""] = test::ReadBytes(file_);
        for (auto suffix : kSidecars) {
            const fs::path p = file_.string() + std::string(suffix);
            if (fs::exists(p)) files[std::string(suffix)] = test::ReadBytes(p);
        }
        return files;
    }

    // Names of moved-aside files, sidecar suffixes stripped.
    std::set<fs::path> MovedBases() const {
        std::set<fs::path> bases;
        for (const auto& entry : fs::directory_iterator(dir_.path())) {
            std::string name = entry.path().filename().string();
            if (name.rfind("prefs.sqlite.damaged-", 0) != 0) continue;
            for (auto suffix : kSidecars) {
                // A database moved with its log and index gives three names but one base, and the
                // set keeps it once.
                if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
            }
            bases.insert(dir_ / name);
        }
        return bases;
    }

    // Must stay above file_: members are initialised in the order they are declared, and file_ is
    // built from this directory.
    test::TempDir dir_;
    fs::path file_ = dir_ / "prefs.sqlite";
};

TEST_P(PrefsDamagedFile, IsMovedAsideWithItsBytesAndAFreshStoreTakesOver) {
    GetParam().make(file_);
    // An assertion that fails inside `make` only ends the lambda, so the test has to stop here
    // itself.
    ASSERT_FALSE(HasFailure());
    // Taken before opening, since opening moves these files away.
    const auto before = Snapshot();
    ASSERT_FALSE(before.empty());

    test::LogCapture log;
    auto store = SqlitePrefsStore::Open(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->Entries().empty());

    const auto bases = MovedBases();
    ASSERT_EQ(bases.size(), 1u);
    const fs::path moved = *bases.begin();
    EXPECT_TRUE(std::regex_match(moved.filename().string(),
                                 std::regex(R"(prefs\.sqlite\.damaged-\d{8}-\d{6})")))
        << moved;
    for (const auto& [suffix, bytes] : before) {
        const fs::path copy = moved.string() + suffix;
        // Each file must sit beside the moved database under its old suffix, or SQLite would not
        // find the log that belongs to it.
        ASSERT_TRUE(fs::exists(copy)) << copy;
        // The log's index holds no data; any reader of the log may rebuild it.
        if (suffix == "-shm") continue;
        EXPECT_TRUE(test::ReadBytes(copy) == bytes) << copy << " changed";
    }

    ASSERT_EQ(log.lines().size(), 1u);
    const std::string& line = log.lines()[0];
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line: " << line;
    EXPECT_NE(line.find("\"" + file_.string() + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"" + moved.string() + "\""), std::string::npos) << line;

    store->SetInt("TotalCoins", 1000);
    // The old store has to close first. Assigning straight from Open would open the file a second
    // time while this store still has it.
    store.reset();
    // Drops the line about the move, so the check below sees only what the second opening says.
    log.clear();
    store = SqlitePrefsStore::Open(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("TotalCoins"), 1000);
    EXPECT_TRUE(log.lines().empty());
    // Still one copy: the fresh store was accepted as healthy and not moved aside in its turn.
    EXPECT_EQ(MovedBases().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsDamagedFile, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing to keep in an empty file (a crash while the store was being created
// leaves one): it is used in place, not reported.
TEST(PrefsFreshFile, ZeroByteOrMissingFileBecomesAFreshStoreSilently) {
    for (bool zero_bytes : {false, true}) {
        SCOPED_TRACE(zero_bytes ? "zero bytes" : "missing");
        test::TempDir dir;
        const auto file = dir / "prefs.sqlite";
        if (zero_bytes) test::WriteBytes(file, "");
        // Covers both openings, the one that creates the store and the one that reads it back.
        test::LogCapture log;
        {
            auto store = SqlitePrefsStore::Open(file);
            ASSERT_NE(store, nullptr);
            EXPECT_TRUE(store->Entries().empty());
            store->SetInt("CurrentLevel", 1);
        }
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("CurrentLevel"), 1);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
        }
    }
}

TEST(PrefsFreshFile, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    std::set<std::string> originals;
    for (unsigned i = 0; i < 3; ++i) {
        // Seeds 100, 101 and 102 give three different contents, so a lost copy cannot hide behind
        // an equal one.
        const std::string bytes = RandomBytes(4096, 100 + i);
        originals.insert(bytes);
        test::WriteBytes(file, bytes);  // replaces the fresh store of the round before
        // A log left by the last round's store must not be paired with the new bytes. Removing a
        // file that does not exist is no error.
        for (auto suffix : kSidecars) fs::remove(file.string() + std::string(suffix));
        test::LogCapture log;
        // The returned store is a temporary and closes with this statement, before the next round
        // writes to the path.
        ASSERT_NE(SqlitePrefsStore::Open(file), nullptr);
    }
    std::set<std::string> moved;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        // Only the prefix is matched, so a copy may carry any ending that keeps its name apart
        // from the others.
        if (entry.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0) {
            moved.insert(test::ReadBytes(entry.path()));
        }
    }
    // Compares contents, not names: an overwritten copy would leave fewer than three entries, and
    // a changed one would not match.
    EXPECT_EQ(moved, originals);
}

}  // namespace
}  // namespace ym
