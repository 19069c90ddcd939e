/*
 * Turns the zip engine's asynchronous operations into blocking calls. The public operations go
 * through DoAction, which starts the engine and pumps its reports and the application's events
 * until the completion slot has stored the result and cleared m_busy, or the session's abort flag
 * is seen. The archive, target folder and file list must be set before the operation that uses
 * them. A passing test leaves its entry list in m_tested, from which FileInZip can answer without
 * running the engine again.
 */
#include "client/session/clsZip.h"

#include "client/base/ClientText.h"
#include "client/base/modMain.h"
#include "client/session/SessionState.h"
#include "client/session/ZipComponent.h"
#include "client/session/modSession.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/NativePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>

#include <sys/stat.h>

using clienttext::TrimBlanks;

clsZip::clsZip(modMain &main, const SessionState &session, QObject *parent)
    : QObject(parent), m_main(main), m_session(session), pvtZip(std::make_unique<ZipComponent>())
{
    pvtZip->setCompressionLevel(9);
    ZipComponent *zip = pvtZip.get();
    connect(zip, &ZipComponent::FileStatus, this, &clsZip::pvtZip_FileStatus);
    connect(zip, &ZipComponent::GlobalStatus, this, &clsZip::pvtZip_GlobalStatus);
    connect(zip, &ZipComponent::ListingFile, this, &clsZip::pvtzip_ListingFile);
    connect(zip, &ZipComponent::ProcessCompleted, this, &clsZip::pvtZip_ProcessCompleted);
    connect(zip, &ZipComponent::SkippingFile, this, &clsZip::pvtZip_SkippingFile);
    connect(zip, &ZipComponent::Warning, this, &clsZip::pvtZip_Warning);
}

// Defined here, where ZipComponent is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
clsZip::~clsZip() = default;

// The engine's reports come as soon as they are made; the wait is short so that the window's
// events and an abort are seen while a long operation runs.
void clsZip::pumpEvents()
{
    pvtZip->DeliverReports(1);
    QCoreApplication::processEvents();
}

void clsZip::setZipfile(const QString &path)
{
    // The caller's spelling is kept for messages and Progress, while the engine gets the resolved
    // local path. An empty path is handed on as it is, not resolved to a folder.
    m_zipfile = path;
    pvtZip->setZipFilename(path.isEmpty() ? path : m_main.LocalPath(files::toSlashes(path)));
}

void clsZip::setDestDir(const QString &folder)
{
    m_destDir = folder;
    pvtZip->setUnzipToFolder(folder.isEmpty() ? folder
                                              : m_main.LocalPath(files::toSlashes(folder)));
}

void clsZip::AddFileToZip(const QString &path)
{
    const QString local = m_main.LocalPath(files::toSlashes(path));
    const QString name = QFileInfo(local).fileName();
    // A plain name goes to the engine without a check that the file exists. A pattern such as
    // "a?.txt" is expanded right now, so files that appear between this call and Zip() are not
    // packed.
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        pvtZip->AddFilesToProcess(local);
        return;
    }
    const QString folder = QFileInfo(local).path();
    for (const QString &match : files::matchingFiles(folder, name))
        pvtZip->AddFilesToProcess(folder + QLatin1Char('/') + match);
}

void clsZip::ResetFilesToProcess()
{
    // Waiting first keeps the list from being emptied under a running operation.
    CheckIdle();
    pvtZip->ClearFilesToProcess();
}

void clsZip::Unzip()
{
    DoAction(ActionUnzip);
}

void clsZip::Zip()
{
    DoAction(ActionZip);
}

int clsZip::TestZip()
{
    DoAction(ActionTest);
    // DoAction has already dropped the previous m_tested, so a failed or aborted test leaves none
    // behind.
    if (m_lastResult == ZipComponent::Success)
        m_tested =
            Tested{pvtZip->ZipFilename(), stampOf(pvtZip->ZipFilename()), pvtZip->LastEntries()};
    return m_lastResult;
}

std::optional<clsZip::Stamp> clsZip::stampOf(const QString &path)
{
    struct stat info;
    if (::stat(files::NativePath(path).c_str(), &info) != 0)
        return std::nullopt;
    // Both times are put in nanoseconds: 2 s and 5 ns become 2000000005. The change time also
    // catches a rewrite after which the modification time was set back.
    return Stamp{info.st_dev, info.st_ino, info.st_size,
                 info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec,
                 info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec};
}

bool clsZip::FileInZip(const QString &name)
{
    // The name must be set before the listing starts, because pvtzip_ListingFile compares each
    // reported entry with it. A blank name matches nothing and gives false.
    m_soughtName = TrimBlanks(name).toUpper();
    m_found = false;
    // Right after a passing test of the same, unchanged archive, its entries are known.
    if (m_tested && !m_session.AbortSession && m_tested->archive == pvtZip->ZipFilename() &&
        m_tested->stamp && m_tested->stamp == stampOf(m_tested->archive)) {
        // This path leaves m_tested in place, so several lookups in a row can use one test. A real
        // listing goes through DoAction, which drops it.
        for (qsizetype i = 0; i < m_tested->entries.size() && !m_found; ++i)
            pvtzip_ListingFile(m_tested->entries[i]);
    } else {
        DoAction(ActionList);
    }
    m_soughtName.clear();
    return m_found;
}

