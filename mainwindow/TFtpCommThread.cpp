/*
 * Runs a worker that fetches requested files over FTP into the work folder. Other threads leave
 * settings and requests under m_settingsLock; FetchRequests copies the settings into m_cycle, then
 * connects, works through the queue and disconnects. Connect must come first, because it sets
 * m_remoteRoot, from which the folder paths are built, and ProcessQueue lists that folder before
 * it takes a request. For each request GetFile works out the name, MakeDirList matches it against
 * the listings kept in m_listed, and Download brings over what is not present yet. The loops check
 * Terminated and m_abort, so a cycle can end between steps.
 */
#include "mainwindow/TFtpCommThread.h"

#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/FtpServerAddress.h"
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/TDialUpLink.h"
#include "platform/files/FileHelpers.h"
#include "platform/ftp/FtpListingReader.h"
#include "platform/ftp/ReceivedFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Windows file times count 100 ns from 1601; the Unix epoch is this many milliseconds later.
constexpr std::int64_t kEpochOffsetMs = 11644473600000LL;

// Dividing by 10000 turns units of 100 ns into milliseconds: 116444736000000000 becomes
// 11644473600000, and less the offset that is 0, the start of 1970 in UTC. Anything finer than a
// millisecond is lost.
QDateTime dateTimeOf(std::uint64_t fileTime)
{
    return QDateTime::fromMSecsSinceEpoch(std::int64_t(fileTime / 10000) - kEpochOffsetMs, Qt::UTC);
}

bool hasControlCharacter(const QString &name)
{
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A local copy matches a listing entry's size in the low 32 bits; with no size listed, only
// the time can tell (a complete download is the only way a file gets the listing's time).
bool sameSize(qint64 local, const std::optional<std::int64_t> &listed)
{
    return !listed || (local & 0xffffffff) == (*listed & 0xffffffff);
}

// Taken, or waiting in the work folder for a sound database: either way not fetched again.
bool isPresent(const QDateTime &local, const QDateTime &listed)
{
    return IndexDispatch::HasTimeOf(local, listed) || IndexDispatch::WaitsFor(local, listed);
}

// How the grower is told of a failure of the transfer.
FetchFailure toldFailure(ftp::Failure failure)
{
    // None and Cancelled end up as Other here, but Report has already dealt with both before it
    // calls this.
    switch (failure) {
    case ftp::Failure::NoConnection:
        return FetchFailure::NoConnection;
    case ftp::Failure::HostNotFound:
        return FetchFailure::HostNotFound;
    case ftp::Failure::LoginRefused:
        return FetchFailure::LoginRefused;
    case ftp::Failure::TimedOut:
        return FetchFailure::TimedOut;
    case ftp::Failure::ConnectionLost:
        return FetchFailure::ConnectionLost;
    case ftp::Failure::None:
    case ftp::Failure::Cancelled:
    case ftp::Failure::Other:
        break;
    }
    return FetchFailure::Other;
}

// A folder as the login folder holds it ("text/"); the login folder itself by its path.
QString shownFolder(const QString &folder, const QString &root)
{
    // With root "/home/x/" the folder "/home/x/text/" is shown as "text/". A path outside the root
    // is shown whole.
    if (folder != root && !root.isEmpty() && folder.startsWith(root))
        return folder.mid(root.size());
    return folder;
}

QString partName(const QString &name)
{
    // "wk12.txt" becomes ".wk12.txt.part". CycleStarting deletes leftovers by this same pattern,
    // so the two have to change together.
    return u'.' + name + QStringLiteral(".part");
}

QStringList namesOf(const std::vector<FileInfo> &entries)
{
    QStringList names;
    for (const FileInfo &entry : entries)
        names << entry.name;
    return names;
}

} // namespace

TFtpCommThread::TFtpCommThread(QObject *owner, TNimbarDbModule *target)
    : TBaseCommThread(owner, target)
{
    m_channelKind = 1;
    m_ftp.setObserver({[this](const QString &line) { OnLogSent(line); },
                       [this](const QString &line) { OnLogReceived(line); },
                       [this](const QString &text) { OnFtpStatus(text); },
                       [this](std::int64_t bytes) { OnFtpWork(bytes); }});
    // Abort and Stop only raise flags; libcurl's progress callback breaks the transfer off.
    m_ftp.setCancelCheck([this] { return m_abort.load() || Terminated(); });
    // Resume stays last: once the worker runs it may use the observer, the cancel check and the
    // proxy fields, so these are set before it.
    ClearProxy();
    Resume();
}

TFtpCommThread::~TFtpCommThread()
{
    // The worker uses this class's members; it ends before they go.
    Stop();
}

// Like the other setters this changes m_settings only. A cycle that is already running works from
// its own copy, so the change counts from the next cycle on.
void TFtpCommThread::SetPassive(bool passive)
{
    std::lock_guard lock(m_settingsLock);
    m_settings.passive = passive;
}

