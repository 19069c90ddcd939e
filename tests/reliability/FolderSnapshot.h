#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

// What a folder tree holds: every entry by its path below the folder, a file by the hash of its
// bytes, a folder as "folder" and a link as "link to" its target; links are not followed. Two
// snapshots are equal when nothing in the tree changed.
class FolderSnapshot
{
public:
    // Paths that start with one of the except texts are left out.
    static std::map<QString, QByteArray> take(const QString &folder,
                                              const QStringList &except = {});
    // The bytes all files of the tree hold together.
    static qint64 bytes(const QString &folder);
};
