// A healthy store that cannot be used right now (full disk, I/O error, a lock,
// permissions, a read-only directory, a stray journal, a newer layout) is never
// moved aside: what can be read is loaded, one line says why progress is not
// saved, and the next run finds every entry where it was.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "engine/prefs/sqlite_prefs_store.h"
#include "fault_vfs.h"
#include "prefs_test_support.h"

namespace ym {
namespace {

namespace fs = std::filesystem;

// The tests search for this text inside the log line, so rewording the store's message means
// changing it here as well.
constexpr const char* kNotSaved = "progress will not be saved this run";

// The short busy timeout keeps the locked case from stalling the test. The zero retry interval
// lets tests expect the first Set after the trouble ends to write whatever was held.
SqlitePrefsOptions Quick() {
    SqlitePrefsOptions o;
    o.busy_timeout_ms = 10;
    o.retry_interval_ms = 0;
    return o;
}

// A closed store holding the player's progress.
void WriteProgress(const fs::path& file) {
    auto store = SqlitePrefsStore::Open(file);
    // A fatal assertion leaves only this helper, not the test that called it. The store closes at
    // the end of the function, so callers find a file nobody holds open.
    ASSERT_NE(store, nullptr);
    store->SetInt("TotalCoins", 4200);
    store->SetInt("TotalUnlockLevels", 7);
    store->SetString("YouTubeLink", "https://video.example/@yard");
}

// The values mirror WriteProgress and must change together with it.
void ExpectProgress(const PrefsStore& store) {
    EXPECT_EQ(store.GetInt("TotalCoins"), 4200);
    EXPECT_EQ(store.GetInt("TotalUnlockLevels"), 7);
    EXPECT_EQ(store.GetString("YouTubeLink"), "https://video.example/@yard");
}

// Recognises a moved store by "damaged" in its file name, and looks only at the directory's direct
// entries, so pass the directory that holds the store.
bool AnythingMovedAside(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("damaged") != std::string::npos) return true;
    return false;
}

// The next ordinary run, once the trouble is gone, finds every entry.
void ExpectNextRunFindsProgress(const fs::path& file) {
    // Capturing starts before Open so that anything said while opening counts against the expected
    // silence.
    test::LogCapture log;
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    ExpectProgress(*store);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

struct KeptCase {
    // Becomes the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Sets the trouble up on a written store; returns what undoes it.
    std::function<std::function<void()>(const fs::path& file, test::FaultVfs& vfs)> make;
    // Also picks the path through the test: a store that loads is written to again within the run,
    // while a refused one is checked by a later ordinary run.
    bool loads;          // the progress is read and playable
    const char* reason;  // part of the one log line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeptCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

const KeptCase kKeptCases[] = {
    {"DiskFullAtOpen",
     [](const fs::path&, test::FaultVfs& vfs) {
         vfs.faults.write = SQLITE_FULL;
         vfs.faults.open_new = SQLITE_FULL;
         // The undo refers to vfs rather than copying it, so it must be called while the test's
         // FaultVfs is still alive.
         return std::function<void()>([&vfs] { vfs.faults = {}; });
     },
     true, "cannot be written"},
    {"ReadErrorAtOpen",
     [](const fs::path&, test::FaultVfs& vfs) {
         // The expected reason is SQLite's own message for the SQLITE_IOERR family.
         vfs.faults.read = SQLITE_IOERR_READ;
         return std::function<void()>([&vfs] { vfs.faults = {}; });
     },
     false, "disk I/O error"},
    {"LockedByAnotherProcess",
     [](const fs::path& file, test::FaultVfs&) {
         // A second connection in this same process plays the part of the other process.
         sqlite3* other = nullptr;
         sqlite3_open(file.c_str(), &other);
         // On a database in WAL mode, BEGIN EXCLUSIVE alone still lets others read. Setting the
         // exclusive locking mode before the first access shuts readers out too, which this case
         // needs because it expects no store at all.
         EXPECT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                                nullptr),
                   SQLITE_OK);
         return std::function<void()>([other] {
             sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
             // In exclusive locking mode the commit does not give up the file lock; closing the
             // connection does.
             sqlite3_close(other);
         });
     },
     false, "locked by another process"},
    {"NewerLayout",
     [](const fs::path& file, test::FaultVfs&) {
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         // SQLite stores user_version in the database header without interpreting it, so the data
         // stays healthy and only the number tells the store that the layout is unknown to it.
         EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
         return std::function<void()>([file] {
             sqlite3* undo = nullptr;
             sqlite3_open(file.c_str(), &undo);
             // Without this the following ordinary run would meet layout 2 again and be refused,
             // although the entries are intact.
             sqlite3_exec(undo, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
             sqlite3_close(undo);
         });
     },
     false, "newer version of the game (layout version 2, this build reads 1)"},
    // The header reads, the table's page does not: the check cannot finish, which proves nothing.
    {"ReadErrorOfTheTableDuringTheCheck",
     [](const fs::path&, test::FaultVfs& vfs) {
         vfs.faults.read = SQLITE_IOERR_READ;
         // With 4096-byte pages, page 1 covers bytes 0 to 4095 and stays readable; page 2, the
         // table's, begins exactly where reads start to fail.
         vfs.faults.read_from = 4096;
         return std::function<void()>([&vfs] { vfs.faults = {}; });
     },
     false, "disk I/O error"},
    // The device's own read error (EIO), which reaches a statement as "malformed".
    {"DeviceReadErrorOfTheTableDuringTheCheck",
     [](const fs::path&, test::FaultVfs& vfs) {
         // The same bytes fail as in the row above, but another reason is expected: this error
         // looks like corruption to a statement, and the store must still tell it from real
         // damage.
         vfs.faults.read = SQLITE_IOERR_CORRUPTFS;
         vfs.faults.read_from = 4096;
         return std::function<void()>([&vfs] { vfs.faults = {}; });
     },
     false, "a read failed during the integrity check"},
    // Only the check reads a long value's overflow pages: it reports "unable to get the page".
    {"DeviceReadErrorOfALongValueDuringTheCheck",
     [](const fs::path& file, test::FaultVfs& vfs) {
         // 40000 bytes cannot fit in a 4096-byte page, so the value spills into about ten overflow
         // pages. The temporary store closes at the end of this statement, before the faults are
         // set.
         SqlitePrefsStore::Open(file)->SetString("Notes", std::string(40000, 'n'));
         vfs.faults.read = SQLITE_IOERR_CORRUPTFS;
         // Pages 1 and 2 (bytes 0 to 8191) stay readable, so the header and the table's page pass
         // and failure begins with page 3.
         vfs.faults.read_from = 2 * 4096;
         return std::function<void()>([&vfs] { vfs.faults = {}; });
     },
     false, "a read failed during the integrity check"},
    // The log's index cannot grow on a full disk: named as a full disk, read as the file lies.
    {"FullDiskStopsTheLogIndex",
     [](const fs::path&, test::FaultVfs& vfs) {
         vfs.faults.shm_map = SQLITE_IOERR_SHMSIZE;
         // The SQLite code says only that resizing the shared memory failed; this errno carries
         // the cause that the expected "(disk full)" names.
         vfs.faults.shm_errno = ENOSPC;
         return std::function<void()>([&vfs] { vfs.faults = {}; });
     },
     true, "cannot be written (disk full)"},
};

class PrefsKeptInPlace : public ::testing::TestWithParam<KeptCase> {
protected:
    // Must be declared before file_, whose initialiser uses it. GoogleTest builds a new fixture
    // for each case, so no case sees another's files.
    test::TempDir dir_;
    fs::path file_ = dir_ / "prefs.sqlite";
};

TEST_P(PrefsKeptInPlace, ReadsWhatItCanSaysWhyOnceAndMovesNothing) {
    const KeptCase& c = GetParam();
    // Runs before the FaultVfs exists, so the starting file is written without interference.
    WriteProgress(file_);
    std::function<void()> undo;
    std::string bytes_before;
    {
        // Open is not told of any VFS, so constructing this object is what puts the faults beneath
        // it. It is declared before the store and thus destroyed after it, so no open file
        // outlives its VFS.
        test::FaultVfs vfs;
        undo = c.make(file_, vfs);
        // Taken after make, because some cases alter the file themselves (the layout number, the
        // long value); only what Open does to it is being judged.
        bytes_before = test::ReadBytes(file_);
        test::LogCapture log;
        auto store = SqlitePrefsStore::Open(file_, Quick());
        // Fatal, because the next line indexes the first entry.
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find(kNotSaved), std::string::npos) << line;
        EXPECT_NE(line.find(file_.string()), std::string::npos) << line;
        EXPECT_EQ(store != nullptr, c.loads);
        if (store) {
            ExpectProgress(*store);
            store->SetInt("TotalCoins", 4300);  // held for the run, not written
            EXPECT_EQ(store->GetInt("TotalCoins"), 4300);
            EXPECT_FALSE(store->saving());
        }
        EXPECT_FALSE(AnythingMovedAside(dir_.path()));
        // Compared inside EXPECT_TRUE so that a failure prints the short message rather than two
        // binary files.
        EXPECT_TRUE(test::ReadBytes(file_) == bytes_before) << "the file changed";
        if (c.loads) {
            // Writing works again within the run: the held value is saved.
            undo();
            // A Set of an unrelated key is enough to bring the held TotalCoins to disk along with
            // it.
            store->SetInt("RateUs", 1);
            EXPECT_TRUE(store->saving());
            // Closed before reopening, so the next store can only know what reached the file.
            store.reset();
            auto again = SqlitePrefsStore::Open(file_);
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->GetInt("TotalCoins"), 4300);
            EXPECT_EQ(again->GetInt("RateUs"), 1);
            // The common ending expects 4200 coins, but this branch has just saved 4300, so it
            // must not fall through.
            return;
        }
        store.reset();
        undo();
    }
    // Outside the block the FaultVfs is gone, so this run uses default options on the plain file.
    ExpectNextRunFindsProgress(file_);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsKeptInPlace, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrefsKept, DiskFullDuringPlayIsSaidOnceAndTheHeldValuesAreSavedWhenSpaceReturns) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    WriteProgress(file);
    test::FaultVfs vfs;
    // Opened while no fault is set, so the store starts out writable and the failure arrives in
    // mid-play.
    auto store = SqlitePrefsStore::Open(file, Quick());
    ASSERT_NE(store, nullptr);
    {
        test::LogCapture log;
        vfs.faults.write = SQLITE_FULL;
        store->SetInt("TotalCoins", 5200);
        store->SetInt("CurrentLevel", 8);
        store->SetString("YouTubeLink", "changed");
        // Three failed writes must yield one line, not three.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("database or disk is full"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(kNotSaved), std::string::npos) << log.lines()[0];
        EXPECT_EQ(store->GetInt("TotalCoins"), 5200);
        // Three different keys were set since the disk filled, and each waits as one pending
        // entry.
        EXPECT_EQ(store->pending(), 3u);
    }
    // A fresh capture, so the recovery message is counted apart from the failure message.
    test::LogCapture log;
    vfs.faults = {};
    // This one Set retries the write and carries the three pending entries with it, which the
    // reopened store confirms below.
    store->SetInt("RateUs", 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("works again"), std::string::npos);
    store.reset();
    auto again = SqlitePrefsStore::Open(file);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInt("TotalCoins"), 5200);
    EXPECT_EQ(again->GetInt("CurrentLevel"), 8);
    EXPECT_EQ(again->GetString("YouTubeLink"), "changed");
    EXPECT_EQ(again->GetInt("RateUs"), 2);
    EXPECT_FALSE(AnythingMovedAside(dir.path()));
}

