#pragma once
// A SQLite VFS over the default one that fails chosen operations the way a
// full disk or a failing device does, installed as the default while alive,
// so the store under test meets real SQLite error paths on real files.
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace ym::test {

struct Faults {
    int write = SQLITE_OK;     // every write and truncate (SQLITE_FULL: disk full)
    int read = SQLITE_OK;      // every read of the main file (SQLITE_IOERR_READ)
    int open_new = SQLITE_OK;  // opening a file that does not exist yet (SQLITE_FULL, SQLITE_CANTOPEN)
    // Reads of the main file from this offset on (a bad sector past the header).
    sqlite3_int64 read_from = 0;
    // Growing the log's index: the code, with errno set to `shm_errno` as the system would.
    int shm_map = SQLITE_OK;
    int shm_errno = 0;
    // The nth read (of any file) or write/truncate/sync from now on fails once with
    // `nth_code`; 0 fails none. `seen` counts the operations, `hit` tells whether it failed.
    int nth_read = 0;
    int nth_write = 0;
    int nth_code = SQLITE_IOERR;
    int seen = 0;
    bool hit = false;
};

class FaultVfs {
public:
    FaultVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        // Entry points not replaced below keep running the default VFS's own code.
        vfs_ = *real_;
        vfs_.zName = "ym-fault";
        // SQLite allocates this many bytes for each file, so it must cover the wrapper and the
        // real file object behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        // Open receives just the sqlite3_vfs pointer and finds its way back to this object through
        // here.
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() {
        // SQLite keeps a pointer to vfs_, so it must be taken off the list before the member dies.
        // Registering the real VFS again with 1 makes it the default once more.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    Faults faults;

private:
    struct File {
        // Must stay the first member: SQLite hands over a sqlite3_file pointer, and Of casts it
        // straight to File.
        sqlite3_file base;
        FaultVfs* owner;
        bool main_db;
        // The real file object starts right after this wrapper, in the extra szOsFile bytes.
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    // Counts one operation of a kind whose nth is to fail; true for that one.
    static bool Nth(Faults& faults, int nth) {
        if (nth <= 0) return false;
        if (++faults.seen != nth) return false;
        faults.hit = true;
        return true;
    }

    static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static const sqlite3_io_methods* Real(sqlite3_file* f) { return Of(f)->real()->pMethods; }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
        auto* self = static_cast<FaultVfs*>(vfs->pAppData);
        File* f = Of(file);
        // SQLite calls xClose even after a failed open if pMethods is set, so it stays null until
        // the real open has succeeded.
        f->base.pMethods = nullptr;
        // SQLite passes a null name for temporary files; there is nothing to look up, so they go
        // straight to the real open.
        if (self->faults.open_new != SQLITE_OK && name) {
            int exists = 0;
            self->real_->xAccess(self->real_, name, SQLITE_ACCESS_EXISTS, &exists);
            if (!exists) return self->faults.open_new;
        }
        int rc = self->real_->xOpen(self->real_, name, f->real(), flags, out_flags);
        if (rc != SQLITE_OK || !f->real()->pMethods) return rc;
        f->owner = self;
        // Read faults check this flag, so reads of the log or a journal still succeed while the
        // main file fails.
        f->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        f->base.pMethods = Methods(f->real()->pMethods->iVersion);
        return SQLITE_OK;
    }

    static const sqlite3_io_methods* Methods(int version) {
        static sqlite3_io_methods m = [] {
            sqlite3_io_methods x{};
            x.xClose = [](sqlite3_file* f) { return Real(f)->xClose(Of(f)->real()); };
            x.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
                Faults& faults = Of(f)->owner->faults;
                if (Of(f)->main_db && faults.read != SQLITE_OK && o >= faults.read_from) return faults.read;
                if (Nth(faults, faults.nth_read)) return faults.nth_code;
                return Real(f)->xRead(Of(f)->real(), p, n, o);
            };
            x.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
                Faults& faults = Of(f)->owner->faults;
                if (faults.write != SQLITE_OK) return faults.write;
                if (Nth(faults, faults.nth_write)) return faults.nth_code;
                return Real(f)->xWrite(Of(f)->real(), p, n, o);
            };
            x.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                Faults& faults = Of(f)->owner->faults;
                if (faults.write != SQLITE_OK) return faults.write;
                if (Nth(faults, faults.nth_write)) return faults.nth_code;
                return Real(f)->xTruncate(Of(f)->real(), size);
            };
            x.xSync = [](sqlite3_file* f, int flags) {
                Faults& faults = Of(f)->owner->faults;
                if (Nth(faults, faults.nth_write)) return faults.nth_code;
                return Real(f)->xSync(Of(f)->real(), flags);
            };
            x.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->xFileSize(Of(f)->real(), size); };
            x.xLock = [](sqlite3_file* f, int l) { return Real(f)->xLock(Of(f)->real(), l); };
            x.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->xUnlock(Of(f)->real(), l); };
            x.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return Real(f)->xCheckReservedLock(Of(f)->real(), out);
            };
            x.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return Real(f)->xFileControl(Of(f)->real(), op, arg);
            };
            x.xSectorSize = [](sqlite3_file* f) { return Real(f)->xSectorSize(Of(f)->real()); };
            x.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->xDeviceCharacteristics(Of(f)->real()); };
            x.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                Faults& faults = Of(f)->owner->faults;
                if (faults.shm_map != SQLITE_OK) {
                    *out = nullptr;
                    errno = faults.shm_errno;
                    return faults.shm_map;
                }
                return Real(f)->xShmMap(Of(f)->real(), page, size, extend, out);
            };
            x.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return Real(f)->xShmLock(Of(f)->real(), offset, n, flags);
            };
            x.xShmBarrier = [](sqlite3_file* f) { Real(f)->xShmBarrier(Of(f)->real()); };
            x.xShmUnmap = [](sqlite3_file* f, int del) { return Real(f)->xShmUnmap(Of(f)->real(), del); };
            // No memory-mapped reads: every read goes through xRead, where faults apply.
            x.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
                *out = nullptr;
                return SQLITE_OK;
            };
            x.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
            return x;
        }();
        m.iVersion = version < 3 ? version : 3;
        return &m;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

}  // namespace ym::test
