#pragma once
// The save store on disk: one SQLite file. Reads are served from a cache loaded
// at open; every write goes through to the file at once, in its own transaction.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/prefs/memory_prefs_store.h"
#include "engine/prefs/store_lock.h"
#include "platform/prefs_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ym {

namespace detail {
struct SqliteCloser {
    void operator()(sqlite3* db) const;
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* stmt) const;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStmt = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;
// One entry as read from the file.
struct PrefsRow {
    std::string key;
    std::variant<int32_t, std::string> value;
};
}  // namespace detail

// NORMAL keeps every committed write through a crash or kill of the process;
// FULL also through power loss, at the price of an fsync per write.
enum class PrefsSync { Normal, Full };

struct SqlitePrefsOptions {
    PrefsSync sync = PrefsSync::Normal;
    // How long a write waits for another process holding the file's write lock.
    int busy_timeout_ms = 200;
    // While saving does not work, the least time between two attempts to write again.
    int retry_interval_ms = 2000;
};

class SqlitePrefsStore final : public PrefsStore {
public:
    // Marks the file as ours ("YMPR"), with the layout version in user_version.
    static constexpr int32_t kApplicationId = 0x594D5052;
    static constexpr int32_t kSchemaVersion = 1;

    // Opens the store at `file`, creating it when missing.
    //
    // Only a file proven damaged (not a database, malformed, failing an
    // integrity check that read the whole file, keys out of order, another
    // program's database or not our layout) is
    // renamed with its sidecars to "<file>.damaged-YYYYMMDD-HHMMSS", logged,
    // and replaced by a fresh store. A file that merely cannot be used now (an
    // I/O error, a full disk, permissions, a read-only directory, a lock) stays
    // where it is: what can be read is loaded, one line says that progress will
    // not be saved and why, and writing is tried again later when the file was
    // read. A layout newer than ours is left untouched. Returns null, after
    // logging why, when nothing could be read and nothing can be written.
    //
    // One game owns the file at a time ("<file>.lock" is held while the store
    // is open): a store opened while another process holds it reads the saved
    // progress, says once that another game is using it, and writes nothing
    // for the rest of the run, so neither game overwrites what the other saved.
    // An entry that no build of ours writes (an integer beyond 32 bits, a real,
    // a blob) reads as absent and is reported once; the others keep their values.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& file,
                                                  const SqlitePrefsOptions& options = {});

    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;
    // Uninstalls itself when it is the current store.
    ~SqlitePrefsStore() override;

    bool HasKey(const std::string& key) const override;
    int32_t GetInt(const std::string& key) const override;
    // A value that cannot be written holds for the rest of the run and is
    // written with the next save that works; the first failure is logged.
    void SetInt(const std::string& key, int32_t value) override;
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;
    std::vector<Entry> Entries() const override;

    const std::filesystem::path& file() const { return file_; }
    // Whether the last write reached the file (true until a write fails).
    bool saving() const { return saving_; }
    // Values not written to the file yet.
    size_t pending() const { return pending_.size(); }

private:
    using Value = std::variant<int32_t, std::string>;

    SqlitePrefsStore(std::filesystem::path file, const SqlitePrefsOptions& options, StoreLock lock);
    bool Connect(detail::SqliteDb db, std::string& error);
    void Load(const std::vector<detail::PrefsRow>& rows);
    void Set(const std::string& key, Value value);
    void Flush();
    bool Write(const std::string& key, const Value& value, std::string& error);
    bool Reconnect(std::string& error);
    // Saving works (said when it did not before).
    void Saving();
    // Says once, until saving works again, what could not be saved where ("KEY" to FILE), and why.
    void NotSaving(const std::string& what_where, const std::string& error);

    std::filesystem::path file_;
    SqlitePrefsOptions options_;
    StoreLock lock_;
    detail::SqliteDb db_;  // declared before the statements: they finalize first; null while not writable
    detail::SqliteStmt set_int_;
    detail::SqliteStmt set_string_;
    MemoryPrefsStore cache_;
    std::map<std::string, Value> pending_;
    bool saving_ = true;
    bool may_retry_ = true;
    std::chrono::steady_clock::time_point last_attempt_{};
};

}  // namespace ym