void clsZip::DoAction(int code)
{
    // Events handled during an earlier operation can call back into this class; the second
    // operation then waits here until the engine is free.
    CheckIdle();
    m_tested.reset();
    m_busy = true;
    m_unwritten = false;
    // What stays when no completion comes: an operation that did not end never passes.
    m_lastResult = ZipComponent::InternalError;
    int result = ZipComponent::Success;
    if (code == ActionList || code == ActionZip || code == ActionUnzip || code == ActionTest)
        result = pvtZip->Start(code);
    else
        m_lastResult = ZipComponent::Success;
    // Results 0 and 1 pass as started. With any other value no completion is expected, so the
    // start's own result becomes LastResult.
    if (result < 0 || result > 1) {
        m_lastResult = result;
        emit Error(code, ZipComponent::GetErrorDescription(ZipComponent::ResultCode, result),
                   result);
    }
    // Either condition ends the wait: the completion slot clears m_busy while the engine may still
    // name its operation, and an engine that stops without a completion leaves InternalError as
    // the result.
    while (pvtZip->CurrentOperation() != ZipComponent::NoOperation && m_busy) {
        pumpEvents();
        if (m_session.AbortSession) {
            AbortAllActions(true);
            break;
        }
    }
    // Nothing is running now, whatever was started.
    if (pvtZip->CurrentOperation() == ZipComponent::NoOperation)
        m_busy = false;
}

QString clsZip::LastMessage() const
{
    return pvtZip->LastMessage();
}

void clsZip::AbortAllActions(bool abort)
{
    // A stopped engine answers nothing, not even from what it read before.
    if (abort)
        m_tested.reset();
    // Passing false just hands the flag on. Passing true also pumps until the engine has stopped
    // or its completion has arrived, so on return Busy() is false.
    pvtZip->setAbort(abort);
    if (!abort)
        return;
    while (pvtZip->CurrentOperation() != ZipComponent::NoOperation && m_busy)
        pumpEvents();
    m_busy = false;
}

void clsZip::CheckIdle()
{
    while (pvtZip->CurrentOperation() != ZipComponent::NoOperation)
        pumpEvents();
}

void clsZip::pvtZip_FileStatus(const QString &fileName, int percent)
{
    // The engine reports file and total progress separately; the latest file status is kept here
    // so that the next total can be emitted together with it.
    m_currentFile = fileName;
    m_currentFilePercent = percent;
}

void clsZip::pvtZip_GlobalStatus(int percent)
{
    emit Progress(m_zipfile, m_currentFile, percent, m_currentFilePercent,
                  pvtZip->CurrentOperation());
}

void clsZip::pvtzip_ListingFile(const QString &fileName)
{
    // Without a lookup in progress the entries are ignored.
    if (m_soughtName.isEmpty())
        return;
    // For a sought "BRIEF.TXT" the entry "docs/Brief.txt" loses its folder, is put in capitals and
    // matches.
    if (TrimBlanks(GetFileNamePart(fileName)).toUpper() == m_soughtName)
        m_found = true;
}

void clsZip::pvtZip_ProcessCompleted(int filesTotal, int filesProcessed, int, qint64, qint64, int,
                                     int result)
{
    // The message is only made for someone who hears it.
    static const QMetaMethod message = QMetaMethod::fromSignal(&clsZip::sMsg);
    const bool heard = isSignalConnected(message);
    const auto description = [result] {
        return ZipComponent::GetErrorDescription(ZipComponent::ResultCode, result);
    };
    const auto counts = [&] {
        return QString::number(filesProcessed) + QStringLiteral(" van ") +
               QString::number(filesTotal);
    };
    // The engine still names the operation that has just ended, which selects the message.
    switch (pvtZip->CurrentOperation()) {
    case ActionUnzip:
        if (heard)
            emit sMsg(counts() + QStringLiteral(" unzipped from ") + m_zipfile +
                      QStringLiteral(" to ") + m_destDir + QStringLiteral("\r\n result: ") +
                      description());
        // An empty Progress with NoAction tells listeners that the operation is over; a test or a
        // listing sends none.
        emit Progress(QString(), QString(), 0, 0, NoAction);
        break;
    case ActionZip:
        if (heard)
            emit sMsg(counts() + QStringLiteral(" zipped into ") + m_zipfile +
                      QStringLiteral("\r\n result: ") + description());
        emit Progress(QString(), QString(), 0, 0, NoAction);
        break;
    case ActionTest:
        if (heard)
            emit sMsg(m_zipfile + QStringLiteral(" checked : ") + description());
        break;
    default:
        break;
    }
    // Set after the signals: a slot called directly from them still finds Busy() true and
    // LastResult() at InternalError.
    m_lastResult = result;
    m_busy = false;
}

void clsZip::pvtZip_SkippingFile(const QString &fileName, int reason)
{
    // The engine's reason for a file it could not write.
    constexpr int kNotWritable = 5;
    // The flag is raised here and lowered by DoAction at the next start, so one unwritable file
    // marks the whole operation even when later files succeed.
    if (reason == kNotWritable)
        m_unwritten = true;
    m_main.LogMsg(QStringLiteral("ZIP: Skipping file ") + fileName + QStringLiteral("; ") +
                      ZipComponent::GetErrorDescription(ZipComponent::SkipReasonCode, reason),
                  modMain::Error);
}

void clsZip::pvtZip_Warning(const QString &fileName, int warning)
{
    // A warning is logged but leaves LastResult() and FilesUnwritten() as they are.
    m_main.LogMsg(QStringLiteral("ZIP: Warning with file ") + fileName + QStringLiteral("; ") +
                      ZipComponent::GetErrorDescription(ZipComponent::WarningCode, warning),
                  modMain::Error);
}
