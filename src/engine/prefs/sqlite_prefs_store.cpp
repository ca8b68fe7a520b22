#include "engine/prefs/sqlite_prefs_store.h"

#include "engine/prefs/browser_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/debug.h"

namespace ym {

namespace detail {
void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
}  // namespace detail

namespace {

namespace fs = std::filesystem;
using detail::SqliteDb;
using detail::SqliteStmt;

// Compared verbatim on open: this text is how the layout is recognised.
constexpr std::string_view kCreateTable =
    "CREATE TABLE prefs ("
    "key TEXT NOT NULL PRIMARY KEY, "
    "int_value INTEGER CHECK (int_value IS NULL OR (typeof(int_value) = 'integer' "
    "AND int_value BETWEEN -2147483648 AND 2147483647)), "
    "text_value TEXT CHECK (text_value IS NULL OR typeof(text_value) = 'text'), "
    "CHECK ((int_value IS NULL) <> (text_value IS NULL))"
    ") WITHOUT ROWID";

// REPLACE drops whatever the key held before, of either type.
constexpr const char* kSetIntSql =
    "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, ?2, NULL)";
constexpr const char* kSetStringSql =
    "INSERT OR REPLACE INTO prefs (key, int_value, text_value) VALUES (?1, NULL, ?2)";

constexpr std::array<std::string_view, 3> kSidecars = {"-wal", "-shm", "-journal"};

using Row = detail::PrefsRow;

enum class State {
    Missing,      // no file
    Empty,        // a database without any content: nothing to keep, initialise in place
    Valid,
    Damaged,      // proven not a store of ours: moved aside
    Newer,        // ours, from a newer build: left untouched
    Unavailable,  // cannot be read now (I/O, full disk, permissions, lock): left where it is
};

struct Inspection {
    State state = State::Missing;
    std::string reason;
    std::vector<Row> rows;
    bool busy = false;  // locked by another process: wait, never work around it
    // Entries no build of ours writes, each "\"key\" (why)": read as absent.
    std::vector<std::string> bad_entries{};
};

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

std::string Quoted(const fs::path& path) {
    // Appended piecewise: g++ 12 warns falsely (-Wrestrict) on "\"" + std::string.
    std::string out(1, '"');
    out += path.string();
    out += '"';
    return out;
}

// SQLite's messages and integrity reports may span lines; a log line may not.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string ErrorText(sqlite3* db, int rc) {
    // SQLite names a full disk only where a write of the file itself meets it;
    // growing the log's index there is "disk I/O error", the cause is in errno.
    if (db && (rc & 0xff) == SQLITE_IOERR) {
        const int cause = sqlite3_system_errno(db);
        if (cause == ENOSPC || cause == EDQUOT) return "disk full";
    }
    return OneLine(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only these prove the bytes wrong; every other failure may pass.
bool ProvesDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

SqliteStmt Prepare(sqlite3* db, const char* sql, int& rc, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    return SqliteStmt(raw);
}

int Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// First column of the first row as text; empty when there is no row.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    int rc = SQLITE_OK;
    SqliteStmt stmt = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    out = rc == SQLITE_ROW ? ColumnText(stmt.get(), 0) : std::string();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct CheckResult {
    int rc = SQLITE_OK;   // the check itself failed to run to its end
    std::string error;     // and why
    std::string findings;  // "ok" when nothing is wrong; at most a few, on one line
};

// The integrity check. Values that break the table's CHECK rules are left to
// the reading of the rows, which drops just those entries.
CheckResult QueryCheck(sqlite3* db) {
    CheckResult out;
    Exec(db, "PRAGMA ignore_check_constraints = 1");
    {
        SqliteStmt stmt = Prepare(db, "PRAGMA quick_check(5)", out.rc);
        if (out.rc == SQLITE_OK) {
            while ((out.rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
                if (!out.findings.empty()) out.findings += "; ";
                out.findings += OneLine(ColumnText(stmt.get(), 0));
            }
            if (out.rc == SQLITE_DONE) out.rc = SQLITE_OK;
        }
        if (out.rc != SQLITE_OK) out.error = ErrorText(db, out.rc);
    }
    Exec(db, "PRAGMA ignore_check_constraints = 0");
    return out;
}

int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    int rc = SQLITE_OK;
    SqliteStmt stmt = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    out = rc == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// `error`: the failure's text when the connection has moved on since.
Inspection Failed(sqlite3* db, int rc, std::string error = {}) {
    Inspection out;
    out.reason = error.empty() ? ErrorText(db, rc) : std::move(error);
    if (ProvesDamage(rc)) {
        out.state = State::Damaged;
    } else {
        out.state = State::Unavailable;
        out.busy = IsBusy(rc);
        if (out.busy) out.reason = "locked by another process: " + out.reason;
    }
    return out;
}

Inspection Damaged(std::string reason) { return {State::Damaged, std::move(reason), {}, false}; }

// A key as a log line may quote it: one line, and not too long to read.
std::string KeyText(std::string key) {
    constexpr size_t kMax = 64;
    key = OneLine(std::move(key));
    if (key.size() > kMax) key = key.substr(0, kMax) + "... (" + std::to_string(key.size()) + " bytes)";
    return "\"" + key + "\"";
}

// Why a row's value is none that we write; empty when it is one.
std::string BadValue(sqlite3_stmt* row) {
    const int int_type = sqlite3_column_type(row, 1);
    const int text_type = sqlite3_column_type(row, 2);
    if (int_type == SQLITE_INTEGER && text_type == SQLITE_NULL) {
        const int64_t value = sqlite3_column_int64(row, 1);
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
            return "an integer beyond 32 bits";
        return {};
    }
    if (int_type == SQLITE_NULL && text_type == SQLITE_TEXT) return {};
    const int type = int_type != SQLITE_NULL ? int_type : text_type;
    if (int_type != SQLITE_NULL && text_type != SQLITE_NULL) return "two values";
    if (type == SQLITE_FLOAT) return "a real number";
    if (type == SQLITE_BLOB) return "a blob";
    if (type == SQLITE_NULL) return "no value";
    return "a value in the wrong column";
}

// The rows in key order. The table is its key's b-tree, so a scan reads the
// keys as they lie: a key not above the one before means the tree is out of
// order, which the quick check does not see and on which a write would add a
// second entry for a key. That is damage. A single entry with a value of the
// wrong kind is not: it is left out and named.
Inspection LoadRows(sqlite3* db) {
    int rc = SQLITE_OK;
    SqliteStmt stmt = Prepare(db, "SELECT key, int_value, text_value FROM prefs ORDER BY key", rc);
    if (rc != SQLITE_OK) return Failed(db, rc);
    Inspection found{State::Valid, {}, {}};
    std::optional<std::string> previous;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = stmt.get();
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            found.bad_entries.push_back("an entry without a text key");
            continue;
        }
        std::string key = ColumnText(row, 0);
        if (previous && !(*previous < key)) return Damaged("entry " + KeyText(key) + " is out of key order");
        previous = key;
        if (std::string why = BadValue(row); !why.empty()) {
            found.bad_entries.push_back(KeyText(key) + " (" + why + ")");
        } else if (sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
            found.rows.push_back({std::move(key), static_cast<int32_t>(sqlite3_column_int64(row, 1))});
        } else {
            found.rows.push_back({std::move(key), ColumnText(row, 2)});
        }
    }
    if (rc != SQLITE_DONE) return Failed(db, rc);
    return found;
}

// Reads every page of the database file through SQLite's own file layer,
// as the check does; false, with why, where a read fails. A read error of the
// device (EIO) reaches a statement as "malformed": only where every byte can
// be read does such a finding prove the bytes wrong. Through the VFS, not a
// plain open and close: closing a descriptor of the file would drop the locks
// this process holds on it through its connections; the VFS keeps them.
bool ReadsToTheEnd(sqlite3* db, std::string& why) {
    const char* name = sqlite3_db_filename(db, "main");
    if (!name || !*name) return true;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // A file name laid out as SQLite hands it to a VFS: zero bytes around it.
    std::string path(4, '\0');
    path += name;
    path.append(4, '\0');
    std::vector<sqlite3_int64> space(static_cast<size_t>(vfs->szOsFile) / sizeof(sqlite3_int64) + 1);
    auto* file = reinterpret_cast<sqlite3_file*>(space.data());
    int flags = 0;
    int rc = vfs->xOpen(vfs, path.c_str() + 4, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
    if (rc != SQLITE_OK) {
        if (file->pMethods) file->pMethods->xClose(file);
        why = sqlite3_errstr(rc);
        return false;
    }
    sqlite3_int64 size = 0;
    rc = file->pMethods->xFileSize(file, &size);
    std::vector<char> page(4096);
    for (sqlite3_int64 at = 0; rc == SQLITE_OK && at < size; at += static_cast<sqlite3_int64>(page.size())) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(size - at, static_cast<sqlite3_int64>(page.size())));
        rc = file->pMethods->xRead(file, page.data(), n, at);
        if (rc != SQLITE_OK) why = "reading at byte " + std::to_string(at) + ": " + sqlite3_errstr(rc);
    }
    file->pMethods->xClose(file);
    if (rc != SQLITE_OK && why.empty()) why = sqlite3_errstr(rc);
    return rc == SQLITE_OK;
}

Inspection InspectChecks(sqlite3* db);

// Our checks over an open connection, which changes nothing. Damage is proven
// only by a check that read the whole file: where a read fails now, the file
// cannot be used now; where every byte reads, a second check tells a read
// that failed once (a page the first check could not get) from bytes that are wrong.
Inspection InspectDb(sqlite3* db) {
    Inspection found = InspectChecks(db);
    if (found.state != State::Damaged) return found;
    std::string why;
    if (!ReadsToTheEnd(db, why))
        return {State::Unavailable, "a read failed during the integrity check (" + why + ")", {}, false};
    Inspection again = InspectChecks(db);
    return again.state == State::Damaged ? found : again;
}

Inspection InspectChecks(sqlite3* db) {
    // The first statement reads the header: a file that is no database fails here.
    const CheckResult check = QueryCheck(db);
    if (check.rc != SQLITE_OK) return Failed(db, check.rc, check.error);
    if (check.findings != "ok") return Damaged("integrity check: " + check.findings);
    int rc = SQLITE_OK;

    int64_t app_id = 0;
    int64_t version = 0;
    int64_t objects = 0;
    if ((rc = QueryInt(db, "PRAGMA application_id", app_id)) != SQLITE_OK ||
        (rc = QueryInt(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
        return Failed(db, rc);
    }
    if (objects == 0 && app_id == 0 && version == 0) return {State::Empty, {}, {}, false};
    if (app_id != SqlitePrefsStore::kApplicationId) {
        char text[64];
        std::snprintf(text, sizeof text, "application_id 0x%08llX is not ours",
                      static_cast<unsigned long long>(app_id) & 0xFFFFFFFFull);
        return Damaged(text);
    }
    if (version > SqlitePrefsStore::kSchemaVersion) {
        return {State::Newer,
                "layout version " + std::to_string(version) + ", this build reads " +
                    std::to_string(SqlitePrefsStore::kSchemaVersion),
                {},
                false};
    }
    if (version != SqlitePrefsStore::kSchemaVersion) {
        return Damaged("layout version " + std::to_string(version) + ", expected " +
                       std::to_string(SqlitePrefsStore::kSchemaVersion));
    }
    std::string table_sql;
    constexpr const char* kTableSql =
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";
    if ((rc = QueryText(db, kTableSql, table_sql)) != SQLITE_OK) return Failed(db, rc);
    // Exactly our one table: no other tables, indexes, views or triggers.
    if (objects != 1 || table_sql != kCreateTable) return Damaged("unexpected table layout");
    return LoadRows(db);
}

SqliteDb OpenConnection(const std::string& name, int flags, int busy_timeout_ms, int& rc) {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    SqliteDb db(raw);
    if (db) {
        sqlite3_extended_result_codes(db.get(), 1);
        sqlite3_busy_timeout(db.get(), busy_timeout_ms);
    }
    return db;
}

// "file:" URI of a path, for the immutable read.
std::string FileUri(const fs::path& file) {
    std::string out = "file:";
    for (unsigned char c : fs::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Big-endian 32-bit number at `offset` of the file's header.
uint32_t HeaderWord(const std::string& header, size_t offset) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(header[offset + i]);
    return v;
}

std::string ReadPrefix(const fs::path& file, size_t size) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// Whether SQLite may write to the file to make it readable: it is ours, or it
// has no schema yet (a store whose creation was cut short).
bool MayRecover(const fs::path& file) {
    const std::string header = ReadPrefix(file, 100);
    if (header.size() < 100 || header.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) return false;
    const uint32_t schema_cookie = HeaderWord(header, 40);
    const uint32_t user_version = HeaderWord(header, 60);
    const uint32_t app_id = HeaderWord(header, 68);
    return app_id == static_cast<uint32_t>(SqlitePrefsStore::kApplicationId) ||
           (app_id == 0 && user_version == 0 && schema_cookie == 0);
}

// A store of ours from a newer build, told by its header alone: opening it,
// even to read, would create its log and the log's index beside it. Without a
// log the header holds the layout version as last committed.
std::optional<Inspection> NewerByHeader(const fs::path& file) {
    if (Exists(WithSuffix(file, "-wal"))) return std::nullopt;
    const std::string header = ReadPrefix(file, 100);
    if (header.size() < 100 || header.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0) return std::nullopt;
    const uint32_t user_version = HeaderWord(header, 60);
    const uint32_t app_id = HeaderWord(header, 68);
    if (app_id != static_cast<uint32_t>(SqlitePrefsStore::kApplicationId) ||
        static_cast<int32_t>(user_version) <= SqlitePrefsStore::kSchemaVersion)
        return std::nullopt;
    return Inspection{State::Newer,
                      "layout version " + std::to_string(static_cast<int32_t>(user_version)) + ", this build reads " +
                          std::to_string(SqlitePrefsStore::kSchemaVersion),
                      {},
                      false};
}

// Whether a sidecar beside an absent or zero-byte store may hold anything: a
// log with a whole frame, a rollback journal of a database that had pages, or
// bytes that are no log or journal at all. What a first open leaves when it is
// cut short (a log header, a journal header with its magic still zero or of a
// database of no pages) holds nothing.
bool LogMayHoldData(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(WithSuffix(file, "-wal"), ec);
    if (ec || size <= 32) return false;
    const std::string header = ReadPrefix(WithSuffix(file, "-wal"), 32);
    const uint32_t magic = HeaderWord(header, 0);
    const uint32_t page_size = HeaderWord(header, 8);
    const bool is_log = (magic == 0x377f0682 || magic == 0x377f0683) && page_size >= 512 && page_size <= 65536 &&
                        (page_size & (page_size - 1)) == 0;
    return !is_log || size >= 32 + 24 + static_cast<uintmax_t>(page_size);
}

bool JournalMayHoldData(const fs::path& file) {
    static const std::string kMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const std::string header = ReadPrefix(WithSuffix(file, "-journal"), 28);
    if (header.empty()) return false;
    if (header.size() >= 8 && header.compare(0, 8, std::string(8, '\0')) == 0) return false;  // not yet valid
    if (header.size() < 28 || header.compare(0, 8, kMagic) != 0) return true;  // not a journal: keep it
    return HeaderWord(header, 16) != 0;  // the database's size in pages when the transaction began
}

// Reads the file without changing it: a read-only connection never checkpoints,
// truncates or rolls back, so a file that turns out not to be ours keeps its
// bytes, and so does its log. Only the log's index (-shm), which holds no data
// and which every reader may rebuild, can be rewritten.
Inspection Inspect(const fs::path& file, int busy_timeout_ms) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) {
        if (fs::is_symlink(fs::symlink_status(file, ec))) return {State::Unavailable, "a link to nothing", {}, false};
        return {};
    }
    if (ec) return {State::Unavailable, OneLine(ec.message()), {}, false};
    if (fs::is_directory(status)) return {State::Unavailable, "a directory stands in its place", {}, false};
    if (!fs::is_regular_file(status)) return {State::Unavailable, "not a regular file", {}, false};
    if (fs::file_size(file, ec) == 0 && !ec) return {State::Empty, {}, {}, false};
    if (auto newer = NewerByHeader(file)) return std::move(*newer);

    int rc = SQLITE_OK;
    SqliteDb db = OpenConnection(file.string(), SQLITE_OPEN_READONLY, busy_timeout_ms, rc);
    if (rc != SQLITE_OK) return Failed(db.get(), rc);
    return InspectDb(db.get());
}

// The same checks without the log and the journal, for a file that cannot be
// written to recover them (a read-only directory) and whose sidecars hold nothing.
Inspection InspectImmutable(const fs::path& file, int busy_timeout_ms) {
    int rc = SQLITE_OK;
    SqliteDb db = OpenConnection(FileUri(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                 busy_timeout_ms, rc);
    if (rc != SQLITE_OK) return Failed(db.get(), rc);
    return InspectDb(db.get());
}

std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames the file and its sidecars to "<file>.damaged-<time>" (plus "-2", "-3"
// when that name is taken). Nothing is ever deleted or overwritten.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".damaged-" + Timestamp();
    auto taken = [](const fs::path& target) {
        if (Exists(target)) return true;
        for (auto suffix : kSidecars) {
            if (Exists(WithSuffix(target, suffix))) return true;
        }
        return false;
    };
    fs::path target = base;
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

    std::error_code ec;
    if (Exists(file)) {
        fs::rename(file, target, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
    }
    for (auto suffix : kSidecars) {
        const fs::path from = WithSuffix(file, suffix);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(target, suffix), ec);
        if (ec) {
            error = "moved the file to " + Quoted(target) + " but not its sidecar " + Quoted(from) +
                    ": " + ec.message();
            return std::nullopt;
        }
    }
    return target;
}

SqliteDb OpenReadWrite(const fs::path& file, bool create, const SqlitePrefsOptions& options,
                       std::string& error) {
    int rc = SQLITE_OK;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    SqliteDb db = OpenConnection(file.string(), flags, options.busy_timeout_ms, rc);
    if (rc != SQLITE_OK) {
        error = ErrorText(db.get(), rc);
        return nullptr;
    }
    // The file may come from elsewhere: no writes to the schema by SQL.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    // WAL: a commit is one append to the log, no rewrite of the file. The
    // browser copies whole files to its storage after each commit: there the
    // rollback journal is gone by then, and the file alone holds the saves.
#ifdef __EMSCRIPTEN__
    const char* wanted = "delete";
#else
    const char* wanted = "wal";
#endif
    std::string mode;
    if ((rc = QueryText(db.get(), (std::string("PRAGMA journal_mode = ") + wanted).c_str(), mode)) != SQLITE_OK) {
        error = ErrorText(db.get(), rc);
        return nullptr;
    }
    if (mode != wanted) {
        Debug::Log("Prefs: " + Quoted(file) + " cannot use a write-ahead log, journal mode stays " +
                   mode);
    }
    rc = Exec(db.get(), options.sync == PrefsSync::Full ? "PRAGMA synchronous = FULL"
                                                        : "PRAGMA synchronous = NORMAL");
    if (rc != SQLITE_OK) {
        error = ErrorText(db.get(), rc);
        return nullptr;
    }
    return db;
}

// Table and marks in one transaction: a crash leaves either an empty file or a whole store.
std::string InitSchema(sqlite3* db) {
    const std::string sql = "BEGIN IMMEDIATE; " + std::string(kCreateTable) +
                            "; PRAGMA application_id = " +
                            std::to_string(SqlitePrefsStore::kApplicationId) +
                            "; PRAGMA user_version = " +
                            std::to_string(SqlitePrefsStore::kSchemaVersion) + "; COMMIT;";
    const int rc = Exec(db, sql);
    if (rc == SQLITE_OK) return {};
    std::string error = ErrorText(db, rc);
    Exec(db, "ROLLBACK");
    return error;
}

constexpr const char* kNotSaved = "progress will not be saved this run";

std::string BadEntriesLine(const fs::path& file, const std::vector<std::string>& bad) {
    constexpr size_t kNamed = 5;
    std::string named;
    for (size_t i = 0; i < bad.size() && i < kNamed; ++i) named += (i ? ", " : "") + bad[i];
    if (bad.size() > kNamed) named += " and " + std::to_string(bad.size() - kNamed) + " more";
    return "Prefs: " + std::to_string(bad.size()) + (bad.size() == 1 ? " entry" : " entries") + " of " +
           Quoted(file) + " cannot be read and " + (bad.size() == 1 ? "reads" : "read") +
           " as absent: " + named + "; every other entry keeps its value and the file stays where it is";
}

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& file,
                                                         const SqlitePrefsOptions& options) {
    StoreLock lock = StoreLock::Take(WithSuffix(file, ".lock"));
    if (lock.state() == StoreLock::State::HeldByOther) {
        // Read what the other game has committed, write nothing, move nothing:
        // what it saves later must not be overwritten by what this run holds.
        Inspection found = Inspect(file, options.busy_timeout_ms);
        std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file, options, std::move(lock)));
        if (found.state == State::Valid) store->Load(found.rows);
        store->saving_ = false;
        store->may_retry_ = false;
        Debug::Log("Prefs: " + std::string(kNotSaved) + ": another game is using this data folder (" + Quoted(file) +
                   " is open in it); " +
                   (found.state == State::Valid ? "its saved progress was read and is" : "progress is") +
                   " kept in memory until the game closes");
        return store;
    }
    Inspection found = Inspect(file, options.busy_timeout_ms);
    SqliteDb recovered;
    if (found.state == State::Unavailable && !found.busy && Exists(file)) {
        // Reading may need a write first (a journal to roll back, a log to
        // recover, the log's index to create): SQLite does that on a writing
        // connection, which we allow for our own files only. Where nothing can
        // be written, a file whose sidecars hold nothing is read as it lies.
        if (MayRecover(file)) {
            std::string error;
            recovered = OpenReadWrite(file, false, options, error);
            if (recovered) {
                found = InspectDb(recovered.get());
            } else if (!LogMayHoldData(file) && !JournalMayHoldData(file)) {
                Inspection as_it_lies = InspectImmutable(file, options.busy_timeout_ms);
                if (as_it_lies.state != State::Unavailable) found = std::move(as_it_lies);
            }
        } else if (ReadPrefix(file, 16) == std::string("SQLite format 3\0", 16)) {
            found = Damaged("a database of another program");
        }
    }
    if (found.state == State::Missing || found.state == State::Empty) {
        // SQLite reads no sidecar of an absent or zero-byte file and would replay an
        // old log into the fresh store: one that holds data is kept aside. What a
        // first open cut short leaves (a header-only log or journal) holds nothing.
        std::error_code ec;
        const bool bare = !Exists(file) || fs::file_size(file, ec) == 0;
        if (bare && (LogMayHoldData(file) || JournalMayHoldData(file)))
            found = Damaged("a journal with content was left without its store");
    }
    switch (found.state) {
        case State::Unavailable:
            Debug::Log("Prefs: " + std::string(kNotSaved) + ": " + Quoted(file) + " cannot be read (" +
                       found.reason + "); the file is left as it is and progress is kept in memory until the game closes");
            return nullptr;
        case State::Newer:
            Debug::Log("Prefs: " + Quoted(file) + " was written by a newer version of the game (" + found.reason +
                       "); it is left untouched and " + kNotSaved + ", progress is kept in memory until the game closes");
            return nullptr;
        case State::Damaged: {
            recovered.reset();
            std::string error;
            const auto target = MoveAside(file, error);
            if (!target) {
                Debug::Log("Prefs: " + Quoted(file) + " is not a usable save store (" + found.reason +
                           ") and could not be moved aside (" + error + "); " + kNotSaved);
                return nullptr;
            }
            Debug::Log("Prefs: " + Quoted(file) + " is not a usable save store (" + found.reason +
                       "); moved it to " + Quoted(*target) + " and started a fresh store");
            break;
        }
        case State::Missing:
        case State::Empty:
        case State::Valid: break;
    }