void TFtpCommThread::SetProxy(const QString &host, const QString &user, const QString &password,
                              int port, int type)
{
    std::lock_guard lock(m_settingsLock);
    m_settings.proxyHost = host;
    m_settings.proxyUser = user;
    m_settings.proxyPassword = password;
    m_settings.proxyPort = port;
    m_settings.proxyType = type;
}

void TFtpCommThread::ClearProxy()
{
    // SetProxy takes the lock. SubmitBatch, which already holds it, clears the fields itself
    // instead of calling this.
    SetProxy(QString(), QString(), QString(), 0, 0);
}

void TFtpCommThread::SetStallTimeout(int seconds)
{
    std::lock_guard lock(m_settingsLock);
    m_settings.stallTimeoutSeconds = seconds;
}

// A direct connection stores no link, whatever was passed. The pointer is copied into the cycle as
// it is, so the link must live as long as a cycle that uses it.
void TFtpCommThread::SetDirectConnection(bool direct, TDialUpLink *link)
{
    std::lock_guard lock(m_settingsLock);
    m_settings.direct = direct;
    m_settings.link = direct ? nullptr : link;
}

// Settings and requests go in under one hold of the lock, so the worker cannot copy the passive
// flag of one batch with the proxy of another. Login and copy folder wait in m_pendingFields for
// the next cycle; a second batch before then replaces them.
void TFtpCommThread::SubmitBatch(const Connection &connection,
                                 std::vector<std::unique_ptr<FileInfo>> requests)
{
    std::lock_guard lock(m_settingsLock);
    m_pendingFields = PendingFields{{connection.user, connection.password, connection.host},
                                    connection.copyFolder};
    m_settings.passive = connection.passive;
    if (connection.useProxy) {
        m_settings.proxyHost = connection.proxyHost;
        m_settings.proxyUser = connection.proxyUser;
        m_settings.proxyPassword = connection.proxyPassword;
        m_settings.proxyPort = connection.proxyPort;
        m_settings.proxyType = connection.proxyType;
    } else {
        m_settings.proxyHost.clear();
        m_settings.proxyUser.clear();
        m_settings.proxyPassword.clear();
        m_settings.proxyPort = 0;
        m_settings.proxyType = 0;
    }
    m_settings.direct = connection.direct;
    m_settings.link = connection.direct ? nullptr : connection.link;
    // A fetch asked for again before the last one got through adds nothing of its own.
    for (auto &request : requests)
        QueueRequest(std::move(request));
}

// Depends on m_folders, which ProcessQueue fills from the login folder's listing. Before that,
// each optional folder counts as absent and its files would be looked for in the login folder.
RemoteFolder TFtpCommThread::RemoteFolderOf(const QString &name)
{
    return CommDataKinds::FolderOf(ClassifyFileName(name), m_folders);
}

void TFtpCommThread::CycleStarting()
{
    // Downloads an earlier cycle left unfinished.
    const QString work = WorkFolder();
    // An empty path would make QDir look in the program's current directory, and files there would
    // be deleted.
    if (work.isEmpty())
        return;
    // The hidden flag is needed because names that begin with a point count as hidden on Unix and
    // would be left out of the list.
    const QStringList stale =
        QDir(work).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
    for (const QString &name : stale)
        QFile::remove(work + u'/' + name);
}

void TFtpCommThread::FetchRequests()
{
    {
        std::lock_guard lock(m_settingsLock);
        // The pending login is applied before Login() is read below; the other way round the cycle
        // would log in with the previous user. The reset makes sure that each batch's fields are
        // applied once.
        if (m_pendingFields) {
            SetLogin(m_pendingFields->login.user, m_pendingFields->login.password,
                     m_pendingFields->login.host);
            SetCopyFolder(m_pendingFields->copyFolder);
            m_pendingFields.reset();
        }
        // The worker reads this copy without the lock for the rest of the cycle, so a setter
        // called meanwhile cannot change host or proxy halfway.
        m_cycle = m_settings;
        m_cycle.login = Login();
    }
    if (Connect() == ConnectResult::Connected && !Terminated() && !m_abort)
        ProcessQueue();
    // Runs after a failed Connect too, so that a dialled line is offered for hanging up however
    // the cycle went.
    Disconnect();
}

