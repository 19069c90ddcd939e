// TRV on the client program's channel with the real client, which fetches from pyftpdlib on
// 127.0.0.1 into TRV's InBox.
#include "core/DataKind.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/TKDXclient.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvForms.h"
#include "platform/registry/Registry.h"
#include "setup/TrvSetup.h"
#include "tests/client/session/FeedbackHarness.h"
// Both harnesses print texts the same way; the client's prints here.
#define PrintTo DatabasePrintTo
#include "tests/core/DatabaseTestSupport.h"
#undef PrintTo
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/RegionOneFetch.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <ostream>

#include <unistd.h>

namespace {

// The client runs this process started: all, or only those that ended and were never collected.
int clientChildren(bool defunctOnly)
{
    int count = 0;
    const QByteArray self = QByteArray::number(getpid());
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        const QByteArray stat = testsupport::readFile("/proc/" + entry + "/stat");
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open || stat.mid(open + 1, close - open - 1) != "kdxclient")
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && (!defunctOnly || fields[0] == "Z") && fields[1] == self)
            ++count;
    }
    return count;
}
int defunctChildren()
{
    return clientChildren(true);
}

// TRV installed in the client's program folder, as an installation has them side by side.
class ClientRoad : public testing::Test, public feedbacktest::SessionFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(KDXCLIENT_PROGRAM, path("kdxclient")));
        QDir().mkpath(runtime.path());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        ASSERT_TRUE(QDir().mkpath(path("Task")));
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
        // A planted entry that would leave a marker.
        QDir().mkpath(dir.filePath("planted"));
        ASSERT_TRUE(testsupport::writeFile(dir.filePath("planted/kdxclient"),
                                           "#!/bin/sh\ntouch '" + marker().toUtf8() + "'\n"));
        QFile::setPermissions(dir.filePath("planted/kdxclient"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        registry.writeString(Registry::Root::LocalMachine, TKDXclient::kAppPathsKey, "path",
                             dir.filePath("planted"));
    }
    void TearDown() override { main.reset(); }

    QString program() const { return path(""); }
    QString userData() const { return dir.filePath("xdg-data"); }
    QString marker() const { return dir.filePath("marker"); }

    void startTrv()
    {
        writeSettingsFile();
        main = std::make_unique<TfrmMain>();
        main->RegistryPath = registry.path();
        main->FormCreate(*folders, program());
        regionone::ChooseOnTheClientRoad(*main);
    }

    // The provider's archives of region 1 in its owner folder.
    QList<ProviderDataSet::Archive> serveRegion()
    {
        QString error;
        const QList<ProviderDataSet::Archive> archives = regionone::Serve(
            remote("CVNLDATA01"), std::floor(TSysInfo::SystemNow()) + 6.0 / 24, &error);
        EXPECT_EQ(error, "");
        return archives;
    }

    QString status() const { return main->StatusBar1()->Text(1); }
    // Fetch now, then the status that the run ends with.
    QString fetchNow()
    {
        main->findChild<QAction *>("mnuMainEenmaligophalen")->trigger();
        testsupport::waitFor(
            [this] {
                return status() == "Klaar met ophalen en verwerken" ||
                       status() == "Geen bestanden opgehaald" ||
                       status().startsWith("Ophalen mislukt: ");
            },
            180000);
        return status();
    }
    // The communication log's lines without their time.
    static QStringList unstamped(const QStringList &lines)
    {
        QStringList texts;
        for (const QString &line : lines)
            texts << QString(line).remove(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d "));
        return texts;
    }

    QTemporaryDir runtime;
    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    testsupport::ScopedEnv registryEnv{"TARVOLA_REGISTRY", dir.filePath("registry.ini")};
    testsupport::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path()};
    std::unique_ptr<TNbFolders> folders;
    std::unique_ptr<TfrmMain> main;
    BoxRecorder boxes;
};

} // namespace

