#pragma once

#include "core/TLinkedList.h"
#include "mainwindow/FetchStatus.h"
#include "mainwindow/FileInfo.h"
#include "mainwindow/TCommDataKind.h"
#include "platform/messages/PostedMessage.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TNbDbShareMod;
class TNimbarDbModule;
namespace files {
class FolderIndex;
}

// What the fetch thread tells the main window; a log line's level is its wParam, its text
// travels with the message.
constexpr int WM_COMM_LOG = WM_USER + 16;
constexpr int WM_COMM_STATE = WM_USER + 17;
constexpr int WM_COMM_BUSY = WM_USER + 18;
constexpr int WM_COMM_PROGRESS = WM_USER + 20;
// Why the fetch under way failed: wParam a FetchFailure, the text its own words.
constexpr int WM_COMM_FAILED = WM_USER + 21;
// The fetch was broken off, before its import's end line: wParam the files that came, lParam
// what broke it off (kCommBrokenByFailure, kCommBrokenByUser).
constexpr int WM_COMM_BROKEN_OFF = WM_USER + 22;

// WM_COMM_STATE and WM_COMM_BUSY values.
constexpr int kCommIdle = 0;
constexpr int kCommConnected = 1;
constexpr int kCommEndedUnasked = 2;
constexpr int kCommCycle = 1;
constexpr int kCommListing = 2;
// WM_COMM_BROKEN_OFF lParam values.
constexpr int kCommBrokenByFailure = 0;
constexpr int kCommBrokenByUser = 1;

// The fetch thread without its transfer protocol: the request queue the main window fills, the
// stop and wake events it sleeps on, the abort flag, the work lists of a cycle, the import of
// fetched files, and the reports to the owner window, which are posted, never sent.
//
// The owner joins the thread in Stop (or after WM_COMM_STATE 2) and then deletes it; the
// thread never frees itself.
class TBaseCommThread
{
public:
    using FileInfoList = std::vector<FileInfo *>;

    // Starts suspended; Resume starts the thread function.
    TBaseCommThread(QObject *owner, TNimbarDbModule *target);
    virtual ~TBaseCommThread();
    TBaseCommThread(const TBaseCommThread &) = delete;
    TBaseCommThread &operator=(const TBaseCommThread &) = delete;

    // Main thread.
    void Resume();
    void Wake();
    // Empties the queue, sets the flag and logs that the user broke off the connection.
    virtual void Abort(bool flag);
    // The watchdog's abort: as Abort, but told as the time-out it is.
    void AbortStalled(int seconds);
    // Resumes a suspended thread, marks it terminated, sets the stop event and waits for the
    // thread function to return.
    virtual void Stop();
    // After WM_COMM_STATE 2: waits for the thread function's last steps.
    void Join();
    // Set first thing when the owner is going: from then on nothing is posted.
    void SetOwnerDestroying(bool destroying) { m_ownerDestroying = destroying; }
    // A copy of the program settings' DebugLevel; a new level holds from the next line.
    void SetDebugLevel(int level) { m_debugLevel = level; }
    int DebugLevel() const { return m_debugLevel; }

    // The job builder's fields, written before Wake.
    void SetWorkFolder(const QString &folder);
    void SetCopyFolder(const QString &folder);
    void SetLogin(const QString &user, const QString &password, const QString &host);
    QString WorkFolder() const;
    QString CopyFolder() const;
    // The shared database that receives "wepsinfo.dat"; none skips that step.
    void SetShareModule(TNbDbShareMod *share) { m_share = share; }
    // The local date-time clock of the clean-ups and of last activity; SysInfo's by default.
    void SetClock(std::function<double()> clock) { m_clock = std::move(clock); }

    TLinkedList<FileInfo> &Requests() { return m_requests; }
    // Queues the request at the tail unless one for the same name and time steps is waiting;
    // false when it was dropped as that one's twin.
    bool QueueRequest(std::unique_ptr<FileInfo> request);
    bool Aborted() const { return m_abort; }
    bool Terminated() const { return m_terminated; }
    int ChannelKind() const { return m_channelKind; }
    double LastActivity() const { return m_lastActivity; }

    // Any thread.
    void PostToOwner(int msg, int wParam, int lParam = 0);
    void PostText(int msg, int wParam, const QString &text);
    void Log(int level, const QString &text) { PostText(WM_COMM_LOG, level, text); }
    // Tells the owner why the fetch failed; never held back by the debug level.
    void Failed(FetchFailure failure, const QString &text)
    {
        PostText(WM_COMM_FAILED, int(failure), text);
    }

    // The first "dd", "uu" and "mm" of the name become the day, hour and month of t, two digits
    // each; later ones stay.
    static QString ExpandDateFields(const QString &name, double t);

    // The kind of a file name, logged as "Zoeken naar <display name> (<base name>)".
    TCommDataKind ClassifyFileName(const QString &name);
    static QString DataKindName(int kind) { return CommDataKinds::DisplayName(kind); }

