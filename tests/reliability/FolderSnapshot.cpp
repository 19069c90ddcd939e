#include "tests/reliability/FolderSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr QDir::Filters kEverything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

} // namespace

std::map<QString, QByteArray> FolderSnapshot::take(const QString &folder, const QStringList &except)
{
    std::map<QString, QByteArray> entries;
    const QDir root(folder);
    QDirIterator it(folder, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        const QString name = root.relativeFilePath(entry.filePath());
        if (std::any_of(except.begin(), except.end(),
                        [&](const QString &prefix) { return name.startsWith(prefix); }))
            continue;
        if (entry.isSymLink()) {
            entries[name] = "link to " + QFile::encodeName(entry.symLinkTarget());
        } else if (entry.isDir()) {
            entries[name] = "folder";
        } else {
            QFile file(entry.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha1);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            entries[name] = hash.result().toHex();
        }
    }
    return entries;
}

qint64 FolderSnapshot::bytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, kEverything, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().isFile() && !it.fileInfo().isSymLink())
            total += it.fileInfo().size();
    }
    return total;
}
