/*
 * Turns a client that works by signals into calls that return once the operation has ended, while
 * the event queue keeps running. An operation notes its action with begin, starts the client
 * inside run and sleeps in WaitForCompletion; the client's completion signals arrive in relay,
 * which reports them, stores the result and ends the wait through ResetOperation. The operations
 * share one set of flags and one current action, so a result is read right after run. A remote
 * listing walks sub-folders by changing the session's folder and coming back; a local one needs no
 * session.
 */
#include "client/transport/clsFTP.h"

#include "client/base/ClientError.h"
#include "client/base/FileFunctions.h"
#include "client/transport/FtpMaskList.h"
#include "client/transport/clsFTPClient.h"
#include "platform/files/FileHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QDate kDayZero(1899, 12, 30);
// A change of folder that the server refuses with 550 is an answer, not an error.
constexpr int kFolderRefused = 16550;
// What a keyed list says when a key is taken already.
constexpr int kKeyTaken = 457;

// Days since kDayZero, with the time of day as a fraction: 31 December 1899, 18:00 gives 1 + 64800
// / 86400 = 1.75. Milliseconds are dropped.
double dayCount(const QDateTime &time)
{
    return static_cast<double>(kDayZero.daysTo(time.date())) +
           QTime(0, 0).secsTo(time.time()) / 86400.0;
}

// The reverse of dayCount. Rounding down keeps the fraction positive before day zero too: -0.25 is
// day -1 plus 0.75, so 29 December 1899, 18:00.
QDateTime fromDayCount(double value, Qt::TimeSpec spec)
{
    const double days = std::floor(value);
    qint64 seconds = std::llround((value - days) * 86400.0);
    QDate date = kDayZero.addDays(static_cast<qint64>(days));
    // Rounding can reach a full day: a fraction of 0.999999 gives 86399.9 seconds, rounded to
    // 86400, which is no valid time of day. It becomes midnight of the next day.
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds * 1000)), spec);
}

// "\" becomes "/", and a path that is not empty ends in "/".
QString folderPath(const QString &path)
{
    QString out = files::toSlashes(path);
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

// A steady clock, so that setting the system clock during a transfer does not disturb the rate.
qint64 steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString keyTakenText()
{
    return QStringLiteral("This key is already associated with an element of this collection");
}

} // namespace

clsFTP::clsFTP(QObject *parent)
    : QObject(parent), m_tick(steadyMilliseconds), m_FTPClient(std::make_unique<clsFTPClient>())
{
    clsFTPClient *client = m_FTPClient.get();
    // Binds the kind of operation to the slot, because the signals themselves carry only a status.
    // All completions can then share relay.
    const auto relayTo = [this](Completion which) {
        return [this, which](int status) { relay(which, status); };
    };
    connect(client, &clsFTPClient::OnConnect, this, relayTo(LogIn));
    connect(client, &clsFTPClient::OnQuitSession, this, relayTo(Quit));
    connect(client, &clsFTPClient::OnSetCurrentDirectory, this, relayTo(ChangeFolder));
    connect(client, &clsFTPClient::OnGetCurrentDirectory, this, relayTo(PrintFolder));
    connect(client, &clsFTPClient::OnEnumFiles, this, relayTo(List));
    connect(client, &clsFTPClient::OnCreateDirectory, this, relayTo(CreateFolder));
    connect(client, &clsFTPClient::OnRemoveDirectory, this, relayTo(RemoveFolder));
    connect(client, &clsFTPClient::OnDownloadFile, this, relayTo(Download));
    connect(client, &clsFTPClient::OnUploadFile, this, relayTo(Upload));
    connect(client, &clsFTPClient::OnRenameFile, this, relayTo(Rename));
    connect(client, &clsFTPClient::OnDeleteFile, this, relayTo(Delete));
    connect(client, &clsFTPClient::OnDataTransferProgress, this, &clsFTP::onProgress);
    connect(client, &clsFTPClient::OnStateChange, this, &clsFTP::StateChanged);
    // Slots run in the order they were connected, so listeners of StateChanged hear the new state
    // before the wait is told to end.
    connect(client, &clsFTPClient::OnStateChange, this, &clsFTP::endWaitIfDone);
    connect(client, &clsFTPClient::SessionProtocolMessage, this, &clsFTP::Message);
}