// Tries up to three times to get a line and log in. A dial that fails or a line that is not up
// costs one try; a login that fails ends the tries at once. On success m_remoteRoot and
// m_currentFolder are set, and the listings rely on both.
TFtpCommThread::ConnectResult TFtpCommThread::Connect()
{
    if (Terminated())
        return ConnectResult::Terminated;
    Log(20, QStringLiteral("Connecting...."));
    m_connectTries = 0;
    m_expectedSize = 0;

    const FtpServerAddress server = FtpServerAddress::Parse(m_cycle.login.host);
    if (!server.error.isEmpty()) {
        // Drops the first seven characters, "Fout : ", for the message to the owner; the log gets
        // the whole text. The parser's errors therefore have to begin with that prefix.
        Failed(FetchFailure::Other, server.error.mid(QStringLiteral("Fout : ").size()));
        Log(0, server.error);
        return ConnectResult::Failed;
    }

    bool connected = false;
    // Set once a failed login has gone through Report, so that the message at the end does not
    // replace its reason with one about dialling.
    bool reported = false;
    while (m_connectTries < 3 && !Terminated() && !m_abort && !connected) {
        ++m_connectTries;
        int number = 0;
        TDialUpLink::DialResult dial = TDialUpLink::DialResult::AlreadyConnected;
        if (Dialling()) {
            m_cycle.link->PrepareDial();
            dial = m_cycle.link->Dial(number);
        }
        switch (dial) {
        case TDialUpLink::DialResult::AlreadyConnected:
            Log(30, QStringLiteral("Internet Dial Already Connection: ") + QString::number(number));
            break;
        case TDialUpLink::DialResult::Dialled:
            Log(30, QStringLiteral("Internet Dial OK: ") + QString::number(number));
            break;
        case TDialUpLink::DialResult::Failed:
            Log(30, QStringLiteral("Internet Dial Not OK: ") + QString::number(number));
            // This continue acts on the while loop, not on the switch: it skips the login and goes
            // to the next try. The break in the other cases only leaves the switch.
            continue;
        }

        QString line = QStringLiteral("Online ");
        if (!Dialling()) {
            line += QStringLiteral(" Direct");
        } else {
            int bits = 0;
            if (m_cycle.link->IsConnected(bits)) {
                if (bits & 1)
                    line += QStringLiteral(" Modem");
                if (bits & 2)
                    line += QStringLiteral(" Lan");
                if (bits & 4)
                    line += QStringLiteral(" Proxy");
                if (bits & 8)
                    line += QStringLiteral(" Modem busy");
            } else {
                Log(30, line + QStringLiteral(" <Undefined>"));
                m_cycle.link->OfferHangUp();
                continue;
            }
        }
        Log(30, line);

        m_currentFolderCode = 0;
        m_currentFolder.clear();
        m_remoteRoot.clear();
        // The word NONE, in any case, means no proxy just as an empty host does. User, password,
        // port and type are cleared with it, so the login settings carry nothing over from a proxy
        // that is not used.
        if (m_cycle.proxyHost.isEmpty() ||
            m_cycle.proxyHost.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
            m_cycle.proxyHost.clear();
            m_cycle.proxyUser.clear();
            m_cycle.proxyPassword.clear();
            m_cycle.proxyPort = 0;
            m_cycle.proxyType = 0;
        }
        ftp::ConnectionSettings settings;
        settings.host = server.host;
        settings.port = server.port;
        settings.user = m_cycle.login.user;
        settings.password = m_cycle.login.password;
        settings.passive = m_cycle.passive;
        settings.proxyType = m_cycle.proxyType;
        settings.proxyHost = m_cycle.proxyHost;
        settings.proxyPort = m_cycle.proxyPort;
        settings.proxyUser = m_cycle.proxyUser;
        settings.proxyPassword = m_cycle.proxyPassword;
        settings.connectTimeoutMs = 10000;
        settings.stallTimeoutSeconds = m_cycle.stallTimeoutSeconds;
        const ftp::Result login = m_ftp.login(settings);
        if (!login.ok) {
            Report(FetchStatus::FtpStep::LogIn, login.failure, login.error, login.code);
            reported = true;
            // Any value from 3 up ends the loop. The same login is not sent again within this
            // call.
            m_connectTries = 5;
            if (Dialling())
                m_cycle.link->OfferHangUp();
            continue;
        }
        m_remoteRoot = m_ftp.loginFolder();
        // The closing slash is needed because folder names are appended directly, "/home/x/" +
        // "text/", and because HeldByLoginFolder and shownFolder cut the root off by its length.
        if (!m_remoteRoot.endsWith(u'/'))
            m_remoteRoot += u'/';
        m_currentFolder = m_remoteRoot;
        m_lastActivity = Now();
        Log(0, QStringLiteral("Verbinding met Corvell om ") + LongTimeText(m_lastActivity));
        connected = true;
    }
    if (connected) {
        PostToOwner(WM_COMM_STATE, kCommConnected);
        return ConnectResult::Connected;
    }
    if (Terminated())
        return ConnectResult::Terminated;
    // Three dials that failed, or a line that stayed down.
    if (!reported && !m_abort)
        Failed(FetchFailure::NoConnection, QStringLiteral("Internet Dial Not OK"));
    return ConnectResult::Failed;
}