    const bool fresh = found.state != State::Valid;
    if (!found.bad_entries.empty()) Debug::Log(BadEntriesLine(file, found.bad_entries));
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file, options, std::move(lock)));
    store->Load(found.rows);
    std::string error;
    SqliteDb db = recovered ? std::move(recovered) : OpenReadWrite(file, fresh, options, error);
    if (db && fresh) {
        error = InitSchema(db.get());
        if (!error.empty()) db.reset();
    }
    if (db && store->Connect(std::move(db), error)) return store;
    if (fresh) {
        Debug::Log("Prefs: " + std::string(kNotSaved) + ": cannot create the save store " + Quoted(file) + " (" +
                   error + "); progress is kept in memory until the game closes");
        return nullptr;
    }
    // Read but not writable: play on with what was read and try to write again later.
    store->saving_ = false;
    store->last_attempt_ = std::chrono::steady_clock::now();
    Debug::Log("Prefs: " + std::string(kNotSaved) + " for now: " + Quoted(file) + " cannot be written (" + error +
               "); the saved progress was read, the file is left as it is and saving will be tried again");
    return store;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path file, const SqlitePrefsOptions& options, StoreLock lock)
    : file_(std::move(file)), options_(options), lock_(std::move(lock)) {
    // The browser's copy of a committed write ends later: a failure is said when it comes,
    // and so is a copy that works again while every value is in the file.
    SetBrowserStorageListener(this, [this](bool ok, const std::string& why) {
        if (!ok) {
            NotSaving(Quoted(file_) + " to the browser's storage", why);
        } else if (db_ && pending_.empty()) {
            Saving();
        }
    });
}