clsFTP::~clsFTP() = default;

// ---- properties

QString clsFTP::RemoteServer() const
{
    return m_FTPClient->FtpServer();
}

void clsFTP::setRemoteServer(const QString &value)
{
    m_FTPClient->setFtpServer(value);
}

int clsFTP::RemotePort() const
{
    return m_FTPClient->RemotePort();
}

void clsFTP::setRemotePort(int value)
{
    m_FTPClient->setRemotePort(value);
}

int clsFTP::TimeOut() const
{
    return m_FTPClient->TimeOut();
}

void clsFTP::setTimeOut(int seconds)
{
    m_FTPClient->setTimeOut(seconds);
}

QString clsFTP::UserName() const
{
    return m_FTPClient->UserName();
}

void clsFTP::setUserName(const QString &value)
{
    m_FTPClient->setUserName(value);
}

QString clsFTP::Password() const
{
    return m_FTPClient->Password();
}

void clsFTP::setPassword(const QString &value)
{
    m_FTPClient->setPassword(value);
}

bool clsFTP::PassiveMode() const
{
    return m_FTPClient->PassiveMode();
}

void clsFTP::setPassiveMode(bool value)
{
    m_FTPClient->setPassiveMode(value);
}

bool clsFTP::Busy() const
{
    return m_FTPClient->Busy();
}

bool clsFTP::DataTransferInProgress() const
{
    return m_FTPClient->DataTransferInProgress();
}

QString clsFTP::FtpServerMessage()
{
    return m_FTPClient->FtpServerMessage();
}

const FtpErrorInfo &clsFTP::LastFtpError() const
{
    return m_FTPClient->LastFtpError();
}

int clsFTP::SessionState() const
{
    return m_FTPClient->FtpSessionState();
}

QString clsFTP::SessionStateName(int state)
{
    return clsFTPClient::SessionStateText(state);
}

// Connect clears the stored folder first and fills it only after a successful log-in, so a failed
// one gives "/" here.
QString clsFTP::RootDirectory() const
{
    return m_rootDirectory.isEmpty() ? QStringLiteral("/") : m_rootDirectory;
}

// Ends in "/" for callers. The methods below compare folders by the client's own value, which does
// not get this slash.
QString clsFTP::CurrentDirectory() const
{
    return folderPath(m_FTPClient->CurrentDirectory());
}

void clsFTP::setCurrentDirectory(const QString &folder)
{
    SetCurrentDirectory(files::toSlashes(folder));
}

// The stored folder ends in "/" even when an empty one is given, since GetLocalDirList appends to
// it and FileDownload compares it as a prefix. The old local list belonged to the former folder
// and is dropped.
void clsFTP::setLocalDir(const QString &folder)
{
    m_localDir = files::toSlashes(folder);
    if (!m_localDir.endsWith(QLatin1Char('/')))
        m_localDir += QLatin1Char('/');
    m_localDirectoryFiles = FtpFileList();
}

// ---- the wait

void clsFTP::begin(int action, const QString &text, qint64 totalBytes)
{
    m_currentAction = action;
    m_currentText = text;
    m_totalBytes = totalBytes;
    emit Start(action, text);
}

// The waiting flag is up before the client starts, so that a completion reported at once ends
// the wait. A call the client refuses reports nothing; it ends here as a failure of its kind.
void clsFTP::run(Completion which, const std::function<void()> &start)
{
    m_waiting = true;
    // The counter tells whether a completion came. m_waiting cannot, because ResetOperation clears
    // it also when the connection closed or the bound ran out.
    const quint64 before = m_completions;
    start();
    if (m_completions == before && m_FTPClient->LastFtpError().number != 0) {
        relay(which, clsFTPClient::Failed);
        return;
    }
    WaitForCompletion();
    // Read and cleared in one step, before a new log-in calls run again; left set, it would mark
    // that inner operation as timed out.
    const bool timedOut = std::exchange(m_timedOut, false);
    if (m_completions != before && m_FTPClient->OperationOpen())
        EndReportedOperation(which, timedOut);
}