// Lists the login folder, notes which optional folders it holds, and then takes requests until
// none is left or the cycle is broken off. The folder flags must be set before the first request,
// since they decide where its file is looked for.
void TFtpCommThread::ProcessQueue()
{
    Log(30, QStringLiteral("ProcessQueue"));
    // Listings, counts and cut replies hold for one cycle only. Cleared here, each folder gets a
    // fresh listing and its full number of tries.
    m_listed.clear();
    m_listedInCycle.clear();
    m_folderListings.clear();
    m_cutListings.clear();
    m_answers = ListingAnswers();
    m_folders = RemoteFolderFlags{};
    FreeEntries(m_listing);
    ListDirectory(m_remoteRoot, true, QString());
    Log(30, QStringLiteral("Begin List Done..."));
    // Without the login folder's listing no request knows its folder.
    if (!m_listed.contains(m_remoteRoot)) {
        if (!Terminated())
            BreakOffByFailure();
        return;
    }
    if (HasRemoteFolder(QStringLiteral("text/"))) {
        m_folders.text = true;
        Log(30, QStringLiteral("Text  Dir present"));
    }
    if (HasRemoteFolder(QStringLiteral("table/"))) {
        m_folders.table = true;
        Log(30, QStringLiteral("Table Dir present"));
    }
    if (HasRemoteFolder(QStringLiteral("obs/"))) {
        m_folders.observations = true;
        Log(30, QStringLiteral("Obs   Dir present"));
    }
    if (HasRemoteFolder(QStringLiteral("eps/"))) {
        m_folders.eps = true;
        Log(30, QStringLiteral("Eps   Dir present"));
    }
    // HasRemoteFolder searches m_listing, so the login folder's entries may be freed only after
    // the four checks above.
    FreeEntries(m_listing);
    m_fetchedNames.clear();

    while (!Terminated() && !m_abort) {
        std::unique_ptr<FileInfo> request = TakeRequest();
        if (!request)
            break;
        // Matching is done in lower case, as ReadListing stores its names. The spelling as written
        // is kept because a server may tell capitals apart when it is asked for one name.
        const QString written = request->name;
        request->name = request->name.toLower();
        GetFile(*request, written);
        FreeEntries(m_downloads);
    }
}

// Adds copies of the folder's entries to m_listing, from m_listed where the folder has been listed
// already. It does not empty m_listing first, so the callers do that. An empty mask lets
// everything through.
void TFtpCommThread::ListDirectory(const QString &folder, bool changeFolder, const QString &mask)
{
    if (!m_ftp.connected())
        return;
    if (changeFolder)
        m_currentFolder = folder;
    const std::vector<FileInfo> *entries = Listed(m_currentFolder);
    if (!entries)
        return;
    for (const FileInfo &entry : *entries) {
        // Directories pass whatever the mask is. MakeDirList, which gives a mask, takes them out
        // again.
        if (!entry.directory && !mask.isEmpty() && !files::wildcardMatch(mask, entry.name))
            continue;
        // A copy owned by m_listing: it stays valid when m_listed changes and is released through
        // FreeEntries.
        m_listing.push_back(new FileInfo(entry));
    }
}

// Asks the server only when the folder has no listing yet. The pointer leads into m_listed and
// must be used before that container changes; null means that no listing could be had.
const std::vector<FileInfo> *TFtpCommThread::Listed(const QString &folder)
{
    if (!m_listed.contains(folder) && !ListFolder(folder))
        return nullptr;
    return &*m_listed.constFind(folder);
}