TEST_F(ClientRoad, TheClientFetchesAndTrvImportsEveryRowAtTheNextPoll)
{
    const QList<ProviderDataSet::Archive> archives = serveRegion();
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    ASSERT_NO_FATAL_FAILURE(startTrv());
    ASSERT_NE(main->KDXclient, nullptr);

    // The import lets events run after every step: a zero timer sees each step's text.
    QStringList shown;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (shown.isEmpty() || shown.last() != status())
            shown << status();
    });
    main->findChild<QAction *>("mnuMainEenmaligophalen")->trigger();
    EXPECT_EQ(status(), "Bezig met ophalen bestanden");
    EXPECT_EQ(QDir(path("Task")).entryList({"*.Get"}, QDir::Files).size(), 1);
    sampler.start();
    ASSERT_TRUE(testsupport::waitFor(
        [this] { return status() == "Klaar met ophalen en verwerken"; }, 180000))
        << status().toStdString() << "\n"
        << logLines().join('\n').toStdString();
    sampler.stop();
    shown << status();
    shown.removeAll(QString());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), "Bezig met ophalen bestanden");
    EXPECT_EQ(shown.last(), "Klaar met ophalen en verwerken");
    const QStringList unpacked = shown.filter(QRegularExpression("^Uitpakken: "));
    const QStringList imported = shown.filter(QRegularExpression("^Verwerken .*\\)$"));
    EXPECT_EQ(unpacked.size(), archives.size()) << shown.join('\n').toStdString();
    ASSERT_FALSE(imported.isEmpty()) << shown.join('\n').toStdString();
    EXPECT_LT(shown.lastIndexOf(unpacked.last()), shown.indexOf(imported.first()));
    EXPECT_EQ(shown.filter("Fout").join('\n'), "");

    const std::map<QString, int> expected = rowsByTable(*main->NimbdAktModule, archives);
    Inspect db(main->AktDataFolder);
    for (const auto &[table, rows] : expected)
        EXPECT_EQ(db.count(table), rows) << table.toStdString();
    EXPECT_EQ(QDir(main->InBoxFolder).entryList({"*.zip"}, QDir::Files).size(), archives.size());

    // Nothing new the second time.
    EXPECT_EQ(fetchNow(), "Geen bestanden opgehaald");
    EXPECT_FALSE(QFile::exists(marker()));
    EXPECT_EQ(boxes.boxes(), QStringList());
    EXPECT_EQ(defunctChildren(), 0);
}

// The server sends the client its first files whole and then stalls until the client's
// time-out: TRV imports what came, takes it, and ends on the time-out with how many came.
TEST_F(ClientRoad, ARunThatTimedOutPartWayEndsOnTheTimeOutWithWhatCame)
{
    // Two of the region's archives: one comes, one stalls.
    QList<ProviderDataSet::Archive> archives = serveRegion();
    ASSERT_GT(archives.size(), 2);
    for (const ProviderDataSet::Archive &archive : archives.mid(2))
        ASSERT_TRUE(QFile::remove(remote("CVNLDATA01/" + archive.name)));
    archives = archives.mid(0, 2);
    ASSERT_TRUE(startServer({"--commands", "--stall-retr", "100", "--whole-retrs", "1"}))
        << server.error().toStdString();
    run.settings.TimeOut = ClientSettings::LowestTimeOut;
    ASSERT_NO_FATAL_FAILURE(startTrv());
    main->showNormal();
    main->resize(1280, 800);

    EXPECT_EQ(fetchNow(), "Ophalen mislukt: time-out (1 bestand opgehaald)")
        << logLines().join('\n').toStdString();
    QCoreApplication::processEvents();
    // Drawn whole.
    EXPECT_EQ(main->StatusBar1()->ShownText(1).toStdString(),
              main->StatusBar1()->Text(1).toStdString());
    testsupport::keepScreenshot(main.get(), "trv-client-part-way");

    const QStringList retrieved = server.lines().filter(QRegularExpression("^CMD RETR "));
    ASSERT_FALSE(retrieved.isEmpty());
    QList<ProviderDataSet::Archive> came;
    for (const ProviderDataSet::Archive &archive : archives) {
        if (retrieved.first().endsWith(" " + archive.name, Qt::CaseInsensitive))
            came << archive;
    }
    ASSERT_EQ(came.size(), 1) << retrieved.join('\n').toStdString();
    Inspect db(main->AktDataFolder);
    for (const auto &[table, rows] : rowsByTable(*main->NimbdAktModule, came))
        EXPECT_EQ(db.count(table), rows) << table.toStdString();
    // Taken: the next import leaves it.
    const QString copy = main->TmpDataFolder + "/" + came.first().name;
    EXPECT_EQ(QFileInfo(copy).lastModified(),
              QFileInfo(main->InBoxFolder + "/" + came.first().name).lastModified());
    EXPECT_EQ(boxes.boxes(), QStringList());
}

