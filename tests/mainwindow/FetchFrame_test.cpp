#include "core/DataKind.h"
#include "core/FetchSettings.h"
#include "core/ProgramSettings.h"
#include "core/TInit.h"
#include "core/TNbDbShareMod.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "core/UserSettings.h"
#include "mainwindow/FetchJobBuilder.h"
#include "mainwindow/FetchScheduler.h"
#include "mainwindow/IndexDispatch.h"
#include "mainwindow/TCommDataKind.h"
#include "mainwindow/TFtpCommThread.h"
#include "mainwindow/TStatusPanels.h"
#include "mainwindow/TfrmCommLog.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TfrmNetConnection.h"
#include "mainwindow/TrvForms.h"
#include "platform/files/FileHelpers.h"
#include "platform/messages/PostedMessage.h"
#include "platform/registry/Registry.h"
#include "setup/AccountSetup.h"
#include "setup/TrvSetup.h"
#include "tests/core/DatabaseTestSupport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/RegionOneFetch.h"
#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>

namespace {

using testsupport::PeerProcess;

// A client program that writes down what it is given.
class RecordingClient : public TFetchClientChannel
{
public:
    explicit RecordingClient(QStringList &calls) : m_calls(calls) {}
    void ClearOldTaskFiles() override { m_calls << "ClearOldTaskFiles"; }
    void AddFile(int ownerType, const QString &name) override
    {
        m_calls << QStringLiteral("AddFile %1 %2").arg(ownerType).arg(name);
    }
    void StartFetch() override { m_calls << "StartFetch"; }
    void StartSettings() override { m_calls << "StartSettings"; }

private:
    QStringList &m_calls;
};

// TRV as installed, on the FTP channel or the client's, with the provider's server on
// loopback.
class FetchFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(install());
        ASSERT_NO_FATAL_FAILURE(start());
        chooseKinds();
        UserSettings &user = *main->UserSettingsRec;
        user.CommMethod = 1;
        user.UserCode = "boer";
        user.PassWord = canary::kFtpPassword;
        user.isPassive = true;
        user.CableLanConnection = true;
        user.useProxy = false;
        user.UseCopyFolder = false;
        user.RegionCount = 1;
        user.Regions[0] = 1;
    }

    void install()
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(program());
        QDir().mkpath(root());
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
    }

    void start(bool show = true)
    {
        main = std::make_unique<TfrmMain>();
        main->RegistryPath = registry.path();
        main->SetClientChannelFactory(
            [this](TfrmMain &) { return std::make_unique<RecordingClient>(clientCalls); });
        main->SetCommLog([this](const QString &line) { log << line.mid(9); });
        main->FormCreate(*folders, program());
        if (show)
            main->show();
    }

    // The regional forecasts, hourly observations and ensembles of the provider tree.
    void chooseKinds()
    {
        regionone::ChooseKinds(*main->FetchSettingsRec);
        main->FetchSettingsRec->OphPerMinuten = 20;
    }

    void TearDown() override { main.reset(); }

    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }
    QString root() const { return dir.filePath("server"); }
    QString work() const { return main->TmpDataFolder; }

    void startServer(const QStringList &extra = {}, bool makeChannel = true)
    {
        ASSERT_TRUE(server.start(PeerProcess::script("ftp_server.py"),
                                 QStringList{"--root", root(), "--user",
                                             QString("boer:") + canary::kFtpPassword, "--commands",
                                             "--quiet"} +
                                     extra))
            << server.error().toStdString();
        ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                         AccountSetup::kFtpServerValue,
                                         QStringLiteral("127.0.0.1:%1").arg(server.port())));
        if (!makeChannel)
            return;
        main->SetupFetchChannel();
        ASSERT_NE(main->FtpThread, nullptr);
        main->FtpThread->SetDebugLevel(30);
    }

    QAction *action(const char *name) { return main->findChild<QAction *>(name); }
    QToolButton *button(const char *name) { return main->findChild<QToolButton *>(name); }

    // Waits for the end of a fetch cycle's import; false when none came.
    bool cycleEnded(int before, int timeoutMs = 120000)
    {
        const auto ends = [this] {
            return log
                .filter(QRegularExpression(
                    "^(Geen bestanden opgehaald|Klaar met ophalen en verwerken)$"))
                .size();
        };
        return testsupport::waitFor([&] { return ends() > before; }, timeoutMs);
    }
    int cyclesEnded() const
    {
        return int(log.filter(QRegularExpression(
                                  "^(Geen bestanden opgehaald|Klaar met ophalen en verwerken)$"))
                       .size());
    }

    // The lines of the log window the user sees, without their time of day.
    static QStringList windowLines()
    {
        QStringList texts;
        for (const QString &line : frmCommLog->Lines())
            texts << line.mid(9);
        return texts;
    }
    // Waits for the end of a fetch cycle's import in the log window; false when none came.
    static bool windowCycleEnded(int timeoutMs)
    {
        return testsupport::waitFor(
            [] {
                return !windowLines()
                            .filter(QRegularExpression(
                                "^(Geen bestanden opgehaald|Klaar met ophalen en verwerken)$"))
                            .isEmpty();
            },
            timeoutMs);
    }

    QStringList archivesIn(const QString &folder) const
    {
        return QDir(folder)
            .entryList(QDir::Files | QDir::Hidden, QDir::Name)
            .filter(
                QRegularExpression("\\.(zip|part)$", QRegularExpression::CaseInsensitiveOption));
    }

    QStringList commands()
    {
        QStringList out;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD "))
                out << line.mid(4).section(' ', 0, 0).toUpper();
        }
        return out;
    }

    // Each archive of the server was asked for once and unpacked once, and its rows are there.
    void expectEveryArchiveOnce(const QList<ProviderDataSet::Archive> &archives)
    {
        QStringList retrieved;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD RETR "))
                retrieved << line.mid(9).toLower();
        }
        QStringList expected;
        for (const ProviderDataSet::Archive &archive : archives)
            expected << archive.name.toLower();
        retrieved.sort();
        expected.sort();
        EXPECT_EQ(retrieved, expected);
        EXPECT_EQ(log.filter("Uitpakken: ").size(), archives.size());
        EXPECT_EQ(log.last(), "Klaar met ophalen en verwerken");
        const std::map<QString, int> rows = rowsByTable(*main->NimbdAktModule, archives);
        Inspect db(main->AktDataFolder);
        for (const auto &[table, count] : rows)
            EXPECT_EQ(db.count(table), count) << table.toStdString();
    }

    QTemporaryDir dir;
    Registry registry{dir.filePath("registry.ini")};
    std::unique_ptr<TNbFolders> folders;
    std::unique_ptr<TfrmMain> main;
    PeerProcess server;
    QStringList log;
    QStringList clientCalls;
};

