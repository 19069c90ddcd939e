#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

// What an import left in a data folder, in a form two runs can be compared by: each table's
// rows as text, sorted, and the files beside the database with their size and hash.
class StoreDump
{
public:
    struct StoredFile
    {
        qint64 size = 0;
        QByteArray sha1;
        bool operator==(const StoredFile &) const = default;
    };

    // The rows of every table of the folder's database, one line each: table, then the values
    // with their type. Empty with *error set when the database cannot be read.
    static QString rows(const QString &folder, QString *error = nullptr);
    // SQLite's integrity check of the folder's database: "ok", or what it found.
    static QString integrity(const QString &folder);
    // The FileName column of table (only rows of that Type when type >= 0).
    static QStringList fileNames(const QString &folder, const QString &table, int type,
                                 QString *error = nullptr);
    // Every file below folder except the database's own, by path relative to folder.
    static std::map<QString, StoredFile> files(const QString &folder);
    // The entries that are not the same in both, one line each.
    static QString difference(const std::map<QString, StoredFile> &found,
                              const std::map<QString, StoredFile> &expected);
    static QByteArray sha1(const QByteArray &bytes);
};
