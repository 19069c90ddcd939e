/*
 * Records the state of a folder tree so that two moments can be compared, and adds up the size of
 * its files. take() starts a recursive walk that fills one map, with paths relative to the
 * starting folder as keys. bytes() walks the tree on its own and knows no exceptions.
 */
#include "tests/reliability/FolderSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Without NoDotAndDotDot the walk would enter "." and never come to an end.
constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// One folder's entries and, below them, those of its subfolders; a left-out folder is not
// entered, for everything below it is left out too.
void add(const QString &folder, const QString &prefix, const QStringList &except,
         std::map<QString, QByteArray> &entries)
{
    // The order does not matter here, for the map sorts by path.
    for (const QFileInfo &entry : QDir(folder).entryInfoList(kEverything, QDir::Unsorted)) {
        const QString name = prefix + entry.fileName();
        // Compares text, not whole path parts: "log" leaves out "log/a.txt" and also "login.txt".
        if (std::any_of(except.begin(), except.end(),
                        [&](const QString &left) { return name.startsWith(left); }))
            continue;
        // Has to come before isDir(), which follows a link and would send the walk into its
        // target.
        if (entry.isSymLink()) {
            entries[name] = "link to " + QFile::encodeName(entry.symLinkTarget());
        } else if (entry.isDir()) {
            entries[name] = "folder";
            add(entry.filePath(), name + QLatin1Char('/'), except, entries);
        } else {
            QFile file(entry.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha1);
            // A file that cannot be opened still gets an entry, with the hash of no bytes.
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            entries[name] = hash.result().toHex();
        }
    }
}

} // namespace

std::map<QString, QByteArray> FolderSnapshot::take(const QString &folder, const QStringList &except)
{
    std::map<QString, QByteArray> entries;
    add(folder, QString(), except, entries);
    return entries;
}

qint64 FolderSnapshot::bytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // For a link, size() would give that of its target, which may lie outside the tree.
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
            total += it.fileInfo().size();
    }
    return total;
}