// The client keeps an operation open once it has reported a time-out or a command it could not
// send; left so, it would refuse every later one. It is ended here, without a second report.
// After a time-out nobody knows what the server will still send, nor for which command: the
// session logs in again and returns to its folder.
void clsFTP::EndReportedOperation(Completion which, bool timedOut)
{
    // While this is set, relay only counts the completion, so the caller's listeners get no second
    // Complete or Error.
    m_cancellingReported = true;
    m_FTPClient->CancelAsyncMethod();
    m_cancellingReported = false;
    // Log-in and quit are left out: there is no session to restore after them, and a log-in that
    // times out inside LogInAgain does not start another one.
    if (timedOut && m_connected && which != LogIn && which != Quit)
        LogInAgain(ActionOf(which));
}

void clsFTP::LogInAgain(int action)
{
    // Taken before Connect, because the new session starts in whatever folder the server gives it.
    const QString folder = m_FTPClient->CurrentDirectory();
    // What the caller reads is the result of its own operation.
    const std::array<bool, 9> results = m_results;
    begin(ActionConnect, RemoteServer());
    m_connecting = true;
    m_loggingInAgain = true;
    run(LogIn, [this] { m_FTPClient->Connect(); });
    m_loggingInAgain = false;
    // relay holds back the error of this log-in, so it is reported here under the action the
    // caller asked for instead of as a connect.
    if (!m_connected)
        emit Error(action, m_FTPClient->LastFtpError());
    else if (!folder.isEmpty() && folder != m_FTPClient->CurrentDirectory())
        SetCurrentDirectory(folder);
    // The return to the folder has written its own result. Without this line a SetCurrentDirectory
    // that timed out would read the success of that return as its own.
    m_results = results;
}

// Runs until the operation's completion resets it. The client's state cannot tell: it is 0
// already while a rename waits for the answer to RNTO. A closed connection (state 1) ends it.
// The loop sleeps until an event comes: every change of the flags or of the client's state
// checks whether the wait is over, and a quit gives up after its bound.
void clsFTP::WaitForCompletion()
{
    // One turn of the queue even when the operation ended at once.
    QCoreApplication::processEvents();
    // Checked again after the turn of the queue: a completion handled there found no loop to quit,
    // and a loop entered now would have nothing left to wake it.
    if (waitGoesOn()) {
        QEventLoop loop;
        QTimer bound;
        if (m_boundedWait) {
            bound.setSingleShot(true);
            connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
            bound.start(m_quitWaitMs);
        }
        // A slot may start another operation while this loop sleeps. m_waitLoop then names the
        // inner loop, and the outer one is put back when that ends, so the pointer does not
        // outlive its loop.
        QEventLoop *outer = std::exchange(m_waitLoop, &loop);
        loop.exec();
        m_waitLoop = outer;
    }
    // Needed also when no completion came, as after a closed connection or an expired bound; relay
    // has not cleared the flags then.
    ResetOperation(NoAction);
}

// m_connecting stands in for m_connected during a log-in, when there is no session yet. With
// neither set, a wait is over at once.
bool clsFTP::waitGoesOn() const
{
    return (m_connecting || m_connected) && m_waiting &&
           m_FTPClient->FtpSessionState() != clsFTPClient::StateDisconnected;
}

void clsFTP::endWaitIfDone()
{
    if (m_waitLoop && !waitGoesOn())
        m_waitLoop->quit();
}

// Clears what belongs to a single operation. m_connected, m_results and m_timedOut stay, because
// run and its callers read them after this. The flags go down before the last call, which tests
// them.
void clsFTP::ResetOperation(int action)
{
    m_currentAction = action;
    m_currentText.clear();
    m_rate = 0;
    m_startTick = 0;
    m_totalBytes = 0;
    m_connecting = false;
    m_boundedWait = false;
    m_waiting = false;
    endWaitIfDone();
}