// The provider's archives of the chosen kinds, each in its kind's remote folder.
QList<ProviderDataSet::Archive> writeProviderTree(const QString &root)
{
    const QList<ProviderDataSet::Archive> archives =
        ProviderDataSet::fetch(regionone::Shape(std::floor(TSysInfo::SystemNow()) + 6.0 / 24));
    const RemoteFolderFlags all{true, true, true, true};
    for (const ProviderDataSet::Archive &archive : archives) {
        const QString folder =
            root + "/" + CommDataKinds::FolderOf(CommDataKinds::Classify(archive.name), all).folder;
        QDir().mkpath(folder);
        QString error;
        ProviderDataSet::writeArchives({archive}, folder, &error);
        regionone::StampAsServed(folder + "/" + archive.name, &error);
        EXPECT_EQ(error, "");
    }
    return archives;
}

TEST_F(FetchFrame, FetchNowOverFtpFetchesAndImportsEveryRow)
{
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    ASSERT_FALSE(archives.isEmpty());
    ASSERT_NO_FATAL_FAILURE(startServer());
    EXPECT_FALSE(button("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_TRUE(action("spdBtnVerbindingVerbreken")->isVisible());

    action("mnuMainEenmaligophalen")->trigger();
    // The frame answers its own start at once: connected.
    EXPECT_TRUE(button("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_FALSE(button("spdBtnVerbindingmaken")->isEnabled());
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    testsupport::keepScreenshot(main.get(), "trv-fetch-now-done");

    EXPECT_EQ(log.last(), "Klaar met ophalen en verwerken");
    EXPECT_TRUE(main->StatusBar1()->Text(1).endsWith(" Klaar met ophalen en verwerken"))
        << main->StatusBar1()->Text(1).toStdString();
    EXPECT_EQ(log.filter("Bestand ontvangen: ").size(), archives.size())
        << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("Fout").join('\n'), "");
    const std::map<QString, int> expected = rowsByTable(*main->NimbdAktModule, archives);
    Inspect db(main->AktDataFolder);
    for (const auto &[table, rows] : expected)
        EXPECT_EQ(db.count(table), rows) << table.toStdString();
    // The cycle's end: idle again.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return button("spdBtnVerbindingmaken")->isEnabled(); }, 10000));
    EXPECT_FALSE(button("spdBtnVerbindingVerbreken")->isEnabled());

    // The toolbar button is the same command; everything is there already.
    const qsizetype retrieved = commands().count("RETR");
    button("spdBtnVerbindingmaken")->click();
    ASSERT_TRUE(cycleEnded(1)) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), "Geen bestanden opgehaald");
    EXPECT_EQ(commands().count("RETR"), retrieved);
    EXPECT_EQ(commands().count("USER"), 2);
}

// Three presses of "Eenmalig ophalen" while the server cannot be reached, then one when it can:
// the requests wait once, every archive comes once, and every remote folder is listed once.
TEST_F(FetchFrame, FetchesAskedForWhileTheServerIsDownAreServedOnceWhenItIsBack)
{
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    ASSERT_TRUE(registry.writeString(
        Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, AccountSetup::kFtpServerValue,
        QStringLiteral("127.0.0.1:%1").arg(PeerProcess::closedPort())));
    for (int i = 0; i < 3; ++i) {
        action("mnuMainEenmaligophalen")->trigger();
        ASSERT_TRUE(cycleEnded(i)) << log.join('\n').toStdString();
    }
    // One job's requests: the five forecast patterns, the hourly observations, the ensembles.
    ASSERT_NE(main->FtpThread, nullptr);
    EXPECT_EQ(main->FtpThread->Requests().Count(), 7);

    ASSERT_NO_FATAL_FAILURE(startServer({"--transfers"}, false));
    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(cycleEnded(3)) << log.join('\n').toStdString();
    expectEveryArchiveOnce(archives);
    // The login folder, text/, table/, obs/ and eps/.
    EXPECT_EQ(commands().count("LIST"), 5);
}

// "Eenmalig ophalen" from the toolbar and, while its first download is under way, from the menu:
// every archive is fetched and unpacked once.
TEST_F(FetchFrame, TwoFetchesAskedForAtOnceFetchEveryArchiveOnce)
{
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    const QString hold = dir.filePath("hold-retr");
    ASSERT_TRUE(testsupport::writeFile(hold, "hold"));
    ASSERT_NO_FATAL_FAILURE(startServer({"--hold-first-retr", hold}));

    button("spdBtnVerbindingmaken")->click();
    ASSERT_TRUE(server.waitForLine("CMD RETR", 30000)) << log.join('\n').toStdString();
    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(QFile::remove(hold));
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    expectEveryArchiveOnce(archives);
}

TEST_F(FetchFrame, EachRequestsKindIsNamedForTheUser)
{
    writeProviderTree(root());
    ASSERT_NO_FATAL_FAILURE(startServer());
    // Only the user's lines pass; the panel is read as each line arrives.
    main->FtpThread->SetDebugLevel(0);
    QStringList panel;
    main->SetCommLog([this, &panel](const QString &line) {
        log << line.mid(9);
        panel << main->StatusBar1()->Text(1);
    });

    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    EXPECT_EQ(log.filter("Zoeken naar ").join('\n'),
              QStringList({"Zoeken naar tekst korte termijn (wk????aa)",
                           "Zoeken naar tekst lange termijn (wl????aa)",
                           "Zoeken naar tabel korte termijn (tk????aa)",
                           "Zoeken naar tabel middellange termijn (tm????aa)",
                           "Zoeken naar tabel lange termijn (tl????aa)",
                           "Zoeken naar waarnemingen (ob????aa)", "Zoeken naar eps (ep????aa)"})
                  .join('\n'));
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log[i].startsWith("Zoeken naar ")) {
            EXPECT_EQ(panel[i].mid(9), log[i]);
        }
    }
}

