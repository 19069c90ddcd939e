/*
 * Carries out one download action: changes to the server folder, lists it, fetches what the local
 * folder lacks and then renames or deletes the files on the server. Execute() picks the local name
 * for each listed file, and Fetch() brings the file in under a temporary name and renames it once
 * its size has been checked. A file's server copy is touched only if Fetch() succeeded or an
 * unchanged local copy was found. The session state links the action to the rest of the session:
 * it names the running action, collects failures and carries the abort flag tested between files.
 */
#include "client/session/clsAction.h"

#include "client/base/ClientError.h"
#include "client/base/ClientOutcome.h"
#include "client/base/ClientText.h"
#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/modSession.h"
#include "client/transport/clsFTP.h"
#include "platform/faults/FaultPoint.h"
#include "platform/files/FileHelpers.h"
#include "platform/socket/FtpErrorInfo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstdio>

using clienttext::TrimBlanks;

namespace {

const QDate kDayZero(1899, 12, 30);

// Whole seconds since 1899-12-30, local time, as listings and day counts give them.
qint64 seconds(double dayCount)
{
    // Rounded, because a double holds most fractions of a day only nearly, and cutting off could
    // lose a second. A day count of 1.5 gives 129600.
    return std::llround(dayCount * 86400.0);
}

qint64 fileSeconds(const QFileInfo &info)
{
    const QDateTime modified = info.lastModified().toLocalTime();
    // Date and time of day are counted apart, so the result follows the wall clock and a change to
    // summer time does not shift it. 1900-01-01 00:01:00 gives 2 * 86400 + 60 = 172860.
    return kDayZero.daysTo(modified.date()) * 86400 + QTime(0, 0).secsTo(modified.time());
}

// The local file is the listed one: same length, and not older.
bool isUnchanged(const QFileInfo &local, const clsFTPFile &entry)
{
    return local.isFile() && local.size() == entry.FileSize() &&
           fileSeconds(local) >= seconds(entry.LastWriteTime());
}

std::optional<QFileInfo> existingFile(const QString &folder, const QString &name)
{
    const auto found = files::findEntry(folder, name);
    if (!found)
        return std::nullopt;
    return QFileInfo(*found);
}

// errno holds the reason when it fails.
bool renameOver(const QString &from, const QString &to)
{
    // An injected fault sets errno as a refused rename would, so the caller's error path is the
    // same for both.
    if (const int refused = faults::faultPoint(faults::FaultKind::Rename)) {
        errno = refused;
        return false;
    }
    // On POSIX systems this replaces an existing target in one step, whereas QFile::rename refuses
    // when the target exists.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

clsAction::clsAction(modMain &main, SessionState &session) : m_main(main), m_session(session) {}

void clsAction::setLocation(const QString &value)
{
    m_location = files::folderWithSlash(value);
}

// The base ends with a slash, so a leading slash of the location is dropped to avoid a double one:
// owner "bob" with "/in/" gives "/bob/in/", with "/" or nothing "/bob/", and "in/" without an
// owner gives "/in/".
QString clsAction::RemoteFolder() const
{
    const QString base = m_owner.isEmpty() ? QStringLiteral("/") : '/' + m_owner + '/';
    if (m_location.isEmpty() || m_location == QLatin1String("/"))
        return base;
    return base + (m_location.startsWith(QLatin1Char('/')) ? m_location.mid(1) : m_location);
}

void clsAction::Execute(clsFTP &session, const QString &)
{
    // Needs the action to be held by a shared_ptr already. The reference keeps it alive while it
    // runs and lets the handler of FTP errors find it.
    m_session.RunningAction = shared_from_this();
    const ClientSettings &settings = m_main.Settings();
    const QString remote = RemoteFolder();
    const QString trimmedType = TrimBlanks(m_fileTypePath);
    // The local folder goes by the file type path, or by the owner where that path is blank.
    const QString localKey = trimmedType.isEmpty() ? m_owner : trimmedType;

    // A lambda, so that each early return in it still reaches the steps after run().
    const auto run = [&] {
        if (remote.compare(session.CurrentDirectory(), Qt::CaseInsensitive) != 0 &&
            !session.SetCurrentDirectory(remote))
            return;
        // The key becomes part of a local path. One that is not a plain name ends the whole action
        // before a local folder is chosen; an empty key passes.
        if (!localKey.isEmpty() && !files::isPlainFileName(localKey)) {
            m_main.LogMsg(QStringLiteral("FTP: ") + localKey +
                              QStringLiteral(" names no local folder, action skipped"),
                          modMain::Error);
            return;
        }
        const QString folder =
            m_unzip ? m_main.CheckDir(settings.InDir + localKey) : OwnerPath(settings, localKey);
        session.setLocalDir(m_main.LocalPath(folder));
        if (!session.DirectoryList(m_file, false, true, m_minDate, m_maxDate, 0, 0, QString()))
            return;
        const bool replace = ReplaceFiles(settings, localKey);
        // File names are appended to this folder directly, so it has to end with a slash.
        const QString localDir = session.LocalDir();
        const FtpFileList listed = session.DirectoryFiles();
        for (const clsFTPFile &entry : listed) {
            // Tested before each file, so an abort or a lost connection leaves the remaining files
            // untouched on the server.
            if (m_session.AbortSession || !SessionConnected(session))
                return;
            const QString name = entry.FileName();
            // The name comes from the server and is joined to a local path, so one that is not
            // plain is passed over; the other files still get their turn.
            if (!files::isPlainFileName(name)) {
                m_main.LogMsg(QStringLiteral("FTP: Skipping: ") + name +
                                  QStringLiteral(" (no plain file name)"),
                              modMain::Error);
                continue;
            }
            bool unchanged = false;
            QString target;
            if (replace) {
                const auto local = existingFile(localDir, name);
                unchanged = local && isUnchanged(*local, entry);
                // An existing file is replaced under the path it was found by, not under a path
                // built from the listed name.
                target = local ? local->filePath() : localDir + name;
            } else {
                // The number goes before the last point: "a.tar.gz" becomes "a.tar0.gz", and
                // "list", without a point, becomes "list0".
                const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
                const QString base = point < 0 ? name : name.left(point);
                const QString extension = point < 0 ? QString() : name.mid(point);
                QString candidate = name;
                // Tries "a.txt", "a0.txt", "a1.txt" and so on until a name is free or one of the
                // files found is the listed one.
                for (qint64 counter = 0;; ++counter) {
                    const auto local = existingFile(localDir, candidate);
                    if (!local) {
                        target = localDir + candidate;
                        break;
                    }
                    // An unchanged copy under any name tried so far counts, so a later session
                    // does not store the same file again under the next number.
                    if (isUnchanged(*local, entry)) {
                        unchanged = true;
                        break;
                    }
                    candidate = base + QString::number(counter) + extension;
                }
            }
            // An unchanged file counts as handled, so its server copy is still moved or deleted
            // below.
            bool handled = unchanged;
            if (unchanged) {
                m_main.LogMsg(QStringLiteral("FTP: Skipping: ") + name +
                                  QStringLiteral(" (not changed)"),
                              modMain::Information);
            } else {
                handled = Fetch(session, entry, localDir, target);
            }
            // A file that did not arrive stays where it is on the server.
            if (!handled)
                continue;
            if (!TrimBlanks(m_backupDir).isEmpty()) {
                // The backup replaces the delete: a file is kept on the server either way.
                session.FileRename(name, m_backupDir + name);
            } else if (m_removeFile) {
                session.FileDelete(name);
            }
        }
    };
    run();

    // Reached however run() ended, also when no file was fetched.
    if (!m_sourceFile.isEmpty())
        QFile::remove(m_main.LocalPath(m_sourceFile));
    m_session.RunningAction.reset();
}

// Returns true only when the file stands under its target name, since Execute() then moves or
// deletes the server's copy.
bool clsAction::Fetch(clsFTP &session, const clsFTPFile &entry, const QString &folder,
                      const QString &target)
{
    const QString name = entry.FileName();
    // Built from the target, not the listed name, so numbered copies have parts of their own:
    // "a0.txt" is received as ".a0.txt.part". It lies in the target's folder, which keeps the
    // final rename within one directory.
    const QString temporaryName =
        QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".part");
    const QString temporary = folder + temporaryName;
    // A part kept from an earlier try is resumed only while it is a start of the listed file.
    const QFileInfo earlier(temporary);
    // With 1000 bytes listed, a part of 400 bytes stamped with the listed time stays; one of 1000
    // bytes or more, or with another time, is removed and the download starts afresh.
    if (earlier.exists() && (earlier.size() >= entry.FileSize() ||
                             fileSeconds(earlier) != seconds(entry.LastWriteTime())))
        QFile::remove(temporary);
    // Asked through a new QFileInfo, as the earlier one may hold values from before the removal; a
    // missing part counts as 0.
    const qint64 before = QFileInfo(temporary).size();

    const bool downloaded = session.FileDownload(entry, temporaryName, false);
    const QFileInfo received(temporary);
    if (!downloaded) {
        const FtpErrorInfo error = session.LastFtpError();
        // The error names no file: the line that says where the download was refused does.
        if (FtpErrorOutcome(error, clsFTP::ActionFileDownload) == ClientOutcome::NotStored)
            m_main.LogMsg(QStringLiteral("FTP: ") + name + QStringLiteral(" cannot be stored as ") +
                              target + QStringLiteral(": ") + error.description,
                          modMain::Error);
        // What grew is kept, stamped with the listed time, for the next session to resume; not
        // after an I/O error, which leaves no telling what of it reached the disk.
        const bool trusted = error.number != ClientError::DeviceIO;
        // A part that went from 400 to 700 bytes is kept. One still at 400 is removed, so the next
        // try starts from nothing instead of resuming at a point that brought no progress.
        if (trusted && received.exists() && received.size() > before)
            clsFTP::SetLocalFileTime(temporary, entry.LastWriteTime(), true);
        else
            QFile::remove(temporary);
        return false;
    }
    // A link is listed with the size of the link itself, which says nothing of its file's.
    if (!entry.IsLink() && received.size() != entry.FileSize()) {
        m_main.LogMsg(QStringLiteral("FTP: ") + name + QStringLiteral(" arrived with ") +
                          QString::number(received.size()) + QStringLiteral(" of ") +
                          QString::number(entry.FileSize()) + QStringLiteral(" bytes, not kept"),
                      modMain::Error);
        // This failure is found here after a download that reported success, so the entry for the
        // summary is added here as well.
        m_session.FailedFiles << m_owner + QStringLiteral(": ") + name +
                                     QStringLiteral(" ontvangen met ") +
                                     QString::number(received.size()) + QStringLiteral(" van ") +
                                     QString::number(entry.FileSize()) + QStringLiteral(" bytes");
        // A short part gets the listed time, which the check at the start of the next Fetch()
        // compares before resuming. One longer than listed cannot be a start of the file and goes.
        if (received.size() < entry.FileSize())
            clsFTP::SetLocalFileTime(temporary, entry.LastWriteTime(), true);
        else
            QFile::remove(temporary);
        return false;
    }
    // Only a complete part takes the target's name, so an older file there stays whole until this
    // moment.
    if (!renameOver(temporary, target)) {
        // Taken before anything else, as the logging below may change errno.
        const ClientError error = ClientError::FromErrno(errno, target);
        m_main.Settings().Outcome.Record(ClientOutcome::NotStored);
        m_main.LogMsg(QStringLiteral("FTP: ") + name + QStringLiteral(" cannot be stored as ") +
                          target + QStringLiteral(": ") + error.Description,
                      modMain::Error);
        m_session.FailedFiles << FailedOperationEntry(error.Number, this,
                                                      clsFTP::ActionFileDownload);
        // A part that has the full listed size would be discarded by the next Fetch() anyway, so
        // it is removed at once.
        QFile::remove(temporary);
        return false;
    }
    return true;
}
