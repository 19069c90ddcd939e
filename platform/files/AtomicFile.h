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

} // namespace files
