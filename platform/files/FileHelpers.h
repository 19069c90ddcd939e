#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <limits>
#include <optional>

// File-system helpers for formats designed on a case-insensitive file system.
namespace files {

// Stored paths may use "\"; inside the program "/" is the separator.
QString toSlashes(QString path);
// The folder in slashes, ending in one; no folder stays none, where a lone "/" would name the
// root.
QString folderWithSlash(const QString &folder);

// A name that is safe to use as a file inside a folder: not empty, no "/" or "\", no NUL,
// not "." or "..".
bool isPlainFileName(QStringView name);

// folder + "/" + name when name is a plain file name; nothing otherwise.
std::optional<QString> safeJoin(const QString &folder, const QString &name);

// Whether an entry is at the path, links followed. Unlike QFileInfo and QDir, these take a path
// that starts with ":" for one on disk, not for one of Qt's resources.
bool existsOnDisk(const QString &path);
bool isAbsoluteOnDisk(const QString &path);

// A path that Qt's file classes do not give the system as it is: empty or with a NUL (refused),
// or starting with ":" (one of Qt's resources). The stand-ins below leave such a path to Qt.
bool leftToQt(const QString &path);
// What QFileInfo(path).isFile(), QFileInfo(path).isDir(), QFile::remove(path) and
// QDir().mkpath(folder) give, without the objects they make, which cost more than the system
// calls under the sanitizers.
bool isFile(const QString &path);
bool isFolder(const QString &path);
bool removeFile(const QString &path);
bool makePath(const QString &folder);
// The part after the last "/", as QFileInfo::fileName gives it.
QString fileName(const QString &path);
// The file's bytes as QFile::readAll gives them after QFile::open(ReadOnly); nothing where that
// open would not succeed, for a path left to Qt, or for a plain file larger than limit, so that
// the caller can have QFile read it or tell why.
// A read that fails ends the bytes, its errno in *failure (0 when none failed).
std::optional<QByteArray> readWhole(const QString &path,
                                    qint64 limit = std::numeric_limits<qint64>::max(),
                                    int *failure = nullptr);
// The rest of the open file, size its size as fstat gave it (0 where it tells none); a read
// that fails ends the bytes, its errno in *failure (0 when none failed).
QByteArray readRest(int fd, qint64 size, int *failure = nullptr);

// "*" and "?" wildcards, compared without regard to case; "*.*" also matches names without a point.
bool wildcardMatch(const QString &pattern, const QString &name);

// Of two names that differ in case alone, whether a is the one that findEntry prefers: the first
// in a listing sorted by name without regard to case.
bool isPreferred(const QString &a, const QString &b);

// The existing entry of the folder whose name equals name without regard to case, preferring
// an exact match; its full path, or nothing.
std::optional<QString> findEntry(const QString &folder, const QString &name);

// The name in the open folder dir that equals name without regard to case, preferring an exact
// match, as it is on disk; a link counts as the entry it is, not as what it leads to.
std::optional<QString> findEntryAt(int dir, const QString &name);

// Resolves every component of path without regard to case; components that do not exist are
// kept as given. Returns the path that exists, or the closest spelling to create.
QString resolveCase(const QString &path);

// Which entries of a folder a listing gives.
enum class Entries {
    All,   // every one but "." and ".."
    Files, // plain files and links to anything but a folder, as QDir::Files
};
// The names of the folder's entries, in the folder's own order; nothing when it cannot be
// listed. Only links are looked at one by one.
QStringList entryNames(const QString &folder, Entries which = Entries::All);

// The plain files of folder whose names match the pattern (sorted by name).
QStringList matchingFiles(const QString &folder, const QString &pattern);

// Removes what a QTemporaryFile made as folder + "/" + prefix + "XXXXXX" left behind when its
// process ended first: the account's own plain files of exactly that name.
void removeTemporaryLeftovers(const QString &folder, QStringView prefix);

// Copies source over target and gives the copy the source's modification time. Written beside
// target and renamed into place, so target holds its old bytes or all of the new; on failure
// errno holds the system's reason and error its text.
bool copyFileKeepTime(const QString &source, const QString &target, QString *error = nullptr);

std::filesystem::path toPath(const QString &path);
QString fromPath(const std::filesystem::path &path);

} // namespace files