TEST(PrefsKept, GarbageJournalBesideAGoodFileIsNoDamage) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    WriteProgress(file);
    // The fixed seed gives the same 3000 bytes on every run. SQLite does not roll back from a
    // journal without a valid header, so the good file must open as if the journal were not there.
    std::mt19937 rng(11);
    std::string garbage(3000, '\0');
    for (auto& b : garbage) b = static_cast<char>(rng());
    test::WriteBytes(file.string() + "-journal", garbage);
    ExpectNextRunFindsProgress(file);
    EXPECT_FALSE(AnythingMovedAside(dir.path()));
}

TEST(PrefsKept, ADirectoryInThePlaceOfTheFileIsLeftAlone) {
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    fs::create_directory(file);
    // Content inside shows that the directory was not removed and recreated, which is_directory
    // alone could not tell.
    test::WriteBytes(file / "inside", "x");
    test::LogCapture log;
    EXPECT_EQ(SqlitePrefsStore::Open(file), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("a directory stands in its place"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(kNotSaved), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(test::ReadBytes(file / "inside"), "x");
    EXPECT_FALSE(AnythingMovedAside(dir.path()));
}

// Runs `body` in a child process without root's power over permission bits
// (as "nobody" when we are root); returns its report, or nullopt when the
// privileges cannot be dropped here.
std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    // The child works on a copy of the memory, so expectations failing there would be lost to the
    // parent; only the text sent through the pipe comes back.
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The group goes first, because a process that has given up user 0 may no longer change
        // its group. Exit code 3 tells the parent that the test cannot run here.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string report = body();
        if (write(fds[1], report.data(), report.size()) < 0) _exit(4);
        // Ends the child at once, without exit handlers or a second flush of buffers copied from
        // the parent. Returning instead would let both processes carry on with the test.
        _exit(0);
    }
    // Until the parent closes its own write end, read never reports end of file and the loop below
    // would hang.
    close(fds[1]);
    std::string report;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child blocked on a full pipe could never exit.
    waitpid(pid, &status, 0);
    // Exit code 4 is not a reason to skip: the report then comes back empty and fails the caller's
    // prefix check.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return std::nullopt;
    return report;
}

