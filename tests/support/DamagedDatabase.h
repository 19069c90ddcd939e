#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

// Database files as a failing disk leaves them, made from a sound file by SQLite itself and by
// overwriting bytes, so that every test can rebuild them. No connection may be open on the file
// while these run, as none would notice the bytes changing under it.
namespace damageddb {

// Runs the statements on the database file, one connection for them all.
bool execute(const QString &file, const QStringList &statements, QString *error = nullptr);

// rows rows of a station table (FileTime, Station, Dtg and a few element columns), all of the
// issue fileTime, enough of them to fill many pages.
QString stationRows(const QString &table, int rows, double fileTime);

// Moves what the file's -wal holds into the file and overwrites one leaf page in the middle of
// table's b-tree with bytes no page has, leaving the file's length as it was, as a bad block
// does. The page number, or nothing with the reason.
std::optional<int> spoilPageInside(const QString &file, const QString &table,
                                   QString *error = nullptr);

// rows rows of the station table, of the issue fileTime, put into the file, and then a leaf page
// in the middle of the table spoiled: every import of the table's kind meets the damage.
bool spoilStationTable(const QString &file, const QString &table, int rows, double fileTime,
                       QString *error = nullptr);

// Commits the statements and leaves them in the -wal (with its -shm) after the connection
// closes, as a program that ended before a checkpoint does.
bool commitIntoWal(const QString &file, const QStringList &statements, QString *error = nullptr);

// The size and a hash of the file's bytes; a missing file has size -1.
struct Bytes
{
    qint64 size = -1;
    QByteArray hash;
    bool operator==(const Bytes &) const = default;
};
Bytes bytesOf(const QString &file);
void PrintTo(const Bytes &bytes, std::ostream *out);

} // namespace damageddb
