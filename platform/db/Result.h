#pragma once

#include <QString>

namespace db {

// The outcome of an operation that can fail: ok, or the reason.
struct Result
{
    QString error;
    // The disk or the database refused (full, an I/O error, locked, gone): the work was sound
    // and may succeed later, unlike a failure that its input or its statement caused.
    bool refused = false;
    // What was to be stored could not be read (a bad block): none of it was taken in, and a
    // later read may succeed.
    bool unread = false;
    // SQLite found the database file damaged (corrupt, or no database): a refusal that no
    // later try mends.
    bool damaged = false;

    bool ok() const { return error.isEmpty(); }
    static Result failure(const QString &reason) { return Result{reason}; }
    static Result refusal(const QString &reason) { return Result{reason, true}; }
    static Result unreadable(const QString &reason) { return Result{reason, false, true}; }
    // The same failure, its reason told of what.
    Result about(const QString &what) const
    {
        return Result{what + QStringLiteral(": ") + error, refused, unread, damaged};
    }
};

} // namespace db