// What a run sees: "loaded <coins>" or "null", then the log lines.
std::string OpenReport(const fs::path& file) {
    // A read-only store with 4200 coins gives "loaded 4200 held", a line break, then the log line;
    // a refused one gives "null" and its line.
    test::LogCapture log;
    auto store = SqlitePrefsStore::Open(file, Quick());
    std::string report = store ? "loaded " + std::to_string(store->GetInt("TotalCoins")) : "null";
    if (store) {
        // Shows that a value which cannot be saved is still readable within the run.
        store->SetInt("TotalCoins", 1);
        report += store->GetInt("TotalCoins") == 1 ? " held" : " lost";
    }
    for (auto& l : log.lines()) report += "\n" + l;
    return report;
}

TEST(PrefsKept, ReadOnlyDataDirectoryLoadsTheProgressAndSavesNothing) {
    test::TempDir dir;
    const auto data = dir / "data";
    fs::create_directories(data);
    const auto file = data / "prefs.sqlite";
    WriteProgress(file);
    fs::permissions(dir.path(), fs::perms::all);  // the child may enter
    // Others may list and enter the directory but not create anything in it, so a child running as
    // "nobody" cannot add a journal or log beside the store.
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::group_read);
    const std::string bytes = test::ReadBytes(file);
    auto report = AsUnprivilegedUser([&] { return OpenReport(file); });
    if (!report) GTEST_SKIP() << "cannot drop privileges here";
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test.
    EXPECT_EQ(report->rfind("loaded 4200 held\n", 0), 0u) << *report;
    EXPECT_NE(report->find(kNotSaved), std::string::npos) << *report;
    EXPECT_NE(report->find("cannot be written"), std::string::npos) << *report;
    // OpenReport puts one line break before each log line, so a single break means a single
    // message.
    EXPECT_EQ(std::count(report->begin(), report->end(), '\n'), 1) << *report;
    EXPECT_TRUE(test::ReadBytes(file) == bytes);
    EXPECT_FALSE(AnythingMovedAside(data));
    // Finding 4200 here also proves that the 1 set by the child never reached the disk.
    ExpectNextRunFindsProgress(file);
}