void SqlitePrefsStore::Load(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        if (const auto* number = std::get_if<int32_t>(&row.value)) {
            cache_.SetInt(row.key, *number);
        } else {
            cache_.SetString(row.key, std::get<std::string>(row.value));
        }
    }
}

bool SqlitePrefsStore::Connect(SqliteDb db, std::string& error) {
    int rc = SQLITE_OK;
    SqliteStmt set_int = Prepare(db.get(), kSetIntSql, rc, SQLITE_PREPARE_PERSISTENT);
    SqliteStmt set_string;
    if (rc == SQLITE_OK) set_string = Prepare(db.get(), kSetStringSql, rc, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) {
        error = ErrorText(db.get(), rc);
        return false;
    }
    db_ = std::move(db);
    set_int_ = std::move(set_int);
    set_string_ = std::move(set_string);
    return true;
}

SqlitePrefsStore::~SqlitePrefsStore() { ClearBrowserStorageListener(this); }

bool SqlitePrefsStore::HasKey(const std::string& key) const { return cache_.HasKey(key); }

int32_t SqlitePrefsStore::GetInt(const std::string& key) const { return cache_.GetInt(key); }

std::string SqlitePrefsStore::GetString(const std::string& key) const {
    return cache_.GetString(key);
}

std::vector<PrefsStore::Entry> SqlitePrefsStore::Entries() const { return cache_.Entries(); }

