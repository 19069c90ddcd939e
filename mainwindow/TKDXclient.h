#pragma once

#include "mainwindow/ClientRunOutcome.h"
#include "mainwindow/FetchJobBuilder.h"
#include "mainwindow/FetchStatus.h"
#include "platform/process/ChildProcess.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TNimbarDbModule;
namespace files {
class FolderIndex;
}

// Keeps the client runs that outlived their channel until they end, so that none stays behind
// as a zombie. The frame keeps one for its whole life.
class TClientReaper : public QObject
{
public:
    explicit TClientReaper(QObject *parent = nullptr);
    ~TClientReaper() override;

    // Takes a run that may still be going; an ended one is collected at once.
    void Adopt(std::unique_ptr<ChildProcess> process);
    // Collects every run that has ended.
    void Collect();
    int Running() const { return static_cast<int>(m_processes.size()); }

private:
    std::vector<std::unique_ptr<ChildProcess>> m_processes;
    QTimer m_timer;
};

// The fetch channel through the client program: task files into the client's task folder, the
// client started as a process and polled every 10 seconds, and, once it has ended, the import
// of the archives it left in TRV's InBox.
class TKDXclient : public QObject, public TFetchClientChannel
{
public:
    struct Setup
    {
        TNimbarDbModule *module = nullptr; // the current data, on NimbdAkt
        QString tmpDataFolder;
        QString inBoxFolder;
        QString programFolder; // TRV's own: the client is looked for beside it first
        QString registryPath;  // the registry whose App Paths entry is the second choice
        std::function<void(const QString &)> status;  // the frame's status panel 1
        std::function<void(const QString &)> message; // a plain message box
        std::function<void(const QString &)> log;     // the communication log: what went wrong
        // The status bar's: why the fetch failed, told before the import says what it found.
        std::function<void(FetchFailure, const QString &)> failed;
        std::function<QDateTime()> clock; // local time; the system's by default
        TClientReaper *reaper = nullptr;  // outlives the channel
        // The status bar's: the run that failed brought this many archives into the InBox.
        std::function<void(int)> brokenOff;
    };

    static constexpr int kPollInterval = 10000;
    static const QString kProgramName;  // "kdxclient"
    static const QString kNotFoundText; // the message when the client cannot be started
    static const QString kAppPathsKey;  // under HKEY_LOCAL_MACHINE
    static const QString kInBoxCommaText;

    explicit TKDXclient(Setup setup, QObject *parent = nullptr);
    ~TKDXclient() override;

    // The client interface of the job builder.
    void ClearOldTaskFiles() override;
    void AddFile(int ownerType, const QString &name) override { AddTaskLine(ownerType, name); }
    void StartFetch() override { StartFetchRun(); }
    void StartSettings() override { StartSettingsRun(); }

    // True when the "file = " line was written.
    bool AddTaskLine(int ownerType, const QString &name);
    // True when a client run is under way or was started. Asked during an import, the run
    // starts when the import has ended.
    bool StartFetchRun();
    bool StartSettingsRun();
    bool IsClientRunning();
    // The timer's event: once the client has ended, what the run told, then the import.
    void PollClient();
    // True when at least one index file went to an importer. Not entered again while it runs.
    bool ProcessFetched();
    void ShowStatus(const QString &text, int level = 0);

    // Removes the files of folder matching pattern whose modification time lies strictly
    // before now minus hours, but those named in kept.
    static void DeleteFilesOlderThan(const QString &folder, const QString &pattern, int hours,
                                     const QDateTime &now, const QSet<QString> &kept = {});
    static bool IsFetchedArchive(const QString &name);
    // "CVRADARNL" for 2 ... "CVNLDATA00" for 7 and 683.
    static QString OwnerWord(int ownerType);
    // TaskDir as the settings file holds it, as a folder inside the client's; "Task/" when it
    // is missing, absolute or leaves the client's folder.
    static QString CleanTaskDir(const QString &value);
    // The program of that name in folder, found without regard to case, when it is an
    // executable regular file.
    static QString ProgramIn(const QString &folder);
    // A task file of TRV's own: a description line naming the maker, read in 79-character
    // pieces.
    static bool IsOwnTaskFile(const QString &path);

    QString ClientFolder() const { return m_clientFolder; }
    // Where the client keeps its kdxclient.ini and task folder, as the client itself finds it.
    QString ClientFilesFolder() const { return m_clientFilesFolder; }
    QString ClientProgram() const { return m_program; }
    QString TaskDir() const { return m_taskDir; }
    QString TaskFolder() const;
    // Where the client writes its log files.
    QString LogFolder() const;
    QString TaskFileName() const { return m_taskFileName; }
    int ClientProcessId() const;
    QTimer &PollTimer() { return m_pollTimer; }

private:
    void FindClient();
    void WriteInBoxRow(const QString &path);
    // Takes the client's files where they lie, or says in m_storeRefusal why not.
    void UseStore();
    void RetryRefusedStore();
    QDateTime Now() const;
    void Release(std::unique_ptr<ChildProcess> process);
    bool Import();
    // Why the disk stopped the import is left in stopped, the index files (in lower case) whose
    // import failed in failed, or in waiting when the database's damage refused them.
    bool Dispatch(QStringList &indexFiles, const files::FolderIndex &work, QString &stopped,
                  QSet<QString> &failed, QSet<QString> &waiting);
    // The archives whose copies in TmpData wait for a sound database.
    QSet<QString> Waiting() const;
    // Shown and logged.
    void Report(const QString &text);
    // Marks the TmpData copy of every InBox archive that was taken as waiting for a sound
    // database, so that the import takes them all into a new one.
    void WaitForNewDatabase();
    // The import's last line: what it did, or, after a run that failed, why; where the
    // database's damage refused files, what came and that.
    void EndRun(bool imported, bool damaged = false);
    // The archives of the InBox that are new or changed since the run started.
    int CameWithRun() const;
    // When the run failed, why to the status bar and the communication log, then its error
    // lines into the log.
    void ReportRun();
    void Failed(const ClientRunOutcome::Failure &failure);

    Setup m_setup;
    QTimer m_pollTimer;
    QString m_clientFolder;
    QString m_clientFilesFolder;
    // Why the client's store cannot be used; empty when it can.
    QString m_storeRefusal;
    QString m_program;
    QString m_taskDir = QStringLiteral("Task/");
    QString m_taskFileName;
    int m_taskOwnerType = -1;
    // The task files of this run already logged as unwritable.
    QStringList m_unwritableTaskFiles;
    QStringList m_archiveList;
    // The import lets events run; a fetch asked for meanwhile waits for its end.
    bool m_importing = false;
    bool m_fetchAsked = false;
    std::unique_ptr<ChildProcess> m_client;
    // The fetched archives of the InBox, by name with their size and time.
    using InBoxArchives = QHash<QString, std::pair<qint64, QDateTime>>;
    InBoxArchives FetchedInInBox() const;
    // The log files and archives there were when the run started, and how it ended once it has.
    QStringList m_logsBefore;
    InBoxArchives m_inBoxBefore;
    struct RunEnd
    {
        ChildProcess::Status status;
        int code;
    };
    std::optional<RunEnd> m_runEnd;
    // The run that ended, or could not start, failed: told to the status bar until the import
    // after it has ended.
    bool m_runFailed = false;
    std::vector<std::unique_ptr<ChildProcess>> m_settingsRuns;
    // Cleared when the channel goes, which may happen while the import lets events run.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