TEST(PrefsKept, UnreadableFileIsLeftWhereItIs) {
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const auto file = dir / "prefs.sqlite";
    WriteProgress(file);
    // The directory is open to everybody, so only the file's own mode stops a child running as
    // "nobody". That child could still rename the file, which gives the check for moved files its
    // meaning.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    auto report = AsUnprivilegedUser([&] { return OpenReport(file); });
    if (!report) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(report->rfind("null\n", 0), 0u) << *report;
    EXPECT_NE(report->find(kNotSaved), std::string::npos) << *report;
    EXPECT_FALSE(AnythingMovedAside(dir.path()));
    ExpectNextRunFindsProgress(file);
}

// What a first open cut short leaves beside a missing or zero-byte store holds
// nothing: the store starts fresh, silently, and nothing is moved aside.
struct LeftoverCase {
    const char* name;
    // True puts an empty file where the store belongs; false leaves the store missing.
    bool zero_byte_store;
    const char* suffix;
    std::string bytes;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

// Most significant byte first, as SQLite's log and journal headers store integers: 4096 (0x1000)
// becomes 00 00 10 00. The braces build a string of exactly four characters, zero bytes included.
std::string Be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A log header: magic, format, page size, checkpoint, salts, checksums.
std::string LogHeader() {
    // Eight fields of four bytes make the full 32-byte header. No frame follows, so there is
    // nothing to replay.
    return Be32(0x377f0682) + Be32(3007000) + Be32(4096) + Be32(0) + Be32(0x1234) + Be32(0x5678) + Be32(1) + Be32(2);
}

// A journal header: magic (zero until it is synced), record count, nonce, initial pages, sector, page size.
std::string JournalHeader(bool magic, uint32_t initial_pages) {
    std::string m = magic ? std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) : std::string(8, '\0');
    std::string h = m + Be32(0) + Be32(0xabcdef) + Be32(initial_pages) + Be32(512) + Be32(4096);
    // The fields take 8 + 5 * 4 = 28 bytes, and 484 zeros fill the 512-byte sector that the header
    // itself declares. The record count is zero, so no page follows to be rolled back.
    return h + std::string(512 - h.size(), '\0');
}