// Asks for the folder's listing until an answer can be used or its tries for the cycle are spent.
// True means that m_listed has an entry for the folder, which may be empty or come from an earlier
// listing. False means that there is none.
bool TFtpCommThread::ListFolder(const QString &folder)
{
    ftp::FtpClient::Listing broken;
    while (m_folderListings.value(folder) < kListingsACycle && m_ftp.connected() && !Terminated() &&
           !m_abort) {
        // Counted before the answer is known, so a broken listing uses up a try too. Without this
        // a server that breaks off each time would keep the loop going.
        ++m_folderListings[folder];
        m_listedForRequest.insert(folder);
        PostToOwner(WM_COMM_BUSY, kCommListing);
        ftp::FtpClient::Listing got = m_ftp.list(folder);
        const ListingAnswers::Reply reply{got.code, got.reply, {}};
        const auto cut = m_cutListings.constFind(folder);
        switch (ListingAnswers::OfFolder(reply, HeldByLoginFolder(folder),
                                         cut != m_cutListings.constEnd() ? std::optional(*cut)
                                                                         : std::nullopt)) {
        case ListingAnswers::Folder::Listed: {
            // A folder listed again in the cycle has had its odd lines told.
            const bool again = m_listedInCycle.contains(folder);
            m_listedInCycle.insert(folder);
            m_listed.insert(folder, ReadListing(*got.reply, !again));
            return true;
        }
        case ListingAnswers::Folder::Absent:
            Report(FetchStatus::FtpStep::MissingFolder, got.failure, got.error, got.code, folder);
            // An absent folder is stored as an empty listing and its tries are set to the limit,
            // so later requests find no files there without asking the server again.
            m_listed.insert(folder, {});
            m_folderListings[folder] = kListingsACycle;
            return true;
        case ListingAnswers::Folder::Broken:
            // A reply did arrive but is not complete. It is kept to be judged together with the
            // next one, and gets an error text of its own, since the report after the loop is made
            // only when there is a text.
            if (got.reply) {
                m_cutListings.insert(folder, *got.reply);
                got.error = QStringLiteral("LIST %1: lijst onvolledig ontvangen").arg(folder);
                got.failure = ftp::Failure::Other;
            }
            Log(30, QStringLiteral("Lijst afgebroken: ") + got.error);
            broken = got;
            break;
        }
    }
    // A listing of the run stands where the one after it broke.
    if (m_listed.contains(folder))
        return true;
    if (!broken.error.isEmpty())
        Report(FetchStatus::FtpStep::Listing, broken.failure, broken.error, broken.code, folder);
    if (!Terminated())
        BreakOffByFailure();
    return false;
}

// Also true where the login folder's listing cannot tell: for the login folder itself, before it
// has been listed, and for a path outside it.
bool TFtpCommThread::HeldByLoginFolder(const QString &folder) const
{
    const auto root = m_listed.constFind(m_remoteRoot);
    if (folder == m_remoteRoot || root == m_listed.constEnd() || !folder.startsWith(m_remoteRoot))
        return true;
    // Only the first part below the root counts: with root "/home/x/", "/home/x/Text/a/" gives
    // "text". Lower case matches the names as ReadListing stored them.
    const QString name = folder.mid(m_remoteRoot.size()).section(u'/', 0, 0).toLower();
    return std::any_of(root->begin(), root->end(),
                       [&](const FileInfo &f) { return f.directory && f.name == name; });
}

std::vector<FileInfo> TFtpCommThread::ReadListing(const QByteArray &reply, bool tell)
{
    const auto skipped = [&](const QString &line) {
        if (tell)
            Log(30, line);
    };
    // Listings in the Unix style give recent files a time without a year, so the reader is handed
    // today's date.
    const DateTimeParts today = DecodeDateTime(Now());
    const ftplisting::Listing listing =
        ftplisting::read(reply, {today.year, today.month, today.day});
    for (const QByteArray &line : listing.unreadable)
        skipped(QStringLiteral("Regel niet gelezen: ") + QString::fromLatin1(line));
    std::vector<FileInfo> entries;
    for (const ftplisting::Entry &entry : listing.entries) {
        if (entry.name.isEmpty() || entry.name == u'.' || entry.name == QLatin1String(".."))
            continue;
        // The name becomes a local file: only a plain name inside the work folder.
        if (!files::isPlainFileName(entry.name) || hasControlCharacter(entry.name) ||
            entry.name.size() > FileInfo::kMaxName) {
            skipped(QStringLiteral("Naam overgeslagen: ") + entry.name);
            continue;
        }
        // Names with a leading point are left out without a log line. That also keeps the server's
        // files apart from the part files in the work folder.
        if (entry.name.startsWith(u'.'))
            continue;
        const QString lower = entry.name.toLower();
        // "WK1.txt" and "wk1.txt" would become the same local file. The first in the listing is
        // kept and later ones are skipped.
        const bool twin = std::any_of(entries.begin(), entries.end(),
                                      [&](const FileInfo &f) { return f.name == lower; });
        if (twin) {
            skipped(QStringLiteral("Dubbele naam overgeslagen: ") + entry.name);
            continue;
        }
        const std::optional<double> local =
            EncodeDateTime(entry.year, entry.month, entry.day, entry.hour, entry.minute, 0, 0);
        // An entry without a valid time is dropped, because GetFile needs the time to tell a file
        // that is present from a changed one.
        if (!local) {
            skipped(QStringLiteral("Regel niet gelezen: ") + entry.name);
            continue;
        }
        FileInfo info;
        // The lower-case name serves for matching and for the local file, the raw name for the
        // retrieve command, which needs the server's own spelling.
        info.setName(lower);
        info.remoteName = entry.rawName;
        info.size = entry.size;
        info.modified = DateTimeToFileTime(*local);
        info.directory = entry.directory;
        entries.push_back(std::move(info));
    }
    return entries;
}

bool TFtpCommThread::HasRemoteFolder(const QString &name) const
{
    QString wanted = name;
    if (wanted.endsWith(u'/'))
        wanted.chop(1);
    wanted = wanted.toLower();
    return std::any_of(m_listing.begin(), m_listing.end(),
                       [&](const FileInfo *f) { return f->directory && f->name == wanted; });
}