// An installation whose client has never run has no task folder: the fetch gets nothing, and
// the communication log says why, once for the one task file of the many wanted files.
TEST_F(ClientRoad, ATaskFileThatCannotBeWrittenIsInTheCommunicationLog)
{
    serveRegion();
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    ASSERT_TRUE(QDir(path("Task")).removeRecursively());
    ASSERT_NO_FATAL_FAILURE(startTrv());
    const TrvForms forms(*main, *folders);
    ASSERT_NE(frmCommLog, nullptr);

    EXPECT_EQ(fetchNow(), "Geen bestanden opgehaald");

    const QStringList lines = frmCommLog->Lines();
    const QRegularExpression unwritable(
        "^\\d\\d:\\d\\d:\\d\\d Fout : Kan het taakbestand niet schrijven: " +
        QRegularExpression::escape(path("Task")) + "/\\d{12}_\\d\\d\\.Get \\(.+\\)$");
    EXPECT_EQ(lines.filter(unwritable).size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("taakbestand").size(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(boxes.boxes(), QStringList());
}

TEST_F(ClientRoad, AChannelDroppedMidRunLeavesNoDefunctClient)
{
    ASSERT_TRUE(startServer({"--throttle", "20000"})) << server.error().toStdString();
    serveRegion();
    ASSERT_NO_FATAL_FAILURE(startTrv());
    main->findChild<QAction *>("mnuMainEenmaligophalen")->trigger();
    ASSERT_EQ(status(), "Bezig met ophalen bestanden");
    // To the FTP channel while the client runs.
    main->UserSettingsRec->CommMethod = 1;
    main->SetupFetchChannel();
    EXPECT_EQ(main->KDXclient, nullptr);
    EXPECT_EQ(clientChildren(false), 1);
    // The client ends by itself and is collected.
    EXPECT_TRUE(testsupport::waitFor([] { return clientChildren(false) == 0; }, 180000));
    EXPECT_TRUE(QDir(path("Task")).entryList({"*.Get"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(marker()));
}

TEST_F(ClientRoad, AReadOnlySettingsFileIsReportedAndKept)
{
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    writeSettingsFile();
    const QString ini = path("kdxclient.ini");
    const QByteArray bytes = testsupport::readFile(ini);
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::ReadOwner));
    main = std::make_unique<TfrmMain>();
    main->RegistryPath = registry.path();
    main->FormCreate(*folders, program());
    // A new installation starts on the client's channel.
    ASSERT_NE(main->KDXclient, nullptr);
    EXPECT_EQ(boxes.boxes(), QStringList{"Fout| Kan het bestand niet opslaan: (" + ini + ") "});
    EXPECT_EQ(testsupport::readFile(ini), bytes);
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ClientRoad, CommunicatieStartsTheClientWithoutArgumentsOnlyOnItsChannel)
{
    // A stand-in that writes down how it was started and ends.
    const QString started = dir.filePath("started.txt");
    QFile::remove(path("kdxclient"));
    ASSERT_TRUE(testsupport::writeFile(path("kdxclient"),
                                       "#!/bin/sh\necho \"[$*]\" >> '" + started.toUtf8() + "'\n"));
    QFile::setPermissions(path("kdxclient"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ASSERT_NO_FATAL_FAILURE(startTrv());
    QAction *communicatie = main->findChild<QAction *>("mnuMainInstCommunicatie");
    ASSERT_NE(communicatie, nullptr);

    communicatie->trigger();

    ASSERT_TRUE(testsupport::waitFor([&] { return QFile::exists(started); }));
    EXPECT_TRUE(testsupport::waitFor([] { return clientChildren(false) == 0; }));
    EXPECT_EQ(testsupport::readFile(started), "[]\n");
    EXPECT_EQ(boxes.boxes(), QStringList());
    // Nothing is imported after the settings window.
    EXPECT_EQ(status(), "");
    EXPECT_FALSE(QFile::exists(marker()));
}

namespace {

// How the client's run meets the world, and what TRV says of the fetch at its end.
struct OutcomeRow
{
    const char *name;
    enum class Server { Up, Down, Unknown } server;
    const char *password;   // the client's; nullptr: the one the server expects
    bool clientOpen;        // the client's own window is open when the fetch starts
    bool served;            // the server holds the region's files
    const char *panel;      // how the status bar's fetch panel ends
    const char *told;       // TRV's line of why the fetch failed; nullptr: none
    const char *clientLine; // a line the client logged as an error; nullptr: none
};

void PrintTo(const OutcomeRow &row, std::ostream *os)
{
    *os << row.name;
}

const OutcomeRow kOutcomeRows[] = {
    {"ServerDown", OutcomeRow::Server::Down, nullptr, false, false,
     "Ophalen mislukt: geen verbinding", "Ophalen mislukt: geen verbinding",
     "FTP: Connection refused"},
    {"UnknownServer", OutcomeRow::Server::Unknown, nullptr, false, false,
     "Ophalen mislukt: server niet gevonden", "Ophalen mislukt: server niet gevonden",
     "FTP: Host not found"},
    {"LogInRefused", OutcomeRow::Server::Up, canary::kFtpWrongPassword, false, true,
     "Ophalen mislukt: aanmelden geweigerd", "Ophalen mislukt: aanmelden geweigerd", "FTP: 530"},
    {"ClientWindowOpen", OutcomeRow::Server::Up, nullptr, true, true,
     "Ophalen mislukt: de client was al geopend",
     "Fout : KDXClient was al geopend en heeft niets opgehaald", nullptr},
    {"NothingNew", OutcomeRow::Server::Up, nullptr, false, false, "Geen bestanden opgehaald",
     nullptr, nullptr},
};

class ClientRunEnd : public ClientRoad, public testing::WithParamInterface<OutcomeRow>
{
protected:
    void TearDown() override
    {
        if (openClient.state() != QProcess::NotRunning) {
            openClient.kill();
            openClient.waitForFinished(10000);
        }
        ClientRoad::TearDown();
    }

    // The client started by hand, its start window open, as the one client of the user.
    void openClientWindow()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        openClient.setProcessEnvironment(env);
        openClient.setWorkingDirectory(dir.path());
        openClient.start(path("kdxclient"), QStringList());
        ASSERT_TRUE(openClient.waitForStarted(10000));
        ASSERT_TRUE(testsupport::waitFor(
            [this] { return QFileInfo::exists(runtime.filePath("KDXClient.activate")); }, 60000));
    }

    QProcess openClient;
};

} // namespace

// A fetch whose client could not reach the server, could not log in or was not the one client
// ends on why in the status bar, drawn whole, and TRV's communication log says why, in the same
// words where they are the status bar's, and then the client's own error lines; one that worked
// and found nothing ends on "Geen bestanden opgehaald".
TEST_P(ClientRunEnd, TheStatusBarAndTheLogSayWhetherTheClientsFetchFailed)
{
    const OutcomeRow &row = GetParam();
    if (row.served)
        serveRegion();
    switch (row.server) {
    case OutcomeRow::Server::Up:
        ASSERT_TRUE(startServer()) << server.error().toStdString();
        break;
    case OutcomeRow::Server::Down:
        run.settings.Port = testsupport::PeerProcess::closedPort();
        break;
    case OutcomeRow::Server::Unknown:
        run.settings.Url = "kdxserver.invalid";
        break;
    }
    if (row.password)
        run.settings.Password = QLatin1String(row.password);
    ASSERT_NO_FATAL_FAILURE(startTrv());
    const TrvForms forms(*main, *folders);
    ASSERT_NE(frmCommLog, nullptr);
    main->showNormal();
    main->resize(1280, 800);
    if (row.clientOpen)
        ASSERT_NO_FATAL_FAILURE(openClientWindow());

    EXPECT_EQ(fetchNow().toStdString(), row.panel);

    QCoreApplication::processEvents();
    TStatusPanels *bar = main->StatusBar1();
    EXPECT_EQ(bar->ShownText(1).toStdString(), bar->Text(1).toStdString());
    testsupport::keepScreenshot(main.get(), QString("trv-client-outcome-") + row.name);
    const QStringList lines = unstamped(frmCommLog->Lines());
    const QString told = lines.join('\n');
    const QStringList failed = lines.filter(QRegularExpression("^(Fout : |Ophalen mislukt: )"));
    if (row.told) {
        EXPECT_EQ(failed, QStringList{row.told}) << told.toStdString();
    } else {
        EXPECT_EQ(failed, QStringList()) << told.toStdString();
    }
    const QStringList clientLines = lines.filter(QRegularExpression("^KDXClient: "));
    if (row.clientLine) {
        EXPECT_FALSE(clientLines.filter(QString("KDXClient: ") + row.clientLine).isEmpty())
            << told.toStdString();
        // Why, in the status bar's words, before the client's own lines.
        EXPECT_LT(lines.indexOf(failed.value(0)), lines.indexOf(clientLines.value(0)));
    } else {
        EXPECT_EQ(clientLines, QStringList()) << told.toStdString();
    }
    EXPECT_FALSE(told.contains(canary::kFtpWrongPassword));
    EXPECT_FALSE(told.contains(canary::kClientPassword));
    EXPECT_TRUE(QDir(main->InBoxFolder).entryList({"*.zip"}, QDir::Files).isEmpty());
    if (row.clientOpen)
        EXPECT_EQ(openClient.state(), QProcess::Running);
    EXPECT_EQ(boxes.boxes(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Outcomes, ClientRunEnd, testing::ValuesIn(kOutcomeRows),
                         [](const auto &info) { return std::string(info.param.name); });