int clsFTP::ActionOf(Completion which)
{
    // Indexed by Completion, so the order here must follow its enumerators. Asking for the folder
    // and listing it both count as a directory list.
    static constexpr int codes[] = {
        ActionSetCurrentDirectory, ActionDirectoryList, ActionDirectoryList, ActionDirectoryCreate,
        ActionDirectoryDelete,     ActionFileDownload,  ActionFileUpload,    ActionFileRename,
        ActionFileDelete,          ActionConnect,       ActionDisconnect};
    return codes[which];
}

void clsFTP::relay(Completion which, int status)
{
    // Counted before anything is emitted or skipped: run and Abort compare the counter around
    // their calls to the client.
    ++m_completions;
    if (m_cancellingReported)
        return;
    // Only noted here. The new log-in is left to run, after the wait has ended, and does not start
    // from within the client's signal.
    if (status == clsFTPClient::TimedOut)
        m_timedOut = true;
    const int code = ActionOf(which);
    const bool success = status == clsFTPClient::Succeeded;
    const FtpErrorInfo &error = m_FTPClient->LastFtpError();
    // Three failures raise no Error: a quit, a folder refused with 550, and a repeated log-in,
    // which LogInAgain reports itself. Complete still carries false for them.
    if (!success && which != Quit && !(which == ChangeFolder && error.number == kFolderRefused) &&
        !(which == LogIn && m_loggingInAgain))
        emit Error(code, error);
    // Must come before ResetOperation, which clears the text sent here.
    emit Complete(code, m_currentText, success);
    int resetCode = NoAction;
    if (which == LogIn) {
        m_connected = success;
        resetCode = success ? 0 : 1;
    } else if (which == Quit) {
        m_connected = false;
        resetCode = success ? 1 : 0;
    } else {
        // m_results has nine places, 0 to 8. LogIn and Quit stand at 9 and 10 in the table of
        // ActionOf and would fall outside it; their outcome is kept in m_connected.
        m_results[static_cast<size_t>(which)] = success;
    }
    ResetOperation(resetCode);
}

void clsFTP::onProgress(qint64 bytes)
{
    const qint64 now = m_tick();
    qint64 elapsed = 0;
    // Zero means that the clock has not started. The first report of a transfer only starts it, so
    // time is counted from there and not from the request.
    if (m_startTick == 0)
        m_startTick = now;
    else
        elapsed = now - m_startTick;
    // The mean speed so far in thousands of bytes per second, averaged with the previous figure to
    // smooth jumps. 200000 bytes after 2000 ms make 100, and with a rate of 0 before, 50; 400000
    // bytes after 4000 ms make 100 again, and the rate becomes 75. No elapsed time would mean a
    // division by zero.
    if (elapsed != 0)
        m_rate = ((bytes / 1000.0) / (elapsed / 1000.0) + m_rate) / 2;
    // An unknown or negative total gives 0 percent.
    const float percent =
        m_totalBytes > 0 ? static_cast<float>(static_cast<double>(bytes) / m_totalBytes * 100) : 0;
    emit Progress(m_currentAction, m_currentText, bytes, m_totalBytes, m_rate, percent);
}

void clsFTP::RaiseFtpSessionError(const QString &procedure, int number, const QString &description,
                                  const QString &source)
{
    // For errors found in this class and not by the client. The action sent is the current one, so
    // a caller raises the error before it resets the operation.
    const FtpErrorInfo error{number, description, source, QStringLiteral("clsFTP.") + procedure};
    emit Error(m_currentAction, error);
    m_waiting = false;
    endWaitIfDone();
}

// ---- session

