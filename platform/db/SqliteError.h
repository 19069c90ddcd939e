#pragma once

// For the sources of this folder only: the rest of the program never sees SQLite.

#include "platform/db/Result.h"

#include <sqlite3.h>

namespace db {

// True of the result codes by which the disk or the database refuses a sound statement.
inline bool isRefusal(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_ABORT:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// True of the result codes by which SQLite finds the database file damaged.
inline bool isDamage(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// The failure of a call that returned rc, with SQLite's message of handle.
inline Result sqliteFailure(sqlite3 *handle, int rc)
{
    const QString message =
        handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
    return Result{message, isRefusal(rc), false, isDamage(rc)};
}

} // namespace db
