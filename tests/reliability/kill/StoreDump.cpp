/*
 * Reads a data folder back through SQLite's C interface and the file system and turns it into
 * comparable values. rows, integrity and fileNames each open a connection of their own with openIn
 * and run their statements through collect, which tags each value with its type; plainText takes
 * the tag off where the bare text is wanted. files covers what lies beside the database, and
 * difference compares two such maps. No state is kept between calls.
 */
#include "tests/reliability/kill/StoreDump.h"

#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace {

using Handle = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Read-write, so that a journal left by a killed writer is recovered first; never creates.
Handle openIn(const QString &folder, QString *error)
{
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(db::Database::filePath(folder)).constData(),
                                   &handle, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite usually hands out a handle even when opening fails, and that one must be closed too,
    // so it is owned before rc is looked at. It is null only when memory ran out, and then there
    // is no message to ask for.
    Handle owned(handle, &sqlite3_close);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : "cannot open");
        return Handle(nullptr, &sqlite3_close);
    }
    // Waits up to five seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(handle, 5000);
    return owned;
}

// Each row of a statement as one line of typed values; false on an error.
bool collect(sqlite3 *handle, const QByteArray &sql, QStringList *lines, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        // After a failed prepare stmt is null, so there is nothing to finalize.
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // The tags keep equal-looking values apart: integer 1 becomes "i:1" and text 1 becomes
            // "t:1".
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_NULL:
                values << QStringLiteral("null");
                break;
            case SQLITE_INTEGER:
                values << QStringLiteral("i:%1").arg(sqlite3_column_int64(stmt, c));
                break;
            case SQLITE_FLOAT:
                // 17 significant digits tell any two different finite doubles apart; 0.1 is
                // written as 0.10000000000000001.
                values << QStringLiteral("f:%1").arg(sqlite3_column_double(stmt, c), 0, 'g', 17);
                break;
            case SQLITE_TEXT:
                // Percent-encoding keeps separators and line breaks out of the value, so a row
                // stays one line: "a|b" becomes "t:a%7Cb".
                values << QStringLiteral("t:") + QByteArray(reinterpret_cast<const char *>(
                                                                sqlite3_column_text(stmt, c)),
                                                            sqlite3_column_bytes(stmt, c))
                                                     .toPercentEncoding();
                break;
            default:
                values << QStringLiteral("b:") +
                              QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                                         sqlite3_column_bytes(stmt, c))
                                  .toHex();
            }
        }
        *lines << values.join(u'|');
    }
    // The loop also ends on an error, and only SQLITE_DONE means that all rows were read. The
    // message is taken before further calls on the connection can replace it.
    if (rc != SQLITE_DONE)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// A text value as collect() wrote it.
QString plainText(const QString &value)
{
    // Drops the two characters of the "t:" tag, so it fits text values only: "t:a%20b" gives "a
    // b".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.mid(2).toUtf8()));
}

} // namespace

QString StoreDump::rows(const QString &folder, QString *error)
{
    QString failure;
    const Handle handle = openIn(folder, &failure);
    QStringList tables;
    if (!handle ||
        !collect(handle.get(), "select name from sqlite_master where type = 'table' order by name",
                 &tables, &failure)) {
        // error is written only on failure and never cleared, so one string can serve several
        // calls and be checked once at the end.
        if (error)
            *error = failure;
        return {};
    }
    QString out;
    for (const QString &tagged : tables) {
        // The name comes out of collect tagged and encoded, and has to be decoded before it goes
        // into the next statement.
        const QString table = plainText(tagged);
        QStringList lines;
        if (!collect(handle.get(), "select * from \"" + table.toUtf8() + '"', &lines, &failure)) {
            if (error)
                *error = failure;
            return {};
        }
        // A select without "order by" promises no order, so sorting makes equal contents give
        // equal text. Duplicate rows stay and count.
        lines.sort();
        // An empty table still gets its "0 rows" line, which sets it apart from a missing one.
        out += table + QStringLiteral(": %1 rows\n").arg(lines.size());
        for (const QString &line : lines)
            out += QStringLiteral("  ") + line + u'\n';
    }
    return out;
}

QString StoreDump::integrity(const QString &folder)
{
    QString failure;
    const Handle handle = openIn(folder, &failure);
    QStringList lines;
    // A failure to open or read is returned in place of the result, so a caller need only compare
    // with "ok".
    if (!handle || !collect(handle.get(), "PRAGMA integrity_check", &lines, &failure))
        return failure;
    for (QString &line : lines)
        line = plainText(line);
    return lines.join(u'\n');
}

QStringList StoreDump::fileNames(const QString &folder, const QString &table, int type,
                                 QString *error)
{
    QString failure;
    const Handle handle = openIn(folder, &failure);
    QByteArray sql = "select FileName from \"" + table.toUtf8() + '"';
    if (type >= 0)
        sql += " where Type = " + QByteArray::number(type);
    QStringList lines;
    if (!handle || !collect(handle.get(), sql, &lines, &failure)) {
        if (error)
            *error = failure;
        return {};
    }
    // The names keep the order SQLite delivered them in, duplicates included.
    for (QString &line : lines)
        line = plainText(line);
    return lines;
}

std::map<QString, StoreDump::StoredFile> StoreDump::files(const QString &folder)
{
    const QString database = QFileInfo(db::Database::filePath(folder)).fileName();
    const QDir root(folder);
    std::map<QString, StoredFile> out;
    // Hidden and system entries are asked for as well, so that files a plain listing leaves out
    // are compared too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // The prefix is tested against the relative path, so only names directly in the root are
        // skipped; a file of the same name in a subfolder is kept.
        if (relative.startsWith(database, Qt::CaseInsensitive))
            continue; // the database with its -wal and -shm files
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file stays in the map with size -1, which no readable file can have,
            // so it shows up as a difference against one.
            out[relative] = {-1, {}};
            continue;
        }
        const QByteArray bytes = file.readAll();
        out[relative] = {bytes.size(), sha1(bytes)};
    }
    return out;
}

QString StoreDump::difference(const std::map<QString, StoredFile> &found,
                              const std::map<QString, StoredFile> &expected)
{
    const auto line = [](const char *mark, const QString &path, const StoredFile &file) {
        return QStringLiteral("%1 %2 %3 %4\n")
            .arg(QLatin1String(mark), path)
            .arg(file.size)
            .arg(QLatin1String(file.sha1.toHex()));
    };
    QString out;
    // Two passes are needed to catch files missing on either side. A file of 3 bytes where 5 were
    // expected gives a "found" and an "expected" line, a file on one side only gives one, and
    // equal maps give an empty string.
    for (const auto &[path, file] : found) {
        const auto other = expected.find(path);
        if (other == expected.end() || !(other->second == file))
            out += line("found", path, file);
    }
    for (const auto &[path, file] : expected) {
        const auto other = found.find(path);
        if (other == found.end() || !(other->second == file))
            out += line("expected", path, file);
    }
    return out;
}

QByteArray StoreDump::sha1(const QByteArray &bytes)
{
    // Returns the raw 20-byte digest; callers turn it into hex where they need text.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}