TEST_F(FetchFrame, DisconnectDuringATransferLeavesNoPartialFile)
{
    QByteArray big(200 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    QDir().mkpath(root() + "/text");
    QFile file(root() + "/text/Wk0108aa.zip");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(big);
    file.close();
    FetchSettings &f = *main->FetchSettingsRec;
    f.OphWaargenomenweer = false;
    f.OphEps = false;
    ASSERT_NO_FATAL_FAILURE(startServer({"--throttle", "20000"}));

    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(server.waitForLine("CMD RETR", 30000)) << log.join('\n').toStdString();
    ASSERT_TRUE(button("spdBtnVerbindingVerbreken")->isEnabled());
    button("spdBtnVerbindingVerbreken")->click();
    ASSERT_TRUE(cycleEnded(0, 30000)) << log.join('\n').toStdString();
    // The user's own break: said so at the end, and no failure.
    EXPECT_EQ(log.last().toStdString(), "Verbinding verbroken door gebruiker");
    EXPECT_TRUE(main->StatusBar1()->Text(1).endsWith(" Verbinding verbroken door gebruiker"))
        << main->StatusBar1()->Text(1).toStdString();
    EXPECT_EQ(log.filter(QRegularExpression("^Fout")).join('\n').toStdString(), "");
    EXPECT_EQ(archivesIn(work()), QStringList());
    EXPECT_EQ(main->FtpThread->Requests().Count(), 0);
}

TEST_F(FetchFrame, AutomaticFetchStartsAtOnceAndShowsItsCountdown)
{
    writeProviderTree(root());
    ASSERT_NO_FATAL_FAILURE(startServer());
    ProgramSettings &program = *main->ProgramSettingsRec;
    program.AutoCollectDataAtStartup = false;
    main->FetchSettingsRec->OphAutomatisch = false;

    action("mnuMainAutomatischophalen")->trigger();
    EXPECT_TRUE(action("mnuMainAutomatischophalen")->isChecked());
    EXPECT_TRUE(program.AutoCollectDataAtStartup);
    EXPECT_TRUE(main->FetchSettingsRec->OphAutomatisch);
    EXPECT_EQ(main->FetchProgressBar->maximum(), 20);
    EXPECT_EQ(main->FetchProgressBar->value(), 20);
    EXPECT_TRUE(button("spdBtnVerbindingVerbreken")->isEnabled());
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), "Klaar met ophalen en verwerken");
    testsupport::keepScreenshot(main.get(), "trv-automatic-fetch");

    action("mnuMainAutomatischophalen")->trigger();
    EXPECT_FALSE(action("mnuMainAutomatischophalen")->isChecked());
    EXPECT_EQ(main->FetchProgressBar->value(), 0);
    EXPECT_FALSE(program.AutoCollectDataAtStartup);
    EXPECT_TRUE(main->FetchSettingsRec->OphAutomatisch);
}

TEST_F(FetchFrame, ADebugLevelSetInTheLogWindowReachesTheRunningThread)
{
    writeProviderTree(root());
    // The server answers the first download only once the level is set, so the thread is inside
    // it however slow the machine.
    const QString hold = dir.filePath("hold-retr");
    ASSERT_TRUE(testsupport::writeFile(hold, "hold"));
    ASSERT_NO_FATAL_FAILURE(startServer({"--hold-first-retr", hold}, false));
    main->SetupFetchChannel();
    ASSERT_NE(main->FtpThread, nullptr);
    ASSERT_EQ(main->ProgramSettingsRec->DebugLevel, 0);
    const TrvForms forms(*main, *folders);
    ASSERT_NE(frmCommLog, nullptr);
    const auto ended = [] {
        return !frmCommLog->Lines()
                    .filter(QRegularExpression(
                        "(Geen bestanden opgehaald|Klaar met ophalen en verwerken)$"))
                    .isEmpty();
    };

    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(server.waitForLine("CMD RETR", 30000))
        << frmCommLog->Lines().join('\n').toStdString();
    QCoreApplication::processEvents();
    const qsizetype before = frmCommLog->Lines().size();
    EXPECT_EQ(frmCommLog->Lines().filter(QRegularExpression(" (>>|<<)-- ")).join('\n'), "");
    testsupport::whenModal<QInputDialog>([](QInputDialog *dialog) {
        dialog->setIntValue(30);
        dialog->accept();
    });
    frmCommLog->findChild<QAction *>("mnuDebugLevel")->trigger();
    EXPECT_EQ(main->ProgramSettingsRec->DebugLevel, 30);
    ASSERT_TRUE(QFile::remove(hold));

    ASSERT_TRUE(testsupport::waitFor(ended, 120000))
        << frmCommLog->Lines().join('\n').toStdString();
    const QStringList after = frmCommLog->Lines().mid(before);
    EXPECT_FALSE(after.filter(QRegularExpression(" >>-- (TYPE|EPSV|PASV|RETR|LIST)")).isEmpty())
        << after.join('\n').toStdString();
    EXPECT_FALSE(after.filter(QRegularExpression(" <<-- 226")).isEmpty())
        << after.join('\n').toStdString();
}