void clsFTP::Abort(bool quiet)
{
    // The state before the cancel tells whether something was running.
    const clsFTPClient::SessionState state = m_FTPClient->FtpSessionState();
    // When the cancel does report a completion, relay has ended the wait already and the counter
    // has moved.
    const quint64 before = m_completions;
    m_FTPClient->CancelAsyncMethod();
    // A cancelled quit reports nothing; its wait ends here.
    if (m_completions == before) {
        m_waiting = false;
        endWaitIfDone();
    }
    if (state != clsFTPClient::StateReady && state != clsFTPClient::StateClosing && !quiet)
        emit Message(QStringLiteral("Actie geannuleerd door gebruiker."), 0);
}

bool clsFTP::Connect()
{
    begin(ActionConnect, RemoteServer());
    m_rootDirectory.clear();
    // Set after begin and before run: waitGoesOn needs it while m_connected is still false, and
    // each ResetOperation takes it down again.
    m_connecting = true;
    run(LogIn, [this] { m_FTPClient->Connect(); });
    // The folder in which the server placed the new session becomes the root. LogInAgain does not
    // touch it, so the root outlasts a repeated log-in.
    if (m_connected)
        m_rootDirectory = CurrentDirectory();
    return m_connected;
}

void clsFTP::Disconnect()
{
    begin(ActionDisconnect, RemoteServer());
    // Holds for this one wait, since ResetOperation clears it.
    m_boundedWait = true;
    run(Quit, [this] { m_FTPClient->QuitSession(); });
}

// ---- folders

bool clsFTP::GetCurrentDirectory()
{
    begin(ActionDirectoryList, QString());
    run(PrintFolder, [this] { m_FTPClient->GetCurrentDirectory(); });
    return m_results[PrintFolder];
}

bool clsFTP::SetCurrentDirectory(const QString &folder)
{
    // The server gets one form of each path: "\pub\new\" becomes "/pub/new", an empty folder
    // becomes "/", and the size test keeps "/" itself from being cut to nothing.
    QString normal = folder.isEmpty() ? QStringLiteral("/") : files::toSlashes(folder);
    while (normal.size() > 1 && normal.endsWith(QLatin1Char('/')))
        normal.chop(1);
    begin(ActionSetCurrentDirectory, normal);
    // The list describes the folder being left. During DirectoryList it stays, because the walk
    // through sub-folders comes through here while it is still collecting.
    if (!m_listing)
        m_directoryFiles = FtpFileList();
    const QString before = m_FTPClient->CurrentDirectory();
    run(ChangeFolder, [this, &normal] { m_FTPClient->SetCurrentDirectory(normal); });
    const bool result = m_results[ChangeFolder];
    // An unchanged folder is taken as not reported. A change to the folder the session is already
    // in looks the same and costs one more question to the server.
    const QString now = m_FTPClient->CurrentDirectory();
    // A server that does not quote the new folder leaves it to be asked for.
    if (result && (now.isEmpty() || now == before))
        return GetCurrentDirectory();
    return result;
}

bool clsFTP::DirectoryCreate(const QString &sDirectory)
{
    begin(ActionDirectoryCreate, sDirectory);
    // Capturing by reference is enough here, as run calls the function before it returns and does
    // not keep it.
    run(CreateFolder, [this, &sDirectory] { m_FTPClient->CreateDirectory(sDirectory); });
    return m_results[CreateFolder];
}

bool clsFTP::DirectoryDelete(const QString &sDirectory)
{
    begin(ActionDirectoryDelete, sDirectory);
    run(RemoveFolder, [this, &sDirectory] { m_FTPClient->RemoveDirectory(sDirectory); });
    return m_results[RemoveFolder];
}

// ---- listings

