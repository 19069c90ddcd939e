#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace files {

// Writes bytes to a temporary file beside path and renames it over path, so that a crash never
// leaves a short file. With permissions, the file gets exactly those (e.g. owner-only).
bool saveAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Copies source to target with every call checked, the bytes flushed to the disk and the source's
// permissions and modification time; a failed copy removes target. For a target that nobody
// reads before the whole work is done, such as a folder renamed into place afterwards.
bool copyFileWhole(const QString &source, const QString &target, QString *error = nullptr);

} // namespace files