// Names the fetch skips come from the server's listing; its terminal sequences reach neither the
// log window nor a saved log, and the program's own words stay as they are.
TEST_F(FetchFrame, ServerNamesWithEscapeSequencesAreShownAndSavedEscaped)
{
    const QString esc(QChar(0x1b));
    for (const QString &name : {"text/wk" + esc + "[5maa.zip", "obs/ob" + esc + "[2Jaa.zip"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(root() + "/" + name).path()));
        ASSERT_TRUE(testsupport::writeFile(root() + "/" + name, "x"));
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    const TrvForms forms(*main, *folders);
    ASSERT_NE(frmCommLog, nullptr);
    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(testsupport::waitFor(
        [] {
            return !frmCommLog->Lines()
                        .filter(QRegularExpression(
                            "(Geen bestanden opgehaald|Klaar met ophalen en verwerken)$"))
                        .isEmpty();
        },
        120000))
        << frmCommLog->Lines().join('\n').toStdString();

    const auto *list = frmCommLog->findChild<QListWidget *>("lbLog");
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    const QStringList skipped = shown.filter(" Naam overgeslagen: ");
    EXPECT_EQ(skipped.size(), 2) << shown.join('\n').toStdString();
    for (const QString &line : skipped)
        EXPECT_TRUE(line.endsWith(" Naam overgeslagen: wk\\x1b[5maa.zip") ||
                    line.endsWith(" Naam overgeslagen: ob\\x1b[2Jaa.zip"))
            << line.toStdString();
    EXPECT_EQ(shown.filter(esc).join('\n'), "");
    EXPECT_FALSE(
        shown.filter(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Verbinding met Corvell om "))
            .isEmpty())
        << shown.join('\n').toStdString();

    // Saved as the user saves it: the menu item, a name typed into the dialog.
    const QString saved = dir.filePath("docs/log");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("docs")));
    testsupport::whenModal<QFileDialog>([saved](QFileDialog *dialog) {
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(saved);
        static_cast<QDialog *>(dialog)->accept();
    });
    frmCommLog->findChild<QAction *>("mnuSaveToFile")->trigger();
    QFile file(saved + ".txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\x1b'));
    EXPECT_TRUE(bytes.contains(" Naam overgeslagen: wk\\x1b[5maa.zip\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(" Naam overgeslagen: ob\\x1b[2Jaa.zip\n")) << bytes.toStdString();
    EXPECT_EQ(bytes, (shown.join('\n') + '\n').toUtf8());
}

TEST_F(FetchFrame, ADirectConnectionFreesTheDialUpWindow)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    main->UserSettingsRec->CableLanConnection = false;
    action("mnuMainEenmaligophalen")->trigger();
    const QPointer<TfrmNetConnection> window = main->NetConnection();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    EXPECT_EQ(main->NetConnection(), window);

    // The settings say the connection is direct now: the next fetch goes without the window.
    main->UserSettingsRec->CableLanConnection = true;
    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(cycleEnded(1)) << log.join('\n').toStdString();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(main->NetConnection(), nullptr);
    EXPECT_TRUE(log.filter("Online  Direct").size() >= 1) << log.join('\n').toStdString();

    // And back: a window of its own again.
    main->UserSettingsRec->CableLanConnection = false;
    action("mnuMainEenmaligophalen")->trigger();
    EXPECT_NE(main->NetConnection(), nullptr);
    ASSERT_TRUE(cycleEnded(2)) << log.join('\n').toStdString();
}

struct OutcomeCase
{
    const char *label;
    bool serverUp;
    const char *password; // "" the right one
    bool stalls;          // the server's downloads stop sending after their first bytes
    const char *panel;    // how the status bar's fetch panel ends
    // An option of the server, which then holds the provider's tree; "" none.
    const char *option = "";
    // A folder lies in the work folder where each download would be received.
    bool unstorable = false;
    // The pattern of each "Fout : " line, the failure's whole text.
    const char *fault = "Fout : .*";
};

void PrintTo(const OutcomeCase &c, std::ostream *os)
{
    *os << c.label;
}

class FetchOutcome : public FetchFrame, public testing::WithParamInterface<OutcomeCase>
{
};

const OutcomeCase kOutcomes[] = {
    {"ServerDown", false, "", false, "Ophalen mislukt: geen verbinding"},
    {"LogInRefused", true, canary::kFtpWrongPassword, false,
     "Ophalen mislukt: aanmelden geweigerd"},
    {"DownloadStalls", true, "", true, "Ophalen mislukt: time-out"},
    {"NothingNew", true, "", false, "Geen bestanden opgehaald"},
    {"ServerUnavailable", true, "", false, "Ophalen mislukt: server niet beschikbaar",
     "--unavailable", false, "Fout : 421 Service not available, closing control connection\\."},
    {"DownloadsRefused", true, "", false, "Ophalen mislukt: server weigert bestand",
     "--refuse-retr", false, "Fout : .*RETR response: 550"},
    {"DownloadsNotStored", true, "", false, "Ophalen mislukt: bestand kon niet worden opgeslagen",
     "", true, "Fout : .*/\\.[a-z0-9]+\\.zip\\.part"},
};

// The status bar ends a fetch that failed on why in a few Dutch words, drawn whole, and a fetch
// that worked and found nothing on "Geen bestanden opgehaald". The log window keeps every line as
// it came, the failure's whole text in its "Fout" lines, and ends, once, on the status bar's words.
TEST_P(FetchOutcome, TheStatusBarSaysWhetherTheFetchFailed)
{
    const OutcomeCase &c = GetParam();
    main->showNormal();
    main->resize(1280, 800);
    if (c.stalls) {
        writeProviderTree(root());
        ASSERT_NO_FATAL_FAILURE(startServer({"--stall-retr", "100"}, false));
    } else if (*c.option || c.unstorable) {
        for (const ProviderDataSet::Archive &archive : writeProviderTree(root())) {
            if (c.unstorable)
                ASSERT_TRUE(QDir().mkpath(work() + "/." + archive.name.toLower() + ".part"));
        }
        ASSERT_NO_FATAL_FAILURE(
            startServer(*c.option ? QStringList{c.option} : QStringList{}, false));
    } else if (c.serverUp) {
        ASSERT_NO_FATAL_FAILURE(startServer({}, false));
    } else {
        ASSERT_TRUE(registry.writeString(
            Registry::Root::LocalMachine, TNbFolders::kTarvolaKey, AccountSetup::kFtpServerValue,
            QStringLiteral("127.0.0.1:%1").arg(PeerProcess::closedPort())));
    }
    if (*c.password)
        main->UserSettingsRec->PassWord = c.password;
    main->SetupFetchChannel();
    ASSERT_NE(main->FtpThread, nullptr);
    // A time-out far shorter than a grower's, for the stall only: the other rows keep the
    // grower's, which a loaded machine does not reach.
    if (c.stalls)
        main->FtpThread->SetStallTimeout(2);
    const TrvForms forms(*main, *folders);
    ASSERT_NE(frmCommLog, nullptr);

    button("spdBtnVerbindingmaken")->click();
    ASSERT_TRUE(windowCycleEnded(60000)) << windowLines().join('\n').toStdString();
    QCoreApplication::processEvents();
    TStatusPanels *bar = main->StatusBar1();
    EXPECT_TRUE(bar->Text(1).endsWith(QString(" ") + c.panel)) << bar->Text(1).toStdString();
    EXPECT_EQ(bar->ShownText(1).toStdString(), bar->Text(1).toStdString());
    const QStringList log = windowLines();
    EXPECT_EQ(log.last().toStdString(), std::string(c.panel)) << log.join('\n').toStdString();
    const QStringList told = log.filter(QRegularExpression("^Ophalen mislukt: "));
    if (QString(c.panel).startsWith("Ophalen mislukt: ")) {
        // At the end only, after the failure's own text.
        EXPECT_EQ(told, QStringList({c.panel})) << log.join('\n').toStdString();
        const QStringList faults = log.filter(QRegularExpression("^Fout : "));
        const QRegularExpression fault(QRegularExpression::anchoredPattern(c.fault));
        for (const QString &line : faults)
            EXPECT_TRUE(fault.match(line).hasMatch()) << line.toStdString();
        const qsizetype own = log.indexOf(QRegularExpression("Fout : .*"));
        EXPECT_GE(own, 0) << log.join('\n').toStdString();
        EXPECT_LT(own, log.lastIndexOf(c.panel)) << log.join('\n').toStdString();
    } else {
        EXPECT_EQ(told, QStringList()) << log.join('\n').toStdString();
    }
    EXPECT_FALSE(log.contains("Verbinding verbroken door gebruiker"));
    testsupport::keepScreenshot(main.get(), QString("trv-fetch-outcome-") + c.label);
    EXPECT_EQ(log.filter(canary::kFtpWrongPassword).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, FetchOutcome, testing::ValuesIn(kOutcomes),
                         [](const auto &info) { return std::string(info.param.label); });

// How a fetch of the provider's tree ends part way: the server sends its first files whole and
// then stalls, until the transfer times out, the watchdog or the user breaks it off, or it drops
// the connection; or the listing of the folder asked for first, text/, is refused or broken off,
// also when asked again.
struct PartWayCase
{
    const char *label;
    int whole; // files sent whole before the server stalls or drops; -1 it never does
    enum class Ends { TimeOut, Watchdog, UserAbort, ListingRefused, ListingBroken, Dropped } ends;
    const char *panel; // how the status bar's fetch panel and the log window end
    bool passive = true;
    // The pattern of the log's one "Fout : " line; "" no line calls anything a "Fout"; none
    // not asked.
    const char *fault = nullptr;
};

void PrintTo(const PartWayCase &c, std::ostream *os)
{
    *os << c.label;
}

class FetchPartWay : public FetchFrame, public testing::WithParamInterface<PartWayCase>
{
};

const PartWayCase kPartWay[] = {
    {"StallAfterOneFile", 1, PartWayCase::Ends::TimeOut,
     "Ophalen mislukt: time-out (1 bestand opgehaald)"},
    {"StallAfterTwoFiles", 2, PartWayCase::Ends::TimeOut,
     "Ophalen mislukt: time-out (2 bestanden opgehaald)"},
    {"WatchdogAfterOneFile", 1, PartWayCase::Ends::Watchdog,
     "Ophalen mislukt: time-out (1 bestand opgehaald)"},
    // The user's own break is no failure.
    {"UserAbortAfterOneFile", 1, PartWayCase::Ends::UserAbort,
     "Verbinding verbroken door gebruiker (1 bestand opgehaald)", true, ""},
    // A folder that cannot be listed leaves the requests that follow without a folder.
    {"OneFolderRefused", -1, PartWayCase::Ends::ListingRefused,
     "Ophalen mislukt: map text/ niet te lezen", true,
     "Fout : LIST /text/: 550 Permission denied\\."},
    {"OneFolderBrokenOff", -1, PartWayCase::Ends::ListingBroken,
     "Ophalen mislukt: map text/ niet te lezen", true, "Fout : LIST /text/: 426 .+"},
    {"ConnectionLostAfterOneFile", 1, PartWayCase::Ends::Dropped,
     "Ophalen mislukt: verbinding verbroken (1 bestand opgehaald)", true,
     "Fout : Transferred a partial file: transfer closed with \\d+ bytes remaining to read"},
    // libcurl reports a step of an active data connection that went on as an error.
    {"ConnectionLostInActiveMode", 1, PartWayCase::Ends::Dropped,
     "Ophalen mislukt: verbinding verbroken (1 bestand opgehaald)", false,
     "Fout : Transferred a partial file"},
};

// A fetch that a failure broke off ends on why and on how many files came; those are imported
// and taken, and the requests after the failure are not asked. One the user broke off ends on
// that and on what came; one that went on after a failure ends as it went. The log window ends
// as the status bar does.
TEST_P(FetchPartWay, TheStatusBarSaysWhatBrokeTheFetchOffAndWhatCame)
{
    const PartWayCase &c = GetParam();
    main->showNormal();
    main->resize(1280, 800);
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    QStringList options;
    if (c.whole >= 0)
        options << (c.ends == PartWayCase::Ends::Dropped ? "--drop-retr" : "--stall-retr") << "100"
                << "--whole-retrs" << QString::number(c.whole);
    if (c.ends == PartWayCase::Ends::ListingRefused)
        options << "--refuse-list"
                << "/text";
    if (c.ends == PartWayCase::Ends::ListingBroken)
        options << "--break-list"
                << "/text";
    ASSERT_NO_FATAL_FAILURE(startServer(options));
    if (c.ends == PartWayCase::Ends::TimeOut)
        main->FtpThread->SetStallTimeout(2);
    main->UserSettingsRec->isPassive = c.passive;
    const TrvForms forms(*main, *folders);
    ASSERT_NE(frmCommLog, nullptr);

    button("spdBtnVerbindingmaken")->click();
    if (c.ends == PartWayCase::Ends::Watchdog || c.ends == PartWayCase::Ends::UserAbort) {
        ASSERT_TRUE(server.waitForLine("STALLED", 60000)) << windowLines().join('\n').toStdString();
        if (c.ends == PartWayCase::Ends::Watchdog) {
            main->Watchdog().Seconds = FetchWatchdog::kLimit - 1;
            main->tmrWatchdogTimer();
        } else {
            button("spdBtnVerbindingVerbreken")->click();
        }
    }
    ASSERT_TRUE(windowCycleEnded(120000)) << windowLines().join('\n').toStdString();
    QCoreApplication::processEvents();
    const QStringList log = windowLines();

    TStatusPanels *bar = main->StatusBar1();
    EXPECT_TRUE(bar->Text(1).endsWith(QString(" ") + c.panel)) << bar->Text(1).toStdString() << "\n"
                                                               << log.join('\n').toStdString();
    // Drawn whole.
    EXPECT_EQ(bar->ShownText(1).toStdString(), bar->Text(1).toStdString());
    EXPECT_EQ(log.last().toStdString(), std::string(c.panel)) << log.join('\n').toStdString();
    // Said once, at the end.
    if (QString(c.panel).startsWith("Ophalen mislukt: "))
        EXPECT_EQ(log.filter(QRegularExpression("^Ophalen mislukt: ")), QStringList({c.panel}))
            << log.join('\n').toStdString();
    if (c.fault) {
        const QStringList faults = log.filter(QRegularExpression(*c.fault ? "^Fout : " : "^Fout"));
        if (*c.fault) {
            ASSERT_EQ(faults.size(), 1) << log.join('\n').toStdString();
            EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(c.fault))
                            .match(faults[0])
                            .hasMatch())
                << faults[0].toStdString();
        } else {
            EXPECT_EQ(faults.join('\n').toStdString(), "");
        }
    }
    testsupport::keepScreenshot(main.get(), QString("trv-fetch-part-way-") + c.label);
    QStringList retrieved;
    for (const QString &line : server.lines()) {
        if (line.startsWith("CMD RETR "))
            retrieved << line.mid(9);
    }
    if (c.whole >= 0) {
        EXPECT_EQ(retrieved.size(), c.whole + 1) << retrieved.join(' ').toStdString();
    } else {
        EXPECT_EQ(retrieved, QStringList());
    }
    const qsizetype came =
        c.whole >= 0 ? std::min<qsizetype>(c.whole, retrieved.size()) : qsizetype(retrieved.size());
    QList<ProviderDataSet::Archive> whole;
    for (const ProviderDataSet::Archive &archive : archives) {
        if (retrieved.mid(0, came).contains(archive.name, Qt::CaseInsensitive))
            whole << archive;
    }
    ASSERT_EQ(whole.size(), came);
    Inspect db(main->AktDataFolder);
    for (const auto &[table, rows] : rowsByTable(*main->NimbdAktModule, whole))
        EXPECT_EQ(db.count(table), rows) << table.toStdString();
    // Taken: the listing's time, to the minute.
    for (const ProviderDataSet::Archive &archive : whole)
        EXPECT_EQ(QFileInfo(work() + "/" + archive.name.toLower()).lastModified().time().second(),
                  0)
            << archive.name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, FetchPartWay, testing::ValuesIn(kPartWay),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FetchFrame, NoRegionsShowsTheMessageAndQueuesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    main->UserSettingsRec->RegionCount = 0;
    QString text;
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->accept();
    });
    action("mnuMainEenmaligophalen")->trigger();
    EXPECT_EQ(text, FetchJobBuilder::kNoRegionsMessage);
    EXPECT_EQ(main->FtpThread->Requests().Count(), 0);
    EXPECT_FALSE(button("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_TRUE(button("spdBtnVerbindingmaken")->isEnabled());
    // Nothing reached the server.
    testsupport::waitFor([] { return false; }, 300);
    EXPECT_EQ(commands().count("USER"), 0);
}

TEST_F(FetchFrame, TheClientChannelGetsTheWantedFilesAndNoRequest)
{
    main->UserSettingsRec->CommMethod = 0;
    main->SetupFetchChannel();
    EXPECT_EQ(main->FtpThread, nullptr);
    ASSERT_NE(main->KDXclient, nullptr);
    EXPECT_FALSE(action("spdBtnVerbindingVerbreken")->isVisible());
    EXPECT_FALSE(action("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_TRUE(button("spdBtnVerbindingmaken")->isEnabled());
    clientCalls.clear();

    action("mnuMainEenmaligophalen")->trigger();
    EXPECT_EQ(clientCalls,
              QStringList({"ClearOldTaskFiles", "AddFile 8 Wk????aa.*", "AddFile 8 Wl????aa.*",
                           "AddFile 8 Tk????aa.*", "AddFile 8 Tm????aa.*", "AddFile 8 Tl????aa.*",
                           "AddFile 8 Ob????aa.zip", "AddFile 8 Ep????aa.*", "StartFetch"}));
    // "Verbinding verbreken" does nothing on this channel.
    button("spdBtnVerbindingmaken")->click();
    EXPECT_EQ(clientCalls.count("StartFetch"), 2);
}

TEST_F(FetchFrame, BusyMessagesSwitchTheWatchdog)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    auto *watchdogTimer = main->findChild<QTimer *>("tmrWatchdog");
    ASSERT_NE(watchdogTimer, nullptr);
    EXPECT_FALSE(watchdogTimer->isActive());
    EXPECT_TRUE(main->findChild<QTimer *>("frmMainTimer")->isActive());
    EXPECT_FALSE(main->findChild<QTimer *>("frmMainTmrStartUp")->isActive());
    // The thread's own first messages (its start line, idle state and idle busy) come first:
    // an idle busy handled after the one below would stop the watchdog again.
    ASSERT_TRUE(testsupport::waitFor([&] {
        QCoreApplication::sendPostedEvents(main.get());
        return main->StatusBar1()->Text(1).endsWith(" gestart");
    }));
    testsupport::processEventsFor(200);
    main->Watchdog().Seconds = 50;
    postMessage(main.get(), WM_COMM_BUSY, 1, 0);
    QCoreApplication::sendPostedEvents(main.get());
    EXPECT_TRUE(watchdogTimer->isActive());
    EXPECT_EQ(main->Watchdog().Seconds, 0);
    main->tmrWatchdogTimer();
    main->tmrWatchdogTimer();
    EXPECT_EQ(main->Watchdog().Seconds, 2);
    postMessage(main.get(), WM_COMM_PROGRESS, 40, 0);
    QCoreApplication::sendPostedEvents(main.get());
    EXPECT_EQ(main->Watchdog().Seconds, 0);
    postMessage(main.get(), WM_COMM_BUSY, 0, 0);
    QCoreApplication::sendPostedEvents(main.get());
    EXPECT_FALSE(watchdogTimer->isActive());
}

TEST_F(FetchFrame, FirstActivationStartsTheAutomaticFetchOnlyWithAUser)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    main->ProgramSettingsRec->AutoCollectDataAtStartup = true;
    main->FetchSettingsRec->OphAutomatisch = true;
    main->UserSettingsRec->UserCode.clear();
    main->UserSettingsRec->PassWord.clear();
    // The next start reads what this one saves (the user settings as their dialog saves them);
    // it is not shown, so the test activates it.
    ASSERT_TRUE(IniT->WriteUserSettings());
    main.reset();
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_NE(main->FtpThread, nullptr);
    EXPECT_TRUE(action("mnuMainAutomatischophalen")->isChecked());
    main->FormActivate();
    EXPECT_FALSE(main->findChild<QTimer *>("frmMainTmrStartUp")->isActive());
    EXPECT_EQ(main->FtpThread->Requests().Count(), 0);
    EXPECT_FALSE(button("spdBtnVerbindingVerbreken")->isEnabled());
    // Only the first activation counts.
    main->UserSettingsRec->UserCode = "boer";
    main->UserSettingsRec->PassWord = canary::kFtpPassword;
    main->FormActivate();
    EXPECT_FALSE(main->findChild<QTimer *>("frmMainTmrStartUp")->isActive());

    ASSERT_TRUE(IniT->WriteUserSettings());
    main.reset();
    ASSERT_NO_FATAL_FAILURE(start(false));
    main->FormActivate();
    EXPECT_TRUE(main->findChild<QTimer *>("frmMainTmrStartUp")->isActive());
    EXPECT_TRUE(button("spdBtnVerbindingVerbreken")->isEnabled());
    EXPECT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
}

// As a new user meets it: "user.ini" as the user settings dialog's older form left it, with the
// FTP channel and a plain password, read at start; the commands pressed on the toolbar.
class NewUser : public FetchFrame
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(install());
        QByteArray user(UserSettings::kSize, '\0');
        const auto put = [&](int offset, const QByteArray &bytes) {
            user.replace(offset, bytes.size(), bytes);
        };
        put(0, "boer");
        put(32, canary::kFtpPassword);
        put(261, QByteArray(1, '\1'));       // cable or LAN
        put(518, QByteArray("\1\0\0\0", 4)); // FTP
        put(524, QByteArray(1, '\1'));       // passive
        put(525, QByteArray("\1\0", 2));     // region 1
        put(615, QByteArray("\1\0\0\0", 4)); // one region
        ASSERT_TRUE(QDir().mkpath(folders->InitFolder()));
        QFile file(folders->InitFolder() + "/" + UserSettings::kFileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(user), user.size());
        file.close();
    }

    void press(const char *name)
    {
        QToolButton *b = button(name);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
};