clsFTP::ListArguments clsFTP::listArguments(bool subDirs, bool filesOnly, double dateMin,
                                            double dateMax, qint64 sizeMin, qint64 sizeMax,
                                            const QString &excluded)
{
    ListArguments a;
    a.subDirs = subDirs;
    a.filesOnly = filesOnly;
    a.dateMin = dateMin;
    a.dateMax = dateMax;
    a.sizeMin = sizeMin;
    a.sizeMax = sizeMax;
    // Empty parts must go: every folder name contains the empty string, so a single one, as in
    // "old||tmp", would exclude all sub-folders. Lower case matches what isExcluded compares with.
    for (const QString &name : excluded.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        a.excluded << files::toSlashes(name).toLower();
    return a;
}

bool clsFTP::keeps(const clsFTPFile &entry, const ListArguments &a, const FtpMaskList &masks)
{
    const QString name = entry.FileName();
    if (entry.IsDirectory() &&
        (a.filesOnly || name == QLatin1String(".") || name == QLatin1String("..")))
        return false;
    // Bounds are inclusive, and a size bound below 1 or a date bound of 0 or less means no bound.
    // With a minimum of 100, a file of 99 bytes is dropped and one of 100 stays.
    if (a.sizeMin >= 1 && entry.FileSize() < a.sizeMin)
        return false;
    if (a.sizeMax >= 1 && entry.FileSize() > a.sizeMax)
        return false;
    if (a.dateMin > 0 && entry.LastWriteTime() < a.dateMin)
        return false;
    if (a.dateMax > 0 && entry.LastWriteTime() > a.dateMax)
        return false;
    return masks.matches(name);
}

// An excluded name may stand anywhere in the folder's name followed by "/".
bool clsFTP::isExcluded(const QString &folder, const ListArguments &a)
{
    // The added "/" lets a name be tied to the end: "tmp/" excludes "oldtmp" but not "tmpfiles",
    // while "tmp" excludes both.
    const QString named = (folder + QLatin1Char('/')).toLower();
    for (const QString &excluded : a.excluded) {
        if (named.contains(excluded))
            return true;
    }
    return false;
}

bool clsFTP::DirectoryList(const QString &sFilePattern, bool bSubDir, bool bFilesOnly,
                           double dDateMin, double dDateMax, qint64 iSizeMin, qint64 iSizeMax,
                           const QString &sExcludeDirs)
{
    m_listing = true;
    // The "*.*" is only the text shown for the operation; the pattern goes on as it was given.
    begin(ActionDirectoryList, sFilePattern.isEmpty() ? QStringLiteral("*.*") : sFilePattern);
    m_directoryFiles = FtpFileList();
    const bool result = GetDirList(
        sFilePattern,
        listArguments(bSubDir, bFilesOnly, dDateMin, dDateMax, iSizeMin, iSizeMax, sExcludeDirs),
        QString());
    m_listing = false;
    return result;
}

// The mask is matched here, without regard to case, so the server is asked for everything.
bool clsFTP::GetDirList(const QString &pattern, const ListArguments &a,
                        const QString &relativePathIn)
{
    const FtpMaskList masks(pattern);
    const QString relativePath = folderPath(relativePathIn);
    // The folder to come back to. Each level of the recursion has its own, while relativePath
    // counts from the folder where the listing began.
    const QString startFolder = m_FTPClient->CurrentDirectory();

    run(List, [this] { m_FTPClient->EnumFiles(QString()); });
    bool result = m_results[List];
    if (result) {
        emit DebugDirectoryList(m_FTPClient->CurrentDirectoryListing());
        // A copy: the listings of the sub-folders replace the client's.
        const FtpFileList listed = m_FTPClient->CurrentDirectoryFiles().value_or(FtpFileList());
        QStringList subFolders;
        for (clsFTPFile entry : listed) {
            const QString name = entry.FileName();
            // Collected before the filter, so a mask such as "*.txt" still reaches files in
            // folders whose own names do not match it.
            if (entry.IsDirectory() && a.subDirs && name != QLatin1String(".") &&
                name != QLatin1String(".."))
                subFolders << name;
            if (!keeps(entry, a, masks))
                continue;
            // A link's target is the server's to resolve: the link is fetched by its own name.
            entry.setFilePath(relativePath);
            // The relative path is part of the key, so "docs/a.txt" and "old/a.txt" can stand side
            // by side. A key that is taken ends the listing of this folder with an error, and the
            // entries added before it remain.
            if (!m_directoryFiles.add(entry.FilePath() + name, entry)) {
                RaiseFtpSessionError(QStringLiteral("GetDirList"), kKeyTaken, keyTakenText(),
                                     ClientError::ProjectName());
                return result;
            }
            emit DebugDirectoryListItem(entry.DirectoryListItem());
        }
        for (const QString &folder : subFolders) {
            // A name with separators would lead anywhere on the server, even back here.
            if (isExcluded(folder, a) || !files::isPlainFileName(folder))
                continue;
            // The name is relative to the session's folder, which is why the loop goes back to
            // startFolder before the next one. A folder that cannot be entered is skipped without
            // failing the listing.
            if (!SetCurrentDirectory(folder + QLatin1Char('/')))
                continue;
            result = GetDirList(pattern, a, relativePath + folder + QLatin1Char('/'));
            SetCurrentDirectory(startFolder);
            if (!result)
                break;
        }
    }
    // The caller's next relative path depends on the session being back where it started, so
    // failing to return makes the whole listing fail.
    if (QString::compare(m_FTPClient->CurrentDirectory(), startFolder, Qt::CaseInsensitive) != 0) {
        if (!SetCurrentDirectory(startFolder))
            result = false;
    }
    // A failed listing leaves an empty list and not a partial one. Since the failure ends each
    // outer level in turn, nothing is added after this.
    if (!result)
        m_directoryFiles = FtpFileList();
    return result;
}

bool clsFTP::LocalDirectoryList(const QString &sFilePattern, bool bSubDir, bool bFilesOnly,
                                double dDateMin, double dDateMax, qint64 iSizeMin, qint64 iSizeMax,
                                const QString &sExcludeDirs)
{
    m_localDirectoryFiles = FtpFileList();
    return GetLocalDirList(
        sFilePattern,
        listArguments(bSubDir, bFilesOnly, dDateMin, dDateMax, iSizeMin, iSizeMax, sExcludeDirs),
        QString());
}

// A folder that cannot be read counts as empty. Linked folders are listed but not entered, so
// that a link to a folder above cannot make the listing endless.
bool clsFTP::GetLocalDirList(const QString &pattern, const ListArguments &a,
                             const QString &relativePathIn)
{
    const FtpMaskList masks(pattern);
    const QString relativePath = folderPath(relativePathIn);
    const QFileInfoList found =
        QDir(m_localDir + relativePath)
            .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name | QDir::IgnoreCase);
    bool result = true;
    int kept = 0;
    QStringList subFolders;
    for (const QFileInfo &info : found) {
        // Serves the event queue during a long listing. This happens whenever the number kept is a
        // multiple of 50, and so at each entry until the first one is kept.
        if (kept % 50 == 0)
            QCoreApplication::processEvents();
        clsFTPFile entry;
        entry.setIsDirectory(info.isDir());
        entry.setFileName(info.fileName());
        // Folders count as size 0, so a minimum size of 1 or more leaves them out of the list;
        // their contents are still visited.
        entry.setFileSize(info.isDir() ? 0 : info.size());
        // Whole seconds of local time.
        entry.setLastWriteTime(dayCount(info.lastModified().toLocalTime()));
        if (entry.IsDirectory() && a.subDirs && !info.isSymLink())
            subFolders << entry.FileName();
        if (!keeps(entry, a, masks))
            continue;
        entry.setFilePath(relativePath);
        // Keys are relative to LocalDir, as the remote ones are to the folder where the listing
        // started.
        if (!m_localDirectoryFiles.add(relativePath + entry.FileName(), entry)) {
            RaiseFtpSessionError(QStringLiteral("GetLocalDirList"), kKeyTaken, keyTakenText(),
                                 ClientError::ProjectName());
            return result;
        }
        ++kept;
    }
    for (const QString &folder : subFolders) {
        if (isExcluded(folder, a))
            continue;
        // Only the relative path grows from level to level; LocalDir is put before it when the
        // folder is read.
        result = GetLocalDirList(pattern, a, relativePath + folder + QLatin1Char('/'));
        if (!result)
            break;
    }
    if (!result)
        m_localDirectoryFiles = FtpFileList();
    return result;
}