void SqlitePrefsStore::SetInt(const std::string& key, int32_t value) {
    cache_.SetInt(key, value);
    Set(key, value);
}

void SqlitePrefsStore::SetString(const std::string& key, const std::string& value) {
    cache_.SetString(key, value);
    Set(key, value);
}

void SqlitePrefsStore::Set(const std::string& key, Value value) {
    pending_[key] = std::move(value);
    Flush();
}

// Writes every value not yet in the file, each in its own transaction, the
// oldest failures first. The first failure of a stretch is logged once.
void SqlitePrefsStore::Flush() {
    std::string error;
    if (!db_) {
        const auto now = std::chrono::steady_clock::now();
        if (!may_retry_ || now - last_attempt_ < std::chrono::milliseconds(options_.retry_interval_ms)) return;
        last_attempt_ = now;
        if (!Reconnect(error)) return;
    }
    std::string failed_key;
    bool wrote = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!Write(it->first, it->second, error)) {
            failed_key = it->first;
            break;
        }
        wrote = true;
        it = pending_.erase(it);
    }
    if (wrote && failed_key.empty() && !SyncBrowserStorage()) {
        NotSaving(Quoted(file_) + " to the browser's storage",
                  "the browser did not read the saves folder in, or did not keep its last copy");
        return;
    }
    if (failed_key.empty()) {
        Saving();
        return;
    }
    NotSaving("\"" + failed_key + "\" to " + Quoted(file_), error);
}

