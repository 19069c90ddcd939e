/*
 * Runs a worker thread that sleeps until woken, lets a derived class fetch the requested files,
 * then imports what came into the database. Execute waits on the stop and wake flags and runs one
 * Cycle per wake. The fetch part fills m_fetchedNames and m_receivedTimes, after which
 * ProcessDownloads unpacks the archives, replaces the list by the index names found, and
 * dispatches each to its importer. An archive's last-write time carries its state between cycles,
 * so time stamps are set only once the outcome of an import is known. Queue, events and text
 * fields each have their own mutex, while flags read from both threads are atomic.
 */
#include "mainwindow/TBaseCommThread.h"

#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/Standard.h"
#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/IndexOrder.h"
#include "platform/files/FileHelpers.h"
#include "platform/files/FolderIndex.h"
#include "platform/zip/ZipArchive.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace {

QString errorText(const std::exception &error)
{
    return QStringLiteral("Fout : ") + QString::fromLocal8Bit(error.what());
}

// The file's last-write time as a local date-time.
double localModified(const QFileInfo &info)
{
    const QDateTime t = info.lastModified();
    // The UTC offset is added so that the result is wall-clock time and compares with Now(); at
    // UTC+1 that is 3600 * 1000 = 3,600,000 ms. The 25569 days move 1970-01-01 to its place on the
    // date-time scale.
    return FromMilliseconds(t.toMSecsSinceEpoch() + qint64(t.offsetFromUtc()) * 1000 +
                            25569 * kMillisecondsPerDay);
}

// The clean-ups pass by hidden files.
bool isHidden(const QString &name)
{
    // Hidden means a leading dot in the name; file system attributes are not looked at.
    return name.startsWith(u'.');
}

QString inFolder(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}

// A region code as the file names carry it; anything else could widen a wildcard delete.
bool isRegionCode(const QString &code)
{
    // A name too short to hold a code gives fewer than two characters here and is refused as well.
    // Upper case is refused too; callers pass names already in lower case.
    if (code.size() != 2)
        return false;
    for (const QChar c : code) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

} // namespace

TBaseCommThread::TBaseCommThread(QObject *owner, TNimbarDbModule *target)
    : m_owner(owner), m_target(target)
{
}

TBaseCommThread::~TBaseCommThread()
{
    // Covers an owner that did not call Stop. A thread that never started is not joinable and
    // needs no signal.
    if (m_thread.joinable()) {
        m_terminated = true;
        {
            std::lock_guard lock(m_eventLock);
            m_stopSet = true;
        }
        m_eventChanged.notify_all();
        Join();
    }
    // Both lists own their entries through raw pointers, and the worker has ended by now, so
    // nothing else uses them.
    FreeEntries(m_listing);
    FreeEntries(m_downloads);
    // Files that were fetched but never imported.
    const QString work = WorkFolder();
    if (!work.isEmpty()) {
        for (const QString &name : std::as_const(m_fetchedNames)) {
            // safeJoin yields no path for a name that would leave the work folder, so such a name
            // deletes nothing.
            if (const auto path = files::safeJoin(work, name))
                QFile::remove(*path);
        }
    }
    m_fetchedNames.clear();
    m_requests.Clear();
}

void TBaseCommThread::Resume()
{
    // The lock and the joinable test keep two calls from starting two threads. After Stop a new
    // thread would end at its first wait, because m_stopSet is never cleared.
    std::lock_guard lock(m_threadLock);
    if (!m_thread.joinable())
        m_thread = std::thread([this] { Run(); });
}

void TBaseCommThread::Wake()
{
    {
        // The flag is set under the lock the waiter tests it with, so a wake that comes just
        // before the wait is not lost. Several wakes before a cycle count as one.
        std::lock_guard lock(m_eventLock);
        m_wakeSet = true;
    }
    m_eventChanged.notify_all();
}