// ---- transfers

bool clsFTP::FileDownload(const clsFTPFile &oFile, const QString &sLocalFilePath, bool bOverWrite)
{
    begin(ActionFileDownload, oFile.FileName(), oFile.FileSize());
    const QString local = sLocalFilePath.isEmpty() ? oFile.FileName() : sLocalFilePath;
    // Entries from DirectoryList hold a relative path, so this counts from the folder where that
    // listing started.
    const QString remote = oFile.FilePath() + oFile.FileName();
    // A path inside LocalDir (in any letter case) is kept; anything else is a name in it.
    const bool inside = local.left(m_localDir.size()).compare(m_localDir, Qt::CaseInsensitive) == 0;
    // The prefix is taken from the given path to keep its own letter case. With "/data/" as
    // LocalDir, "/DATA/a.txt" splits into "/DATA/" and "a.txt".
    const QString folder = inside ? local.left(m_localDir.size()) : m_localDir;
    const QString name = inside ? local.mid(m_localDir.size()) : local;
    // Without a local path the name is the one the server listed. A separator in it could lead out
    // of LocalDir, so the download is refused before the client is asked.
    if (!files::isPlainFileName(name)) {
        RaiseFtpSessionError(QStringLiteral("FileDownload"), ClientError::BadFileName,
                             ClientError::DescriptionOf(ClientError::BadFileName) +
                                 QStringLiteral(": ") + name,
                             ClientError::ProjectName());
        // Nothing has been started, so relay will not run; these lines do its work. Complete comes
        // first, while the text is still there.
        emit Complete(ActionFileDownload, m_currentText, false);
        m_results[Download] = false;
        ResetOperation(NoAction);
        return false;
    }
    const QString path = folder + name;
    run(Download, [&] { m_FTPClient->DownloadFile(remote, path, bOverWrite); });
    const bool result = m_results[Download];
    // An entry without a date leaves the new file with the time of the download.
    if (result && oFile.LastWriteTime() > 0)
        SetLocalFileTime(path, oFile.LastWriteTime(), true);
    return result;
}