// Leaves in m_listing the files that fit the wanted name and returns whether there are any. The
// kept listing is searched first; only when it gives nothing is the server asked, for the one name
// where that can settle it and otherwise for the folder.
bool TFtpCommThread::MakeDirList(const QString &wanted, const QString &written)
{
    Log(30, QStringLiteral("Make Dir List ") + wanted);
    const RemoteFolder folder = RemoteFolderOf(wanted);
    FreeEntries(m_listing);
    if (!m_ftp.connected())
        return false;
    // The path is rebuilt only when the code changes. Two chart kinds in a row both have code 8
    // and stay in "charts/".
    if (folder.code != m_currentFolderCode) {
        m_currentFolderCode = folder.code;
        m_currentFolder = m_remoteRoot + folder.folder;
        if (!m_currentFolder.endsWith(u'/'))
            m_currentFolder += u'/';
    }
    const auto listFiles = [&] {
        ListDirectory(QString(), false, wanted);
        // Folders are no files to fetch.
        std::erase_if(m_listing, [](FileInfo *f) {
            if (!f->directory)
                return false;
            // The vector holds plain pointers, so the entry is deleted here before erase_if drops
            // its pointer; otherwise it would leak.
            delete f;
            return true;
        });
    };
    listFiles();
    // The provider may have put the file there since the folder was listed for an earlier
    // request: before it counts as missing, the server is asked for that name alone, and where
    // its answer does not show the file, the folder is listed once more a cycle.
    const QString current = m_currentFolder;
    const auto known = m_listed.constFind(current);
    // A folder that was already listed for this same request is fresh enough and is not asked for
    // again.
    if (m_listing.empty() && !m_listedForRequest.contains(current) &&
        known != m_listed.constEnd() && m_ftp.connected()) {
        // LIST of a folder's name would list what it holds.
        const bool namesFolder = std::any_of(known->begin(), known->end(), [&](const FileInfo &f) {
            return f.directory && files::wildcardMatch(wanted, f.name);
        });
        // AskName stands last because it is the only test that goes to the server. The ones before
        // it decide whether asking by name makes sense at all.
        const bool settled = !namesFolder && written.toLower() == wanted &&
                             m_answers.Asks(written) && HeldByLoginFolder(current) &&
                             AskName(wanted, written);
        if (!settled && m_ftp.connected())
            ListFolder(current);
        // m_listing is empty at this point, so the second search, over the refreshed entries,
        // cannot add a file twice.
        listFiles();
    }
    Log(30, QStringLiteral("List Done of :") + wanted + QStringLiteral("   Count :") +
                QString::number(m_listing.size()));
    return !m_listing.empty();
}

// Asks the server about one name and works the answer into m_listed. True means that the search
// may be repeated without listing the folder; false leaves that listing to MakeDirList.
bool TFtpCommThread::AskName(const QString &wanted, const QString &written)
{
    const QString folder = m_currentFolder;
    PostToOwner(WM_COMM_BUSY, kCommListing);
    const ftp::FtpClient::Listing answer = m_ftp.listName(folder, written.toLatin1());
    std::vector<FileInfo> entries;
    if (answer.reply)
        entries = ReadListing(*answer.reply, false);
    const ListingAnswers::Reply reply{answer.code, answer.reply, namesOf(entries)};
    switch (m_answers.OfName(wanted, written, reply)) {
    case ListingAnswers::Name::Shown: {
        // Only the entries in the answer change: a known name gets its new size and time, an
        // unknown one is added, and the rest of the folder's listing stays.
        std::vector<FileInfo> &known = m_listed[folder];
        for (FileInfo &entry : entries) {
            const auto same = std::find_if(known.begin(), known.end(),
                                           [&](const FileInfo &f) { return f.name == entry.name; });
            if (same != known.end())
                *same = std::move(entry);
            else
                known.push_back(std::move(entry));
        }
        return true;
    }
    case ListingAnswers::Name::Folder:
        // The server sent its folder whatever it was asked: that folder's listing once more.
        ++m_folderListings[folder];
        m_listedForRequest.insert(folder);
        m_listed[folder] = std::move(entries);
        return true;
    case ListingAnswers::Name::NotShown:
        break;
    }
    // A lost connection is a failure the owner must hear of. While the connection holds, the error
    // is only logged, since listing the folder can still find the file.
    if (!m_ftp.connected()) {
        Report(FetchStatus::FtpStep::Listing, answer.failure, answer.error, answer.code, folder);
    } else if (!answer.error.isEmpty()) {
        Log(30, answer.error);
    }
    return false;
}