bool TBaseCommThread::QueueRequest(std::unique_ptr<FileInfo> request)
{
    if (!request)
        return false;
    std::lock_guard lock(m_takeLock);
    for (int i = 0, count = m_requests.Count(); i < count; ++i) {
        const FileInfo *waiting = m_requests.GetAt(i);
        // Name, hourStep and rounds must all agree for a twin; the same name with other steps is
        // queued as a request of its own.
        if (waiting && waiting->hourStep == request->hourStep &&
            waiting->rounds == request->rounds &&
            waiting->name.compare(request->name, Qt::CaseInsensitive) == 0)
            return false;
    }
    // Ownership is given up only after the list took the pointer. With a negative result the
    // request still belongs to the unique_ptr, which frees it on return.
    if (m_requests.PushBack(request.get()) < 0)
        return false;
    request.release();
    return true;
}

std::unique_ptr<FileInfo> TBaseCommThread::TakeRequest()
{
    std::lock_guard lock(m_takeLock);
    return std::unique_ptr<FileInfo>(m_requests.DeleteAt(0));
}

void TBaseCommThread::BreakOff(bool flag, const QString &why)
{
    // The queue is emptied whatever the flag is, so a call with false also drops the waiting
    // requests.
    m_requests.Clear();
    m_abort = flag;
    Log(0, why);
}

void TBaseCommThread::Abort(bool flag)
{
    // Set before the abort flag, so a worker that sees the abort can already see who asked for it.
    m_userBrokeOff = true;
    BreakOff(flag, FetchStatus::kUserBrokeOff);
}

void TBaseCommThread::AbortStalled(int seconds)
{
    // Goes through BreakOff and not Abort, which leaves m_userBrokeOff alone: the cycle then ends
    // as broken by failure.
    Failed(FetchFailure::TimedOut, QString());
    m_brokenOff = true;
    BreakOff(true, QStringLiteral("Verbinding verbroken: %1 seconden geen antwoord").arg(seconds));
}

void TBaseCommThread::Stop()
{
    // The stop is set before a suspended thread starts, so its first wait already sees it and a
    // pending wake runs no cycle.
    m_terminated = true;
    {
        std::lock_guard lock(m_eventLock);
        m_stopSet = true;
    }
    m_eventChanged.notify_all();
    Resume();
    Join();
}

