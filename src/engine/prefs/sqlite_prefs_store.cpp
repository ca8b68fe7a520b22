#include "engine/prefs/sqlite_prefs_store.h"

#include <sqlite3.h>

#include <array>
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

struct Row {
    std::string key;
    std::variant<int32_t, std::string> value;
};

enum class State {
    Missing,  // no file
    Empty,    // a database without any content: nothing to keep, initialise in place
    Valid,
    Damaged,
    Busy,  // locked by another process: neither ours to use nor to move
};

struct Inspection {
    State state = State::Missing;
    std::string reason;
    std::vector<Row> rows;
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

std::string ErrorText(sqlite3* db, int rc) {
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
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

// First column of the first row as text; empty when there is no row.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    int rc = SQLITE_OK;
    SqliteStmt stmt = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    out = rc == SQLITE_ROW ? ColumnText(stmt.get(), 0) : std::string();
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
    int rc = SQLITE_OK;
    SqliteStmt stmt = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt.get());
    out = rc == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : 0;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Inspection Failed(sqlite3* db, int rc) {
    return {IsBusy(rc) ? State::Busy : State::Damaged, ErrorText(db, rc), {}};
}

Inspection Damaged(std::string reason) { return {State::Damaged, std::move(reason), {}}; }

Inspection LoadRows(sqlite3* db) {
    int rc = SQLITE_OK;
    SqliteStmt stmt = Prepare(db, "SELECT key, int_value, text_value FROM prefs", rc);
    if (rc != SQLITE_OK) return Failed(db, rc);
    Inspection found{State::Valid, {}, {}};
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = stmt.get();
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) return Damaged("an entry has no text key");
        std::string key = ColumnText(row, 0);
        const int int_type = sqlite3_column_type(row, 1);
        const int text_type = sqlite3_column_type(row, 2);
        if (int_type == SQLITE_INTEGER && text_type == SQLITE_NULL) {
            const int64_t value = sqlite3_column_int64(row, 1);
            if (value < std::numeric_limits<int32_t>::min() ||
                value > std::numeric_limits<int32_t>::max()) {
                return Damaged("entry \"" + key + "\" is out of the 32-bit range");
            }
            found.rows.push_back({std::move(key), static_cast<int32_t>(value)});
        } else if (int_type == SQLITE_NULL && text_type == SQLITE_TEXT) {
            found.rows.push_back({std::move(key), ColumnText(row, 2)});
        } else {
            return Damaged("entry \"" + key + "\" holds no single integer or text");
        }
    }
    if (rc != SQLITE_DONE) return Failed(db, rc);
    return found;
}

