#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/FtpServerAddress.h"
#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "dbtool/MakeEmptyDatabase.h"
#include "mainwindow/FetchStatus.h"
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/TFtpCommThread.h"
#include "platform/db/Database.h"
#include "platform/faults/FaultPoint.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/RecordingOwner.h"
#include "tests/support/Canary.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FullDisk.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::PeerProcess;

const double kNow = *EncodeDateTime(2024, 3, 10, 12, 0, 0, 0);

struct WorkFolderEvents
{
    QStringList movedIn;        // names that arrived by a rename
    QStringList createdVisible; // names other than hidden ones that were created in place
};

// What became of a folder's names while a cycle ran, from the kernel's own account.
class WorkFolderWatch
{
public:
    explicit WorkFolderWatch(const QString &folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~WorkFolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WorkFolderEvents events()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (int i = 0; i < 1000 && m_fd >= 0; ++i) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = QFile::decodeName(event->len ? event->name : "");
                if (event->mask & IN_MOVED_TO)
                    m_events.movedIn << name;
                else if ((event->mask & IN_CREATE) && !name.startsWith('.'))
                    m_events.createdVisible << name;
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return m_events;
    }

private:
    int m_fd = -1;
    WorkFolderEvents m_events;
};

class FtpChannel : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ::setenv("TZ", "Europe/Amsterdam", 1);
        ::tzset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const QString &folder : {data(), work(), root()})
            ASSERT_TRUE(QDir().mkpath(folder));
        module = std::make_unique<TNimbarDbModule>(data(), dir.path(), "NimbdAkt");
        ASSERT_TRUE(module->CreateDatabase(data()).ok());
        module->OpenDatabase(data(), "NimbdAkt");
        module->SetSysInfo(&sysInfo);
    }

    void TearDown() override
    {
        if (channel)
            channel->Stop();
        channel.reset();
        owner.deliver();
    }

    QString data() const { return dir.filePath("data"); }
    QString work() const { return dir.filePath("TmpData"); }
    QString root() const { return dir.filePath("server"); }

    void startServer(const QStringList &extra = {})
    {
        ASSERT_TRUE(server.start(PeerProcess::script("ftp_server.py"),
                                 QStringList{"--root", root(), "--user",
                                             QString("boer:") + canary::kFtpPassword, "--commands",
                                             "--quiet"} +
                                     extra))
            << server.error().toStdString();
        makeChannel(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    }

    // vsftpd, which takes anonymous log-ins only.
    void startVsftpd(const QStringList &extra = {})
    {
        ASSERT_TRUE(server.start(PeerProcess::script("vsftpd_server.py"),
                                 QStringList{"--root", root(), "--commands", "--quiet"} + extra))
            << server.error().toStdString();
        makeChannel(QStringLiteral("127.0.0.1:%1").arg(server.port()), "anonymous");
    }

    void startFaults(const QString &scenario)
    {
        ASSERT_TRUE(server.start(PeerProcess::script("ftp_faults.py"), {scenario}))
            << server.error().toStdString();
        makeChannel(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    }

    void makeChannel(const QString &host, const QString &user = "boer")
    {
        channel = std::make_unique<TFtpCommThread>(&owner, module.get());
        channel->SetDebugLevel(50);
        channel->SetWorkFolder(work());
        channel->SetLogin(user, canary::kFtpPassword, host);
        channel->SetPassive(true);
    }

    void request(const QString &name, int hourStep = 0, int rounds = 1)
    {
        auto *info = new FileInfo;
        info->setName(name);
        info->hourStep = hourStep;
        info->rounds = rounds;
        channel->Requests().PushBack(info);
    }

    // One cycle, up to the end of its import.
    void runCycle(int timeoutMs = 60000)
    {
        const auto ended = [this] {
            return owner.lines(0)
                .filter(QRegularExpression("^(Geen bestanden opgehaald|Klaar met ophalen en "
                                           "verwerken|.*erwerken mislukt: database beschadigd, "
                                           "start FixTRVdb)$"))
                .size();
        };
        const qsizetype before = ended();
        channel->Wake();
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                owner.deliver();
                return ended() > before;
            },
            timeoutMs))
            << owner.lines().join('\n').toStdString();
    }

    // The commands the server read, by verb.
    QStringList verbs()
    {
        QStringList out;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD "))
                out << line.mid(4).section(' ', 0, 0).toUpper();
        }
        return out;
    }
    QStringList commandLines()
    {
        QStringList out;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD "))
                out << line.mid(4);
        }
        return out;
    }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A provider archive on the server with a time of an hour ago, to the minute (the import
    // removes fetched archives older than a day).
    QDateTime putArchive(const QString &folder, const QString &name,
                         QList<ProviderDataSet::Item> items)
    {
        QString error;
        EXPECT_TRUE(QDir().mkpath(root() + folder));
        ProviderDataSet::writeArchives({{name, items, {}}}, root() + folder, &error);
        EXPECT_EQ(error, "");
        QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600);
        when.setTime(QTime(when.time().hour(), when.time().minute()));
        QFile file(root() + folder + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
        return when;
    }

    QTemporaryDir dir;
    TSysInfo sysInfo{[] { return kNow; }};
    BoxRecorder boxes;
    RecordingOwner owner;
    PeerProcess server;
    std::unique_ptr<TNimbarDbModule> module;
    std::unique_ptr<TFtpCommThread> channel;
};

TEST_F(FtpChannel, TheFirstCycleFetchesAndImportsTheSecondFindsTheFilePresent)
{
    const ProviderDataSet::Item item = ProviderDataSet::text(DataKind::ShortTexts, 1, kNow);
    const QDateTime listed = putArchive("/text", "Wk0108aa.zip", {item});
    ASSERT_NO_FATAL_FAILURE(startServer());
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());

    const QStringList first = verbs();
    QStringList wanted{"USER", "PASS", "PWD", "LIST", "LIST", "RETR", "QUIT"};
    QStringList seen;
    for (const QString &verb : first) {
        if (wanted.contains(verb))
            seen << verb;
    }
    EXPECT_EQ(seen, wanted) << first.join(' ').toStdString();
    EXPECT_TRUE(commandLines().contains("RETR Wk0108aa.zip"));
    // Into text/ before the second listing.
    const qsizetype secondList = first.lastIndexOf("LIST");
    EXPECT_GE(first.mid(0, secondList).lastIndexOf("CWD"), first.indexOf("LIST"));

    const QStringList lines = owner.lines();
    EXPECT_TRUE(lines.contains("Communicatie : internettoegang (ftp) gestart"));
    EXPECT_TRUE(lines.contains("Text  Dir present"));
    EXPECT_TRUE(lines.contains("Bestand ontvangen: wk0108aa.zip"));
    EXPECT_TRUE(lines.contains(">>-- USER boer"));
    EXPECT_TRUE(lines.contains(">>-- PASS ********"));
    EXPECT_EQ(lines.filter(canary::kFtpPassword).size(), 0);
    EXPECT_EQ(lines.filter(QRegularExpression("^Verbinding met Corvell om \\d")).size(), 1);
    EXPECT_EQ(owner.lines(0).filter("Fout").join('\n'), "");
    EXPECT_EQ(owner.countOf(WM_COMM_STATE, kCommConnected), 1);

    // The local copy carries the listing's time, read as local time.
    const QFileInfo local(work() + "/wk0108aa.zip");
    ASSERT_TRUE(local.exists());
    EXPECT_EQ(local.lastModified(), QDateTime(listed.date(), listed.time(), Qt::LocalTime));
    Inspect db(data());
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::ShortTexts)->sqlName()), item.rows);
    // What the archive held may still be settling; the archive is there, no part file is.
    EXPECT_EQ(filesIn(work()).filter(QRegularExpression("\\.(zip|part)$")),
              QStringList{"wk0108aa.zip"});

    const qsizetype retrBefore = verbs().count("RETR");
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_TRUE(owner.lines(0).contains("Bestand al aanwezig: wk0108aa.zip"));
    EXPECT_FALSE(owner.lines(0).contains("Bestand niet aanwezig: wk0108aa.zip"));
    EXPECT_EQ(verbs().count("RETR"), retrBefore);
}

