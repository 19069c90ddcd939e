/*
 * Makes SQLite files with damaged pages or with commits left in the -wal, and sums up a file's
 * bytes for comparison. Statements go through a short-lived Connection that holds on to its first
 * error, so that callers can run several steps and check once. Page damage bypasses SQLite: the
 * connection must have closed and the -wal be empty before the file is opened as plain bytes.
 */
#include "tests/support/DamagedDatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace damageddb {

namespace {

// One connection on an existing file; closed by its end.
class Connection
{
public:
    explicit Connection(const QString &file)
    {
        // Without the create flag a missing file is an error instead of a new, empty database.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_handle, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            fail();
    }
    ~Connection() { sqlite3_close(m_handle); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // After one failure nothing more is run, so the error kept is that of the first step that
    // failed.
    bool run(const QString &sql)
    {
        if (!m_error.isEmpty())
            return false;
        if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            fail();
        return m_error.isEmpty();
    }
    // Gives the first column of the first row. A query without rows counts as a failure too, which
    // is how an unknown table name is noticed.
    std::optional<qint64> integer(const QString &sql)
    {
        if (!m_error.isEmpty())
            return std::nullopt;
        sqlite3_stmt *stmt = nullptr;
        std::optional<qint64> value;
        if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        else
            fail();
        // Also reached when preparing failed; finalizing a null statement does nothing.
        sqlite3_finalize(stmt);
        return value;
    }
    sqlite3 *handle() const { return m_handle; }
    const QString &error() const { return m_error; }

private:
    void fail()
    {
        // SQLite leaves the handle null only when it could not allocate one, so there is no
        // message to ask for.
        m_error = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                           : QStringLiteral("out of memory");
    }

    sqlite3 *m_handle = nullptr;
    QString m_error;
};

// Always false, so that a caller can store the reason and return in one statement; error may be
// null.
bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// SQLite stores the numbers in its pages with the high byte first: 0x01 0x2c reads as 300. The
// caller keeps at + size within bytes.
quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

// Stops at the first statement that fails; what earlier ones committed stays in the file.
bool execute(const QString &file, const QStringList &statements, QString *error)
{
    Connection connection(file);
    for (const QString &statement : statements) {
        if (!connection.run(statement))
            return failed(error, statement + QStringLiteral(": ") + connection.error());
    }
    return true;
}

QString stationRows(const QString &table, int rows, double fileTime)
{
    // Row i gets station 6000 + i and a Dtg i hours before fileTime, as a day is 1.0. The first
    // row is selected without a test, so rows below 1 still gives one. The modulo signs are
    // followed by a blank, so arg does not take them for placeholders.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) INSERT INTO %2 (FileTime, Station, Dtg, El7, El8, El45, "
                          "El46, El4, El9) SELECT %3, 6000 + i, %3 - i / 24.0, i * 0.1, "
                          "i * 0.05, 12.5, 3.5, i % 9, i % 100 FROM n")
        .arg(rows)
        .arg(table)
        .arg(fileTime, 0, 'f', 6);
}

std::optional<int> spoilPageInside(const QString &file, const QString &table, QString *error)
{
    qint64 pageSize = 0;
    qint64 page = 0;
    {
        // The block closes this connection before the file's bytes are touched below.
        Connection connection(file);
        // Brings the file up to date, as the walk below reads pages from the file alone.
        connection.run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        pageSize = connection.integer(QStringLiteral("PRAGMA page_size")).value_or(0);
        page = connection
                   .integer(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = "
                                           "'table' AND name = '%1'")
                                .arg(table))
                   .value_or(0);
        if (!connection.error().isEmpty()) {
            failed(error, connection.error());
            return std::nullopt;
        }
    }
    // A checkpoint held up by another connection reports that in its result row, not as an error,
    // so the -wal's size is what shows it. A missing -wal has size 0 and passes.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0) {
        failed(error, QStringLiteral("another connection keeps the -wal of %1").arg(file));
        return std::nullopt;
    }
    QFile bytes(file);
    if (!bytes.open(QIODevice::ReadWrite)) {
        failed(error, bytes.errorString());
        return std::nullopt;
    }
    // Down the middle child of each interior page to a leaf.
    for (;;) {
        // Pages count from 1, so page 3 of 4096 bytes starts at 8192. Page 1 holds the file header
        // and the schema, and 0 means no page was found.
        if (page < 2 || !bytes.seek((page - 1) * pageSize)) {
            failed(error, QStringLiteral("no page %1 of %2").arg(page).arg(table));
            return std::nullopt;
        }
        const QByteArray content = bytes.read(pageSize);
        if (content.size() != pageSize) {
            failed(error, QStringLiteral("page %1 is cut short").arg(page));
            return std::nullopt;
        }
        const quint8 type = quint8(content[0]);
        if (type == 0x0d)
            break;
        if (type != 0x05) {
            failed(error, QStringLiteral("page %1 is no table page").arg(page));
            return std::nullopt;
        }
        const int cells = int(bigEndian(content, 3, 2));
        if (cells < 2) {
            failed(error, QStringLiteral("%1 fills too few pages").arg(table));
            return std::nullopt;
        }
        // The two-byte cell pointers follow the 12-byte header of an interior page. With 9 cells
        // the middle one is number 4, its pointer at byte 20; the cell it points to begins with
        // the child's page number.
        const int cell = int(bigEndian(content, 12 + 2 * (cells / 2), 2));
        page = bigEndian(content, cell, 4);
    }
    // No page type begins with "x".
    if (!bytes.seek((page - 1) * pageSize) || bytes.write(QByteArray(pageSize, 'x')) != pageSize ||
        !bytes.flush()) {
        failed(error, bytes.errorString());
        return std::nullopt;
    }
    return int(page);
}

bool spoilStationTable(const QString &file, const QString &table, int rows, double fileTime,
                       QString *error)
{
    // The page is spoiled only after the insert succeeded, by which time execute has closed its
    // connection.
    return execute(file, {stationRows(table, rows, fileTime)}, error) &&
           spoilPageInside(file, table, error).has_value();
}

bool commitIntoWal(const QString &file, const QStringList &statements, QString *error)
{
    Connection connection(file);
    if (!connection.error().isEmpty())
        return failed(error, connection.error());
    int kept = 0;
    // The last connection to close normally checkpoints and deletes the -wal. SQLite writes the
    // resulting setting to kept, which stays 0 if the option is not supported.
    sqlite3_db_config(connection.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, &kept);
    if (kept != 1)
        return failed(error, QStringLiteral("SQLite checkpoints at every close"));
    connection.run(QStringLiteral("PRAGMA journal_mode = WAL"));
    // Otherwise a commit that makes the -wal long enough would move its pages into the file.
    connection.run(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    for (const QString &statement : statements) {
        if (!connection.run(statement))
            return failed(error, statement + QStringLiteral(": ") + connection.error());
    }
    return true;
}

// A file that cannot be opened gives size -1 and no hash, which differs from an empty file's size
// of 0.
Bytes bytesOf(const QString &file)
{
    QFile bytes(file);
    if (!bytes.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&bytes);
    return {bytes.size(), hash.result()};
}

// GoogleTest finds this by its name and namespace when it prints a failed comparison; 16 hex
// digits are the first 8 bytes of the hash.
void PrintTo(const Bytes &bytes, std::ostream *out)
{
    if (bytes.size < 0)
        *out << "no file";
    else
        *out << bytes.size << " bytes, sha256 " << bytes.hash.toHex().left(16).toStdString();
}

} // namespace damageddb
