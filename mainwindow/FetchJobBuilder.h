#pragma once

#include "mainwindow/FileInfo.h"
#include "mainwindow/TFtpCommThread.h"

#include <QString>

#include <memory>
#include <vector>

class FetchSettings;
class TNimbarDbModule;
class TSysInfo;
class UserSettings;
namespace db {
class Query;
}

// Owner types of wanted files; the client channel groups its task files by them.
namespace FetchOwner {
constexpr int NlRadar = 2;
constexpr int DlRadar = 3;
constexpr int GbRadar = 4;
constexpr int Satellite = 5;
constexpr int Charts = 6;
constexpr int NationalObservations = 683;
constexpr int Regional(int region)
{
    return region + 7;
}
} // namespace FetchOwner

// One file, or name pattern, to fetch.
struct WantedFile
{
    int ownerType = 0;
    QString name;
    bool operator==(const WantedFile &other) const = default;
};

// What the client program's channel does for the job builder.
class TFetchClientChannel
{
public:
    virtual ~TFetchClientChannel() = default;
    virtual void ClearOldTaskFiles() = 0;
    virtual void AddFile(int ownerType, const QString &name) = 0;
    virtual void StartFetch() = 0;
    virtual void StartSettings() = 0;
};

// The fetch choices of the settings turned into the names to fetch, in the order they are
// asked for: forecasts, observations, radar pictures, satellite pictures, ensembles. Lists that
// the database gives newest first come out oldest first.
class FetchJobBuilder
{
public:
    static const QString kNoRegionsMessage;

    // A regional kind is wanted while no region is chosen.
    static bool MissingRegions(const FetchSettings &fetch, const UserSettings &user);

    // The wanted files at the clock's now; the to-fetch lists run on the module with query.
    static std::vector<WantedFile> Build(const FetchSettings &fetch, const UserSettings &user,
                                         const TNimbarDbModule &module, db::Query *query,
                                         const TSysInfo &clock);

    // What the FTP thread connects with: the server setting, the user's log-in, proxy, passive
    // mode, copy folder and kind of line.
    static TFtpCommThread::Connection ConnectionOf(const UserSettings &user, const QString &server);

    // The hours of observation symbols that go with count radar pictures of the interval,
    // rounded in single precision as the settings dialog has always counted them.
    static int ObservationHours(int count, int intervalMinutes);
};

// The requests of one builder run on their way to the channel: the FTP thread's requests are
// gathered and handed over in one batch with the connection; the client's go straight to its
// task files.
class FetchRequestRouter
{
public:
    FetchRequestRouter(TFtpCommThread *ftp, TFetchClientChannel *client)
        : m_ftp(ftp), m_client(client)
    {
    }

    // Channel 1 is the FTP thread's queue, any other the client's task files.
    void QueueFetchRequest(int ownerType, const QString &name, int channel);
    // Only with an FTP thread.
    void PushFetchRequest(const QString &name, int rounds, int hourStep, bool atFront);
    // The gathered requests with the connection, into the thread's queue.
    void HandOver(const TFtpCommThread::Connection &connection);

    const std::vector<std::unique_ptr<FileInfo>> &Pending() const { return m_pending; }

private:
    TFtpCommThread *m_ftp;
    TFetchClientChannel *m_client;
    std::vector<std::unique_ptr<FileInfo>> m_pending;
};
