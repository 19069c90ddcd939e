#pragma once

#include "client/transport/FtpFileList.h"
#include "client/transport/clsFTPFile.h"
#include "platform/socket/FtpErrorInfo.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class clsFTPClient;
class FtpMaskList;
class QEventLoop;

// The blocking FTP session of the client: each operation starts the protocol client's
// asynchronous operation and processes events until it has ended, so timers, socket events and
// the user's commands keep running meanwhile. Keeps the last remote and local listings and
// reports every step through its signals.
class clsFTP : public QObject
{
    Q_OBJECT

public:
    // The operation codes, which are the session states the operations pass through.
    enum Action {
        NoAction = 0,
        ActionConnect = 2,
        // Not an operation of its own: the log-in step of a connect, as its errors report it.
        ActionLogIn = 4,
        ActionSetCurrentDirectory = 6,
        ActionFileDelete = 7,
        ActionDirectoryDelete = 8,
        ActionDirectoryCreate = 9,
        ActionFileRename = 10,
        ActionDirectoryList = 13,
        ActionFileDownload = 15,
        ActionFileUpload = 17,
        ActionDisconnect = 19,
    };

    // A monotonic millisecond count; the transfer rate is measured with it.
    using TickSource = std::function<qint64()>;

    explicit clsFTP(QObject *parent = nullptr);
    ~clsFTP() override;

    QString RemoteServer() const;
    void setRemoteServer(const QString &value);
    int RemotePort() const;
    // 1 to 65535; anything else stores 21.
    void setRemotePort(int value);
    // Seconds the client waits for a reply.
    int TimeOut() const;
    void setTimeOut(int seconds);
    QString UserName() const;
    void setUserName(const QString &value);
    QString Password() const;
    void setPassword(const QString &value);
    bool PassiveMode() const;
    void setPassiveMode(bool value);

    // Cancels the running operation; unless quiet, says so through Message().
    void Abort(bool quiet = false);
    bool Connect();
    // Says goodbye to the server, waiting at most QuitWait() milliseconds (10 seconds unless
    // set); failures are ignored.
    void Disconnect();
    int QuitWait() const { return m_quitWaitMs; }
    void setQuitWait(int milliseconds) { m_quitWaitMs = milliseconds; }
    bool Connected() const { return m_connected; }
    bool Busy() const;
    bool DataTransferInProgress() const;
    QString FtpServerMessage();

    // The remote folder right after log-in, "/" when none is known.
    QString RootDirectory() const;
    // The remote working folder with "/" separators, ending in "/" unless unknown.
    QString CurrentDirectory() const;
    void setCurrentDirectory(const QString &folder);
    bool GetCurrentDirectory();
    bool SetCurrentDirectory(const QString &folder);

    // Lists the remote working folder into DirectoryFiles(), keyed by relative path and name.
    // Masks are separated by ";", excluded folder names by "|"; dates are day counts since
    // 1899-12-30 and sizes bytes, where 0 sets no bound.
    bool DirectoryList(const QString &sFilePattern, bool bSubDir = false, bool bFilesOnly = false,
                       double dDateMin = 0, double dDateMax = 0, qint64 iSizeMin = 0,
                       qint64 iSizeMax = 0, const QString &sExcludeDirs = QString());
    const FtpFileList &DirectoryFiles() const { return m_directoryFiles; }
    bool DirectoryCreate(const QString &sDirectory);
    bool DirectoryDelete(const QString &sDirectory);

    // Downloads a listed entry into LocalDir() (under its own name when sLocalFilePath is empty)
    // and gives it the listed time. A name that is not a plain file name is refused.
    bool FileDownload(const clsFTPFile &oFile, const QString &sLocalFilePath = QString(),
                      bool bOverWrite = false);
    bool FileUpload(const QString &sLocalFilePath, const QString &sRemoteFilePath,
                    qint64 iStartPosition = 0);
    bool FileRename(const QString &sOldFileName, const QString &sNewFileName);
    bool FileDelete(const QString &sFilePath);

    const FtpErrorInfo &LastFtpError() const;
    int SessionState() const;
    static QString SessionStateName(int state);

