#include "platform/db/Database.h"

#include "platform/db/Query.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDatabase, "tarvola.db")

namespace db {

const QString Database::kFileName = QStringLiteral("Tarvola.sqlite");

namespace {

constexpr int kBusyTimeoutMs = 10000;

QString normalFolder(const QString &folder)
{
    QString path = files::toSlashes(folder);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString errorOf(sqlite3 *handle)
{
    return handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
}

// Opens an existing file only; the caller closes the handle, also after a failure.
sqlite3 *openExisting(const QString &path, QString *error)
{
    sqlite3 *handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = errorOf(handle);
        sqlite3_close(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    return handle;
}

std::optional<QStringList> tableNames(sqlite3 *handle, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        if (error)
            *error = errorOf(handle);
        return std::nullopt;
    }
    QStringList names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        if (error)
            *error = errorOf(handle);
        return std::nullopt;
    }
    return names;
}

} // namespace

Database::Database(const QString &name) : m_name(name) {}

Database::~Database()
{
    auto guard = lock();
    closeHandle();
    for (Query *query : m_queries)
        query->m_database = nullptr;
    m_queries.clear();
}

QString Database::name() const
{
    auto guard = lock();
    return m_name;
}

void Database::setName(const QString &name)
{
    auto guard = lock();
    m_name = name;
}

QString Database::folder() const
{
    auto guard = lock();
    return m_folder;
}

void Database::setFolder(const QString &folder)
{
    auto guard = lock();
    m_folder = normalFolder(folder);
}

QString Database::filePath(const QString &folder)
{
    const QString dir = files::resolveCase(normalFolder(folder));
    if (const auto existing = files::findEntry(dir, kFileName))
        return *existing;
    return dir + QLatin1Char('/') + kFileName;
}

bool Database::fileExistsIn(const QString &folder)
{
    return QFileInfo(filePath(folder)).isFile();
}

std::optional<QStringList> Database::tablesIn(const QString &folder, QString *error)
{
    const QString path = filePath(folder);
    if (!QFileInfo(path).isFile())
        return QStringList();
    sqlite3 *handle = openExisting(path, error);
    if (!handle)
        return std::nullopt;
    auto names = tableNames(handle, error);
    sqlite3_close(handle);
    return names;
}

Result Database::connect()
{
    auto guard = lock();
    closeHandle();
    if (m_folder.isEmpty()) {
        m_lastError = QStringLiteral("database %1: no folder").arg(m_name);
        qCWarning(lcDatabase).noquote() << m_lastError;
        return Result::failure(m_lastError);
    }
    const QString path = filePath(m_folder);
    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(handle, 1);
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        rc = sqlite3_exec(handle, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;",
                          nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        m_lastError =
            QStringLiteral("database %1: cannot open %2: %3").arg(m_name, path, errorOf(handle));
        sqlite3_close(handle);
        qCWarning(lcDatabase).noquote() << m_lastError;
        return Result::failure(m_lastError);
    }
    m_handle = handle;
    m_lastError.clear();
    ++m_generation;
    return {};
}

void Database::disconnect()
{
    auto guard = lock();
    closeHandle();
}

bool Database::isConnected() const
{
    auto guard = lock();
    return m_handle != nullptr;
}

QString Database::lastError() const
{
    auto guard = lock();
    return m_lastError;
}

Result Database::ensureConnected()
{
    if (m_handle)
        return {};
    if (m_folder.isEmpty())
        return Result::failure(QStringLiteral("database %1 is not connected").arg(m_name));
    return connect();
}

Result Database::execute(const QString &sql)
{
    auto guard = lock();
    if (Result connected = ensureConnected(); !connected.ok())
        return connected;
    char *message = nullptr;
    if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString error = message ? QString::fromUtf8(message) : errorOf(m_handle);
        sqlite3_free(message);
        return Result::failure(error);
    }
    return {};
}

Result Database::executeTogether(const QStringList &statements)
{
    auto guard = lock();
    if (Result begun = execute(QStringLiteral("BEGIN IMMEDIATE")); !begun.ok())
        return begun;
    for (const QString &statement : statements) {
        if (Result done = execute(statement); !done.ok()) {
            execute(QStringLiteral("ROLLBACK"));
            return done;
        }
    }
    faults::faultPoint(faults::FaultKind::Commit);
    if (Result committed = execute(QStringLiteral("COMMIT")); !committed.ok()) {
        execute(QStringLiteral("ROLLBACK"));
        return committed;
    }
    faults::faultPoint(faults::FaultKind::Committed);
    return {};
}

std::optional<bool> Database::hasTable(const QString &table, QString *error)
{
    auto guard = lock();
    if (Result connected = ensureConnected(); !connected.ok()) {
        if (error)
            *error = connected.error;
        return std::nullopt;
    }
    const auto names = tableNames(m_handle, error);
    if (!names)
        return std::nullopt;
    return names->contains(table, Qt::CaseInsensitive);
}

void Database::attach(Query *query)
{
    auto guard = lock();
    m_queries.insert(query);
}

void Database::detach(Query *query)
{
    auto guard = lock();
    m_queries.erase(query);
}

void Database::closeHandle()
{
    if (!m_handle)
        return;
    for (Query *query : m_queries)
        query->releaseStatement();
    sqlite3_close(m_handle);
    m_handle = nullptr;
    ++m_generation;
}

} // namespace db