TEST_F(NewUser, FetchesOnceDisconnectsAndFetchesAutomatically)
{
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    QByteArray big(300 * 1024, '\0');
    for (int i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 + 7);
    QFile large(root() + "/text/Wl3199aa.zip");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write(big);
    large.close();
    ASSERT_NO_FATAL_FAILURE(startServer({"--throttle", "100000"}, false));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_EQ(main->UserSettingsRec->CommMethod, 1);
    EXPECT_EQ(main->UserSettingsRec->PassWord, canary::kFtpPassword);
    ASSERT_NE(main->FtpThread, nullptr);
    chooseKinds();
    main->FetchSettingsRec->OphEps = false;
    testsupport::keepScreenshot(main.get(), "trv-new-user-started");

    // Fetch now: everything but the large file, which is broken off.
    press("spdBtnVerbindingmaken");
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return !server.lines().filter(QRegularExpression("^CMD RETR Wl3199aa")).isEmpty(); },
        60000))
        << log.join('\n').toStdString();
    testsupport::keepScreenshot(main.get(), "trv-new-user-fetching");
    press("spdBtnVerbindingVerbreken");
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    EXPECT_TRUE(log.contains("Verbinding verbroken door gebruiker"));
    EXPECT_EQ(archivesIn(work()).filter("wl3199aa"), QStringList());
    EXPECT_EQ(archivesIn(work()).filter(".part"), QStringList());

    // Automatic fetch: at once, and now the rest arrives.
    ASSERT_TRUE(
        testsupport::waitFor([&] { return button("spdBtnVerbindingmaken")->isEnabled(); }, 10000));
    QFile::remove(root() + "/text/Wl3199aa.zip");
    action("mnuMainAutomatischophalen")->trigger();
    EXPECT_TRUE(action("mnuMainAutomatischophalen")->isChecked());
    ASSERT_TRUE(cycleEnded(1)) << log.join('\n').toStdString();
    testsupport::keepScreenshot(main.get(), "trv-new-user-automatic");
    EXPECT_EQ(log.last(), "Klaar met ophalen en verwerken");
    EXPECT_TRUE(main->StatusBar1()->Text(1).endsWith(" Klaar met ophalen en verwerken"));
    std::map<QString, int> expected = rowsByTable(*main->NimbdAktModule, archives);
    expected.erase(QStringLiteral("Eps"));
    Inspect db(main->AktDataFolder);
    for (const auto &[table, rows] : expected)
        EXPECT_EQ(db.count(table), rows) << table.toStdString();

    // The older plain password goes into the password store, out of the file, when the user
    // saves the settings (as their dialog does), not before.
    const QString userIni = folders->InitFolder() + "/" + UserSettings::kFileName;
    EXPECT_TRUE(testsupport::readFile(userIni).contains(canary::kFtpPassword));
    ASSERT_TRUE(IniT->WriteUserSettings());
    main.reset();
    EXPECT_FALSE(testsupport::readFile(userIni).contains(canary::kFtpPassword));
    ASSERT_NO_FATAL_FAILURE(start(false));
    EXPECT_EQ(main->UserSettingsRec->PassWord, canary::kFtpPassword);
}