// Handles one request in two passes: first it looks for matching files and gathers those to fetch
// in m_downloads, then it downloads them. With a time step it goes back slot by slot until one
// slot has a file, present or to be fetched.
void TFtpCommThread::GetFile(const FileInfo &request, const QString &written)
{
    QString wanted = request.name;
    QString asked = written;
    m_lastActivity = Now();
    double t = m_lastActivity;
    // Both spellings are filled in from the same time, so the name that is matched and the name
    // the server is asked for mean the same slot.
    if (request.hourStep != 0) {
        t = TruncToHourStep(t, request.hourStep).value_or(t);
        wanted = ExpandDateFields(request.name, t);
        asked = ExpandDateFields(written, t);
    }
    Log(30, QStringLiteral("GetFile ") + request.name);
    FreeEntries(m_downloads);
    m_listedForRequest.clear();

    const QString work = WorkFolder();
    bool present = false;
    bool received = false;
    // Without a time step there is no earlier slot to look in.
    const int rounds = request.hourStep == 0 ? std::min(request.rounds, 1) : request.rounds;
    // The count goes up inside the loop, and setting it to rounds ends the search. Without a time
    // step, 5 rounds become 1; with 0 rounds nothing is looked for.
    for (int attempt = 0; attempt < rounds && !Terminated() && !m_abort;) {
        ++attempt;
        present = false;
        if (MakeDirList(wanted, asked)) {
            for (const FileInfo *entry : m_listing) {
                if (Terminated() || m_abort)
                    break;
                const QFileInfo local(work + u'/' + entry->name);
                // Asked for again in the cycle that received it: its time comes with the import.
                if (ReceivedThisCycle(entry->name)) {
                    Log(0, QStringLiteral("Bestand al aanwezig: ") + entry->name);
                    present = true;
                } else if (!local.exists()) {
                    // A copy of its own, because m_listing and m_downloads are freed separately
                    // and must not share an entry.
                    m_downloads.push_back(new FileInfo(*entry));
                    Log(30, QStringLiteral("Adding new: ") + entry->name);
                } else if (sameSize(local.size(), entry->size) &&
                           isPresent(local.lastModified(), dateTimeOf(entry->modified))) {
                    Log(0, QStringLiteral("Bestand al aanwezig: ") + entry->name);
                    present = true;
                } else {
                    // Reached when the size or the time differs: a file of the same size with a
                    // newer time in the listing is fetched again.
                    m_downloads.push_back(new FileInfo(*entry));
                    Log(30, QStringLiteral("Adding res: ") + entry->name);
                }
            }
        }
        if (attempt < rounds && m_downloads.empty() && !present) {
            // One hour back from the start of a slot falls in the slot before it, and truncating
            // gives that slot's start: with a step of 6, 12:00 becomes 11:00 and then 06:00.
            t = TruncToHourStep(AddHours(t, -1), request.hourStep).value_or(t);
            wanted = ExpandDateFields(request.name, t);
            asked = ExpandDateFields(written, t);
        } else {
            attempt = rounds;
        }
        if (!m_ftp.connected())
            BreakOffByFailure();
    }

    // A file the server has but that did not come whole is not missing.
    bool failed = false;
    for (const FileInfo *entry : m_downloads) {
        if (Terminated() || m_abort)
            break;
        Log(0, QStringLiteral("Bestand ophalen: ") + entry->name);
        // Once the connection is gone, the remaining files are passed over without an attempt.
        if (m_ftp.connected()) {
            const Downloaded downloaded = Download(*entry, work + u'/' + entry->name);
            const ftp::Result &got = downloaded.result;
            if (got.ok) {
                Log(0, QStringLiteral("Bestand ontvangen: ") + entry->name);
                m_fetchedNames << entry->name;
                present = true;
                received = true;
            } else {
                failed = true;
                // Broken off on purpose (the user, the watchdog, a stop): told by whoever broke
                // it off, not as a file that failed.
                if (got.failure != ftp::Failure::Cancelled) {
                    Report(downloaded.step, got.failure, got.error, got.code);
                    Log(0, QStringLiteral("Fout bij het ontvangen van bestand: ") + entry->name);
                }
            }
        }
        // Reset after each file, whether it came or not, so that the next progress message is not
        // worked out against this file's size.
        m_expectedSize = 0;
        PostToOwner(WM_COMM_PROGRESS, 0);
        if (!m_ftp.connected())
            BreakOffByFailure();
    }
    if (!present && !received && !failed && !m_abort)
        Log(0, QStringLiteral("Bestand niet aanwezig: ") + request.name);
}

