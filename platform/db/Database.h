#pragma once

#include "platform/db/Result.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>
#include <set>

struct sqlite3;

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace db {

class Query;

// A named database on a folder: the one SQLite file in that folder that holds its tables.
// Safe to share between threads: every operation of a query or table on it holds the
// database's lock for its own duration, and every write commits on its own (WAL journal,
// synchronous NORMAL). Queries and tables made on it must go before it does.
class Database
{
public:
    static const QString kFileName;

    explicit Database(const QString &name = QString());
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString name() const;
    void setName(const QString &name);

    // Takes effect at the next connect; "\" is accepted as the separator.
    QString folder() const;
    void setFolder(const QString &folder);

    // Opens the folder's database file, creating it when the folder has none. The reason of a
    // failure is logged and kept in lastError().
    Result connect();
    void disconnect();
    bool isConnected() const;
    QString lastError() const;

    // Statements without parameters, such as the definitions of a table.
    Result execute(const QString &sql);
    // All of them or none.
    Result executeTogether(const QStringList &statements);
    // Connects when needed.
    std::optional<bool> hasTable(const QString &table, QString *error = nullptr);

    // The folder's database file: the existing one found without regard to case, otherwise the
    // name it gets when created.
    static QString filePath(const QString &folder);
    static bool fileExistsIn(const QString &folder);
    // The tables of the folder's database file, read without creating anything: empty when the
    // folder has no database file, nothing when the file cannot be read.
    static std::optional<QStringList> tablesIn(const QString &folder, QString *error = nullptr);

private:
    friend class Query;

    std::unique_lock<std::recursive_mutex> lock() const
    {
        return std::unique_lock<std::recursive_mutex>(m_mutex);
    }
    // With the lock held: connects when there is a folder but no connection yet.
    Result ensureConnected();
    sqlite3 *handle() const { return m_handle; }
    quint64 generation() const { return m_generation; }
    void attach(Query *query);
    void detach(Query *query);
    void closeHandle();

    mutable std::recursive_mutex m_mutex;
    QString m_name;
    QString m_folder;
    QString m_lastError;
    sqlite3 *m_handle = nullptr;
    quint64 m_generation = 0;
    std::set<Query *> m_queries;
};

} // namespace db
