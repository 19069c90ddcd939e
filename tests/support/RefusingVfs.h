#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <ostream>

// SQLite's own file calls made to refuse on demand: while it lives, a file layer around the
// default one is the default, so that every connection opened meanwhile writes, syncs and
// truncates through it; it also tells which writes have not been synced yet. Connections opened
// on it must close before it goes.
namespace refusingvfs {

enum class Call { Write, Sync, Truncate };

// A call and the result code it refuses with, named for the test's output.
struct Refusal
{
    const char *name;
    Call call;
    int code;
};
inline const Refusal kWriteRefusals[] = {{"FULL", Call::Write, SQLITE_FULL},
                                         {"IOERR", Call::Write, SQLITE_IOERR_WRITE}};
inline void PrintTo(const Refusal &refusal, std::ostream *out)
{
    *out << refusal.name;
}

class RefusingVfs
{
public:
    RefusingVfs()
    {
        s_real = sqlite3_vfs_find(nullptr);
        std::memset(&m_vfs, 0, sizeof m_vfs);
        m_vfs.iVersion = 1;
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.mxPathname = s_real->mxPathname;
        m_vfs.zName = "tarvola-refusing";
        m_vfs.xOpen = &open;
        m_vfs.xDelete = [](sqlite3_vfs *, const char *name, int sync) {
            return s_real->xDelete(s_real, name, sync);
        };
        m_vfs.xAccess = [](sqlite3_vfs *, const char *name, int flags, int *out) {
            return s_real->xAccess(s_real, name, flags, out);
        };
        m_vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
            return s_real->xFullPathname(s_real, name, size, out);
        };
        m_vfs.xDlOpen = [](sqlite3_vfs *, const char *name) {
            return s_real->xDlOpen(s_real, name);
        };
        m_vfs.xDlError = [](sqlite3_vfs *, int size, char *out) {
            s_real->xDlError(s_real, size, out);
        };
        m_vfs.xDlSym = [](sqlite3_vfs *, void *handle, const char *symbol) {
            return s_real->xDlSym(s_real, handle, symbol);
        };
        m_vfs.xDlClose = [](sqlite3_vfs *, void *handle) { s_real->xDlClose(s_real, handle); };
        m_vfs.xRandomness = [](sqlite3_vfs *, int size, char *out) {
            return s_real->xRandomness(s_real, size, out);
        };
        m_vfs.xSleep = [](sqlite3_vfs *, int micro) { return s_real->xSleep(s_real, micro); };
        m_vfs.xCurrentTime = [](sqlite3_vfs *, double *now) {
            return s_real->xCurrentTime(s_real, now);
        };
        m_vfs.xGetLastError = [](sqlite3_vfs *, int size, char *out) {
            return s_real->xGetLastError(s_real, size, out);
        };
        allow();
        s_unsynced = 0;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~RefusingVfs()
    {
        sqlite3_vfs_unregister(&m_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    RefusingVfs(const RefusingVfs &) = delete;
    RefusingVfs &operator=(const RefusingVfs &) = delete;

    // The calls of the kind after the first `after` of them fail with code, `times` of them at
    // most, until allow().
    void refuse(Call call, int code, int after = 0, int times = -1)
    {
        s_times = times;
        for (std::atomic<int> &count : s_calls)
            count = 0;
        s_refused = 0;
        s_after = after;
        s_code = code;
        s_call = int(call);
    }
    void allow() { s_call = -1; }
    // How many calls of each kind were made, and how many refused, since the last refuse().
    static int made(Call call) { return s_calls[int(call)]; }
    static int refused() { return s_refused; }
    // The database files, journals and logs written or truncated since their last sync: those
    // open now, and those closed so while it lived.
    static int unsynced() { return s_unsynced; }

private:
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
        bool durable; // the database, its journal or its log: not a temporary file
        bool unsynced;
    };

    static sqlite3_file *real(sqlite3_file *file) { return reinterpret_cast<File *>(file)->real; }
    // Counts a file once from its first change after a sync to its next sync.
    static int changed(sqlite3_file *file, int rc)
    {
        File *own = reinterpret_cast<File *>(file);
        if (rc == SQLITE_OK && own->durable && !own->unsynced) {
            own->unsynced = true;
            ++s_unsynced;
        }
        return rc;
    }

    // The code a call of the kind gets, or SQLITE_OK to let it through.
    static int refusal(Call call)
    {
        const int count = ++s_calls[int(call)];
        if (s_call != int(call) || count <= s_after || (s_times >= 0 && s_refused >= s_times))
            return SQLITE_OK;
        ++s_refused;
        return s_code;
    }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        File *own = reinterpret_cast<File *>(file);
        own->real = reinterpret_cast<sqlite3_file *>(own + 1);
        own->base.pMethods = nullptr;
        own->durable =
            (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) &&
            !(flags & SQLITE_OPEN_DELETEONCLOSE);
        own->unsynced = false;
        const int rc = s_real->xOpen(s_real, name, own->real, flags, outFlags);
        if (own->real->pMethods)
            own->base.pMethods = methods(own->real->pMethods->iVersion);
        return rc;
    }