// Reads the file without changing it: a read-only connection never checkpoints,
// truncates or rolls back, so a file that turns out not to be ours keeps its
// bytes, and so does its log. Only the log's index (-shm), which holds no data
// and which every reader may rebuild, can be rewritten.
Inspection Inspect(const fs::path& file, int busy_timeout_ms) {
    if (!Exists(file)) return {};
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) return Failed(db.get(), rc);
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), busy_timeout_ms);

    // The first statement reads the header: a file that is no database fails here.
    std::string check;
    if ((rc = QueryText(db.get(), "PRAGMA quick_check", check)) != SQLITE_OK) {
        return Failed(db.get(), rc);
    }
    if (check != "ok") return Damaged("integrity check: " + check);

    int64_t app_id = 0;
    int64_t version = 0;
    int64_t objects = 0;
    if ((rc = QueryInt(db.get(), "PRAGMA application_id", app_id)) != SQLITE_OK ||
        (rc = QueryInt(db.get(), "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = QueryInt(db.get(), "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
        return Failed(db.get(), rc);
    }
    if (objects == 0 && app_id == 0 && version == 0) return {State::Empty, {}, {}};
    if (app_id != SqlitePrefsStore::kApplicationId) {
        char text[64];
        std::snprintf(text, sizeof text, "application_id 0x%08llX is not ours",
                      static_cast<unsigned long long>(app_id) & 0xFFFFFFFFull);
        return Damaged(text);
    }
    if (version != SqlitePrefsStore::kSchemaVersion) {
        return Damaged("layout version " + std::to_string(version) + ", expected " +
                       std::to_string(SqlitePrefsStore::kSchemaVersion));
    }
    std::string table_sql;
    constexpr const char* kTableSql =
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'";
    if ((rc = QueryText(db.get(), kTableSql, table_sql)) != SQLITE_OK) {
        return Failed(db.get(), rc);
    }
    // Exactly our one table: no other tables, indexes, views or triggers.
    if (objects != 1 || table_sql != kCreateTable) return Damaged("unexpected table layout");
    return LoadRows(db.get());
}

// A journal with content but no store beside it would be replayed into the fresh one.
bool HasLeftoverJournal(const fs::path& file) {
    for (std::string_view suffix : {std::string_view("-wal"), std::string_view("-journal")}) {
        std::error_code ec;
        const auto size = fs::file_size(WithSuffix(file, suffix), ec);
        if (!ec && size > 0) return true;
    }
    return false;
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

int Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

SqliteDb OpenReadWrite(const fs::path& file, bool create, const SqlitePrefsOptions& options,
                       std::string& error) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    SqliteDb db(raw);
    if (rc != SQLITE_OK) {
        error = ErrorText(db.get(), rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // The file may come from elsewhere: no writes to the schema by SQL.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(db.get(), options.busy_timeout_ms);

    // WAL: a commit is one append to the log, no rewrite of the file.
    std::string mode;
    if ((rc = QueryText(db.get(), "PRAGMA journal_mode = WAL", mode)) != SQLITE_OK) {
        error = ErrorText(db.get(), rc);
        return nullptr;
    }
    if (mode != "wal") {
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

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& file,
                                                         const SqlitePrefsOptions& options) {
    Inspection found = Inspect(file, options.busy_timeout_ms);
    if ((found.state == State::Missing || found.state == State::Empty) &&
        HasLeftoverJournal(file)) {
        found = Damaged("a journal was left behind without its store");
    }
    if (found.state == State::Busy) {
        Debug::Log("Prefs: save store " + Quoted(file) + " is locked by another process (" +
                   found.reason + ")");
        return nullptr;
    }
    if (found.state == State::Damaged) {
        std::string error;
        const auto target = MoveAside(file, error);
        if (!target) {
            Debug::Log("Prefs: " + Quoted(file) + " is not a usable save store (" + found.reason +
                       ") and could not be moved aside (" + error + ")");
            return nullptr;
        }
        Debug::Log("Prefs: " + Quoted(file) + " is not a usable save store (" + found.reason +
                   "); moved it to " + Quoted(*target) + " and started a fresh store");
    }

    const bool fresh = found.state != State::Valid;
    std::string error;
    SqliteDb db = OpenReadWrite(file, fresh, options, error);
    if (db && fresh) {
        error = InitSchema(db.get());
        if (!error.empty()) db.reset();
    }
    SqliteStmt set_int;
    SqliteStmt set_string;
    if (db) {
        int rc = SQLITE_OK;
        set_int = Prepare(db.get(), kSetIntSql, rc, SQLITE_PREPARE_PERSISTENT);
        if (rc == SQLITE_OK) {
            set_string = Prepare(db.get(), kSetStringSql, rc, SQLITE_PREPARE_PERSISTENT);
        }
        if (rc != SQLITE_OK) {
            error = ErrorText(db.get(), rc);
            set_int.reset();
            set_string.reset();
            db.reset();
        }
    }
    if (!db) {
        Debug::Log("Prefs: cannot open save store " + Quoted(file) + " (" + error + ")");
        return nullptr;
    }

    std::unique_ptr<SqlitePrefsStore> store(
        new SqlitePrefsStore(file, std::move(db), std::move(set_int), std::move(set_string)));
    for (auto& row : found.rows) {
        if (auto* number = std::get_if<int32_t>(&row.value)) {
            store->cache_.SetInt(row.key, *number);
        } else {
            store->cache_.SetString(row.key, std::get<std::string>(row.value));
        }
    }
    return store;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path file, SqliteDb db, SqliteStmt set_int,
                                   SqliteStmt set_string)
    : file_(std::move(file)),
      db_(std::move(db)),
      set_int_(std::move(set_int)),
      set_string_(std::move(set_string)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    if (&PrefsStore::Current() == this) PrefsStore::Install(nullptr);
}

bool SqlitePrefsStore::HasKey(const std::string& key) const { return cache_.HasKey(key); }

int32_t SqlitePrefsStore::GetInt(const std::string& key) const { return cache_.GetInt(key); }

std::string SqlitePrefsStore::GetString(const std::string& key) const {
    return cache_.GetString(key);
}

std::vector<PrefsStore::Entry> SqlitePrefsStore::Entries() const { return cache_.Entries(); }

void SqlitePrefsStore::SetInt(const std::string& key, int32_t value) {
    cache_.SetInt(key, value);
    Commit(set_int_.get(), key, sqlite3_bind_int(set_int_.get(), 2, value));
}

void SqlitePrefsStore::SetString(const std::string& key, const std::string& value) {
    cache_.SetString(key, value);
    // Bound by pointer: the statement runs and drops its bindings before we return.
    Commit(set_string_.get(), key,
           sqlite3_bind_text64(set_string_.get(), 2, value.data(), value.size(), SQLITE_STATIC,
                               SQLITE_UTF8));
}

// Autocommit: the one statement is its own transaction. `rc` is the result of
// binding the value.
void SqlitePrefsStore::Commit(sqlite3_stmt* stmt, const std::string& key, int rc) {
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    std::string error;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_.get());
    } else {
        error = sqlite3_errstr(rc);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!error.empty()) {
        Debug::Log("Prefs: could not save \"" + key + "\" to " + Quoted(file_) + " (" + error +
                   "); the value holds until the game closes");
    }
}

}  // namespace ym