    // The local folder, kept as given but with "/" separators and a closing "/".
    QString LocalDir() const { return m_localDir; }
    void setLocalDir(const QString &folder);
    const FtpFileList &LocalDirectoryFiles() const { return m_localDirectoryFiles; }
    // Lists LocalDir() the way DirectoryList() lists the remote folder.
    bool LocalDirectoryList(const QString &sFilePattern, bool bSubDir = false,
                            bool bFilesOnly = false, double dDateMin = 0, double dDateMax = 0,
                            qint64 iSizeMin = 0, qint64 iSizeMax = 0,
                            const QString &sExcludeDirs = QString());

    // Gives an existing file this access and modification time (a day count; 0 is now), read as
    // local time when asked, else as UTC. Failures are ignored.
    static void SetLocalFileTime(const QString &path, double time, bool localTime);

    void setTickSource(TickSource tick) { m_tick = std::move(tick); }

signals:
    void Start(int CurrentAction, const QString &FileName);
    void Complete(int CurrentAction, const QString &FileName, bool ActionSuccess);
    void Error(int CurrentAction, const FtpErrorInfo &oError);
    void Progress(int CurrentAction, const QString &FileName, qint64 CurrentByte, qint64 TotalBytes,
                  double KBperSec, float Percent);
    void Message(const QString &Message, int MessageType);
    void StateChanged(int SessionState);
    void DebugDirectoryList(const QString &DirectoryList);
    void DebugDirectoryListItem(const QString &DirectoryListItem);

private:
    // The client's completions, each with the result it leaves.
    enum Completion {
        ChangeFolder,
        PrintFolder,
        List,
        CreateFolder,
        RemoveFolder,
        Download,
        Upload,
        Rename,
        Delete,
        LogIn,
        Quit,
    };

    struct ListArguments
    {
        bool subDirs = false;
        bool filesOnly = false;
        double dateMin = 0;
        double dateMax = 0;
        qint64 sizeMin = 0;
        qint64 sizeMax = 0;
        QStringList excluded;
    };

    static int ActionOf(Completion which);
    void begin(int action, const QString &text, qint64 totalBytes = 0);
    void run(Completion which, const std::function<void()> &start);
    void EndReportedOperation(Completion which, bool timedOut);
    void LogInAgain(int action);
    void WaitForCompletion();
    bool waitGoesOn() const;
    void endWaitIfDone();
    void ResetOperation(int action);
    void relay(Completion which, int status);
    void onProgress(qint64 bytes);
    void RaiseFtpSessionError(const QString &procedure, int number, const QString &description,
                              const QString &source);

    static ListArguments listArguments(bool subDirs, bool filesOnly, double dateMin, double dateMax,
                                       qint64 sizeMin, qint64 sizeMax, const QString &excluded);
    static bool keeps(const clsFTPFile &entry, const ListArguments &arguments,
                      const FtpMaskList &masks);
    static bool isExcluded(const QString &folder, const ListArguments &arguments);
    bool GetDirList(const QString &pattern, const ListArguments &arguments,
                    const QString &relativePath);
    bool GetLocalDirList(const QString &pattern, const ListArguments &arguments,
                         const QString &relativePath);

    FtpFileList m_directoryFiles;
    FtpFileList m_localDirectoryFiles;
    bool m_connecting = false;
    bool m_boundedWait = false;
    bool m_waiting = false;
    bool m_listing = false;
    bool m_connected = false;
    std::array<bool, 9> m_results{};
    QString m_rootDirectory;
    QString m_localDir;
    int m_currentAction = NoAction;
    QString m_currentText;
    qint64 m_totalBytes = 0;
    qint64 m_startTick = 0;
    double m_rate = 0;
    quint64 m_completions = 0;
    // The client's reply time-out has been relayed; the wait that it ended ends the operation.
    bool m_timedOut = false;
    // An operation whose end has been reported already is being cancelled: nothing to relay.
    bool m_cancellingReported = false;
    // Logging in again after a time-out: a failure is told as the loss of the connection.
    bool m_loggingInAgain = false;
    TickSource m_tick;
    int m_quitWaitMs = 10000;
    // The innermost running wait; nullptr when none runs.
    QEventLoop *m_waitLoop = nullptr;
    // Last, so that it goes first and reports nothing into members already gone.
    std::unique_ptr<clsFTPClient> m_FTPClient;
};
