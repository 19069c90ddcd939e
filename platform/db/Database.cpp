/*
 * Runs an SQLite file through two connections: m_handle for ordinary statements, and m_writeHandle
 * for the one thread that owns the write transaction. link picks between them for each call and
 * holds the matching lock as long as the handle is in use. Where both locks are needed, lock() is
 * taken before writeLock(). Errors travel back as a Result; damage is noted at once, but told to
 * the handler only after the locks are released. The static functions work on the file in a folder
 * without a Database object: they check, copy, remove or set it aside.
 */
#include "platform/db/Database.h"

#include "platform/db/Query.h"
#include "platform/db/SqliteError.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

Q_LOGGING_CATEGORY(lcDatabase, "tarvola.db")

namespace db {

const QString Database::kFileName = QStringLiteral("Tarvola.sqlite");

namespace {

// Serves the static functions as it is; a Database starts with it and can change its own copy
// through setBusyTimeout.
constexpr int kBusyTimeoutMs = 10000;
// What every connection runs with: a commit is on the disk when it returns, so that a power cut
// cannot undo it after the importers have moved the files its rows name.
constexpr char kDurable[] = "PRAGMA synchronous = FULL;";
// More than the importers and the tables use at once.
constexpr int kKeptStatements = 128;

// HOUR_OF(t): the hour 0 to 23 of a date-time in days since 1899-12-30, taken to the
// millisecond so that a time stored as 13:00 minus a rounding error still counts as 13.
void hourOf(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const double t = sqlite3_value_double(argv[0]);
    constexpr qint64 msPerDay = 24LL * 3600 * 1000;
    // For 1.25 ms is 108000000, which leaves 21600000 within the day, so hour 6; -1.25 gives 6 as
    // well. A time just under 13:00 by less than half a millisecond rounds up to 46800000, so hour
    // 13.
    const auto ms = static_cast<qint64>(std::llround(t * msPerDay));
    // Before 1899-12-30 the time of day is the fraction's absolute value.
    const qint64 ofDay = (ms < 0 ? -ms : ms) % msPerDay;
    sqlite3_result_int(context, int(ofDay / (3600 * 1000)));
}

// An SQL function belongs to one connection, so every open has to register it again. Without it, a
// statement that uses HOUR_OF fails to prepare.
int addFunctions(sqlite3 *handle)
{
    return sqlite3_create_function(handle, "HOUR_OF", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   hourOf, nullptr, nullptr);
}

QString normalFolder(const QString &folder)
{
    QString path = files::toSlashes(folder);
    // "/data//" becomes "/data", while the size test keeps the root "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Device and inode identify the file itself, whatever its name, so another file put under the same
// path normally gives another pair. The result is empty when stat fails, for example because there
// is no file.
std::optional<std::pair<qint64, qint64>> identityOf(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair(qint64(info.st_dev), qint64(info.st_ino));
}

// SQLite hands out a null handle only when it had no memory for one, hence the fixed text.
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
        // A failed open usually still yields a handle that has to be closed. The message is read
        // first, because it lives in that handle.
        sqlite3_close(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, kBusyTimeoutMs);
    sqlite3_exec(handle, kDurable, nullptr, nullptr, nullptr);
    addFunctions(handle);
    return handle;
}

// A connection of the database's own kind on path (creating the file when asked); null with
// the reason after a failure. It is used only under its lock in Database, so SQLite's own
// lock around every call is left out.
sqlite3 *openConnection(const QString &path, int flags, const char *settings, int busyTimeout,
                        QString *error, bool *damaged = nullptr)
{
    sqlite3 *handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                             flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(handle, 1);
        sqlite3_busy_timeout(handle, busyTimeout);
        // SQLite puts off reading the file until a statement needs it, so a successful open says
        // little about its contents. This is the first step where a file that is no database can
        // fail, and with extended codes already on, rc carries the detail.
        rc = sqlite3_exec(handle, settings, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = addFunctions(handle);
    // Message and code are taken before the close, which ends the handle. The error pointer must
    // not be null here, unlike in openExisting.
    if (rc != SQLITE_OK) {
        *error = errorOf(handle);
        if (damaged)
            *damaged = isDamage(rc);
        sqlite3_close(handle);
        return nullptr;
    }
    return handle;
}

Result run(sqlite3 *handle, const QString &sql)
{
    char *message = nullptr;
    // Accepts several statements in one text and stops at the first that fails. The message of
    // sqlite3_exec replaces the one from sqliteFailure when there is one; SQLite allocated it, so
    // sqlite3_free has to release it.
    if (const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
        rc != SQLITE_OK) {
        Result error = sqliteFailure(handle, rc);
        if (message)
            error.error = QString::fromUtf8(message);
        sqlite3_free(message);
        return error;
    }
    return {};
}

// Runs one of a connection's kept statements, preparing it at its first use; it is reset
// after every run, so that it never holds a read or the transaction open.
Result runKept(sqlite3 *handle, sqlite3_stmt *&stmt, const char *sql)
{
    if (!stmt) {
        if (const int rc =
                sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
            rc != SQLITE_OK) {
            const Result error = sqliteFailure(handle, rc);
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return error;
        }
    }
    const int rc = sqlite3_step(stmt);
    // Only SQLITE_DONE counts as success, so this is for statements that return no rows, such as
    // BEGIN and COMMIT.
    if (rc == SQLITE_DONE) {
        sqlite3_reset(stmt);
        return {};
    }
    // The failure is recorded before the reset, while the handle still describes the step that
    // went wrong.
    const Result error = sqliteFailure(handle, rc);
    sqlite3_reset(stmt);
    return error;
}

QString savepoint(int depth)
{
    return QStringLiteral("nested%1").arg(depth);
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
    // The loop also ends on an error. A list cut short that way is not returned, as a missing name
    // would then look like a missing table.
    if (rc != SQLITE_DONE) {
        if (error)
            *error = errorOf(handle);
        return std::nullopt;
    }
    return names;
}

// Runs one backup step to its end; the source's read lock may be refused for a moment (WAL
// recovery, a checkpoint), which is retried until the busy time-out.
int backupAll(sqlite3_backup *backup)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    int rc;
    // The -1 asks for all remaining pages in one step. Only BUSY and LOCKED are worth repeating;
    // when the deadline has passed, the last refusal becomes the result.
    while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return rc;
}

} // namespace

Database::Database(const QString &name) : m_busyTimeoutMs(kBusyTimeoutMs), m_name(name) {}

Database::~Database()
{
    // endWrite only gives up the ownership; the rollback itself comes from closing the write
    // connection in closeHandle.
    if (inWriteTransaction())
        endWrite();
    auto guard = lock();
    closeHandle();
    // Queries may outlive the database, so their pointer to it is cleared while the object still
    // exists.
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
    // Takes effect at the next connect; the open read connection stays on its file. Until then
    // m_identityFolder differs from m_folder, which keeps followReplacement from acting.
    m_folder = normalFolder(folder);
}

int Database::busyTimeout() const
{
    // Read without the lock, as the value is atomic; takeWriteOwner reads it that way too.
    return m_busyTimeoutMs;
}

void Database::setBusyTimeout(int milliseconds)
{
    // Both locks are needed, since the loop touches both connections, and they are taken in the
    // same order as in openWriter and closeHandle.
    auto guard = lock();
    auto writing = writeLock();
    m_busyTimeoutMs = milliseconds;
    for (sqlite3 *handle : {m_handle, m_writeHandle}) {
        if (handle)
            sqlite3_busy_timeout(handle, milliseconds);
    }
}

QString Database::filePath(const QString &folder)
{
    const QString dir = files::resolveCase(normalFolder(folder));
    // With no entry found, the path of a file still to be made is returned, so a result does not
    // mean that the file exists.
    if (const auto existing = files::findEntry(dir, kFileName))
        return *existing;
    return dir + QLatin1Char('/') + kFileName;
}

bool Database::fileExistsIn(const QString &folder)
{
    return QFileInfo(filePath(folder)).isFile();
}

void Database::removeFileIn(const QString &folder)
{
    const QString file = filePath(folder);
    // The empty suffix is the database itself, the others are the files SQLite keeps beside it. A
    // log left behind would sit next to a later database of the same name. Files that are absent
    // or cannot be removed are passed over silently.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

// False means that no damage was found, not that the check was completed: a missing file, or an
// error that isDamage does not count, gives false too.
bool Database::isDamagedIn(const QString &folder, QString *reason)
{
    const QString path = filePath(folder);
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *handle = nullptr;
    sqlite3_stmt *check = nullptr;
    QString found;
    // Read-only and without the checkpoint at its close: a damaged file goes aside with its log
    // as the disk left them, and nothing is written to a disk that may be failing.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kBusyTimeoutMs);
        // Every page of the file and of its log, not the schema alone: a bad block inside a
        // table leaves the length and the schema as they were. The first fault is enough.
        rc = sqlite3_prepare_v2(handle, "PRAGMA integrity_check(1)", -1, &check, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
            found = QString::fromUtf8(text ? text : "").trimmed();
            rc = found == QLatin1String("ok") ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    const bool damaged = isDamage(rc);
    if (damaged && reason)
        *reason = found.isEmpty() ? errorOf(handle) : found;
    // The statement goes before the connection, which would otherwise refuse to close. Both calls
    // accept null, so every earlier failure can end here.
    sqlite3_finalize(check);
    sqlite3_close(handle);
    return damaged;
}

Result Database::setAsideFileIn(const QString &folder, QString *newPath)
{
    const QString file = filePath(folder);
    static const char *const kJournals[] = {"-wal", "-shm", "-journal"};
    // lstat does not follow links, so a symbolic link that points nowhere also counts as a taken
    // name.
    const auto taken = [](const QString &path) {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
    };
    // Never over a file: a name taken meanwhile fails the move, and the next name is tried.
    const auto move = [](const QString &from, const QString &to) {
        const QByteArray source = QFile::encodeName(from);
        const QByteArray target = QFile::encodeName(to);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                        RENAME_NOREPLACE) == 0)
            return 0;
        // Other errors are final, EEXIST among them, which the loop below uses to try the next
        // name. The fallback keeps the same rule, because link also refuses an existing target;
        // for a moment the file then has both names.
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // A file system without the flag.
        if (::link(source.constData(), target.constData()) != 0)
            return errno;
        return ::unlink(source.constData()) == 0 ? 0 : errno;
    };
    // For Tarvola.sqlite the names run from Tarvola.sqlite.beschadigd through
    // Tarvola.sqlite.beschadigd.2 up to number 1000. A number is used only if the name itself and
    // its three journal names are all free, so that the log is not mixed with that of an earlier
    // file.
    for (int number = 1; number <= 1000; ++number) {
        const QString aside = file + QStringLiteral(".beschadigd") +
                              (number > 1 ? QStringLiteral(".%1").arg(number) : QString());
        bool free = !taken(aside);
        for (const char *journal : kJournals)
            free = free && !taken(aside + QLatin1String(journal));
        if (!free)
            continue;
        // The journals first: a log left under the old name would be read into the new file.
        int error = 0;
        for (const char *journal : kJournals) {
            const QString from = file + QLatin1String(journal);
            if (!error && taken(from))
                error = move(from, aside + QLatin1String(journal));
        }
        if (!error)
            error = move(file, aside);
        if (error == EEXIST)
            continue;
        if (error) {
            const QString reason = QStringLiteral("%1 cannot be set aside: %2")
                                       .arg(file, QString::fromLocal8Bit(std::strerror(error)));
            qCWarning(lcDatabase).noquote() << reason;
            return Result::refusal(reason);
        }
        qCWarning(lcDatabase).noquote() << QStringLiteral("%1 set aside as %2").arg(file, aside);
        if (newPath)
            *newPath = aside;
        return {};
    }
    return Result::failure(QStringLiteral("%1 cannot be set aside: every name is taken").arg(file));
}

// A folder without a database file gives an empty list, while a file that cannot be read gives no
// list and the reason. Callers can thus tell "no tables" from "not known".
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

// Copies through SQLite's backup interface instead of copying the file, so that commits still in
// the source's write-ahead log are included. An existing target is overwritten in place.
Result Database::copyDatabase(const QString &sourceFolder, const QString &targetFolder)
{
    const QString source = filePath(sourceFolder);
    if (!QFileInfo(source).isFile())
        return Result::failure(QStringLiteral("no database file in %1").arg(sourceFolder));
    const QString target = filePath(targetFolder);
    // Asked before the open below, which creates the file. After a failure only a target that this
    // call made is removed.
    const bool targetExisted = QFileInfo::exists(target);
    QString error;
    sqlite3 *from = openExisting(source, &error);
    if (!from)
        return Result::failure(QStringLiteral("cannot open %1: %2").arg(source, error));
    sqlite3 *to = openConnection(target, SQLITE_OPEN_CREATE, kDurable, kBusyTimeoutMs, &error);
    if (!to) {
        sqlite3_close(from);
        if (!targetExisted)
            QFile::remove(target);
        return Result::failure(QStringLiteral("cannot open %1: %2").arg(target, error));
    }
    // Holds when sqlite3_backup_init returns null; the reason is then found in the target's
    // handle, which errorOf reads below.
    int rc = SQLITE_NOMEM;
    if (sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main")) {
        rc = backupAll(backup);
        // Needed after a failed copy as well, since it frees the backup object. Its own code
        // counts only when the copy reached its end; otherwise the earlier error would be lost.
        const int finished = sqlite3_backup_finish(backup);
        if (rc == SQLITE_DONE)
            rc = finished;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        error = QStringLiteral("%1: %2").arg(target, errorOf(to));
    sqlite3_close(to);
    sqlite3_close(from);
    if (rc == SQLITE_OK || rc == SQLITE_DONE)
        return {};
    if (!targetExisted) {
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
    }
    qCWarning(lcDatabase).noquote() << QStringLiteral("copy of %1 failed: %2").arg(source, error);
    return Result::failure(error);
}

Result Database::connect()
{
    auto guard = lock();
    // The old connections go first, so a failed connect leaves the database closed and not on the
    // former file.
    closeHandle();
    if (m_folder.isEmpty()) {
        m_lastError = QStringLiteral("database %1: no folder").arg(m_name);
        qCWarning(lcDatabase).noquote() << m_lastError;
        return Result::failure(m_lastError);
    }
    const QString path = filePath(m_folder);
    QString error;
    bool damaged = false;
    // With a write-ahead log, reads on this connection can go on while the write connection is in
    // a transaction. The journal mode is stored in the file, which is why openWriter sets only the
    // synchronous level.
    sqlite3 *handle = openConnection(path, SQLITE_OPEN_CREATE,
                                     "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;",
                                     m_busyTimeoutMs, &error, &damaged);
    if (!handle) {
        m_lastError = QStringLiteral("database %1: cannot open %2: %3").arg(m_name, path, error);
        qCWarning(lcDatabase).noquote() << m_lastError;
        Result refused = Result::refusal(m_lastError);
        refused.damaged = damaged;
        // Noted although no connection is open, so that fileReplaced can later see that the
        // damaged file has made way for another.
        if (damaged)
            noteIdentity(path);
        noteDamage(refused);
        return refused;
    }
    noteIdentity(path);
    m_handle = handle;
    // Each connection gets a new number, so statements kept under an earlier number are not taken
    // for this one.
    m_handleId = ++m_lastId;
    m_lastError.clear();
    // Another file, or the same one mended.
    m_damaged = false;
    // With both flags cleared, damage met later in this file will be told again.
    m_damageTold = false;
    return {};
}

void Database::noteIdentity(const QString &path)
{
    m_fileIdentity = identityOf(path);
    m_filePath = path;
    m_identityFolder = m_folder;
}

bool Database::fileReplaced() const
{
    auto guard = lock();
    // A file that is gone counts as replaced, because its empty identity differs from the noted
    // one. Before any identity has been noted the answer is false.
    return m_fileIdentity && identityOf(filePath(m_folder)) != m_fileIdentity;
}

// Called with lock() held. writeOwned says that the caller has the write ownership itself, so no
// other thread's transaction can be lost by reconnecting. True means that a new connection was
// made.
bool Database::followReplacement(bool writeOwned)
{
    // The path the last connect met, not the folder's look-up: this runs before every read.
    if (!m_fileIdentity || m_filePath.isEmpty() || m_identityFolder != m_folder)
        return false;
    const auto now = identityOf(m_filePath);
    // A path without a file is not followed: connect would create an empty database there while
    // the new file may still be on its way. The old connection stays in use until then.
    if (!now || *now == *m_fileIdentity)
        return false;
    if (!writeOwned) {
        // Its thread would lose it; the next statement after it follows.
        std::lock_guard owner(m_writeOwnerLock);
        if (m_writeOwned)
            return false;
    }
    qCWarning(lcDatabase).noquote()
        << QStringLiteral("database %1: %2 was replaced; connecting to the new file")
               .arg(m_name, m_filePath);
    return connect().ok();
}

bool Database::followReplacedFile()
{
    // Reconnecting would roll back the calling thread's own transaction, so it is left alone.
    if (inWriteTransaction())
        return false;
    auto guard = lock();
    return followReplacement(false);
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

void Database::setDamageHandler(std::function<void(const QString &file)> handler)
{
    auto guard = lock();
    m_damageHandler = std::move(handler);
}

void Database::noteDamage(const Result &result)
{
    // Only raises the flag, so it can be called with locks held; the telling is left to
    // tellDamage.
    if (result.damaged)
        m_damaged = true;
}

// Only with no lock of the database held and no write transaction of the calling thread open,
// so that the handler may show a box while the other threads go on.
void Database::tellDamage()
{
    // exchange lets a single thread through: the first finds false and goes on, later ones find
    // true and return. It stands last so that a call stopped by the other two tests does not use
    // up that one turn.
    if (!m_damaged || inWriteTransaction() || m_damageTold.exchange(true))
        return;
    // Copies, because the handler runs after the guard is gone, when setDamageHandler or setFolder
    // may already have changed the members.
    std::function<void(const QString &)> handler;
    QString folder;
    {
        auto guard = lock();
        // Set aside already (FixTRVdb has been run): nothing to tell of it any more.
        if (fileReplaced())
            return;
        handler = m_damageHandler;
        folder = m_folder;
    }
    if (handler)
        handler(QFileInfo(filePath(folder)).absoluteFilePath());
}

// The caller holds lock(), and connect takes it again on the same thread, so that lock has to be
// re-entrant.
Result Database::ensureConnected()
{
    if (m_handle)
        return {};
    if (m_folder.isEmpty())
        return Result::failure(QStringLiteral("database %1 is not connected").arg(m_name));
    return connect();
}

// The guard stored in the link keeps the handle valid, so the handle must not be used after the
// link is gone. A thread inside its write transaction gets the write connection and sees its own
// uncommitted rows; other threads get the ordinary connection and see committed data.
Result Database::link(Link &link)
{
    if (inWriteTransaction()) {
        link.guard = writeLock();
        // No new connection is made here: the statements before it are lost, and the rest would
        // run without them.
        if (!m_writeHandle)
            return Result::refusal(QStringLiteral("the write transaction lost its connection"));
        link.handle = m_writeHandle;
        link.id = m_writeId;
        link.writing = true;
        return {};
    }
    link.guard = lock();
    followReplacement(false);
    if (Result connected = ensureConnected(); !connected.ok())
        return connected;
    link.handle = m_handle;
    link.id = m_handleId;
    link.writing = false;
    return {};
}

Result Database::execute(const QString &sql)
{
    Result done;
    {
        // The link lives only in this block, so its lock is released before tellDamage may call
        // the handler.
        Link current;
        if (done = link(current); done.ok()) {
            // Autocommit is on when no transaction is open. On the writing connection this means
            // that SQLite has rolled it back after an error, and running the statement now would
            // commit it on its own.
            done =
                current.writing && sqlite3_get_autocommit(current.handle)
                    ? Result::refusal(QStringLiteral("the write transaction has been rolled back"))
                    : run(current.handle, sql);
        }
    }
    noteDamage(done);
    tellDamage();
    return done;
}

Result Database::executeTogether(const QStringList &statements)
{
    // All statements take effect or none. Within an open transaction this makes a savepoint, so a
    // failure undoes these statements and leaves the earlier work of the caller in place. The
    // error returned is that of the statement, not of the rollback.
    if (Result begun = beginWrite(); !begun.ok())
        return begun;
    for (const QString &statement : statements) {
        if (Result done = execute(statement); !done.ok()) {
            rollbackWrite();
            return done;
        }
    }
    return commitWrite();
}

// Called by the thread that holds the write ownership, hence the true for followReplacement. The
// write connection stays open between transactions, so later calls usually end at the test of
// m_writeHandle.
Result Database::openWriter()
{
    auto guard = lock();
    followReplacement(true);
    if (Result connected = ensureConnected(); !connected.ok())
        return connected;
    auto writing = writeLock();
    if (m_writeHandle)
        return {};
    QString error;
    bool damaged = false;
    // No create flag: ensureConnected has already opened or made the file.
    m_writeHandle =
        openConnection(filePath(m_folder), 0, kDurable, m_busyTimeoutMs, &error, &damaged);
    if (!m_writeHandle) {
        Result refused = Result::refusal(error);
        refused.damaged = damaged;
        return refused;
    }
    // The row counts start again with the connection. The new number in the stamp keeps one from
    // before from matching by chance, for instance when both have counted 0 rows.
    m_writeId = ++m_lastId;
    m_rowsWritten.clear();
    sqlite3_update_hook(m_writeHandle, &Database::countWrite, this);
    // Also the rollbacks SQLite makes itself after an error.
    sqlite3_rollback_hook(m_writeHandle, &Database::countRollback, this);
    sqlite3_set_authorizer(m_writeHandle, &Database::authorize, nullptr);
    return {};
}

bool Database::takeWriteOwner()
{
    std::unique_lock lock(m_writeOwnerLock);
    // The wait ends early when the owner leaves, and gives false if the ownership is still taken
    // after the busy time-out. It is not re-entrant: a nested beginWrite has to be caught earlier,
    // or the thread would wait for itself.
    if (!m_writeOwnerFree.wait_for(lock, std::chrono::milliseconds(m_busyTimeoutMs.load()),
                                   [this] { return !m_writeOwned; }))
        return false;
    m_writeOwned = true;
    return true;
}

void Database::releaseWriteOwner()
{
    {
        std::lock_guard lock(m_writeOwnerLock);
        m_writeOwned = false;
    }
    // Notified after the lock is released, so the woken thread can take it at once. One is enough,
    // as only one can become the owner.
    m_writeOwnerFree.notify_one();
}

void Database::countWrite(void *database, int, const char *schema, const char *table, long long)
{
    // SQLite calls this for each changed row while a statement runs, so it must not use the
    // connection. Temporary and attached tables are left out. Names are lowered so that "Files"
    // and "files" share one count, matching the look-up in writeStamp.
    if (std::strcmp(schema, "main") != 0)
        return;
    std::string name(table);
    for (char &c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    ++static_cast<Database *>(database)->m_rowsWritten[name];
}

void Database::countRollback(void *database)
{
    ++static_cast<Database *>(database)->m_rollbacks;
}

// A delete of every row of a table drops them at once without the update hook; told to
// ignore, SQLite deletes them one by one instead, and the hook counts them. Not for the
// schema's own table, where ignoring would skip a table's removal.
int Database::authorize(void *, int action, const char *table, const char *, const char *,
                        const char *)
{
    if (action == SQLITE_DELETE && table && std::strncmp(table, "sqlite_", 7) != 0)
        return SQLITE_IGNORE;
    return SQLITE_OK;
}

// Kept prepared on the writing connection, as each is read twice for every file the importers
// write.
std::optional<qint64> Database::pragmaValue(sqlite3_stmt *&stmt, const char *pragma)
{
    if (!stmt && sqlite3_prepare_v3(m_writeHandle, pragma, -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return std::nullopt;
    }
    std::optional<qint64> value;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    // Only the first row is needed; the reset ends the read and makes the statement ready for the
    // next call.
    sqlite3_reset(stmt);
    return value;
}

Database::WriteStamp Database::writeStamp(const QString &table)
{
    if (!inWriteTransaction())
        return {};
    auto writing = writeLock();
    if (!m_writeHandle)
        return {};
    // The data version changes with every commit of another connection, the schema version
    // with every definition, this connection's own included.
    const auto data = pragmaValue(m_dataVersion, "PRAGMA data_version");
    const auto schema = pragmaValue(m_schemaVersion, "PRAGMA schema_version");
    if (!data || !schema)
        return {};
    const auto written = m_rowsWritten.find(table.toLower().toStdString());
    return {m_writeId, written == m_rowsWritten.end() ? 0 : written->second, m_rollbacks, *data,
            *schema};
}

Result Database::beginWrite()
{
    if (inWriteTransaction()) {
        auto writing = writeLock();
        if (!m_writeHandle)
            return Result::refusal(QStringLiteral("the write transaction lost its connection"));
        // The first nested call finds depth 1, opens nested1 and raises the depth to 2. The
        // matching commit or rollback lowers it to 1 first and so arrives at the same name.
        const Result begun = run(m_writeHandle, QStringLiteral("SAVEPOINT ") + savepoint(m_depth));
        if (begun.ok())
            ++m_depth;
        return begun;
    }
    // Another thread's transaction is waited for as long as another connection's lock.
    if (!takeWriteOwner())
        return Result::refusal(
            QStringLiteral("database %1 is locked: another thread is writing").arg(name()));
    Result begun = openWriter();
    if (begun.ok()) {
        auto writing = writeLock();
        // IMMEDIATE takes SQLite's write lock now, so a lock held by another connection shows here
        // and not halfway through the work. The handle is tested again because openWriter has
        // released its locks, and another thread may have closed the connection since.
        begun = m_writeHandle ? runKept(m_writeHandle, m_begin, "BEGIN IMMEDIATE")
                              : Result::refusal(QStringLiteral("the connection was closed"));
    }
    if (!begun.ok()) {
        // Without this, every later writer would wait for its full time-out and fail.
        releaseWriteOwner();
        const Result error =
            begun.about(QStringLiteral("database %1: cannot begin a write").arg(name()));
        qCWarning(lcDatabase).noquote() << error.error;
        noteDamage(error);
        tellDamage();
        return error;
    }
    // Set only after BEGIN has succeeded, so a failed begin leaves the thread outside any
    // transaction and needs no rollback.
    m_depth = 1;
    m_writer = std::this_thread::get_id();
    return {};
}

Result Database::commitWrite()
{
    if (!inWriteTransaction())
        return Result::failure(QStringLiteral("no write transaction is open on this thread"));
    auto writing = writeLock();
    if (m_depth > 1) {
        // The depth goes down even if the release fails, so that each commit still answers one
        // begin. A release only merges the work into the enclosing transaction; nothing is on the
        // disk before the outermost COMMIT.
        --m_depth;
        if (!m_writeHandle)
            return Result::refusal(QStringLiteral("the write transaction lost its connection"));
        return run(m_writeHandle, QStringLiteral("RELEASE ") + savepoint(m_depth));
    }
    Result done;
    if (!m_writeHandle) {
        done = Result::refusal(QStringLiteral("the write transaction lost its connection"));
    } else if (sqlite3_get_autocommit(m_writeHandle)) {
        // SQLite has already ended the transaction after an error. The caller has to learn that
        // its rows are gone, so this is not reported as a commit.
        done = Result::refusal(QStringLiteral("the write transaction has been rolled back"));
    } else {
        faults::faultPoint(faults::FaultKind::Commit);
        done = runKept(m_writeHandle, m_commit, "COMMIT");
        // A COMMIT that fails, for instance on a lock, can leave the transaction open. It is
        // rolled back so that the next BEGIN on this connection does not meet it.
        if (!done.ok() && !sqlite3_get_autocommit(m_writeHandle))
            runKept(m_writeHandle, m_rollback, "ROLLBACK");
    }
    // Released before name(), which takes lock(): holding the write lock while waiting for that
    // one reverses the usual order and could deadlock with closeHandle in another thread.
    writing.unlock();
    endWrite();
    noteDamage(done);
    tellDamage();
    if (!done.ok()) {
        qCWarning(lcDatabase).noquote()
            << QStringLiteral("database %1: commit failed: %2").arg(name(), done.error);
        return done;
    }
    faults::faultPoint(faults::FaultKind::Committed);
    return {};
}

Result Database::rollbackWrite()
{
    if (!inWriteTransaction())
        return Result::failure(QStringLiteral("no write transaction is open on this thread"));
    auto writing = writeLock();
    Result done;
    if (!m_writeHandle) {
        done = Result::refusal(QStringLiteral("the write transaction lost its connection"));
    } else if (m_depth > 1) {
        --m_depth;
        const QString name = savepoint(m_depth);
        // Not seen by the rollback hook.
        ++m_rollbacks;
        // ROLLBACK TO undoes the work but keeps the savepoint itself, so a RELEASE has to follow
        // to remove it. The enclosing transaction stays open.
        done = run(m_writeHandle, QStringLiteral("ROLLBACK TO ") + name);
        if (done.ok())
            done = run(m_writeHandle, QStringLiteral("RELEASE ") + name);
        return done;
    } else if (!sqlite3_get_autocommit(m_writeHandle)) {
        // Passed over when SQLite has already rolled back; the result is then a success, as the
        // wanted state is reached.
        done = runKept(m_writeHandle, m_rollback, "ROLLBACK");
    }
    writing.unlock();
    endWrite();
    noteDamage(done);
    tellDamage();
    return done;
}

void Database::endWrite()
{
    // Depth and thread are cleared before the ownership goes, because the next owner sets them and
    // a later clearing would wipe its values.
    m_depth = 0;
    m_writer = std::thread::id();
    releaseWriteOwner();
}

std::optional<bool> Database::hasTable(const QString &table, QString *error)
{
    Link current;
    if (Result linked = link(current); !linked.ok()) {
        if (error)
            *error = linked.error;
        return std::nullopt;
    }
    // Inside a write transaction this also sees tables created there and not yet committed. No
    // value means that the list could not be read, which is not the same as false.
    const auto names = tableNames(current.handle, error);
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

// An open write transaction ends with its connection, rolled back; its thread learns it at
// its next statement or at its commit.
void Database::closeHandle()
{
    auto writing = writeLock();
    if (!m_handle && !m_writeHandle)
        return;
    // Statements are finalized before the connections close: those of the queries, the kept ones,
    // and the five that serve the write connection. Queries stay registered, so they can go on
    // with a later connection.
    for (Query *query : m_queries)
        query->releaseStatement();
    dropStatements();
    for (sqlite3_stmt **kept :
         {&m_begin, &m_commit, &m_rollback, &m_dataVersion, &m_schemaVersion}) {
        sqlite3_finalize(*kept);
        *kept = nullptr;
    }
    sqlite3_close(m_handle);
    sqlite3_close(m_writeHandle);
    m_handle = nullptr;
    m_writeHandle = nullptr;
    m_handleId = 0;
    m_writeId = 0;
}

sqlite3_stmt *Database::takeStatement(quint64 connection, const QByteArray &sql,
                                      QStringList *columns, QStringList *params,
                                      QHash<QString, int> *paramIndex)
{
    // A statement found is taken out of the store, so it has one user at a time; null tells the
    // caller to prepare its own. The same text can be kept more than once, for either connection,
    // hence the walk over equal keys.
    std::lock_guard guard(m_keptLock);
    sqlite3_stmt *stmt = nullptr;
    for (auto it = m_kept.find(sql); it != m_kept.end() && it.key() == sql; ++it) {
        if (it->connection == connection) {
            stmt = it->stmt;
            if (columns)
                *columns = std::move(it->columns);
            if (params)
                *params = std::move(it->params);
            if (paramIndex)
                *paramIndex = std::move(it->paramIndex);
            m_kept.erase(it);
            // A reset leaves the old parameter values in place, so without this a parameter the
            // next user does not set would keep an earlier value.
            sqlite3_clear_bindings(stmt);
            break;
        }
    }
    if (m_kept.size() <= kKeptStatements)
        return stmt;
    for (auto it = m_kept.begin(); m_kept.size() > kKeptStatements && it != m_kept.end();) {
        // Only statements of the caller's own connection are finalized, since the other connection
        // works under another lock. With 130 kept and at least two of them from this connection,
        // two go; with none of its own the store stays above the limit for now.
        if (it->connection == connection) {
            sqlite3_finalize(it->stmt);
            it = m_kept.erase(it);
        } else {
            ++it;
        }
    }
    return stmt;
}

void Database::keepStatement(quint64 connection, const QByteArray &sql, sqlite3_stmt *stmt,
                             QStringList columns, QStringList params,
                             QHash<QString, int> paramIndex)
{
    std::lock_guard guard(m_keptLock);
    // The store now owns the statement and finalizes it in takeStatement or dropStatements. The
    // limit is not applied here but at the next take.
    m_kept.insert(
        sql, Kept{connection, stmt, std::move(columns), std::move(params), std::move(paramIndex)});
}

// Before the connections close: a connection with statements left does not close.
void Database::dropStatements()
{
    std::lock_guard guard(m_keptLock);
    // Covers the statements of both connections, as closeHandle closes them together.
    for (const Kept &kept : std::as_const(m_kept))
        sqlite3_finalize(kept.stmt);
    m_kept.clear();
}

} // namespace db
