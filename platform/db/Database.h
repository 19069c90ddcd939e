#pragma once

#include "platform/db/Result.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QMultiHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

namespace db {

class Query;

// A named database on a folder: the one SQLite file in that folder that holds its tables.
// Safe to share between threads: every operation of a query or table on it holds the lock of
// its connection for its own duration (WAL journal; every commit is on the disk when it
// returns). A write outside a write transaction commits on its own. A write transaction
// (Transaction.h) runs on a second connection that only its thread uses: the queries and
// tables of that thread read and write in it, while the other threads keep reading the last
// committed state and never wait for it. Queries, tables and transactions made on it must go
// before it does. Every connection knows HOUR_OF(t), the hour 0 to 23 of a date-time (days
// since 1899-12-30) to the millisecond.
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

    // Whether SQLite has found the database file damaged (corrupt, or no database) on any
    // connection since the last connect that succeeded, a connect that failed so included.
    bool isDamaged() const { return m_damaged; }
    // Whether the folder's database file is no longer the file that the last connect opened or
    // found damaged: it was moved aside, or another took its place (as FixTRVdb sets a damaged
    // file aside and makes a new one).
    bool fileReplaced() const;
    // Once another file has taken the place of the one the connections are on, every statement
    // outside a write transaction and every write transaction begun goes to the new file: the
    // connections to the old one close first, unless another thread's write transaction is open
    // on them. A file moved aside with none in its place keeps the connections where they are.
    // This does the same at once; true when it connected to a new file.
    bool followReplacedFile();
    // Called with the database file's path the first time after a connect that a statement,
    // a transaction or a connect that a statement needed meets the file damaged; not for the
    // failure of an explicit connect(), which its caller has in hand. It runs on the thread
    // that met the damage, once the failing call has let go of the database and outside that
    // thread's write transaction (after its rollback), so that it may show a box.
    void setDamageHandler(std::function<void(const QString &file)> handler);

    // The longest a connection waits for a lock that another connection or thread holds before
    // the statement fails as "database is locked"; 10 seconds unless set.
    int busyTimeout() const;
    void setBusyTimeout(int milliseconds);

    // Statements without parameters, such as the definitions of a table.
    Result execute(const QString &sql);
    // All of them or none, in one write transaction (a nested one inside an open one).
    Result executeTogether(const QStringList &statements);

    // The write transaction of the calling thread; Transaction is the way to use them. Begun
    // inside an open one of the same thread, they nest: only the outermost commit writes.
    Result beginWrite();
    Result commitWrite();
    Result rollbackWrite();
    // True on the thread whose write transaction is open.
    bool inWriteTransaction() const { return m_writer.load() == std::this_thread::get_id(); }
    // What a caller that keeps its own knowledge of a table's rows between write transactions
    // compares: equal stamps of one table mean that no row of it was inserted, updated or
    // deleted in the meantime, by this process or any other, and no table was defined anew.
    struct WriteStamp
    {
        quint64 connection = 0; // 0: none is known
        quint64 rowsWritten = 0;
        quint64 rollbacks = 0; // undone writes count no fewer rows
        qint64 dataVersion = 0;
        qint64 schemaVersion = 0;
        bool operator==(const WriteStamp &) const = default;
    };
    // Only inside the calling thread's write transaction, after its last write when the stamp
    // is to be compared after the commit; a failure gives a stamp no other equals.
    WriteStamp writeStamp(const QString &table);
    // Connects when needed.
    std::optional<bool> hasTable(const QString &table, QString *error = nullptr);

    // The folder's database file: the existing one found without regard to case, otherwise the
    // name it gets when created.
    static QString filePath(const QString &folder);
    static bool fileExistsIn(const QString &folder);
    // Removes the folder's database file with its journals. Unlinking needs no room, so this
    // also undoes a creation that a full disk stopped.
    static void removeFileIn(const QString &folder);
    // Whether SQLite's check of the whole folder's database file, its -wal included, finds it
    // damaged: no database, cut short, or a page spoiled anywhere, as a disk fault or a power
    // cut leaves it. A file that is missing, sound or unreadable for another reason (locked, no
    // permission) is not; reason gets SQLite's words. Reads every page and writes nothing: the
    // file and its -wal keep their bytes (where there was no -wal, SQLite's reading leaves an
    // empty one with its -shm).
    static bool isDamagedIn(const QString &folder, QString *reason = nullptr);
    // Moves the folder's database file and its journals aside under the first free name of
    // "Tarvola.sqlite.beschadigd", "Tarvola.sqlite.beschadigd.2" ... in the same folder,
    // replacing nothing; newPath gets the database file's new path.
    static Result setAsideFileIn(const QString &folder, QString *newPath = nullptr);
    // The tables of the folder's database file, read without creating anything: empty when the
    // folder has no database file, nothing when the file cannot be read.
    static std::optional<QStringList> tablesIn(const QString &folder, QString *error = nullptr);
    // The database file of sourceFolder copied into targetFolder in one step of SQLite's online
    // backup: the snapshot of what was committed when the copy began, while other connections
    // and threads go on writing (their journal is never copied raw). A database file already in
    // targetFolder is replaced whole or kept as it was; a file made for a failed copy is removed.
    static Result copyDatabase(const QString &sourceFolder, const QString &targetFolder);

private:
    friend class Query;

