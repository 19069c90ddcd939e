#pragma once

#include "mainwindow/ListingAnswers.h"
#include "mainwindow/TBaseCommThread.h"
#include "mainwindow/TCommDataKind.h"
#include "platform/ftp/FtpClient.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TDialUpLink;

// The fetch channel over FTP: per wake it logs in to the provider's server, finds every
// requested file, downloads what is new into the work folder with the listing's time, logs
// out and hands the files to the import.
class TFtpCommThread : public TBaseCommThread
{
public:
    static constexpr int kPort = 21;

    // Starts the thread.
    TFtpCommThread(QObject *owner, TNimbarDbModule *target);
    ~TFtpCommThread() override;

    // Main thread, before the wake; a cycle reads them once, at its start.
    void SetPassive(bool passive);
    void SetProxy(const QString &host, const QString &user, const QString &password, int port,
                  int type);
    void ClearProxy();
    void SetStallTimeout(int seconds);
    // The dial-up window's link; none, or a direct connection, never dials.
    void SetDirectConnection(bool direct, TDialUpLink *link = nullptr);

    // What a fetch run connects with.
    struct Connection
    {
        QString host; // the server setting
        QString user;
        QString password;
        QString copyFolder;
        bool passive = false;
        bool useProxy = false;
        QString proxyHost, proxyUser, proxyPassword;
        int proxyPort = 0;
        int proxyType = 0;
        bool direct = true;
        TDialUpLink *link = nullptr;
    };
    // The connection and the requests of one fetch run, handed over as one under the queue's
    // lock. A cycle under way keeps what it started with; the next cycle takes these.
    void SubmitBatch(const Connection &connection, std::vector<std::unique_ptr<FileInfo>> requests);

    // The remote folder and code of a name's kind, from the folder flags of the last run; the
    // kind is named in the log.
    RemoteFolder RemoteFolderOf(const QString &name);

    enum class ConnectResult { Terminated, Failed, Connected };

protected:
    QString ChannelName() const override { return QStringLiteral("internettoegang (ftp)"); }
    void FetchRequests() override;
    void CycleStarting() override;

private:
    struct Snapshot
    {
        LoginData login;
        bool passive = false;
        QString proxyHost, proxyUser, proxyPassword;
        int proxyPort = 0;
        int proxyType = 0;
        bool direct = true;
        TDialUpLink *link = nullptr;
        // Well within the main window's watchdog, so that a stall is told as what it is.
        int stallTimeoutSeconds = ftp::kStallTimeoutSeconds;
    };

    ConnectResult Connect();
    void ProcessQueue();
    void ListDirectory(const QString &folder, bool changeFolder, const QString &mask);
    bool HasRemoteFolder(const QString &name) const;
    // wanted in lower case; written as the request gave it, which a server may hold in that case.
    bool MakeDirList(const QString &wanted, const QString &written);
    void GetFile(const FileInfo &request, const QString &written);
    // LIST of one name in the current folder; the folder's entries of this run take in what it
    // showed. True when that settles the request: the name was shown, or the folder listed.
    bool AskName(const QString &wanted, const QString &written);
    // The entries of a LIST reply that may become local files; odd lines logged when told.
    std::vector<FileInfo> ReadListing(const QByteArray &reply, bool tell);
    // How a download ended: where it failed, why in the log's words, and the step that failed.
    struct Downloaded
    {
        ftp::Result result;
        FetchStatus::FtpStep step = FetchStatus::FtpStep::Download;
    };
    Downloaded Download(const FileInfo &entry, const QString &localPath);
    // Tells the owner of a failure of step (of folder, for a listing) in a few words, then logs
    // its whole text; a cancel is none. code: of the server's reply that refused it, 0 none.
    void Report(FetchStatus::FtpStep step, ftp::Failure failure, const QString &text, int code,
                const QString &folder = QString());
    // The entries of a remote folder as the server listed them in this run, listed at the
    // folder's first use; none when the listing failed.
    const std::vector<FileInfo> *Listed(const QString &folder);
    // Lists the folder (anew), up to its listings of a cycle, a broken listing once more; two
    // that break break the cycle off. True when the run holds a listing of the folder.
    bool ListFolder(const QString &folder);
    // Whether the login folder lists the folder, as far as its listing tells.
    bool HeldByLoginFolder(const QString &folder) const;
    void Disconnect();
    bool Dialling() const { return m_cycle.link && !m_cycle.direct; }

    void OnLogReceived(const QString &line);
    void OnLogSent(const QString &line);
    void OnFtpStatus(const QString &text);
    void OnFtpWork(std::int64_t bytes);

    ftp::FtpClient m_ftp;
    mutable std::mutex m_settingsLock;
    Snapshot m_settings;
    // Login and copy folder of a batch, taken over at the next cycle's start.
    struct PendingFields
    {
        LoginData login;
        QString copyFolder;
    };
    std::optional<PendingFields> m_pendingFields;
    // The settings of the running cycle.
    Snapshot m_cycle;
    int m_currentFolderCode = 0;
    QString m_currentFolder;
    std::int64_t m_expectedSize = 0;
    RemoteFolderFlags m_folders;
    // Every remote folder is listed once a run; requests are matched against that listing.
    QHash<QString, std::vector<FileInfo>> m_listed;
    // The folders listed in this run, and while the current request is served.
    QSet<QString> m_listedInCycle;
    QSet<QString> m_listedForRequest;
    // A folder's listings of the run, broken ones too; none is listed more often.
    static constexpr int kListingsACycle = 2;
    QHash<QString, int> m_folderListings;
    // A folder's listing of the run that ended in the middle of a line.
    QHash<QString, QByteArray> m_cutListings;
    ListingAnswers m_answers;
};