const LeftoverCase kLeftovers[] = {
    {"LogHeaderNoStore", false, "-wal", LogHeader()},
    {"LogHeaderZeroByteStore", true, "-wal", LogHeader()},
    {"UnsyncedJournalZeroByteStore", true, "-journal", JournalHeader(false, 0)},
    {"JournalOfAnEmptyDatabaseNoStore", false, "-journal", JournalHeader(true, 0)},
};

class PrefsFirstOpenLeftover : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(PrefsFirstOpenLeftover, IsNoDamage) {
    const LeftoverCase& c = GetParam();
    test::TempDir dir;
    const auto file = dir / "prefs.sqlite";
    if (c.zero_byte_store) test::WriteBytes(file, "");
    test::WriteBytes(file.string() + c.suffix, c.bytes);
    // Spans both opens, so the second one has to be silent too.
    test::LogCapture log;
    {
        auto store = SqlitePrefsStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_TRUE(store->Entries().empty());
        // Shows that the fresh store can be written, and the reopening below that the leftover
        // does not undo that write.
        store->SetInt("CurrentLevel", 1);
    }
    auto store = SqlitePrefsStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("CurrentLevel"), 1);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    EXPECT_FALSE(AnythingMovedAside(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsFirstOpenLeftover, ::testing::ValuesIn(kLeftovers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ym
