#pragma once
// The save store on disk: one SQLite file. Reads are served from a cache loaded
// at open; every write goes through to the file at once, in its own transaction.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/memory_prefs_store.h"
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
}  // namespace detail

// NORMAL keeps every committed write through a crash or kill of the process;
// FULL also through power loss, at the price of an fsync per write.
enum class PrefsSync { Normal, Full };

struct SqlitePrefsOptions {
    PrefsSync sync = PrefsSync::Normal;
    // How long a write waits for another process holding the file's write lock.
    int busy_timeout_ms = 200;
};

class SqlitePrefsStore final : public PrefsStore {
public:
    // Marks the file as ours ("YMPR"), with the layout version in user_version.
    static constexpr int32_t kApplicationId = 0x594D5052;
    static constexpr int32_t kSchemaVersion = 1;

    // Opens the store at `file`, creating it when missing. A file that is not one
    // of our stores (not a database, another program's database, another layout,
    // failing the integrity check) is renamed with its sidecars to
    // "<file>.damaged-YYYYMMDD-HHMMSS", logged, and a fresh store takes its place.
    // Returns null, after logging why, when no store can be opened at `file`.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& file,
                                                  const SqlitePrefsOptions& options = {});

    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;
    // Uninstalls itself when it is the current store.
    ~SqlitePrefsStore() override;

    bool HasKey(const std::string& key) const override;
    int32_t GetInt(const std::string& key) const override;
    // A failed write is logged; the value still holds for the rest of the run.
    void SetInt(const std::string& key, int32_t value) override;
    std::string GetString(const std::string& key) const override;
    void SetString(const std::string& key, const std::string& value) override;
    std::vector<Entry> Entries() const override;

    const std::filesystem::path& file() const { return file_; }

private:
    SqlitePrefsStore(std::filesystem::path file, detail::SqliteDb db, detail::SqliteStmt set_int,
                     detail::SqliteStmt set_string);
    void Commit(sqlite3_stmt* stmt, const std::string& key, int rc);

    std::filesystem::path file_;
    detail::SqliteDb db_;  // declared before the statements: they finalize first
    detail::SqliteStmt set_int_;
    detail::SqliteStmt set_string_;
    MemoryPrefsStore cache_;
};

}  // namespace ym