void clsFTP::SetLocalFileTime(const QString &path, double time, bool localTime)
{
    // A time of 0 stands for now; other values are read as day counts in local time or UTC.
    const QDateTime when = time == 0 ? QDateTime::currentDateTime()
                                     : fromDayCount(time, localTime ? Qt::LocalTime : Qt::UTC);
    const QDateTime whole = when.addMSecs(-when.time().msec());
    // The first is the access time, the second the modification time, and both get the same whole
    // second. The result of the call is not checked: if it fails, the file keeps the time it has.
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(whole.toSecsSinceEpoch());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

bool clsFTP::FileUpload(const QString &sLocalFilePath, const QString &sRemoteFilePath,
                        qint64 iStartPosition)
{
    // The total is what remains to be sent: a file of 1000 bytes continued at 400 gives 600. A
    // file that does not exist has size 0, and progress then shows 0 percent.
    begin(ActionFileUpload, SplitPath(sLocalFilePath, 3),
          QFileInfo(sLocalFilePath).size() - iStartPosition);
    run(Upload, [&] { m_FTPClient->UploadFile(sLocalFilePath, sRemoteFilePath, iStartPosition); });
    return m_results[Upload];
}

bool clsFTP::FileRename(const QString &sOldFileName, const QString &sNewFileName)
{
    // Start and Complete both carry the text made from the old name.
    begin(ActionFileRename, SplitPath(sOldFileName, 3));
    run(Rename, [&] { m_FTPClient->RenameFile(sOldFileName, sNewFileName); });
    return m_results[Rename];
}

// Like FileUpload and FileRename, this leaves the remote file list as it is; a deleted file stays
// in it until the next listing or change of folder.
bool clsFTP::FileDelete(const QString &sFilePath)
{
    begin(ActionFileDelete, SplitPath(sFilePath, 3));
    run(Delete, [&] { m_FTPClient->DeleteFile(sFilePath); });
    return m_results[Delete];
}