// Receives the file under its part name, checks it, sets a provisional time and only then moves it
// to its final name. The first step that fails returns at once with its step and reason, so an
// incomplete file does not reach localPath.
TFtpCommThread::Downloaded TFtpCommThread::Download(const FileInfo &entry, const QString &localPath)
{
    const auto failed = [](FetchStatus::FtpStep step, const QString &why) {
        return Downloaded{ftp::Result{false, why, false, ftp::Failure::Other}, step};
    };
    // What the work folder did not take.
    const auto refused = [&](const QString &why) {
        return failed(FetchStatus::FtpStep::Store, why);
    };
    // What the server sent otherwise than listed.
    const auto wrong = [&](const QString &why) {
        return failed(FetchStatus::FtpStep::Download, why);
    };
    PostToOwner(WM_COMM_PROGRESS, 0);
    // Without a listed size this is 0, and OnFtpWork then posts 0 for the progress.
    m_expectedSize = entry.size.value_or(0);
    const QString work = WorkFolder();
    // Received into a hidden file; only a complete one gets the final name.
    ftp::ReceivedFile part(work + u'/' + partName(entry.name));
    if (!part.create())
        return refused(part.error());
    // A server that sends more than the size it gave is cut off there, not after gigabytes.
    const ftp::Result got = m_ftp.retrieve(m_currentFolder, entry.remoteName, part, entry.size);
    // What the disk refused says more than the transfer's end it caused.
    if (!part.error().isEmpty())
        return refused(part.error());
    if (got.tooLarge) {
        return wrong(QStringLiteral("%1: meer dan de %2 bytes van de lijst ontvangen")
                         .arg(entry.name)
                         .arg(entry.size.value_or(0)));
    }
    if (!got.ok)
        return {got};
    // Without a known size the file is what the transfer gave.
    if (entry.size && part.written() != *entry.size) {
        // Catches a transfer that ended without an error but came up short, such as 990 bytes
        // where the listing says 1000.
        return wrong(QStringLiteral("%1: %2 van de %3 bytes van de lijst ontvangen")
                         .arg(entry.name)
                         .arg(part.written())
                         .arg(*entry.size));
    }
    if (!part.finish())
        return refused(part.error());
    // The listing's time marks the file as present: it is given once the import is done, and
    // until then a cut must not leave the file with a time that a listing could show.
    const QDateTime listed = dateTimeOf(entry.modified);
    // Follows finish, since writing to the file afterwards would change its time again, and comes
    // before the move, so the file never stands under its final name with another time.
    if (const QString error =
            IndexDispatch::SetTime(part.path(), IndexDispatch::UntakenTime(listed));
        !error.isEmpty())
        return refused(error);
    if (!part.moveTo(localPath))
        return refused(part.error());
    // Noted only after the move has worked. GetFile relies on it: the provisional time does not
    // match the listing, and a repeated request in this cycle would otherwise fetch the file
    // again.
    ReceivedAt(entry.name, listed);
    return {got};
}

void TFtpCommThread::Report(FetchStatus::FtpStep step, ftp::Failure failure, const QString &text,
                            int code, const QString &folder)
{
    if (failure == ftp::Failure::Cancelled) // told by whoever broke it off
        return;
    // Without a failure kind there is only the log line. Otherwise a known cause passes its own
    // text on, while Other gets a short reason made from the step, the reply code and the folder.
    if (failure != ftp::Failure::None) {
        FetchFailure told = toldFailure(failure);
        // A transfer broken off where the server kept the connection: the step failed.
        if (told == FetchFailure::ConnectionLost && m_ftp.connected())
            told = FetchFailure::Other;
        // The status bar in a few words; the log below keeps the whole text.
        Failed(told, told == FetchFailure::Other
                         ? FetchStatus::FtpReason(step, code, shownFolder(folder, m_remoteRoot))
                         : text);
    }
    Log(0, QStringLiteral("Fout : ") + text);
}

// The two parts are independent: the session is closed only if there is one, but a dialled line is
// offered for hanging up even when the connection was already lost.
void TFtpCommThread::Disconnect()
{
    if (m_ftp.connected())
        m_ftp.quit();
    if (Dialling())
        m_cycle.link->OfferHangUp();
}

void TFtpCommThread::OnLogReceived(const QString &line)
{
    Log(30, QStringLiteral("<<-- ") + line);
}

void TFtpCommThread::OnLogSent(const QString &line)
{
    // The sent lines include the login commands, so each line goes through maskedSentLine before
    // it is logged.
    Log(30, QStringLiteral(">>-- ") + ftp::FtpClient::maskedSentLine(line));
}

void TFtpCommThread::OnFtpStatus(const QString &text)
{
    if (!text.isEmpty())
        Log(20, text);
}

void TFtpCommThread::OnFtpWork(std::int64_t bytes)
{
    // Multiplying first keeps the integer division useful: 512 of 2048 bytes gives 51200 / 2048 =
    // 25, where dividing first would give 0. An unknown or zero size posts 0 and avoids a division
    // by zero.
    PostToOwner(WM_COMM_PROGRESS, m_expectedSize >= 1 ? int(bytes * 100 / m_expectedSize) : 0);
}