// A few stray bytes in the older plain password field of a "user.ini" whose password is kept
// in the password store: the start leaves the stored one in use, and the next fetch logs in.
TEST_F(FetchFrame, StrayBytesInTheOldPasswordFieldLeaveTheStoredPasswordInUse)
{
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    ASSERT_TRUE(IniT->WriteUserSettings());
    main.reset();
    const QString userIni = folders->InitFolder() + "/" + UserSettings::kFileName;
    QByteArray bytes = testsupport::readFile(userIni);
    ASSERT_EQ(bytes.size(), UserSettings::kSize);
    bytes.replace(32, 3, "\x07\x2a\x11");
    ASSERT_TRUE(testsupport::writeFile(userIni, bytes));

    ASSERT_NO_FATAL_FAILURE(startServer({}, false));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(main->UserSettingsRec->PassWord, canary::kFtpPassword);
    ASSERT_NE(main->FtpThread, nullptr);
    chooseKinds();
    action("mnuMainEenmaligophalen")->trigger();
    ASSERT_TRUE(cycleEnded(0)) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), "Klaar met ophalen en verwerken") << log.join('\n').toStdString();
    EXPECT_EQ(testsupport::readFile(userIni), bytes);
}

// ---- a data disk that fills up during the import

// Every row of the tables, as text, after the database's integrity check.
QStringList stateOf(const QString &folder, const QStringList &tables)
{
    Inspect db(folder);
    QStringList state = db.column("pragma integrity_check");
    for (const QString &table : tables) {
        QStringList rows;
        for (const QVariantList &row : db.rows("select * from \"" + table + "\"")) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << (cell.isNull() ? QStringLiteral("-") : cell.toString());
            rows << table + ": " + cells.join('|');
        }
        rows.sort();
        state << rows;
    }
    return state;
}