void TBaseCommThread::Join()
{
    // Held during the whole wait, so code on the worker must not call Resume or Join while another
    // thread may be joining. The id test keeps the thread from joining itself; a second call after
    // the join returns at once.
    std::lock_guard lock(m_threadLock);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void TBaseCommThread::SetWorkFolder(const QString &folder)
{
    std::lock_guard lock(m_fieldLock);
    m_workFolder = files::toSlashes(folder);
    // inFolder adds its own slash, so trailing ones go: "/data//" becomes "/data", while "/" alone
    // stays. An empty folder stays empty, which the import and clean-up steps take as no folder
    // set.
    while (m_workFolder.size() > 1 && m_workFolder.endsWith(u'/'))
        m_workFolder.chop(1);
}

void TBaseCommThread::SetCopyFolder(const QString &folder)
{
    std::lock_guard lock(m_fieldLock);
    // An empty copy folder turns the copying in Unpack off.
    m_copyFolder = files::toSlashes(folder);
    while (m_copyFolder.size() > 1 && m_copyFolder.endsWith(u'/'))
        m_copyFolder.chop(1);
}

void TBaseCommThread::SetLogin(const QString &user, const QString &password, const QString &host)
{
    // One lock around the three fields keeps Login from returning a new user with an old password
    // or host.
    std::lock_guard lock(m_fieldLock);
    m_user = user;
    m_password = password;
    m_host = host;
}

TBaseCommThread::LoginData TBaseCommThread::Login() const
{
    std::lock_guard lock(m_fieldLock);
    return LoginData{m_user, m_password, m_host};
}

QString TBaseCommThread::ExpandDateFields(const QString &name, double t)
{
    const DateTimeParts parts = DecodeDateTime(t);
    QString out = name;
    const auto fill = [&out](const QString &field, int value) {
        // The search is case-sensitive and replaces two characters by two digits, so the name
        // keeps its length. For 5 March, 14 hours, "tkddmmuu.zip" becomes "tk05mmuu.zip", then
        // "tk05mm14.zip" and at last "tk050314.zip".
        const qsizetype at = out.indexOf(field);
        if (at >= 0)
            out.replace(at, 2, QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
    };
    fill(QStringLiteral("dd"), parts.day);
    fill(QStringLiteral("uu"), parts.hour);
    fill(QStringLiteral("mm"), parts.month);
    return out;
}

QString TBaseCommThread::WorkFolder() const
{
    // The caller gets a copy taken under the lock. ProcessDownloads takes it once, so a folder
    // changed meanwhile does not split one import over two folders.
    std::lock_guard lock(m_fieldLock);
    return m_workFolder;
}

QString TBaseCommThread::CopyFolder() const
{
    std::lock_guard lock(m_fieldLock);
    return m_copyFolder;
}

void TBaseCommThread::PostToOwner(int msg, int wParam, int lParam)
{
    if (msg == WM_COMM_LOG && wParam > m_debugLevel)
        return;
    if (!m_owner || m_ownerDestroying)
        return;
    postMessage(m_owner, msg, wParam, lParam);
}

void TBaseCommThread::PostText(int msg, int wParam, const QString &text)
{
    // Only log lines are held back by level: at debug level 5 a line of level 5 is posted and one
    // of level 30 is not. Level 0 passes at the default setting.
    if (msg == WM_COMM_LOG && wParam > m_debugLevel)
        return;
    if (!m_owner || m_ownerDestroying)
        return;
    postTextMessage(m_owner, msg, wParam, text);
}

bool TBaseCommThread::WaitForWork()
{
    std::unique_lock lock(m_eventLock);
    // The predicate is tested before sleeping and after each wake-up, which also covers spurious
    // ones. The wake flag is left set: unless the cycle calls ResetWake, the next wait returns at
    // once. A stop wins over a pending wake.
    m_eventChanged.wait(lock, [this] { return m_stopSet || m_wakeSet; });
    return !m_stopSet;
}

void TBaseCommThread::ResetWake()
{
    std::lock_guard lock(m_eventLock);
    m_wakeSet = false;
}

void TBaseCommThread::FreeEntries(FileInfoList &list)
{
    // The list is cleared after the deletes, so a second call finds nothing to free.
    for (FileInfo *entry : list)
        delete entry;
    list.clear();
}

double TBaseCommThread::Now() const
{
    // A clock given by SetClock goes first, then SysInfo's, and the system time only when there is
    // no SysInfo.
    if (m_clock)
        return m_clock();
    return SysInfo ? SysInfo->Now() : TSysInfo::SystemNow();
}

void TBaseCommThread::Run()
{
    // An exception that leaves a std::thread function ends the whole process, so all of them stop
    // here.
    try {
        Execute();
    } catch (const std::exception &error) {
        Log(0, errorText(error));
    } catch (...) {
    }
    // Posted as the last step and only when no stop was asked for; the owner answers it with Join.
    if (!m_terminated)
        PostToOwner(WM_COMM_STATE, kCommEndedUnasked);
}

void TBaseCommThread::Execute()
{
    Log(0, QStringLiteral("Communicatie : %1 gestart").arg(ChannelName()));
    PostToOwner(WM_COMM_STATE, kCommIdle);
    PostToOwner(WM_COMM_BUSY, kCommIdle);
    while (WaitForWork())
        Cycle();
    Log(0, QStringLiteral("Communicatie : %1 gestopt").arg(ChannelName()));
}

void TBaseCommThread::Cycle()
{
    // Run on the failing path as well as the normal one, since a wake flag left set would start
    // the next cycle at once. It comes before the import, so a wake during an import that ends
    // normally gets a cycle of its own.
    const auto endFetchPart = [this] {
        PostToOwner(WM_COMM_STATE, kCommIdle);
        ResetWake();
        PostToOwner(WM_COMM_BUSY, kCommIdle);
    };
    m_brokenOff = false;
    try {
        PostToOwner(WM_COMM_BUSY, kCommCycle);
        // A cycle whose fetch threw leaves its names and times behind; they must not mix with
        // those of this cycle.
        m_fetchedNames.clear();
        m_receivedTimes.clear();
        CycleStarting();
        if (m_requests.Count() > 0) {
            // An Abort before these requests came broke off none of them.
            m_abort = false;
            m_userBrokeOff = false;
            FetchRequests();
        }
        endFetchPart();
    } catch (const std::exception &error) {
        Log(0, errorText(error));
        endFetchPart();
        return;
    }
    try {
        // Runs without requests too, so that archives waiting for a sound database are tried and
        // old files are cleared on a bare wake. A failed fetch has returned above and imports
        // nothing.
        ProcessDownloads();
    } catch (const std::exception &error) {
        Log(0, errorText(error));
        endFetchPart();
    }
}

TCommDataKind TBaseCommThread::ClassifyFileName(const QString &name)
{
    const TCommDataKind kind = CommDataKinds::Classify(name);
    Log(0, QStringLiteral("Zoeken naar ") + CommDataKinds::DisplayName(kind) +
               QStringLiteral(" (") + CommDataKinds::BaseName(name) + u')');
    return kind;
}

void TBaseCommThread::ProcessDownloads()
{
    m_lastActivity = Now();
    Log(0, QStringLiteral("Klaar met ophalen"));
    const QString work = WorkFolder();
    // Clears what earlier imports unpacked and leaves the archives. Without it, an old index file
    // would be picked up by the "*.inf" search below and imported again.
    DelrelEx(work, QStringLiteral(".zip"), 0);
    // Hidden, so the clean-up passes them by: what an unpacking that was cut off was writing.
    ziparchive::removeLeftTemporaries(work);
    QHash<QString, QDateTime> received = std::exchange(m_receivedTimes, {});
    // Counted before TakeWaiting adds to received, so the reports to the owner tell only what this
    // cycle fetched.
    const int came = int(received.size());
    bool refill = false;
    if (m_target && m_target->TakesImports() && !m_terminated) {
        // A new database holds nothing of what earlier cycles imported into the one it replaced.
        refill = m_target->IsNewDatabase();
        if (refill)
            WaitForNewDatabase(work, received);
        TakeWaiting(work, received);
    }

    bool imported = false;
    // Empty means go on; a text is the reason the disk refused, and each later step is then passed
    // over.
    QString stopped;
    m_waitingIndexFiles.clear();
    if (!m_fetchedNames.isEmpty()) {
        Log(0, QStringLiteral("Uitpakken bestanden..."));
        // Listed once for the whole import; the extraction tells the index what it writes.
        files::FolderIndex index(work);
        if (!work.isEmpty())
            index.Refresh();
        stopped = UnpackInto(index);
        if (stopped.isEmpty() && !m_terminated) {
            // UnpackInto has emptied the list, so from here m_fetchedNames holds index names
            // instead of archive names.
            for (const QString &name : files::matchingFiles(work, QStringLiteral("*.inf"))) {
                if (!isHidden(name))
                    m_fetchedNames << name.toLower();
            }
        }
        IndexOrder::Order(m_fetchedNames, ImportRoad::Ftp);
        if (stopped.isEmpty())
            stopped = ImportEpsInfo(index);
        if (stopped.isEmpty())
            stopped = Dispatch(index, imported);
    }

    // What broke the cycle off first is what it ends on.
    const bool byUser = m_userBrokeOff.exchange(false);
    // BreakOffByFailure leaves m_brokenOff alone when the abort flag was already up, so a lost
    // connection that follows an Abort still ends as the user's.
    if (m_brokenOff)
        PostToOwner(WM_COMM_BROKEN_OFF, came, kCommBrokenByFailure);
    else if (byUser)
        PostToOwner(WM_COMM_BROKEN_OFF, came, kCommBrokenByUser);
    if (!stopped.isEmpty()) {
        Log(0, IndexDispatch::kStopped + stopped);
    } else {
        // Must be read before MarkImported, which empties m_waitingIndexFiles.
        const bool damaged = !m_waitingIndexFiles.isEmpty();
        // After a stop the import may be half done, so no archive gets its final time and a new
        // database is not reported as filled.
        if (!m_terminated) {
            MarkImported(work, received);
            // Whatever did not go in still waits with its own mark.
            if (refill)
                m_target->NewDatabaseFilled();
        }
        Log(0, damaged    ? FetchStatus::DamagedDatabase(came)
               : imported ? FetchStatus::kFetchedAndImported
                          : FetchStatus::kNothingFetched);
    }
    DelrelEx(work, QStringLiteral(".zip"), 0);
    // The word names what is kept: other files more than 24 hours old go, archives included, apart
    // from those waiting for a sound database.
    DelrelEx(work, QStringLiteral("wmessage.zip"), 24);
}

QString TBaseCommThread::UnpackFetched()
{
    files::FolderIndex work(WorkFolder());
    if (!work.folder().isEmpty())
        work.Refresh();
    return UnpackInto(work);
}

QString TBaseCommThread::UnpackInto(files::FolderIndex &work)
{
    QString stopped;
    while (!m_fetchedNames.isEmpty() && !m_terminated && stopped.isEmpty())
        stopped = Unpack(m_fetchedNames.takeFirst().toLower(), work);
    // Names not reached are dropped from the list but their archives stay on disk; the destructor
    // would delete files still listed.
    m_fetchedNames.clear();
    return stopped;
}

QString TBaseCommThread::Unpack(const QString &name, files::FolderIndex &work)
{
    Log(0, QStringLiteral("Uitpakken: ") + name);
    // The name came from the server: only a plain file name inside the work folder is used.
    const auto joined = files::safeJoin(work.folder(), name);
    if (work.folder().isEmpty() || !joined) {
        Log(0, QStringLiteral("Fout : ") + name);
        return QString();
    }
    const QString source = work.Find(name).value_or(*joined);

    QString error;
    // A file that is no .zip skips the extraction but is still copied to the copy folder.
    if (name.mid(name.lastIndexOf(u'.')) == QLatin1String(".zip")) {
        ziparchive::Observer observer;
        observer.skipping = [this](const QString &entry, ziparchive::SkipReason) {
            Log(0, QStringLiteral("Fout : ") + entry);
        };
        const ziparchive::Result result = ziparchive::extractAll(source, work, observer);
        // No broken archive: it stays, whole, for the next fetch.
        if (result.status == ziparchive::Status::WriteFailed) {
            Log(0, QStringLiteral("Fout : ") + result.message);
            return result.message;
        }
        // Skipped entries do not condemn an archive; it counts as unpacked. The name stands in for
        // an empty message, because an empty error means success below.
        if (!result.ok() && result.status != ziparchive::Status::Skipped)
            error = result.message.isEmpty() ? name : result.message;
    }
    if (error.isEmpty()) {
        const QString copyFolder = CopyFolder();
        if (!copyFolder.isEmpty())
            CopyToCopyFolder(name, source, copyFolder);
        return QString();
    }
    Log(0, QStringLiteral("Fout : ") + error);
    // A broken archive is removed and the empty result lets the next one be unpacked. MarkImported
    // later finds no file for it and passes it by.
    if (QFile::remove(source))
        work.Removed(QFileInfo(source).fileName());
    return QString();
}

void TBaseCommThread::WaitForNewDatabase(const QString &work,
                                         const QHash<QString, QDateTime> &received)
{
    if (work.isEmpty())
        return;
    // Marked first, so that what a cut leaves is imported at the next cycle all the same.
    for (const QString &name : files::matchingFiles(work, QStringLiteral("*.zip"))) {
        if (isHidden(name) || received.contains(name.toLower()))
            continue;
        const QString path = inFolder(work, name);
        const QDateTime time = QFileInfo(path).lastModified();
        if (IndexDispatch::ListedOfWaiting(time))
            continue;
        // SetTime returns an error text, so empty means marked. An archive that could not be
        // marked is not seen by TakeWaiting, which runs next and looks for the mark.
        const bool marked =
            IndexDispatch::SetTime(path, IndexDispatch::WaitingTime(time)).isEmpty();
        Log(30, IndexDispatch::MarkedLine(path, marked));
    }
}

void TBaseCommThread::TakeWaiting(const QString &work, QHash<QString, QDateTime> &received)
{
    if (work.isEmpty())
        return;
    std::vector<std::pair<QDateTime, QString>> waiting;
    for (const QString &name : files::matchingFiles(work, QStringLiteral("*.zip"))) {
        const QString lower = name.toLower();
        if (isHidden(name) || received.contains(lower))
            continue;
        const auto listed =
            IndexDispatch::ListedOfWaiting(QFileInfo(inFolder(work, name)).lastModified());
        if (!listed)
            continue;
        waiting.emplace_back(*listed, lower);
        // From here the archive counts as received, so MarkImported gives it its listing time when
        // it went in, or the waiting mark again when it did not.
        received.insert(lower, *listed);
    }
    // Unpacked as they came, the oldest first, before the cycle's own: a newer file of the
    // same name takes the place of an older one.
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &[listed, name] : waiting)
        names << name;
    // With archives listed on 3 and 1 March waiting, the order becomes 1 March, 3 March, then
    // those fetched in this cycle.
    m_fetchedNames = names + m_fetchedNames;
}

void TBaseCommThread::MarkImported(const QString &work, const QHash<QString, QDateTime> &received)
{
    // Both sets are emptied while being read, so no outcome of this import reaches the next one.
    const QSet<QString> failed = std::exchange(m_failedIndexFiles, {});
    const QSet<QString> waiting = std::exchange(m_waitingIndexFiles, {});
    for (auto it = received.begin(); it != received.end(); ++it) {
        const auto path = files::findEntry(work, it.key());
        if (work.isEmpty() || !path || !QFileInfo(*path).isFile())
            continue;
        QDateTime mark = it.value();
        // Tested before the failed ones: an archive with an index file in both sets gets the
        // waiting mark, from which the listing time can be read back.
        if (IndexDispatch::Holds(*path, waiting))
            mark = IndexDispatch::WaitingTime(mark);
        // Fetched again, as its copy keeps the time it was received with; one that waited for
        // a sound database waits on.
        else if (IndexDispatch::Holds(*path, failed))
            continue;
        const bool stamped = IndexDispatch::SetTime(*path, mark).isEmpty();
        Log(30, IndexDispatch::MarkedLine(*path, stamped));
    }
}

void TBaseCommThread::CopyToCopyFolder(const QString &name, const QString &source,
                                       const QString &copyFolder)
{
    // Archives over 168 hours, seven days, leave the copy folder first, whatever their prefix.
    Delrel(copyFolder, QStringLiteral("*.zip"), 168);
    static const QStringList kept = {"tk", "tl", "tm", "wk", "wl", "ep"};
    const QString prefix = name.left(2);
    if (kept.contains(prefix)) {
        const QString region = name.mid(6, 2);
        if (isRegionCode(region))
            Clean(copyFolder, prefix + QStringLiteral("????") + region + QStringLiteral(".*"));
        else
            Log(5, QStringLiteral("Clean overgeslagen: ") + name);
    }
    Log(30, QStringLiteral("Trying to copy file ") + source);
    QString error;
    // A failed copy is only logged; the import does not depend on the copy folder.
    if (CopyFileWithRetry(source, inFolder(copyFolder, name), 5, 5, &error))
        Log(30, QStringLiteral("File ") + source + QStringLiteral(" copied"));
    else
        Log(0, QStringLiteral("Error ") + error);
}

QString TBaseCommThread::ImportEpsInfo(files::FolderIndex &work)
{
    const auto path = work.Find(QStringLiteral("wepsinfo.dat"));
    if (work.folder().isEmpty() || !path || !QFileInfo(*path).isFile())
        return QString();
    Log(0, QStringLiteral("Verwerken epsinfo bestand (wepsinfo)"));
    QString error;
    // Without a share module the error stays empty, and the file is removed below without being
    // read.
    if (m_share) {
        try {
            error = m_share->ImportEpsInfo(*path, '|').error;
        } catch (const std::exception &failure) {
            error = QString::fromLocal8Bit(failure.what());
        }
    }
    if (!error.isEmpty())
        Log(0, QStringLiteral("Fout : ") + error);
    // Removed whether the import succeeded or not, and the index is told so that it no longer
    // finds the file.
    if (QFile::remove(*path))
        work.Removed(QFileInfo(*path).fileName());
    // Other errors were logged above and do not hold up the index files; only a refusing disk ends
    // the import.
    return IndexDispatch::DiskRefused(error) ? error : QString();
}

QString TBaseCommThread::Dispatch(const files::FolderIndex &index, bool &taken)
{
    const QString &work = index.folder();
    m_failedIndexFiles.clear();
    m_waitingIndexFiles.clear();
    while (!m_fetchedNames.isEmpty() && !m_terminated) {
        const QString name = m_fetchedNames.takeFirst();
        const QString base = name.left(name.indexOf(u'.')).toLower();
        // Set for each index name taken up, whatever its outcome: it tells that there was work,
        // not that it succeeded.
        taken = true;
        Log(5, QStringLiteral("Verwerken: ") + base);
        const IndexDispatch::Entry *entry = IndexDispatch::Find(base);
        // An unknown name goes into neither set, so it does not keep its archive from being marked
        // as imported.
        if (!entry) {
            Log(0, IndexDispatch::kNoAction + base);
            continue;
        }
        Log(0, QLatin1String(entry->logText) + base + u')');
        if (!m_target)
            continue;
        const QString indexName = base + QStringLiteral(".inf");
        const QString indexPath = index.Find(indexName).value_or(inFolder(work, indexName));
        // An importer's error ends only its own index file, unless the disk refused: then the
        // ones after it would fail as well.
        const db::Result imported = IndexDispatch::Run(*entry, *m_target, indexPath, work + u'/');
        if (imported.ok())
            continue;
        Log(0, QStringLiteral("Fout : ") + imported.error);
        if (IndexDispatch::Stops(imported))
            return imported.error;
        // Decides what MarkImported does with the archive: wait for a sound database, or be
        // fetched again. An error of neither kind is only logged, and the archive is marked as
        // imported.
        if (IndexDispatch::WaitsForSoundDatabase(imported))
            m_waitingIndexFiles.insert(indexName);
        else if (IndexDispatch::MayPass(imported))
            m_failedIndexFiles.insert(indexName);
    }
    return QString();
}

void TBaseCommThread::Clean(const QString &folder, const QString &pattern)
{
    Log(5, QStringLiteral("Clean: ") + inFolder(folder, pattern));
    // With an empty folder inFolder would build a path at the root, "/name", so nothing is
    // deleted.
    if (folder.isEmpty())
        return;
    for (const QString &name : files::matchingFiles(folder, pattern)) {
        if (isHidden(name))
            continue;
        Log(40, QStringLiteral("Verwijder ") + inFolder(folder, name));
        QFile::remove(inFolder(folder, name));
    }
}

void TBaseCommThread::Delrel(const QString &folder, const QString &pattern, int hours)
{
    Log(50, QStringLiteral("Delrel: ") + inFolder(folder, pattern) + u' ' + QString::number(hours));
    // Removes the files that match the pattern, the reverse of DelrelEx, which removes those that
    // do not contain its word.
    RemoveOlder(
        folder, hours, QStringLiteral("DelrelT :"),
        [&pattern](const QString &name) { return files::wildcardMatch(pattern, name); }, false);
}

void TBaseCommThread::DelrelEx(const QString &folder, const QString &word, int hours)
{
    Log(50, QStringLiteral("DelrelEx: ") + inFolder(folder, word) + u' ' + QString::number(hours));
    const QString lowerWord = word.toLower();
    // An archive that waits for a sound database is kept however old.
    const auto waits = [&folder](const QString &name) {
        return name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) &&
               IndexDispatch::ListedOfWaiting(QFileInfo(inFolder(folder, name)).lastModified());
    };
    RemoveOlder(
        folder, hours, QStringLiteral("DelrelExT :"),
        [&](const QString &name) { return !name.toLower().contains(lowerWord) && !waits(name); },
        true);
}

void TBaseCommThread::RemoveOlder(const QString &folder, int hours, const QString &cutLabel,
                                  const std::function<bool(const QString &)> &matches,
                                  bool lowerCaseNames)
{
    // With 0 hours the cut-off is this moment. With 24 hours at 10:00 on the 8th it is 10:00 on
    // the 7th.
    const double cutOff = AddHours(Now(), -hours);
    Log(50, cutLabel + DateTimeText(cutOff));
    if (folder.isEmpty())
        return;
    for (const QString &name : files::matchingFiles(folder, QStringLiteral("*.*"))) {
        if (isHidden(name) || !matches(name))
            continue;
        const QString path = inFolder(folder, name);
        const double modified = localModified(QFileInfo(path));
        // Only a file strictly older than the cut-off goes; one with exactly that time stays. Both
        // values are local times, which the comparison needs.
        if (CompareDateTime(modified, cutOff) != -1)
            continue;
        Log(50, QStringLiteral("Verwijder ") + (lowerCaseNames ? name.toLower() : name) + u' ' +
                    DateTimeText(modified));
        QFile::remove(path);
    }
}
