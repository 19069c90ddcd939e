#pragma once

#include <QString>

namespace db {

// The outcome of an operation that can fail: ok, or the reason.
struct Result
{
    QString error;

    bool ok() const { return error.isEmpty(); }
    static Result failure(const QString &reason) { return Result{reason}; }
};

} // namespace db