const QStringList kSharedTables{"EpsInfo"};

// The current data and the shared table as an undisturbed import leaves them after
// "wepsinfo.dat" and the index files named, in that order.
struct Reference
{
    QStringList data;
    QStringList shared;
    int commits = 0;
};

std::atomic<int> g_commits{0};
fulldisk::SmallFileSystem *g_fillingDisk = nullptr;
std::atomic<int> g_fillAt{0};

void countCommits(faults::FaultKind kind)
{
    if (kind != faults::FaultKind::Committed)
        return;
    if (++g_commits == g_fillAt && g_fillingDisk)
        g_fillingDisk->fill();
}

Reference importUndisturbed(const QList<ProviderDataSet::Archive> &archives,
                            const QStringList &bases, const QStringList &tables)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const QString work = dir.filePath("TmpData");
    const QString common = dir.filePath("common");
    for (const QString &folder : {data, work, common})
        EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(ProviderDataSet::writeUnpacked(archives, work));
    Reference reference;
    {
        // The new shared folder has no table until the import makes it.
        BoxRecorder boxes;
        TNimbarDbModule module(data, dir.path(), "Reference");
        EXPECT_TRUE(module.CreateDatabase(data).ok());
        module.OpenDatabase(data, "Reference");
        TNbDbShareMod share(common, dir.path(), "ReferenceShare");
        g_commits = 0;
        faults::installFaultHook(&countCommits);
        EXPECT_TRUE(share.ImportEpsInfo(work + "/wepsinfo.dat", '|').ok());
        for (const QString &base : bases) {
            const IndexDispatch::Entry *entry = IndexDispatch::Find(base);
            const auto index = files::findEntry(work, base + ".inf");
            EXPECT_TRUE(entry && index) << base.toStdString();
            if (entry && index) {
                EXPECT_TRUE(IndexDispatch::Run(*entry, module, *index, work + "/").ok());
            }
        }
        faults::installFaultHook(nullptr);
        reference.commits = g_commits;
    }
    reference.data = stateOf(data, tables);
    reference.shared = stateOf(common, kSharedTables);
    return reference;
}