    static const sqlite3_io_methods *methods(int version)
    {
        static sqlite3_io_methods all[3];
        sqlite3_io_methods &m = all[(version < 1 ? 1 : version > 3 ? 3 : version) - 1];
        m.iVersion = version < 1 ? 1 : version > 3 ? 3 : version;
        m.xClose = [](sqlite3_file *f) {
            const int rc = real(f)->pMethods->xClose(real(f));
            f->pMethods = nullptr;
            return rc;
        };
        m.xRead = [](sqlite3_file *f, void *out, int amount, sqlite3_int64 offset) {
            return real(f)->pMethods->xRead(real(f), out, amount, offset);
        };
        m.xWrite = [](sqlite3_file *f, const void *in, int amount, sqlite3_int64 offset) {
            if (const int rc = refusal(Call::Write))
                return rc;
            return changed(f, real(f)->pMethods->xWrite(real(f), in, amount, offset));
        };
        m.xTruncate = [](sqlite3_file *f, sqlite3_int64 size) {
            if (const int rc = refusal(Call::Truncate))
                return rc;
            return changed(f, real(f)->pMethods->xTruncate(real(f), size));
        };
        m.xSync = [](sqlite3_file *f, int flags) {
            if (const int rc = refusal(Call::Sync))
                return rc;
            const int rc = real(f)->pMethods->xSync(real(f), flags);
            File *own = reinterpret_cast<File *>(f);
            if (rc == SQLITE_OK && own->unsynced) {
                own->unsynced = false;
                --s_unsynced;
            }
            return rc;
        };
        m.xFileSize = [](sqlite3_file *f, sqlite3_int64 *size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file *f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        m.xUnlock = [](sqlite3_file *f, int lock) {
            return real(f)->pMethods->xUnlock(real(f), lock);
        };
        m.xCheckReservedLock = [](sqlite3_file *f, int *out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file *f, int op, void *arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file *f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        m.xShmMap = [](sqlite3_file *f, int region, int size, int extend, void volatile **out) {
            return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file *f, int offset, int n, int flags) {
            return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); };
        m.xShmUnmap = [](sqlite3_file *f, int remove) {
            return real(f)->pMethods->xShmUnmap(real(f), remove);
        };
        m.xFetch = [](sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
            return real(f)->pMethods->xFetch(real(f), offset, amount, out);
        };
        m.xUnfetch = [](sqlite3_file *f, sqlite3_int64 offset, void *page) {
            return real(f)->pMethods->xUnfetch(real(f), offset, page);
        };
        return &m;
    }

    sqlite3_vfs m_vfs;
    static inline sqlite3_vfs *s_real = nullptr;
    static inline std::atomic<int> s_call{-1};
    static inline std::atomic<int> s_code{SQLITE_OK};
    static inline std::atomic<int> s_after{0};
    static inline std::atomic<int> s_times{-1};
    static inline std::atomic<int> s_calls[3]{};
    static inline std::atomic<int> s_refused{0};
    static inline std::atomic<int> s_unsynced{0};
};

} // namespace refusingvfs