    // The connection the calling thread runs its statements on, held for its use; id tells one
    // opening of a connection from any other.
    struct Link
    {
        std::unique_lock<std::recursive_mutex> guard;
        sqlite3 *handle = nullptr;
        quint64 id = 0;
        bool writing = false;
    };

    std::unique_lock<std::recursive_mutex> lock() const
    {
        return std::unique_lock<std::recursive_mutex>(m_mutex);
    }
    std::unique_lock<std::recursive_mutex> writeLock() const
    {
        return std::unique_lock<std::recursive_mutex>(m_writeMutex);
    }
    // The lock of the calling thread's connection.
    std::unique_lock<std::recursive_mutex> statementLock() const
    {
        return inWriteTransaction() ? writeLock() : lock();
    }
    // Connects the shared connection when needed.
    Result link(Link &link);
    // With the lock held: connects when there is a folder but no connection yet.
    Result ensureConnected();
    // With the lock held: connects to the file that took the place of the connections' one,
    // when no other thread's write transaction is open (writeOwned: the calling thread's own
    // transaction is about to begin). False when it did not.
    bool followReplacement(bool writeOwned);
    Result openWriter();
    void endWrite();
    void attach(Query *query);
    void detach(Query *query);
    void noteDamage(const Result &result);
    // With the lock held, after a connect met the file at path.
    void noteIdentity(const QString &path);
    void tellDamage();
    void closeHandle();
    // Statements that queries let go stay prepared for the next query of the same text on the
    // same connection, as the importers make their queries anew for every file.
    // A kept statement comes back with the names of its columns and parameters and the index
    // of those names, as far as they were made. Keeping one touches no statement (it is reset
    // after every run, and its keeper may hold the other connection's lock); taking one, with
    // the lock of its connection held, clears its parameters and finalizes that connection's
    // statements beyond the limit.
    sqlite3_stmt *takeStatement(quint64 connection, const QByteArray &sql,
                                QStringList *columns = nullptr, QStringList *params = nullptr,
                                QHash<QString, int> *paramIndex = nullptr);
    void keepStatement(quint64 connection, const QByteArray &sql, sqlite3_stmt *stmt,
                       QStringList columns = {}, QStringList params = {},
                       QHash<QString, int> paramIndex = {});
    void dropStatements();
    bool takeWriteOwner();
    void releaseWriteOwner();

    // m_mutex guards the shared connection and the settings; m_writeMutex the writing
    // connection; both are held, in that order, to close them. m_writeOwned is set by the
    // thread whose write transaction is open, from its begin to its end (a flag under a mutex
    // and a condition, not a timed mutex: the thread sanitizer cannot follow a timed lock).
    mutable std::recursive_mutex m_mutex;
    mutable std::recursive_mutex m_writeMutex;
    std::mutex m_writeOwnerLock;
    std::condition_variable m_writeOwnerFree;
    bool m_writeOwned = false;
    std::atomic<std::thread::id> m_writer;
    int m_depth = 0; // of the open write transaction, touched only by its thread
    std::atomic<int> m_busyTimeoutMs;
    QString m_name;
    QString m_folder;
    QString m_lastError;
    sqlite3 *m_handle = nullptr;
    quint64 m_handleId = 0;
    sqlite3 *m_writeHandle = nullptr;
    // Those that begin and end its transactions, prepared once, as there is one per file.
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    sqlite3_stmt *m_rollback = nullptr;
    // Those that writeStamp reads, likewise.
    sqlite3_stmt *m_dataVersion = nullptr;
    sqlite3_stmt *m_schemaVersion = nullptr;
    quint64 m_writeId = 0;
    quint64 m_lastId = 0;
    std::set<Query *> m_queries;
    struct Kept
    {
        quint64 connection;
        sqlite3_stmt *stmt;
        QStringList columns;
        QStringList params;
        QHash<QString, int> paramIndex;
    };
    std::mutex m_keptLock;
    QMultiHash<QByteArray, Kept> m_kept;
    // Rows the writing connection changed, per table name in lower case; only under
    // m_writeMutex. The count runs on when a change is rolled back.
    std::optional<qint64> pragmaValue(sqlite3_stmt *&stmt, const char *pragma);
    static void countWrite(void *database, int, const char *schema, const char *table, long long);
    std::unordered_map<std::string, quint64> m_rowsWritten;
    static void countRollback(void *database);
    static int authorize(void *, int action, const char *table, const char *, const char *,
                         const char *);
    quint64 m_rollbacks = 0;
    std::atomic<bool> m_damaged = false;
    std::atomic<bool> m_damageTold = false;
    // The device and inode of the file the last connect met, its path and the folder then set.
    std::optional<std::pair<qint64, qint64>> m_fileIdentity;
    QString m_filePath;
    QString m_identityFolder;
    std::function<void(const QString &)> m_damageHandler;
};

} // namespace db