// TRV installed with its data root on a small disk of its own.
class FullDataDisk : public FetchFrame
{
protected:
    void SetUp() override
    {
        if (!disk.mounted())
            GTEST_SKIP() << disk.whyNot().toStdString();
        ASSERT_TRUE(registry.writeString(Registry::Root::LocalMachine, TNbFolders::kTarvolaKey,
                                         QStringLiteral("ReadWrite"), disk.filePath("Tarvola")));
        FetchFrame::SetUp();
    }
    void TearDown() override
    {
        faults::installFaultHook(nullptr);
        g_fillingDisk = nullptr;
        FetchFrame::TearDown();
    }

    // "Eenmalig ophalen" as the user clicks it, up to the end of its import.
    void fetchOnce()
    {
        const auto ends = [this] {
            return log
                .filter(QRegularExpression("^(Geen bestanden opgehaald|Klaar met ophalen en "
                                           "verwerken|Verwerken gestopt: .*)$"))
                .size();
        };
        const qsizetype before = ends();
        action("mnuMainEenmaligophalen")->trigger();
        ASSERT_TRUE(testsupport::waitFor([&] { return ends() > before; }, 180000))
            << log.join('\n').toStdString();
    }

    // The base names the import took, in order, from its "Verwerken ... (" lines.
    static QStringList dispatched(const QStringList &lines)
    {
        QStringList bases;
        for (const QString &line : lines) {
            if (line.startsWith("Verwerken ") && line.endsWith(')') &&
                !line.startsWith("Verwerken epsinfo") && !line.startsWith("Verwerken gestopt"))
                bases << line.mid(line.lastIndexOf('(') + 1).chopped(1);
        }
        return bases;
    }

    fulldisk::SmallFileSystem disk{16 * 1024};
};

TEST_F(FullDataDisk, FillingUpMidwayKeepsTheLastWholeIndexFileAndTheNextFetchCompletesTheDay)
{
    const QList<ProviderDataSet::Archive> archives = writeProviderTree(root());
    ASSERT_NO_FATAL_FAILURE(startServer());
    QStringList allBases;
    for (const ProviderDataSet::Archive &archive : archives) {
        for (const ProviderDataSet::Item &item : archive.items)
            allBases << item.indexName.section('.', 0, 0).toLower();
    }
    QStringList tables;
    for (const auto &[table, rows] : rowsByTable(*main->NimbdAktModule, archives))
        tables << table;
    const Reference whole = importUndisturbed(archives, allBases, tables);
    ASSERT_GT(whole.commits, 4);

    // The disk is full from the middle of the import on.
    g_commits = 0;
    g_fillAt = whole.commits / 2;
    g_fillingDisk = &disk;
    faults::installFaultHook(&countCommits);
    ASSERT_NO_FATAL_FAILURE(fetchOnce());
    faults::installFaultHook(nullptr);
    testsupport::keepScreenshot(main.get(), "trv-fetch-disk-full");

    const QString last = log.last();
    ASSERT_TRUE(last.startsWith("Verwerken gestopt: ")) << log.join('\n').toStdString();
    const QString reason = last.mid(QStringLiteral("Verwerken gestopt: ").size());
    EXPECT_TRUE(log.contains("Fout : " + reason)) << log.join('\n').toStdString();
    EXPECT_TRUE(main->StatusBar1()->Text(1).endsWith(" " + last))
        << main->StatusBar1()->Text(1).toStdString();
    EXPECT_EQ(log.filter("Klaar met ophalen en verwerken"), QStringList());
    // Every index file before the refused one is in, and nothing of that one or after it.
    const QStringList taken = dispatched(log);
    ASSERT_FALSE(taken.isEmpty());
    ASSERT_LT(taken.size(), allBases.size());
    const Reference before = importUndisturbed(archives, taken.mid(0, taken.size() - 1), tables);
    EXPECT_EQ(stateOf(main->AktDataFolder, tables), before.data);
    EXPECT_EQ(stateOf(main->CommonFolder, kSharedTables), before.shared);

    // Room again: the next fetch takes every archive again and completes the day.
    disk.release();
    log.clear();
    ASSERT_NO_FATAL_FAILURE(fetchOnce());
    EXPECT_EQ(log.last(), "Klaar met ophalen en verwerken") << log.join('\n').toStdString();
    EXPECT_TRUE(main->StatusBar1()->Text(1).endsWith(" Klaar met ophalen en verwerken"));
    EXPECT_EQ(stateOf(main->AktDataFolder, tables), whole.data);
    EXPECT_EQ(stateOf(main->CommonFolder, kSharedTables), whole.shared);
}

} // namespace
