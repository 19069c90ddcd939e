#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace files {

// Writes bytes to a temporary file beside path and renames it over path, so that a crash never
// leaves a short file. With permissions, the file gets exactly those (e.g. owner-only). On
// failure errno holds the system's reason.
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The same, and its name too is on the disk when it returns: its folder has been flushed, so that
// no crash after it loses the file.
bool saveDurably(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Copies source over target the same way, with the source's modification time (and its mode,
// for a new target): target has either its old bytes or all of the source's. On failure errno
// holds the system's reason.
bool copyAtomically(const QString &source, const QString &target, QString *error = nullptr);

// Moves source to target, which then has all of its bytes or is not there: a plain file takes
// the new name in one step, once its bytes are on disk, where the target is on its disk and not
// there yet; anything else is copied as copyAtomically does, then removed. On failure the source
// stays and errno holds the system's reason.
bool moveAtomically(const QString &source, const QString &target, QString *error = nullptr);

} // namespace files