TEST_F(FtpChannel, APatternOfThreeWithOnePresentFetchesTwo)
{
    QList<QDateTime> times;
    for (const char *name : {"Wk0108aa.zip", "Wk0109aa.zip", "Wk0110aa.zip"})
        times << putArchive("", name, {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    // The first is already here, as fetched before.
    ASSERT_TRUE(QFile::copy(root() + "/Wk0108aa.zip", work() + "/wk0108aa.zip"));
    {
        QFile here(work() + "/wk0108aa.zip");
        ASSERT_TRUE(here.open(QIODevice::ReadWrite));
        ASSERT_TRUE(here.setFileTime(QDateTime(times[0].date(), times[0].time(), Qt::LocalTime),
                                     QFileDevice::FileModificationTime));
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    request("wk????aa.*");
    ASSERT_NO_FATAL_FAILURE(runCycle());

    const QStringList lines = owner.lines(0);
    EXPECT_EQ(lines.filter("Bestand al aanwezig: ").join('\n'),
              "Bestand al aanwezig: wk0108aa.zip");
    EXPECT_EQ(lines.filter("Bestand ontvangen: ").join('\n'),
              "Bestand ontvangen: wk0109aa.zip\nBestand ontvangen: wk0110aa.zip");
    EXPECT_EQ(verbs().count("RETR"), 2);
    // No text/ folder: the files were found in the login folder.
    EXPECT_FALSE(owner.lines().contains("Text  Dir present"));
}

// The same archive asked for by its name and by a pattern in one cycle: the second request finds
// it received, so it is downloaded and unpacked once.
TEST_F(FtpChannel, AFileAskedForTwiceInACycleIsFetchedAndUnpackedOnce)
{
    const ProviderDataSet::Item item = ProviderDataSet::text(DataKind::ShortTexts, 1, kNow);
    putArchive("/text", "Wk0108aa.zip", {item});
    ASSERT_NO_FATAL_FAILURE(startServer());
    request("Wk0108aa.zip");
    request("wk????aa.*");
    request("WK0108AA.ZIP");
    ASSERT_NO_FATAL_FAILURE(runCycle());

    EXPECT_EQ(verbs().count("RETR"), 1);
    const QStringList lines = owner.lines(0);
    EXPECT_EQ(lines.filter("Bestand ontvangen: ").join('\n').toStdString(),
              "Bestand ontvangen: wk0108aa.zip");
    EXPECT_EQ(lines.filter("Bestand al aanwezig: ").size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Uitpakken: ").join('\n').toStdString(), "Uitpakken: wk0108aa.zip");
    EXPECT_EQ(lines.last().toStdString(), "Klaar met ophalen en verwerken");
    Inspect db(data());
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::ShortTexts)->sqlName()), item.rows);
}

// However many requests a folder serves, a cycle where nothing is missing lists it once, and the
// server's login folder once for all kinds whose folder it has not.
TEST_F(FtpChannel, EveryRemoteFolderIsListedOnceACycle)
{
    for (const char *name : {"Wk0108aa.zip", "Wl0106aa.zip"})
        putArchive("/text", name, {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    for (const char *name : {"Tk0106aa.zip", "Tm0106aa.zip", "Ob0106aa.zip"})
        putArchive("", name, {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    ASSERT_NO_FATAL_FAILURE(startServer({"--transfers"}));
    for (const char *name :
         {"Wk????aa.*", "Wl????aa.*", "Tk????aa.*", "Tm????aa.*", "Ob????aa.zip", "Wk0108aa.zip"})
        request(name);
    ASSERT_NO_FATAL_FAILURE(runCycle());

    // The login folder, text/.
    EXPECT_EQ(verbs().count("LIST"), 2) << commandLines().join('\n').toStdString();
    EXPECT_EQ(server.lines().filter(QRegularExpression("^LISTED ")).size(), 2);
    EXPECT_EQ(owner.lines(0).filter("Bestand ontvangen: ").size(), 5);
    EXPECT_EQ(owner.lines(0).filter("Bestand niet aanwezig: ").size(), 0);
    EXPECT_EQ(owner.lines().filter("Make Dir List ").size(), 6);
}

// The provider puts a file into text/ after the cycle listed that folder for an earlier request:
// the request for it lists the folder again and fetches it.
TEST_F(FtpChannel, AFileThatArrivesAfterItsFolderWasListedIsFetched)
{
    putArchive("/text", "Wk0108aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    // Made on the server, then kept beside it until it arrives.
    putArchive("/later", "Wl0108aa.zip", {ProviderDataSet::text(DataKind::LongTexts, 1, kNow)});
    const QString later = dir.filePath("Wl0108aa.zip");
    ASSERT_TRUE(QFile::rename(root() + "/later/Wl0108aa.zip", later));
    ASSERT_TRUE(QDir(root()).rmdir("later"));
    ASSERT_NO_FATAL_FAILURE(startServer({"--transfers", "--arrive-after-list", "/text=" + later}));
    request("Wk0108aa.zip");
    request("Wl0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());

    ASSERT_TRUE(server.waitForLine("ARRIVED Wl0108aa.zip"));
    const QStringList lines = owner.lines(0);
    EXPECT_TRUE(lines.contains("Bestand ontvangen: wl0108aa.zip"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Bestand niet aanwezig").join('\n').toStdString(), "");
    // The login folder, text/, and text/ once more for the file that came.
    EXPECT_EQ(verbs().count("LIST"), 3) << commandLines().join('\n').toStdString();
    EXPECT_EQ(verbs().count("RETR"), 2);
}

// A request that finds nothing in the cycle's listing of its folder, nor in a new one, is missing.
// The server is asked for the name first; the folder is listed anew once a cycle, not once for
// every missing request, as the provider may have put a file there since its first listing.
TEST_F(FtpChannel, ARequestFoundNowhereIsMissingAfterASecondListing)
{
    putArchive("/text", "Wk0108aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    ASSERT_NO_FATAL_FAILURE(startServer());
    request("Wk0108aa.zip");
    request("Wl0108aa.zip");
    request("Wl0109aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());

    EXPECT_EQ(owner.lines(0).filter("Bestand niet aanwezig: ").join('\n').toStdString(),
              "Bestand niet aanwezig: wl0108aa.zip\nBestand niet aanwezig: wl0109aa.zip");
    // The login folder and text/ for the cycle, and text/ once more for the first miss.
    EXPECT_EQ(commandLines().filter(QRegularExpression("^LIST$")).size(), 2 + 1)
        << commandLines().join('\n').toStdString();
    EXPECT_EQ(verbs().count("RETR"), 1);
}

enum class Peer { Pyftpdlib, Vsftpd };

// Requests on servers that answer LIST in their own ways: of a name (in another letter case,
// by path, with "total 0", refused with 450, 550 or 501), of a pattern, and of a folder (broken
// off with 426, refused, cut short). The server holds text/Wk0108aa.zip and Tk0106aa.zip in its
// login folder; other files reach a folder right after the folder's first listing. Whatever
// the answers, a file a folder's listing shows is fetched in the cycle, each once, no folder is
// listed more than twice, and a folder that cannot be listed breaks the cycle off as a failure.
struct AnswerCase
{
    const char *label;
    Peer peer;
    QStringList serverOptions;
    // "FOLDER=Name": Name reaches FOLDER right after the folder's first listing.
    QStringList arrivals;
    QStringList requests;
    QStringList received;
    QStringList missing;
    // LIST without an argument, of any folder.
    int folderListings;
    QStringList nameListings;
    // How the whole text of the one failure told begins; none when empty.
    const char *failure = "";
    bool brokenOff = false;
    // The status bar's words for it.
    const char *words = "";
};

void PrintTo(const AnswerCase &c, std::ostream *os)
{
    *os << c.label;
}

class ServerAnswers : public FtpChannel, public testing::WithParamInterface<AnswerCase>
{
};

const QStringList kMisses{"Wk0108aa.zip", "Wl0108aa.zip", "Wl????ab.*", "Wl0109aa.zip",
                          "Tk0112aa.zip"};
const QStringList kMissing{"wl0108aa.zip", "wl????ab.*", "wl0109aa.zip", "tk0112aa.zip"};
const QStringList kNameListingsOfMisses{"LIST Wl0108aa.zip", "LIST Wl????ab.*", "LIST Wl0109aa.zip",
                                        "LIST Tk0112aa.zip"};
const QStringList kArrives{"/text=Wl0108aa.zip"};
const QStringList kArrival{"Wk0108aa.zip", "Wl0108aa.zip", "Wl0109aa.zip"};
const QStringList kBothReceived{"wk0108aa.zip", "wl0108aa.zip"};
// A miss in the login folder before the file that arrives in text/.
const QStringList kMissThenArrival{"Wk0108aa.zip", "Tk0199aa.zip", "Wl0108aa.zip"};
const QStringList kMissThenArrivalNames{"LIST Tk0199aa.zip", "LIST Wl0108aa.zip"};
// text/ before a file of the login folder.
const QStringList kTextThenLogin{"Wk0108aa.zip", "Tk0106aa.zip"};
const QStringList kTextThenLoginReceived{"wk0108aa.zip", "tk0106aa.zip"};
// A file of the login folder, then those of text/.
const QStringList kLoginThenText{"Tk0106aa.zip", "Wk0108aa.zip", "Wl0108aa.zip", "Wl0109aa.zip"};

const AnswerCase kAnswers[] = {
    // Every miss: a LIST of its name, and its folder listed once more a cycle.
    {"PyftpdlibMisses",
     Peer::Pyftpdlib,
     {},
     {},
     kMisses,
     {"wk0108aa.zip"},
     kMissing,
     4,
     kNameListingsOfMisses},
    {"VsftpdMisses",
     Peer::Vsftpd,
     {},
     {},
     kMisses,
     {"wk0108aa.zip"},
     kMissing,
     4,
     kNameListingsOfMisses},
    // The folder for any name: that answer is text/'s further listing, and no name is asked for
    // again; the login folder is listed once more for its own miss.
    {"FolderForAnyNameMisses",
     Peer::Pyftpdlib,
     {"--list-names", "folder"},
     {},
     kMisses,
     {"wk0108aa.zip"},
     kMissing,
     3,
     {"LIST Wl0108aa.zip"}},
    {"PyftpdlibArrival",
     Peer::Pyftpdlib,
     {},
     kArrives,
     kArrival,
     kBothReceived,
     {"wl0109aa.zip"},
     3,
     {"LIST Wl0108aa.zip", "LIST Wl0109aa.zip"}},
    {"VsftpdArrival",
     Peer::Vsftpd,
     {},
     kArrives,
     kArrival,
     kBothReceived,
     {"wl0109aa.zip"},
     3,
     {"LIST Wl0108aa.zip", "LIST Wl0109aa.zip"}},
    {"FolderForAnyNameArrival",
     Peer::Pyftpdlib,
     {"--list-names", "folder"},
     kArrives,
     kArrival,
     kBothReceived,
     {"wl0109aa.zip"},
     2,
     {"LIST Wl0108aa.zip"}},
    // The server holds the name in another case than the job's: 550, or an empty listing.
    {"PyftpdlibOtherCase",
     Peer::Pyftpdlib,
     {},
     {"/text=wl0108aa.zip"},
     {"Wk0108aa.zip", "Wl0108aa.zip"},
     kBothReceived,
     {},
     3,
     {"LIST Wl0108aa.zip"}},
    {"VsftpdOtherCase",
     Peer::Vsftpd,
     {},
     {"/text=wl0108aa.zip"},
     {"Wk0108aa.zip", "Wl0108aa.zip"},
     kBothReceived,
     {},
     3,
     {"LIST Wl0108aa.zip"}},
    // A refusal of every name: a miss in the login folder proves nothing of text/.
    {"Names550",
     Peer::Pyftpdlib,
     {"--list-names", "refuse"},
     kArrives,
     kMissThenArrival,
     kBothReceived,
     {"tk0199aa.zip"},
     4,
     kMissThenArrivalNames},
    {"Names450",
     Peer::Pyftpdlib,
     {"--list-names", "refuse-450"},
     kArrives,
     kMissThenArrival,
     kBothReceived,
     {"tk0199aa.zip"},
     4,
     kMissThenArrivalNames},
    // A LIST that takes no argument: no failure, and no name is asked for again.
    {"Names501",
     Peer::Pyftpdlib,
     {"--list-names", "refuse-501"},
     kArrives,
     {"Wk0108aa.zip", "Wl0108aa.zip", "Wl0109aa.zip", "Tk0199aa.zip"},
     kBothReceived,
     {"wl0109aa.zip", "tk0199aa.zip"},
     4,
     {"LIST Wl0108aa.zip"}},
    // A name answered once does not make a 450 "file busy" a miss.
    {"BusyAfterAnAnswer",
     Peer::Pyftpdlib,
     {"--busy-name", "Wl0108aa.zip"},
     {"/=Tm0112aa.zip", "/text=Wl0108aa.zip"},
     {"Wk0108aa.zip", "Tm0112aa.zip", "Wl0108aa.zip"},
     {"wk0108aa.zip", "tm0112aa.zip", "wl0108aa.zip"},
     {},
     3,
     {"LIST Tm0112aa.zip", "LIST Wl0108aa.zip"}},
    {"PathAnswer",
     Peer::Pyftpdlib,
     {"--list-names", "path"},
     kArrives,
     {"Wk0108aa.zip", "Wl0108aa.zip"},
     kBothReceived,
     {},
     3,
     {"LIST Wl0108aa.zip"}},
    {"RootedPathAnswer",
     Peer::Pyftpdlib,
     {"--list-names", "rooted-path"},
     kArrives,
     {"Wk0108aa.zip", "Wl0108aa.zip"},
     kBothReceived,
     {},
     3,
     {"LIST Wl0108aa.zip"}},
    {"TotalZeroAnswer",
     Peer::Pyftpdlib,
     {"--list-names", "total-0"},
     kArrives,
     {"Wk0108aa.zip", "Wl0108aa.zip"},
     kBothReceived,
     {},
     3,
     {"LIST Wl0108aa.zip"}},
    // Patterns refused while names are answered (pyftpdlib expands no pattern: 550).
    {"Patterns550",
     Peer::Pyftpdlib,
     {},
     kArrives,
     {"Wk0108aa.zip", "Wl????aa.*", "Tk0199aa.zip"},
     kBothReceived,
     {"tk0199aa.zip"},
     4,
     {"LIST Wl????aa.*", "LIST Tk0199aa.zip"}},
    {"Patterns450",
     Peer::Pyftpdlib,
     {"--list-patterns", "refuse-450"},
     kArrives,
     {"Wk0108aa.zip", "Wl????aa.*", "Tk0199aa.zip"},
     kBothReceived,
     {"tk0199aa.zip"},
     4,
     {"LIST Wl????aa.*", "LIST Tk0199aa.zip"}},
    {"Patterns501",
     Peer::Pyftpdlib,
     {"--list-patterns", "refuse-501"},
     kArrives,
     {"Wk0108aa.zip", "Wl????aa.*", "Wl????ab.*", "Tk0199aa.zip"},
     kBothReceived,
     {"wl????ab.*", "tk0199aa.zip"},
     4,
     {"LIST Wl????aa.*", "LIST Tk0199aa.zip"}},
    // A folder's listing broken off once is listed again for the same request.
    {"LoginFolderBrokenOnce",
     Peer::Pyftpdlib,
     {"--break-list", "/=1"},
     {},
     kTextThenLogin,
     kTextThenLoginReceived,
     {},
     3,
     {}},
    {"FolderBrokenOnce",
     Peer::Pyftpdlib,
     {"--break-list", "/text=1"},
     {},
     kTextThenLogin,
     kTextThenLoginReceived,
     {},
     3,
     {}},
    {"FolderCutShortOnce",
     Peer::Pyftpdlib,
     {"--cut-list", "/text=1"},
     {},
     kTextThenLogin,
     kTextThenLoginReceived,
     {},
     3,
     {}},
    // Twice: the cycle is broken off, told as a failure of that LIST.
    {"LoginFolderBrokenAlways",
     Peer::Pyftpdlib,
     {"--break-list", "/"},
     {},
     kTextThenLogin,
     {},
     {},
     2,
     {},
     "LIST /: 426 ",
     true,
     "map / niet te lezen"},
    {"FolderBrokenAlways",
     Peer::Pyftpdlib,
     {"--break-list", "/text"},
     {},
     kLoginThenText,
     {"tk0106aa.zip"},
     {},
     3,
     {},
     "LIST /text/: 426 ",
     true,
     "map text/ niet te lezen"},
    {"FolderRefusedAlways",
     Peer::Pyftpdlib,
     {"--refuse-list", "/text"},
     {},
     kLoginThenText,
     {"tk0106aa.zip"},
     {},
     3,
     {},
     "LIST /text/: 550 ",
     true,
     "map text/ niet te lezen"},
    // A folder the login folder does not hold is not there: its requests are missing.
    {"FolderNotThere",
     Peer::Pyftpdlib,
     {},
     {},
     {"Tk0106aa.zip", "R1102300.zip", "R1102315.zip"},
     {"tk0106aa.zip"},
     {"r1102300.zip", "r1102315.zip"},
     1,
     {},
     "CWD /radarnl",
     false,
     "map radarnl/ niet aanwezig"},
};

// The folder of each LIST without an argument, from the CWD before it.
std::map<QString, int> folderListingsOf(const QStringList &commands)
{
    std::map<QString, int> out;
    QString folder = "/";
    for (const QString &command : commands) {
        if (command.startsWith("CWD "))
            folder = command.mid(4);
        else if (command == "LIST")
            ++out[folder];
    }
    return out;
}

TEST_P(ServerAnswers, FetchEveryFileAFolderShowsOnceWithinTwoListingsOfIt)
{
    const AnswerCase &c = GetParam();
    putArchive("/text", "Wk0108aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    putArchive("", "Tk0106aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    QStringList options = c.serverOptions;
    for (const QString &arrival : c.arrivals) {
        const QString folder = arrival.section('=', 0, 0), name = arrival.section('=', 1);
        // Made on the server, then kept beside it until it arrives.
        putArchive("/later", name, {ProviderDataSet::text(DataKind::LongTexts, 1, kNow)});
        ASSERT_TRUE(QFile::rename(root() + "/later/" + name, dir.filePath(name)));
        ASSERT_TRUE(QDir(root()).rmdir("later"));
        options << "--arrive-after-list" << folder + "=" + dir.filePath(name);
    }
    if (c.peer == Peer::Vsftpd)
        ASSERT_NO_FATAL_FAILURE(startVsftpd(options));
    else
        ASSERT_NO_FATAL_FAILURE(startServer(options));
    for (const QString &name : c.requests)
        request(name);
    ASSERT_NO_FATAL_FAILURE(runCycle());

    const QStringList lines = owner.lines(0);
    QStringList received, missing;
    for (const QString &line : lines) {
        if (line.startsWith("Bestand ontvangen: "))
            received << line.mid(19);
        else if (line.startsWith("Bestand niet aanwezig: "))
            missing << line.mid(23);
    }
    EXPECT_EQ(received, c.received) << lines.join('\n').toStdString();
    EXPECT_EQ(missing, c.missing) << lines.join('\n').toStdString();
    EXPECT_EQ(verbs().count("RETR"), c.received.size());
    const QStringList commands = commandLines();
    EXPECT_EQ(commands.filter(QRegularExpression("^LIST$")).size(), c.folderListings)
        << commands.join('\n').toStdString();
    EXPECT_EQ(commands.filter(QRegularExpression("^LIST .")), c.nameListings)
        << commands.join('\n').toStdString();
    for (const auto &[folder, listings] : folderListingsOf(commands))
        EXPECT_LE(listings, 2) << folder.toStdString();

    QStringList failures;
    FetchStatus status;
    QString shown;
    for (const RecordingOwner::Posted &p : owner.posted) {
        if (p.msg == WM_COMM_FAILED) {
            failures << p.text;
            status.Failed(FetchFailure(p.wParam), p.text);
        } else if (p.msg == WM_COMM_BROKEN_OFF) {
            status.BrokenOff(p.wParam);
        } else if (p.msg == WM_COMM_LOG && p.wParam == 0) {
            shown = status.Shown(p.text);
        }
    }
    if (*c.failure) {
        ASSERT_EQ(failures.size(), 1) << failures.join('\n').toStdString();
        EXPECT_EQ(failures[0].toStdString(), c.words);
        const QStringList faults = lines.filter("Fout");
        ASSERT_EQ(faults.size(), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(faults[0].startsWith(QString("Fout : ") + c.failure))
            << faults[0].toStdString();
    } else {
        EXPECT_EQ(failures.join('\n').toStdString(), "");
        EXPECT_EQ(lines.filter("Fout").join('\n').toStdString(), "");
    }
    EXPECT_EQ(owner.countOf(WM_COMM_BROKEN_OFF, int(c.received.size())), c.brokenOff ? 1 : 0);
    // The status bar's last word: a cycle broken off is never "done".
    if (c.brokenOff)
        EXPECT_TRUE(shown.startsWith("Ophalen mislukt: ")) << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerAnswers, testing::ValuesIn(kAnswers),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FtpChannel, TheConnectionIsLoggedInTheSystemsLongTimeFormat)
{
    // A system whose long time differs from "hh:nn:ss" in every way it can.
    const testsupport::ScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_NO_FATAL_FAILURE(startServer());
    channel->SetClock([] { return kNow; });
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_EQ(owner.lines(0).filter("Verbinding met Corvell om ").join('\n').toStdString(),
              "Verbinding met Corvell om 12:00:00 PM CET");
}

// A provider's server tree: each archive in its kind's remote folder.
void writeProviderTree(const QString &root, const QList<ProviderDataSet::Archive> &archives,
                       const QDateTime &when)
{
    const RemoteFolderFlags all{true, true, true, true};
    for (const ProviderDataSet::Archive &archive : archives) {
        const QString folder =
            root + "/" + CommDataKinds::FolderOf(CommDataKinds::Classify(archive.name), all).folder;
        ASSERT_TRUE(QDir().mkpath(folder));
        QString error;
        ProviderDataSet::writeArchives({archive}, folder, &error);
        ASSERT_EQ(error, "");
        QFile file(folder + "/" + archive.name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
}

TEST_F(FtpChannel, AWholeFetchImportsEveryRowAndASecondFetchNothing)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNow;
    shape.regions = {1, 2};
    shape.ensembleMembers = 4;
    const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(shape);
    QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600);
    when.setTime(QTime(when.time().hour(), when.time().minute()));
    ASSERT_NO_FATAL_FAILURE(writeProviderTree(root(), archives, when));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("common")));
    TNbDbShareMod share(dir.filePath("common"), dir.path(), "NimbdShare");
    ASSERT_NO_FATAL_FAILURE(startServer());
    channel->SetShareModule(&share);
    const auto requestAll = [&] {
        for (const ProviderDataSet::Archive &archive : archives)
            request(archive.name);
    };
    requestAll();
    ASSERT_NO_FATAL_FAILURE(runCycle(180000));

    const QStringList lines = owner.lines(0);
    EXPECT_EQ(lines.filter("Bestand ontvangen: ").size(), archives.size());
    EXPECT_EQ(lines.filter("Fout").join('\n'), "");
    const std::map<QString, int> expected = rowsByTable(*module, archives);
    Inspect db(data());
    for (const auto &[table, rows] : expected)
        EXPECT_EQ(db.count(table), rows) << table.toStdString();
    Inspect shared(dir.filePath("common"));
    EXPECT_EQ(shared.count("EpsInfo"), 2 * shape.stationsPerRegion + 4 + 1);
    QStringList archiveNames;
    for (const ProviderDataSet::Archive &archive : archives)
        archiveNames << archive.name.toLower();
    archiveNames.sort();
    EXPECT_EQ(filesIn(work()).filter(QRegularExpression("\\.(zip|part)$")), archiveNames);

    const qsizetype retrieved = verbs().count("RETR");
    requestAll();
    ASSERT_NO_FATAL_FAILURE(runCycle(180000));
    EXPECT_EQ(verbs().count("RETR"), retrieved);
    EXPECT_EQ(owner.lines(0).filter("Bestand al aanwezig: ").size(), archives.size());
    EXPECT_EQ(owner.lines(0).last(), "Geen bestanden opgehaald");
    Inspect again(data());
    for (const auto &[table, rows] : expected)
        EXPECT_EQ(again.count(table), rows) << table.toStdString();
}

namespace {

// What a kill of TRV leaves once a cycle's downloads are done and before its import: the work
// folder as it is when the unpacking opens its first file (the downloads' renames are counted),
// copied with its times. Then the provider rewrites every archive unchanged, so that the server
// lists each in the minute of its copy's time.
class KillAfterDownloads
{
public:
    // serverPaths: each archive's file on the server, by its local name.
    KillAfterDownloads(const QString &work, const QList<QString> &kept,
                       const std::map<QString, QString> &serverPaths)
    {
        s_work = work;
        s_kept = kept;
        s_serverPaths = serverPaths;
        s_renames = 0;
        s_taken = false;
        faults::installErrorHook(&hook);
    }
    ~KillAfterDownloads() { faults::installErrorHook(nullptr); }
    KillAfterDownloads(const KillAfterDownloads &) = delete;
    KillAfterDownloads &operator=(const KillAfterDownloads &) = delete;

    bool taken() const { return s_taken; }

private:
    static int hook(faults::FaultKind kind)
    {
        if (kind == faults::FaultKind::Rename)
            ++s_renames;
        if (kind != faults::FaultKind::Open || s_taken || s_renames < int(s_serverPaths.size()))
            return 0;
        s_taken = true;
        const QDir work(s_work);
        for (const QString &name : work.entryList(QDir::Files | QDir::Hidden)) {
            const QDateTime time = QFileInfo(work.filePath(name)).lastModified();
            for (const QString &kept : std::as_const(s_kept)) {
                if (!QDir().mkpath(kept) || !QFile::copy(work.filePath(name), kept + "/" + name)) {
                    s_taken = false;
                    continue;
                }
                QFile copy(kept + "/" + name);
                if (!copy.open(QIODevice::ReadWrite) ||
                    !copy.setFileTime(time, QFileDevice::FileModificationTime))
                    s_taken = false;
            }
            // The server lists its times as TRV reads them, as local time.
            const auto server = s_serverPaths.find(name);
            if (server == s_serverPaths.end())
                continue;
            const QDateTime local = time.toLocalTime();
            QFile file(server->second);
            if (!file.open(QIODevice::ReadWrite) ||
                !file.setFileTime(QDateTime(local.date(),
                                            QTime(local.time().hour(), local.time().minute()),
                                            Qt::UTC),
                                  QFileDevice::FileModificationTime))
                s_taken = false;
        }
        return 0;
    }
    static inline QString s_work;
    static inline QList<QString> s_kept;
    static inline std::map<QString, QString> s_serverPaths;
    static inline int s_renames = 0;
    static inline bool s_taken = false;
};

// The files of a folder tree, by their paths below it, but the database's.
QStringList treeFiles(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().startsWith(db::Database::kFileName))
            out << path.mid(folder.size());
    }
    out.sort();
    return out;
}

} // namespace

// TRV ended after a cycle's downloads and before their import, while the server lists every
// archive in the minute of its copy's time: the next fetch imports every archive, as a fetch
// that was not cut off did. A cut after the import but before the copies got their listing's
// times (the other order) costs a second download and import of each, which leaves the same
// rows and files.
TEST_F(FtpChannel, AFetchKilledBeforeItsImportIsImportedWholeByTheNext)
{
    ProviderDataSet::Shape shape;
    shape.issueTime = kNow;
    shape.stationsPerRegion = 2;
    shape.nationalStations = 3;
    shape.shortSteps = 6;
    shape.midSteps = 4;
    shape.longSteps = 4;
    shape.radarPictures = 2;
    shape.forecastRadarPictures = 2;
    shape.ensembleMembers = 2;
    shape.ensembleElements = {7, 14};
    const QList<ProviderDataSet::Archive> archives = ProviderDataSet::fetch(shape);
    QDateTime when = QDateTime::currentDateTimeUtc().addSecs(-3600);
    when.setTime(QTime(when.time().hour(), when.time().minute()));
    ASSERT_NO_FATAL_FAILURE(writeProviderTree(root(), archives, when));
    const RemoteFolderFlags all{true, true, true, true};
    std::map<QString, QString> serverPaths;
    for (const ProviderDataSet::Archive &archive : archives) {
        serverPaths[archive.name.toLower()] =
            root() + "/" +
            CommDataKinds::FolderOf(CommDataKinds::Classify(archive.name), all).folder + "/" +
            archive.name;
    }
    const QString beforeImport = dir.filePath("killed/before-import");
    const QString beforeMarks = dir.filePath("killed/before-marks");
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto requestAll = [&] {
        for (const ProviderDataSet::Archive &archive : archives)
            request(archive.name);
    };
    const std::map<QString, int> expected = rowsByTable(*module, archives);
    const auto expectEveryRow = [&](const QString &folder) {
        Inspect db(folder);
        for (const auto &[table, rows] : expected)
            EXPECT_EQ(db.count(table), rows) << table.toStdString();
    };

    // The fetch that is not cut off, and what a kill would have left of it.
    requestAll();
    {
        KillAfterDownloads kill(work(), {beforeImport, beforeMarks}, serverPaths);
        ASSERT_NO_FATAL_FAILURE(runCycle(180000));
        ASSERT_TRUE(kill.taken());
    }
    ASSERT_EQ(owner.lines(0).filter("Fout").join('\n').toStdString(), "");
    // Each snapshot holds every archive the cycle downloaded.
    QStringList downloaded;
    for (const auto &[name, path] : serverPaths)
        downloaded << name;
    downloaded.sort();
    for (const QString &kept : {beforeImport, beforeMarks}) {
        QStringList held = QDir(kept).entryList(QDir::Files | QDir::Hidden);
        held.sort();
        ASSERT_EQ(held.join(' ').toStdString(), downloaded.join(' ').toStdString())
            << kept.toStdString();
    }
    expectEveryRow(data());
    const QStringList undisturbed = treeFiles(data());
    channel->Stop();

    const auto nextFetch = [&](TNimbarDbModule &target, const QString &work) {
        owner.posted.clear();
        channel = std::make_unique<TFtpCommThread>(&owner, &target);
        channel->SetDebugLevel(50);
        channel->SetWorkFolder(work);
        channel->SetLogin("boer", canary::kFtpPassword,
                          QStringLiteral("127.0.0.1:%1").arg(server.port()));
        channel->SetPassive(true);
        // Before target goes.
        const auto stop = qScopeGuard([this] {
            channel->Stop();
            channel.reset();
        });
        requestAll();
        const qsizetype retrieved = verbs().count("RETR");
        ASSERT_NO_FATAL_FAILURE(runCycle(180000));
        const QStringList lines = owner.lines(0);
        EXPECT_EQ(lines.filter("Bestand al aanwezig: ").join('\n').toStdString(), "");
        EXPECT_EQ(verbs().count("RETR") - retrieved, archives.size());
        EXPECT_EQ(lines.filter("Fout").join('\n').toStdString(), "");
        EXPECT_EQ(lines.last().toStdString(), "Klaar met ophalen en verwerken");
    };

    // Killed before the import: nothing of the fetch reached the database.
    const QString fresh = dir.filePath("data-after-kill");
    ASSERT_TRUE(QDir().mkpath(fresh));
    TNimbarDbModule killed(fresh, dir.path(), "NimbdKilled");
    ASSERT_TRUE(killed.CreateDatabase(fresh).ok());
    killed.OpenDatabase(fresh, "NimbdKilled");
    killed.SetSysInfo(&sysInfo);
    ASSERT_NO_FATAL_FAILURE(nextFetch(killed, beforeImport));
    expectEveryRow(fresh);
    EXPECT_EQ(treeFiles(fresh), undisturbed);

    // Killed after the import: its rows are there, the copies without the listing's times.
    ASSERT_NO_FATAL_FAILURE(nextFetch(*module, beforeMarks));
    expectEveryRow(data());
    EXPECT_EQ(treeFiles(data()), undisturbed);
}

namespace {

class DownloadRefused
    : public FtpChannel,
      public testing::WithParamInterface<std::tuple<fulldisk::Call, fulldisk::Refusal>>
{
};

} // namespace

// Whichever call of a download the disk refuses: the user's log says so and names the file, no
// file has the final name, and the next cycle fetches it and imports it.
TEST_P(DownloadRefused, IsLoggedLeavesNoFileAndTheNextCycleFetchesIt)
{
    const auto &[call, refusal] = GetParam();
    const ProviderDataSet::Item text = ProviderDataSet::text(DataKind::ShortTexts, 1, kNow);
    const QDateTime listed = putArchive("/text", "Wk0108aa.zip", {text});
    ASSERT_NO_FATAL_FAILURE(startServer());
    WorkFolderWatch watch(work());
    request("Wk0108aa.zip");
    {
        fulldisk::RefuseCall refuse(call.kind, refusal.error);
        ASSERT_NO_FATAL_FAILURE(runCycle());
        EXPECT_EQ(refuse.refused(), 1);
    }
    const QStringList lines = owner.lines(0);
    const QString reason = QString::fromLocal8Bit(std::strerror(refusal.error));
    EXPECT_EQ(lines
                  .filter(QRegularExpression("^Fout : " + QRegularExpression::escape(reason) +
                                             ": .*/\\.wk0108aa\\.zip\\.part$"))
                  .size(),
              1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Fout bij het ontvangen van bestand: wk0108aa.zip"));
    EXPECT_FALSE(lines.contains("Bestand ontvangen: wk0108aa.zip"));
    EXPECT_EQ(lines.last(), "Geen bestanden opgehaald");
    EXPECT_EQ(watch.events().movedIn, QStringList());
    EXPECT_EQ(filesIn(work()), QStringList());

    owner.posted.clear();
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_TRUE(owner.lines(0).contains("Bestand ontvangen: wk0108aa.zip"));
    EXPECT_EQ(owner.lines(0).last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(QFileInfo(work() + "/wk0108aa.zip").lastModified(),
              QDateTime(listed.date(), listed.time(), Qt::LocalTime));
    Inspect db(data());
    EXPECT_EQ(db.count(module->TableOfKind(DataKind::ShortTexts)->sqlName()), text.rows);
}

INSTANTIATE_TEST_SUITE_P(Calls, DownloadRefused,
                         testing::Combine(testing::ValuesIn(fulldisk::kWriteCalls),
                                          testing::ValuesIn(fulldisk::kRefusals)),
                         fulldisk::CaseName());

TEST_F(FtpChannel, AnHourStepSearchesTheLatestSlotThenTheOneBefore)
{
    putArchive("", "Tk1006aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    ASSERT_NO_FATAL_FAILURE(startServer());
    // 10 March 13:30: the latest six-hour slot is 12:00, the one before 06:00.
    channel->SetClock([] { return *EncodeDateTime(2024, 3, 10, 13, 30, 0, 0); });
    request("Tkdduuaa.zip", 6, 2);
    ASSERT_NO_FATAL_FAILURE(runCycle());
    const QStringList lines = owner.lines();
    EXPECT_EQ(lines.filter("Make Dir List ").join('\n'),
              "Make Dir List tk1012aa.zip\nMake Dir List tk1006aa.zip");
    EXPECT_TRUE(lines.contains("Bestand ontvangen: tk1006aa.zip"));
    EXPECT_FALSE(lines.contains("Bestand niet aanwezig: tkdduuaa.zip"));
}

TEST_F(FtpChannel, ARequestFoundNowhereIsReportedMissing)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_TRUE(owner.lines(0).contains("Bestand niet aanwezig: wk0108aa.zip"));
    EXPECT_EQ(verbs().count("RETR"), 0);
}

TEST_F(FtpChannel, ALoginFolderBecomesTheRoot)
{
    putArchive("/data", "Wk0108aa.zip", {ProviderDataSet::text(DataKind::ShortTexts, 1, kNow)});
    ASSERT_NO_FATAL_FAILURE(startServer({"--login-folder", "/data"}));
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_TRUE(owner.lines(0).contains("Bestand ontvangen: wk0108aa.zip"));
    EXPECT_TRUE(commandLines().contains("CWD /data") ||
                commandLines().filter(QRegularExpression("^CWD /data/?$")).size() > 0)
        << commandLines().join('|').toStdString();
}

// The database damaged where the hourly observations go, as a bad block leaves it: the first
// cycle fetches both archives, imports the text, tells the damage once and ends on what came
// and why its processing failed. While the database stays damaged the observations' archive
// waits in the work folder, also for a channel made anew, and is not fetched again; the cycle
// after FixTRVdb has made a new database imports both into it from there, without fetching.
TEST_F(FtpChannel, AnArchiveTheDamagedDatabaseRefusedWaitsForTheNewDatabase)
{
    const ProviderDataSet::Item text = ProviderDataSet::text(DataKind::ShortTexts, 1, kNow);
    const ProviderDataSet::Item observations = ProviderDataSet::stationData(
        DataKind::ObsRo, "1012aa", kNow, StationDataWriter::series({6260}, kNow, 1, 1));
    const QDateTime servedText = putArchive("/text", "Wk1012aa.zip", {text});
    const QDateTime served = putArchive("/obs", "Ob1012aa.zip", {observations});
    // As the listing shows them, read as local time.
    const QDateTime listed(served.date(), served.time(), Qt::LocalTime);
    const QDateTime listedText(servedText.date(), servedText.time(), Qt::LocalTime);
    module->NimbarDatabase.disconnect();
    const QString file = QFileInfo(db::Database::filePath(data())).absoluteFilePath();
    QString error;
    ASSERT_TRUE(damageddb::spoilStationTable(file, "ObsRo", 1500, kNow, &error))
        << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto cycle = [&] {
        owner.posted.clear();
        request("Wk1012aa.zip");
        request("Ob1012aa.zip");
        runCycle();
    };
    const QString damaged = "Fout|" + LastErrorMessage(TNimbarDbModule::kDamagedText, file);
    const QString copy = work() + "/ob1012aa.zip";

    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(verbs().count("RETR"), 2);
    EXPECT_EQ(boxes.boxes(), QStringList{damaged});
    EXPECT_EQ(owner.lines(0).last(),
              "2 bestanden opgehaald; verwerken mislukt: database beschadigd, start FixTRVdb");
    EXPECT_EQ(Inspect(data()).count("TextSrt"), text.rows);
    EXPECT_FALSE(IndexDispatch::HasTimeOf(QFileInfo(copy).lastModified(), listed));

    channel->Stop();
    makeChannel(QStringLiteral("127.0.0.1:%1").arg(server.port()));
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(verbs().count("RETR"), 2) << commandLines().join('\n').toStdString();
    EXPECT_TRUE(owner.lines(0).contains("Bestand al aanwezig: ob1012aa.zip"));
    EXPECT_EQ(boxes.boxes(), QStringList{damaged});

    {
        TNimbarDbModule fixer(" ", dir.path(), "NimbdAkt");
        ASSERT_TRUE(MakeEmptyDatabase(fixer, data() + "/", dir.path()).ok());
    }
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(verbs().count("RETR"), 2) << commandLines().join('\n').toStdString();
    EXPECT_EQ(owner.lines(0).filter("Fout").join('\n').toStdString(), "");
    EXPECT_EQ(owner.lines(0).last(), "Klaar met ophalen en verwerken");
    EXPECT_EQ(Inspect(data()).count("ObsRo"), observations.rows);
    EXPECT_EQ(Inspect(data()).count("TextSrt"), text.rows);
    EXPECT_EQ(boxes.boxes(), QStringList{damaged});
    EXPECT_TRUE(IndexDispatch::HasTimeOf(QFileInfo(copy).lastModified(), listed));
    EXPECT_TRUE(
        IndexDispatch::HasTimeOf(QFileInfo(work() + "/wk1012aa.zip").lastModified(), listedText));

    // Taken: the next cycle imports nothing.
    ASSERT_NO_FATAL_FAILURE(cycle());
    EXPECT_EQ(verbs().count("RETR"), 2);
    EXPECT_EQ(owner.lines(0).last(), "Geen bestanden opgehaald");
}

TEST_F(FtpChannel, AnEmptyQueueConnectsToNothingAndStillImports)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_EQ(verbs(), QStringList());
    EXPECT_TRUE(owner.lines(0).contains("Geen bestanden opgehaald"));
    EXPECT_EQ(owner.countOf(WM_COMM_BUSY, kCommCycle), 1);
}

struct ServerCase
{
    const char *label;
    const char *value;
    const char *line; // empty: a connection is tried
};

class ServerSetting : public testing::TestWithParam<ServerCase>
{
};

const ServerCase kServers[] = {
    {"Empty", "", "Fout : FTP-server niet ingesteld"},
    {"Blank", "  ", "Fout : FTP-server niet ingesteld"},
    {"PortZero", "host:0", "Fout : ongeldige FTP-server: host:0"},
    {"PortTooLarge", "host:65536", "Fout : ongeldige FTP-server: host:65536"},
    {"PortNotANumber", "host:ftp", "Fout : ongeldige FTP-server: host:ftp"},
    {"NoHost", ":21", "Fout : ongeldige FTP-server: :21"},
    {"UrlNotAHost", "ftp://host/x", "Fout : ongeldige FTP-server: ftp://host/x"},
    {"HostOnly", "kdxserver.example", ""},
    {"HostAndPort", "127.0.0.1:2121", ""},
};

TEST_P(ServerSetting, IsReadOrRefused)
{
    const ServerCase &c = GetParam();
    const FtpServerAddress address = FtpServerAddress::Parse(c.value);
    EXPECT_EQ(address.error, QString(c.line));
    if (QString(c.line).isEmpty()) {
        EXPECT_EQ(address.port, QString(c.value).contains(':') ? 2121 : 21);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ServerSetting, testing::ValuesIn(kServers),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FtpChannel, AnUnusableServerSettingMakesNoConnection)
{
    makeChannel("host:99999");
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_TRUE(owner.lines(0).contains("Fout : ongeldige FTP-server: host:99999"));
    EXPECT_EQ(owner.countOf(WM_COMM_STATE, kCommConnected), 0);
}

// What a misbehaving server gets: the lines of the log, and what is left in the work folder.
struct FaultCase
{
    const char *label;
    const char *scenario;
    const char *request;
    QStringList lines;
    QStringList files;
    const char *serverSays;
    // Log-ins the server sees: a refused one is not tried again.
    int logins = 1;
};

void PrintTo(const FaultCase &c, std::ostream *os)
{
    *os << c.scenario;
}

class FaultyServer : public FtpChannel, public testing::WithParamInterface<FaultCase>
{
};

const QString kFailed = "Fout bij het ontvangen van bestand: data.bin";

const FaultCase kFaults[] = {
    {"Greeting421", "greeting-421", "data.bin", {"Connecting...."}, {}, ""},
    {"PasvDecoy",
     "pasv-decoy",
     "data.bin",
     {"Bestand ontvangen: data.bin"},
     {"data.bin"},
     "DECOY UNTOUCHED"},
    {"Retr425", "retr-425", "data.bin", {kFailed}, {}, ""},
    {"HalfThen426", "half-then-426", "data.bin", {kFailed}, {}, ""},
    {"HalfThen226",
     "half-then-226",
     "data.bin",
     {"Fout : data.bin: 5120 van de 10240 bytes van de lijst ontvangen", kFailed},
     {},
     ""},
    {"SlowButSteady",
     "slow-but-steady",
     "data.bin",
     {"Bestand ontvangen: data.bin"},
     {"data.bin"},
     ""},
    {"HostileNames",
     "hostile-names",
     "*",
     {"Naam overgeslagen: ../x", "Naam overgeslagen: up\\..\\y", "Naam overgeslagen: a/b",
      "Fout bij het ontvangen van bestand: ok.bin"},
     {},
     "",
     // ok.bin is listed with 100 bytes and sent with 10240: cut off, then a new log-in.
     2},
    {"CaseTwins",
     "listing-case-twins",
     "data.bin",
     {"Dubbele naam overgeslagen: data.BIN", "Bestand ontvangen: data.bin"},
     {"data.bin"},
     "CMD RETR Data.bin"},
    // A size that is no number: the file is what the transfer gives.
    {"UnreadableSize",
     "listing-bad-size",
     "*.bin",
     {"Bestand ontvangen: data.bin", "Bestand ontvangen: bad.bin"},
     {"data.bin", "bad.bin"},
     "CMD RETR bad.bin"},
    {"Pass530", "pass-530", "data.bin", {"Connecting...."}, {}, ""},
};

TEST_P(FaultyServer, LogsTheFaultAndKeepsNoIncompleteFile)
{
    const FaultCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startFaults(c.scenario));
    WorkFolderWatch watch(work());
    request(c.request);
    ASSERT_NO_FATAL_FAILURE(runCycle());
    const QStringList lines = owner.lines();
    for (const QString &line : c.lines)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n"
                                          << lines.join('\n').toStdString();
    // Final names come only by renaming a complete download; the import then clears them.
    const WorkFolderEvents events = watch.events();
    EXPECT_EQ(events.movedIn, c.files) << lines.join(QChar(10)).toStdString();
    EXPECT_EQ(events.createdVisible, QStringList());
    // The import leaves only archives; nothing was written beside the work folder.
    EXPECT_EQ(filesIn(work()), QStringList());
    EXPECT_EQ(filesIn(dir.path()), QStringList());
    if (*c.serverSays) {
        EXPECT_TRUE(server.waitForLine(c.serverSays)) << server.lines().join('\n').toStdString();
    }
    if (c.files.isEmpty()) {
        EXPECT_FALSE(lines.contains("Bestand ontvangen: data.bin"));
    }
    EXPECT_LE(verbs().count("USER"), c.logins);
    EXPECT_EQ(lines.filter(canary::kFtpPassword).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultyServer, testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.label); });

namespace {

// A second name for the file a download is received into, made at its first write, so that what
// reached the disk can be measured after the download's own name is gone.
class KeepPartFile
{
public:
    KeepPartFile(const QString &part, const QString &kept)
    {
        s_part = QFile::encodeName(part).toStdString();
        s_kept = QFile::encodeName(kept).toStdString();
        s_linked = false;
        faults::installFaultHook(&KeepPartFile::atWrite);
    }
    ~KeepPartFile() { faults::installFaultHook(nullptr); }
    KeepPartFile(const KeepPartFile &) = delete;
    KeepPartFile &operator=(const KeepPartFile &) = delete;

    // Bytes the download wrote; 0 when it wrote none.
    qint64 bytesOnDisk() const
    {
        return s_linked ? QFileInfo(QFile::decodeName(s_kept.c_str())).size() : 0;
    }

private:
    static void atWrite(faults::FaultKind kind)
    {
        if (kind == faults::FaultKind::Write && !s_linked &&
            ::link(s_part.c_str(), s_kept.c_str()) == 0)
            s_linked = true;
    }

    static inline std::string s_part;
    static inline std::string s_kept;
    static inline std::atomic<bool> s_linked{false};
};

struct OversizedCase
{
    const char *label;
    const char *scenario;
    const char *reason; // how the line before the file's error line begins
};

void PrintTo(const OversizedCase &c, std::ostream *os)
{
    *os << c.scenario;
}

class OversizedDownload : public FtpChannel, public testing::WithParamInterface<OversizedCase>
{
};

const OversizedCase kOversized[] = {
    // libcurl knows nothing of the listing: the wrong size is found by the download itself.
    {"ListedSizeWithoutSizeReply", "oversized",
     "Fout : big.bin: meer dan de 459 bytes van de lijst ontvangen"},
    // A size the server announced libcurl reads no further than, and says why it stopped.
    {"SizeReplyWithoutListedSize", "oversized-size-reply", "Fout : "},
};

} // namespace

// A server that sends far more than the 459 bytes it gave: no more than those reach the disk,
// the download is broken off long before the server's end and handled as one of the wrong size,
// and the next file of the listing is fetched after it.
TEST_P(OversizedDownload, StopsAtTheGivenSizeAndTheNextFileFollows)
{
    ASSERT_NO_FATAL_FAILURE(startFaults(GetParam().scenario));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kept")));
    KeepPartFile keep(work() + "/.big.bin.part", dir.filePath("kept/big.bin"));
    WorkFolderWatch watch(work());
    request("*.bin");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    const QStringList lines = owner.lines(0);
    EXPECT_LE(keep.bytesOnDisk(), 459);
    ASSERT_TRUE(server.waitForLine("CUT")) << server.lines().join('\n').toStdString();
    const QString cut = server.lines().filter(QRegularExpression("^CUT ")).value(0);
    EXPECT_LT(cut.mid(4).toLongLong(), 32 * 1024 * 1024) << cut.toStdString();
    const qsizetype failed = lines.indexOf("Fout bij het ontvangen van bestand: big.bin");
    ASSERT_GT(failed, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[failed - 1].startsWith(GetParam().reason)) << lines.join('\n').toStdString();
    EXPECT_FALSE(lines.contains("Bestand ontvangen: big.bin"));
    EXPECT_TRUE(lines.contains("Bestand ontvangen: data.bin")) << lines.join('\n').toStdString();
    EXPECT_EQ(watch.events().movedIn, QStringList{"data.bin"});
    EXPECT_EQ(filesIn(work()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, OversizedDownload, testing::ValuesIn(kOversized),
                         [](const auto &info) { return std::string(info.param.label); });

// Asked for by its name, a file that comes larger than listed: the reason once, with the name,
// then the file's own line; the grower is not told that the server lacks it.
TEST_F(FtpChannel, AFileLargerThanListedIsNotReportedMissing)
{
    ASSERT_NO_FATAL_FAILURE(startFaults("oversized"));
    request("big.bin");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    const QStringList lines = owner.lines(0);
    const QString reason = "big.bin: meer dan de 459 bytes van de lijst ontvangen";
    EXPECT_EQ(lines.filter("Fout").join('\n').toStdString(),
              ("Fout : " + reason + "\nFout bij het ontvangen van bestand: big.bin").toStdString());
    EXPECT_EQ(lines.filter("Bestand niet aanwezig").join('\n').toStdString(), "");
    EXPECT_EQ(owner.countOf(WM_COMM_FAILED, int(FetchFailure::Other)), 1);
    const auto failed = std::find_if(owner.posted.begin(), owner.posted.end(),
                                     [](const auto &p) { return p.msg == WM_COMM_FAILED; });
    ASSERT_NE(failed, owner.posted.end());
    EXPECT_EQ(failed->text.toStdString(), "bestand niet goed ontvangen");
}

TEST_F(FtpChannel, AbortFromTheMainThreadEndsAStalledDownload)
{
    ASSERT_NO_FATAL_FAILURE(startFaults("stall-after-150"));
    WorkFolderWatch watch(work());
    request("data.bin");
    request("other.bin");
    channel->Wake();
    ASSERT_TRUE(server.waitForLine("CMD RETR", 15000));
    channel->Abort(true);
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            owner.deliver();
            return owner.lines(0).contains("Geen bestanden opgehaald");
        },
        15000));
    EXPECT_TRUE(server.waitForLine("STALL ENDED"));
    EXPECT_EQ(filesIn(work()), QStringList());
    EXPECT_EQ(watch.events().movedIn, QStringList());
    EXPECT_EQ(verbs().count("RETR"), 1);
    // The user's own break, told as such: no download failed.
    EXPECT_EQ(owner.lines(0).filter(QRegularExpression("^Fout")).join('\n').toStdString(), "");
    EXPECT_EQ(owner.countOf(WM_COMM_FAILED, int(FetchFailure::Other)), 0);
    const auto brokenOff = std::find_if(owner.posted.begin(), owner.posted.end(),
                                        [](const auto &p) { return p.msg == WM_COMM_BROKEN_OFF; });
    ASSERT_NE(brokenOff, owner.posted.end());
    EXPECT_EQ(brokenOff->lParam, kCommBrokenByUser);
    EXPECT_EQ(brokenOff->wParam, 0);
    EXPECT_EQ(channel->Requests().Count(), 0);
}

struct FailedFetchCase
{
    const char *label;
    const char *server;   // "" none; "plain" the provider's server; else a scenario of ftp_faults
    const char *host;     // "" the server's address
    const char *password; // "" the right one
    int failure;          // the FetchFailure told, -1 none
};

void PrintTo(const FailedFetchCase &c, std::ostream *os)
{
    *os << c.label;
}

class FailedFetch : public FtpChannel, public testing::WithParamInterface<FailedFetchCase>
{
};

const FailedFetchCase kFailedFetches[] = {
    {"NothingListens", "", "", "", int(FetchFailure::NoConnection)},
    {"UnknownServer", "", "kdxserver.invalid", "", int(FetchFailure::HostNotFound)},
    {"WrongPassword", "plain", "", canary::kFtpWrongPassword, int(FetchFailure::LoginRefused)},
    {"ServerSettingUnusable", "", "host:0", "", int(FetchFailure::Other)},
    {"GreetingRefuses", "greeting-421", "", "", int(FetchFailure::Other)},
    // Reached, logged in, and nothing there: no failure.
    {"NothingThere", "plain", "", "", -1},
};

// However the fetch failed, the owner is told once, before the import's end line.
TEST_P(FailedFetch, TellsTheOwnerWhyBeforeItsEnd)
{
    const FailedFetchCase &c = GetParam();
    const std::string kind = c.server;
    if (kind == "plain") {
        ASSERT_NO_FATAL_FAILURE(startServer());
    } else if (!kind.empty()) {
        ASSERT_NO_FATAL_FAILURE(startFaults(c.server));
    } else {
        makeChannel(QStringLiteral("127.0.0.1:%1").arg(PeerProcess::closedPort()));
    }
    if (*c.host)
        channel->SetLogin("boer", canary::kFtpPassword, c.host);
    if (*c.password)
        channel->SetLogin("boer", c.password, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());

    std::vector<int> told;
    qsizetype toldAt = -1, endAt = -1;
    for (qsizetype i = 0; i < qsizetype(owner.posted.size()); ++i) {
        const RecordingOwner::Posted &p = owner.posted[size_t(i)];
        if (p.msg == WM_COMM_FAILED) {
            told.push_back(p.wParam);
            toldAt = i;
        } else if (p.msg == WM_COMM_LOG && p.text == "Geen bestanden opgehaald") {
            endAt = i;
        }
    }
    EXPECT_EQ(told, c.failure < 0 ? std::vector<int>{} : std::vector<int>{c.failure})
        << owner.lines(0).join('\n').toStdString();
    EXPECT_GE(endAt, 0);
    EXPECT_LT(toldAt, endAt);
    EXPECT_EQ(owner.lines().filter(canary::kFtpWrongPassword).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedFetch, testing::ValuesIn(kFailedFetches),
                         [](const auto &info) { return std::string(info.param.label); });

struct ProxyCase
{
    const char *label;
    int type;
    QStringList commands;
};

class ProxyLogin : public FtpChannel, public testing::WithParamInterface<ProxyCase>
{
};

const QString kPass = QString("PASS ") + canary::kFtpPassword;
const QString kProxyPass = QString("PASS ") + canary::kProxyPassword;

const ProxyCase kProxies[] = {
    {"UserSite", 1, {"USER wacht", kProxyPass, "PWD", "USER boer", kPass, "PWD"}},
    {"Site",
     2,
     {"USER wacht", kProxyPass, "PWD", "SITE kdxserver.example", "USER boer", kPass, "PWD"}},
    {"Open",
     3,
     {"USER wacht", kProxyPass, "PWD", "OPEN kdxserver.example", "USER boer", kPass, "PWD"}},
    {"UserPass",
     4,
     {"USER boer@wacht@kdxserver.example", kPass + "@" + canary::kProxyPassword, "PWD"}},
    {"Transparent", 5, {"USER wacht", kProxyPass, "PWD", "USER boer", kPass, "PWD"}},
};

TEST_P(ProxyLogin, SendsTheTypesSequenceToTheProxy)
{
    const ProxyCase &c = GetParam();
    ASSERT_TRUE(server.start(PeerProcess::script("ftp_faults.py"), {"proxy"}));
    makeChannel("kdxserver.example");
    channel->SetProxy("127.0.0.1", "wacht", canary::kProxyPassword, server.port(), c.type);
    request("data.bin");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_EQ(commandLines().mid(0, c.commands.size()), c.commands);
    EXPECT_TRUE(owner.lines(0).contains("Bestand ontvangen: data.bin"));
    EXPECT_EQ(owner.lines().filter(canary::kProxyPassword).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, ProxyLogin, testing::ValuesIn(kProxies),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FtpChannel, AProxyTypeWithoutASequenceNeverGoesDirect)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    channel->SetProxy("127.0.0.1", "wacht", canary::kProxyPassword, server.port(), 9);
    request("Wk0108aa.zip");
    ASSERT_NO_FATAL_FAILURE(runCycle());
    EXPECT_EQ(owner.lines(0).filter("Fout : ").size(), 1);
    EXPECT_EQ(verbs(), QStringList());
}

TEST(ExpandDateFields, FillsTheFirstOfEachField)
{
    const double t = *EncodeDateTime(2024, 5, 7, 9, 0, 0, 0);
    EXPECT_EQ(TBaseCommThread::ExpandDateFields("tkdduuaa.zip", t), "tk0709aa.zip");
    EXPECT_EQ(TBaseCommThread::ExpandDateFields("xmmdddd", t), "x0507dd");
}

} // namespace