    // The import of the cycle's fetched files, on the worker.
    void ProcessDownloads();
    // Its extraction step: every fetched archive unpacked into the work folder (and copied into
    // the copy folder), the list emptied. A write the disk refuses ends it: the reason is the
    // result, and the archives stay for the next fetch.
    QString UnpackFetched();
    void Clean(const QString &folder, const QString &pattern);
    void Delrel(const QString &folder, const QString &pattern, int hours);
    void DelrelEx(const QString &folder, const QString &word, int hours);

protected:
    // The thread function: the start line, a cycle per wake until stopped, the end line.
    virtual void Execute();
    // What the channel is called in the start and end lines.
    virtual QString ChannelName() const { return QString(); }
    // The protocol part of a cycle that has requests, after the abort flag was cleared.
    virtual void FetchRequests() {}
    // First thing of every cycle, with or without requests.
    virtual void CycleStarting() {}

    struct LoginData
    {
        QString user;
        QString password;
        QString host;
    };
    LoginData Login() const;

    bool WaitForWork();
    void ResetWake();
    // The request at the head of the queue, now the caller's; none when the queue is empty.
    std::unique_ptr<FileInfo> TakeRequest();
    static void FreeEntries(FileInfoList &list);
    double Now() const;

    std::atomic<int> m_channelKind{0};
    std::atomic<double> m_lastActivity{0};
    std::atomic<bool> m_abort{false};
    FileInfoList m_listing;
    FileInfoList m_downloads;
    // Names of the files this cycle received; the import works them off.
    QStringList m_fetchedNames;
    // A received file's listing time, which the file gets once its import is complete: a file
    // with it counts as present, so one whose data did not reach the database is fetched again.
    // Until then the file has IndexDispatch::UntakenTime of it.
    void ReceivedAt(const QString &name, const QDateTime &listed)
    {
        m_receivedTimes[name] = listed;
    }
    bool ReceivedThisCycle(const QString &name) const { return m_receivedTimes.contains(name); }
    // A failure, not an Abort, breaks off the rest of the cycle: the connection went, or a
    // folder could not be listed.
    void BreakOffByFailure()
    {
        if (!m_abort.exchange(true))
            m_brokenOff = true;
    }
    int m_connectTries = 0;
    QString m_remoteRoot;

private:
    // The waiting requests dropped, the abort flag set to flag and why logged.
    void BreakOff(bool flag, const QString &why);
    void Run();
    void Cycle();
    // These return why the disk stopped the import, empty when it did not.
    QString UnpackInto(files::FolderIndex &work);
    QString Unpack(const QString &name, files::FolderIndex &work);
    QString ImportEpsInfo(files::FolderIndex &work);
    QString Dispatch(const files::FolderIndex &index, bool &taken);
    void CopyToCopyFolder(const QString &name, const QString &source, const QString &copyFolder);
    void MarkImported(const QString &work, const QHash<QString, QDateTime> &received);
    // The archives of the work folder that wait for a sound database, to be imported with the
    // cycle's own, first, as the older ones; their listing's times go into received.
    void TakeWaiting(const QString &work, QHash<QString, QDateTime> &received);
    // Marks every archive of the work folder that this cycle did not receive as waiting for a
    // sound database, with its own time as the listing's, to be imported into a new one.
    void WaitForNewDatabase(const QString &work, const QHash<QString, QDateTime> &received);
    // Removes every file of folder that matches and is older than hours before now, logging the
    // cut-off and each removal; logged names are lower-cased when asked.
    void RemoveOlder(const QString &folder, int hours, const QString &cutLabel,
                     const std::function<bool(const QString &)> &matches, bool lowerCaseNames);

    QObject *m_owner; // outlives the thread
    TNimbarDbModule *m_target;
    TNbDbShareMod *m_share = nullptr;
    std::function<double()> m_clock;
    std::atomic<bool> m_ownerDestroying{false};
    // A failure, not the user, ended the cycle's requests.
    std::atomic<bool> m_brokenOff{false};
    // The user's Abort came, and the cycle's end has not told it yet.
    std::atomic<bool> m_userBrokeOff{false};
    std::atomic<int> m_debugLevel{0};
    std::atomic<bool> m_terminated{false};

    std::mutex m_eventLock;
    std::condition_variable m_eventChanged;
    bool m_stopSet = false;
    bool m_wakeSet = false;

    mutable std::mutex m_fieldLock;
    QString m_workFolder;
    QString m_copyFolder;
    QString m_user;
    QString m_password;
    QString m_host;

    QHash<QString, QDateTime> m_receivedTimes;
    // The index files (in lower case) whose import failed in a way that may pass: their
    // archives are not marked. Those the database's damage refused: their archives wait for a
    // sound database.
    QSet<QString> m_failedIndexFiles;
    QSet<QString> m_waitingIndexFiles;

    TLinkedList<FileInfo> m_requests{true};
    // Held while the queue is searched and while the worker takes from it, so that no request
    // searched is freed meanwhile.
    std::mutex m_takeLock;
    std::mutex m_threadLock;
    std::thread m_thread;
};