void SqlitePrefsStore::Saving() {
    if (!saving_) Debug::Log("Prefs: saving to " + Quoted(file_) + " works again");
    saving_ = true;
}

void SqlitePrefsStore::NotSaving(const std::string& what_where, const std::string& error) {
    if (saving_) {
        Debug::Log("Prefs: could not save " + what_where + " (" + error + "); " + kNotSaved +
                   " unless writing works again; the values hold until the game closes");
    }
    saving_ = false;
}

// A connection again, after the store was opened read-only; only to the same
// file of ours, never to one that was replaced meanwhile.
bool SqlitePrefsStore::Reconnect(std::string& error) {
    SqliteDb db = OpenReadWrite(file_, false, options_, error);
    if (!db) return false;
    Inspection found = InspectDb(db.get());
    if (found.state != State::Valid) {
        may_retry_ = false;
        return false;
    }
    return Connect(std::move(db), error);
}

// Autocommit: the one statement is its own transaction.
bool SqlitePrefsStore::Write(const std::string& key, const Value& value, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    if (const auto* number = std::get_if<int32_t>(&value)) {
        stmt = set_int_.get();
        rc = sqlite3_bind_int(stmt, 2, *number);
    } else {
        const std::string& text = std::get<std::string>(value);
        stmt = set_string_.get();
        // Bound by pointer: the statement runs and drops its bindings before we return.
        rc = sqlite3_bind_text64(stmt, 2, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    if (rc == SQLITE_OK) rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) error = ErrorText(db_.get(), rc);
    } else {
        error = sqlite3_errstr(rc);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

}  // namespace ym
