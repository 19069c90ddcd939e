#include "core/ImportSession.h"

#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "platform/files/DiskCalls.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcImport, "tarvola.import")

namespace {

QString errorText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// The importer's own names are no plain file names, which safeJoin takes.
QString inFolder(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

const QString ImportSession::kReadError = QStringLiteral("Algemene leesfout  ");
// With the prefix of the staged copies, but a name no staged copy can have.
const QString ImportSession::kJournal = QStringLiteral(".import\\placed.list");

ImportSession::ImportSession(db::Table &table) : m_table(table)
{
    if (db::Database *database = table.activeDatabase()) {
        m_transaction.emplace(*database);
        if (!m_transaction->begun().ok()) {
            m_opened = m_transaction->begun().about(table.displayPath());
            return;
        }
    }
    TNimbarDbModule::OpenOrCreateTable(table, false);
    if (!table.isOpen()) {
        m_opened = db::Result::failure(
            QStringLiteral("%1: %2").arg(table.displayPath(), table.lastError()));
    }
}

ImportSession::~ImportSession()
{
    m_table.close();
    Rollback();
}

db::Result ImportSession::Commit()
{
    if (!m_opened.ok())
        return m_opened;
    if (!m_transaction)
        return db::Result::failure(QStringLiteral("%1: no database").arg(m_table.displayPath()));
    // A crash between the commit and their removal leaves them without rows, for the clean-up.
    for (const QString &path : std::as_const(m_superseded)) {
        if (db::Result journaled = journal(QFileInfo(path).fileName()); !journaled.ok()) {
            Rollback();
            return journaled;
        }
    }
    if (!m_superseded.isEmpty()) {
        if (db::Result synced = syncJournal(); !synced.ok()) {
            Rollback();
            return synced;
        }
    }
    db::Database::WriteStamp written;
    if (m_known && m_table.activeDatabase())
        written = m_table.activeDatabase()->writeStamp(m_table.sqlName());
    if (db::Result committed = m_transaction->commit(); !committed.ok()) {
        forgetKnown();
        for (const QString &path : std::as_const(m_placed))
            removeFile(path);
        m_superseded.clear();
        m_placed.clear();
        endJournal();
        releaseFolder();
        return committed.about(m_table.displayPath());
    }
    if (m_known)
        m_known->Committed(written);
    m_known = nullptr;
    for (const QString &path : std::as_const(m_superseded))
        removeFile(path);
    m_superseded.clear();
    m_placed.clear();
    endJournal();
    releaseFolder();
    return {};
}

void ImportSession::forgetKnown()
{
    if (m_known)
        m_known->Forget();
    m_known = nullptr;
}

void ImportSession::Rollback()
{
    forgetKnown();
    if (m_transaction && m_transaction->isOpen()) {
        m_transaction->rollback();
        for (const QString &path : std::as_const(m_placed))
            removeFile(path);
    }
    m_superseded.clear();
    m_placed.clear();
    endJournal();
    releaseFolder();
}

// The session's own changes to the folder (the journal, the files placed and removed) come in
// a row: the folder index takes its stamp once they are done.
void ImportSession::UseFolder(files::FolderIndex &folder)
{
    releaseFolder();
    m_folder = &folder;
    m_folder->Hold();
    m_holding = true;
}

void ImportSession::releaseFolder()
{
    if (m_holding)
        m_folder->Release();
    m_holding = false;
}

void ImportSession::removeFile(const QString &path)
{
    if (QFile::remove(path) && m_folder)
        m_folder->Removed(QFileInfo(path).fileName());
}

// Only once the placed files have their rows or have gone.
void ImportSession::endJournal()
{
    if (m_journal < 0)
        return;
    ::close(m_journal);
    m_journal = -1;
    removeFile(m_journalPath);
}

db::Result ImportSession::Placing(const QString &name)
{
    // On the disk before the file takes the name, or a cut would leave it there unnamed.
    if (db::Result journaled = journal(name); !journaled.ok())
        return journaled;
    if (db::Result synced = syncJournal(); !synced.ok())
        return synced;
    m_placed << files::safeJoin(m_folder->folder(), name).value_or(QString());
    return {};
}

// A bare descriptor, as a QFile would look the new file up twice and seek in it each time.
db::Result ImportSession::journal(const QString &name)
{
    if (!m_folder)
        return db::Result::failure(QStringLiteral("no folder for %1").arg(name));
    if (m_journal < 0) {
        m_journalPath = inFolder(m_folder->folder(), kJournal);
        m_journal = files::refused(faults::FaultKind::Open)
                        ? -1
                        : ::open(QFile::encodeName(m_journalPath).constData(),
                                 O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (m_journal < 0) {
            const int error = errno;
            return db::Result::refusal(
                QStringLiteral("%1: %2").arg(m_journalPath, errorText(error)));
        }
        m_folder->Added(kJournal);
        m_journalNew = true;
    }
    // Written through before the move; a process that dies keeps what it wrote.
    if (files::refused(faults::FaultKind::Write) ||
        !files::writeAll(m_journal, name.toUtf8() + '\0')) {
        const int error = errno;
        return db::Result::refusal(QStringLiteral("%1: %2").arg(m_journalPath, errorText(error)));
    }
    return {};
}

// The names written, and for a new journal its name in the folder.
db::Result ImportSession::syncJournal()
{
    const auto refusal = [](const QString &path) {
        const int error = errno;
        return db::Result::refusal(QStringLiteral("%1: %2").arg(path, errorText(error)));
    };
    if (files::refused(faults::FaultKind::Fsync) || ::fdatasync(m_journal) != 0)
        return refusal(m_journalPath);
    if (!m_journalNew)
        return {};
    const QString folder = m_folder->folder();
    if (const int code = files::flushFolder(folder)) {
        errno = code;
        return refusal(folder);
    }
    m_journalNew = false;
    return {};
}

void ImportSession::Supersede(const QString &path)
{
    if (!m_superseded.contains(path))
        m_superseded << path;
}

void ImportSession::Keep(const QString &path)
{
    m_superseded.removeAll(path);
}

std::optional<QByteArray> ImportSession::ReadDataFile(const QString &path, QString *error)
{
    if (!files::leftToQt(path)) {
        int failure = 0;
        std::optional<QByteArray> bytes =
            files::readWhole(path, std::numeric_limits<qint64>::max(), &failure);
        if (failure != 0 && error)
            *error = qt_error_string(failure);
        return bytes;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError && error)
        *error = file.errorString();
    return bytes;
}

void ImportSession::ReadError(const QString &path, const QString &reason)
{
    qCWarning(lcImport).noquote() << path << reason;
    ShowLastError(kReadError, path);
}

db::Result ImportSession::Write(db::Query &query, db::Table &table)
{
    if (db::Result done = query.exec(); !done.ok())
        return done;
    const db::Result flushed = TNimbarDbModule::FlushTable(&table);
    TNimbarDbModule::PassMessages();
    return flushed;
}

db::Result ImportSession::StoreIndexed(const QString &indexPath, const QString &folder,
                                       const TSysInfo &sysInfo, const Store &store)
{
    const auto record = ImportInfoRecord::Read(indexPath);
    if (!record)
        return Commit();
    QString error;
    const auto located = record->Locate(sysInfo, folder, &error);
    return Finish(indexPath, located ? store(*record, *located) : db::Result::failure(error));
}

db::Result ImportSession::Finish(const QString &path, const db::Result &stored)
{
    if (stored.ok())
        return Commit();
    Rollback();
    // Nothing is wrong with the file: its import is to be tried again, and the caller says so.
    if (stored.refused)
        return stored.about(path);
    // The box comes after the rollback, so that no one waits for the file while it shows.
    if (stored.unread) {
        if (m_unreadable.isEmpty())
            ReadError(path, stored.error);
        else
            ReadError(m_unreadable, m_unreadableReason);
        return stored;
    }
    ReadError(path, stored.error);
    return {};
}

db::Result ImportSession::Unreadable(const QString &dataPath, const QString &reason)
{
    m_unreadable = dataPath;
    m_unreadableReason = reason;
    return db::Result::unreadable(dataPath + QStringLiteral(": ") + reason);
}
