/*
 * Copies the default VFS and replaces its xOpen, so files opened through it get a table of
 * forwarding methods. SQLite allocates one buffer per file; Open puts a small wrapper at its start
 * and lets the real VFS use the rest. Reads, writes and truncates look at the public faults field
 * at the moment of the call, so a test can switch a fault on and off while a connection is open.
 * Files point back to the FaultVfs, which therefore has to outlive the connections opened through
 * it.
 */
#pragma once
// A SQLite VFS over the default one that fails chosen operations the way a
// full disk or a failing device does, installed as the default while alive,
// so the store under test meets real SQLite error paths on real files.
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace ym::test {

struct Faults {
    int write = SQLITE_OK;     // every write and truncate (SQLITE_FULL: disk full)
    int read = SQLITE_OK;      // every read of the main file (SQLITE_IOERR_READ)
    int open_new = SQLITE_OK;  // opening a file that does not exist yet (SQLITE_FULL, SQLITE_CANTOPEN)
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
        // One table serves all files. The lambdas capture nothing, as C function pointers require,
        // and reach the right FaultVfs through the file's owner.
        static sqlite3_io_methods m = [] {
            sqlite3_io_methods x{};
            x.xClose = [](sqlite3_file* f) { return Real(f)->xClose(Of(f)->real()); };
            x.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
                if (Of(f)->main_db && Of(f)->owner->faults.read != SQLITE_OK) return Of(f)->owner->faults.read;
                return Real(f)->xRead(Of(f)->real(), p, n, o);
            };
            x.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
                if (Of(f)->owner->faults.write != SQLITE_OK) return Of(f)->owner->faults.write;
                return Real(f)->xWrite(Of(f)->real(), p, n, o);
            };
            x.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                if (Of(f)->owner->faults.write != SQLITE_OK) return Of(f)->owner->faults.write;
                return Real(f)->xTruncate(Of(f)->real(), size);
            };
            x.xSync = [](sqlite3_file* f, int flags) { return Real(f)->xSync(Of(f)->real(), flags); };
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
                // SQLITE_OK with a null page is no error to SQLite: it falls back to xRead.
                return SQLITE_OK;
            };
            x.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
            return x;
        }();
        // SQLite checks the version before using the xShm methods (2) or xFetch (3). A real
        // version of 1 stays 1, so forwarders without a real counterpart are not called; anything
        // above 3 is cut to 3, the last version filled in here.
        m.iVersion = version < 3 ? version : 3;
        return &m;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs vfs_;
};

}  // namespace ym::test
