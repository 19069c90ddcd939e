// The client program run as TRV runs it, with " COMM", against pyftpdlib on 127.0.0.1.
#include "client/base/ClientOutcome.h"
#include "client/base/ClientSettingsFile.h"
#include "client/base/ClientStartup.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"

#include "tests/client/base/BaseTestSupport.h"
#include "tests/client/session/FeedbackHarness.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>

#include <pwd.h>
#include <unistd.h>

using namespace feedbacktest;
using sessiontest::folderContents;
using sessiontest::unzipped;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The program copied into the session's program folder with the settings TRV and the settings
// dialog leave there, started from elsewhere.
class ClientProgram : public testing::Test, public SessionFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(KDXCLIENT_PROGRAM, path("kdxclient")));
        QDir().mkpath(runtime.path());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        // TRV writes its inbox as a full path.
        run.settings.DefaultPath[25].Folder = path("TrvInBox/");
    }

    // Runs the program to its end; its exit code, or nothing when it did not end in time.
    std::optional<int> runClient(const QStringList &arguments, int timeoutMs = 30000)
    {
        writeSettingsFile();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("TARVOLA_REGISTRY", Registry::defaultPath());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(elsewhere.path());
        process.start(path("kdxclient"), arguments);
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            return std::nullopt;
        }
        return process.exitCode();
    }

    QStringList programLog() const
    {
        const QStringList logs = QDir(path("log")).entryList(QDir::Files);
        if (logs.size() != 1)
            return {QString::number(logs.size()) + " logs"};
        // A box's text in the log keeps its own line breaks.
        QStringList lines = basetest::readText(path("log/" + logs[0])).split('\n');
        for (QString &line : lines) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
        lines.removeAll(QString());
        return lines;
    }

    void prepareFetch()
    {
        ASSERT_TRUE(SampleFiles::make(remote("CVRADARNL/nl1.zip"), SampleFiles::noise(4000, 1),
                                      kServerTime));
        ASSERT_TRUE(
            SampleFiles::make(remote("CVSAT/sat.jpg"), SampleFiles::noise(3000, 2), kServerTime));
        TaskFileWriter tasks(path("Task"));
        const QDateTime now = QDateTime::currentDateTime();
        ASSERT_FALSE(tasks.AddFile(2, "nl*.zip", now).isEmpty());
        ASSERT_FALSE(tasks.AddFile(5, "sat.jpg", now).isEmpty());
        // TRV names the file where it wrote it.
        writeRequest("Vraag", "vraag.txt", "Hoe laat komt de regen?");
    }

    void writeRequest(const QByteArray &subject, const QString &file, const QByteArray &text)
    {
        ASSERT_TRUE(writeFile(path("TrvOut/" + file), text));
        ASSERT_TRUE(writeFile(path("Task/vraag.put"),
                              "TO = kdx@example.nl\r\nSubject = " + subject + "\r\n[Files]\r\n" +
                                  path("TrvOut/" + file).toUtf8() + "\r\n"));
    }

    // The message the server holds under that name: its subject and its entries but the
    // header, whose lines but the date are checked here.
    void expectMessage(const QString &name, QString &subject, QMap<QString, QString> &files)
    {
        auto entries = unzipped(remote("upload/" + name));
        ASSERT_TRUE(entries) << name.toStdString();
        const QString header = entries->take("header.txt");
        const QString start = "[Message]\r\nName = vraag\r\nTo = kdx@example.nl\r\n"
                              "From = bob@example.nl\r\nSubject = ";
        ASSERT_TRUE(header.startsWith(start)) << header.toStdString();
        subject = header.mid(start.size()).section("\r\n", 0, 0);
        EXPECT_TRUE(header.contains("\r\nProtocol = " + QString(KDXCLIENT_VERSION) + "\r\n"));
        EXPECT_TRUE(header.endsWith("\r\n\r\n[Files]\r\n" + entries->keys().join("\r\n") + "\r\n"))
            << header.toStdString();
        files = *entries;
    }

    // TRV's row of the owner table, as TRV writes it before it starts the client; the client
    // has none of its own.
    void writeTrvRow(const QString &inBox)
    {
        run.settings.DefaultPath[25] = DefaultPathRow();
        IniFile ini(path("kdxclient.ini"));
        ASSERT_TRUE(
            ini.writeString("Locations", "Defaultpath25", "Corvell, " + inBox + "/, replace"));
        ASSERT_TRUE(ini.save());
    }

    QTemporaryDir runtime;
    QTemporaryDir elsewhere;
};

} // namespace

TEST_F(ClientProgram, CommFetchesIntoTheInBoxUploadsTheRequestLogsAndEndsByItself)
{
    prepareFetch();
    ASSERT_TRUE(startServer()) << server.error().toStdString();

    EXPECT_EQ(runClient({"COMM"}), 0);

    EXPECT_EQ(folderContents(path("TrvInBox")), QStringList({"nl1.zip", "sat.jpg"}));
    EXPECT_EQ(readFile(path("TrvInBox/nl1.zip")), SampleFiles::noise(4000, 1));
    EXPECT_EQ(readFile(path("TrvInBox/sat.jpg")), SampleFiles::noise(3000, 2));
    const QStringList uploaded = folderContents(remote("upload"));
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_TRUE(uploaded[0].startsWith("bob@example.nl")) << uploaded[0].toStdString();
    EXPECT_TRUE(uploaded[0].endsWith(".zip"));
    QString subject;
    QMap<QString, QString> files;
    expectMessage(uploaded[0], subject, files);
    EXPECT_EQ(subject, "Vraag");
    EXPECT_EQ(files, (QMap<QString, QString>{{"vraag.txt", "Hoe laat komt de regen?"}}));
    EXPECT_EQ(folderContents(path("Out")), QStringList{"log"});
    EXPECT_EQ(folderContents(path("Task")), QStringList{});
    EXPECT_TRUE(
        inOrder(programLog(),
                {"KDXClient " + QString(KDXCLIENT_VERSION),
                 "Samenstellen op te halen berichten: " + path("Task/*.get"),
                 "Samenstellen uitgaande berichten: " + path("Task/*.put"),
                 "FTP: 230 Login successful.", "FTP: CWD /CVRADARNL", "FTP: RETR nl1.zip",
                 "FTP: CWD /CVSAT", "FTP: RETR sat.jpg", "Verzenden berichten: Out/",
                 "1 files in outbox", "FTP: CWD /upload", "FTP: STOR " + uploaded[0],
                 "Verbinding verbreken:", "FTP: QUIT", "Verwerken binnengekomen berichten:"}));
    EXPECT_TRUE(programLog().filter("[ERROR]").isEmpty()) << programLog().join("\n").toStdString();
}

TEST_F(ClientProgram, CommWithTheServerDownEndsWithTheLogInErrorAndKeepsEverything)
{
    prepareFetch();
    pointAtNoServer();

    // WATCH turns the box into a log line, so that the run does not wait for a user.
    EXPECT_EQ(runClient({"COMM", "WATCH"}), ClientOutcome::NoConnection);

    EXPECT_TRUE(
        inOrder(programLog(),
                {"[ERROR] FTP: Connection refused", "[ERROR] FTP: Geen verbinding met de server",
                 "[ERROR] FTP: Er is een fout opgetreden bij het Verbinding maken...",
                 "Er kan niet ingelogd worden op de opgegeven server, controleer de "
                 "instellingen.",
                 "Foutnummer 10061: Connection refused", "Verwerken binnengekomen berichten:"}))
        << programLog().join("\n").toStdString();
    EXPECT_EQ(readFile(path("Log.txt")), "KDXServer down\r\n");
    // The task files wait for the next session, the packed request in the out box.
    EXPECT_EQ(folderContents(path("Task")).filter(QRegularExpression("\\.Get$")).size(), 2);
    EXPECT_EQ(folderContents(path("Out")).filter(".zip").size(), 1)
        << folderContents(path("Out")).join(" ").toStdString();
    EXPECT_TRUE(folderContents(path("TrvInBox")).isEmpty());
}

// The first session cannot log in and its message waits; the next request of the same name
// arrives beside it, each message whole with its own header.
TEST_F(ClientProgram, AWaitingMessageAndANewOneOfTheSameNameArriveEachWithItsOwnHeader)
{
    prepareFetch();
    pointAtNoServer();
    EXPECT_EQ(runClient({"COMM", "WATCH"}), ClientOutcome::NoConnection);
    ASSERT_EQ(folderContents(path("Out")).filter(".zip"), QStringList{"vraag.zip"});

    writeRequest("Tweede vraag", "tweede.txt", "Waait het morgen?");
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    EXPECT_EQ(runClient({"COMM"}), 0);

    const QStringList uploaded = folderContents(remote("upload"));
    ASSERT_EQ(uploaded.size(), 2) << uploaded.join(' ').toStdString();
    QMap<QString, QMap<QString, QString>> messages;
    for (const QString &name : uploaded) {
        QString subject;
        QMap<QString, QString> files;
        expectMessage(name, subject, files);
        messages.insert(subject, files);
    }
    EXPECT_EQ(messages, (QMap<QString, QMap<QString, QString>>{
                            {"Vraag", {{"vraag.txt", "Hoe laat komt de regen?"}}},
                            {"Tweede vraag", {{"tweede.txt", "Waait het morgen?"}}}}));
    EXPECT_TRUE(folderContents(path("Out")).filter(".zip").isEmpty());
    EXPECT_EQ(folderContents(path("Task")), QStringList{});
}

// The account owns the program folder, whose outbox is open to all: another account's message
// there is that account's to send, under its own log-in, and stays; the account's own goes.
TEST_F(ClientProgram, CommSendsOnlyTheAccountsOwnMessagesFromAnOutboxOpenToAll)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    ASSERT_TRUE(writeFile(path("Out/mijn.zip"), "mijn bericht"));
    ASSERT_TRUE(writeFile(path("Out/buurman.zip"), "zijn bericht"));
    ASSERT_TRUE(testsupport::giveToAnotherAccount(path("Out/buurman.zip")));
    ASSERT_TRUE(QFile::setPermissions(path("Out"), QFileDevice::Permissions(0x7777)));

    EXPECT_EQ(runClient({"COMM"}), 0);

    const QStringList uploaded = folderContents(remote("upload"));
    ASSERT_EQ(uploaded.size(), 1) << uploaded.join(' ').toStdString();
    EXPECT_EQ(readFile(remote("upload/" + uploaded[0])), "mijn bericht");
    EXPECT_EQ(folderContents(path("Out")), QStringList{"buurman.zip"});
    EXPECT_EQ(readFile(path("Out/buurman.zip")), "zijn bericht");
    EXPECT_TRUE(inOrder(programLog(),
                        {"Verzenden berichten: Out/", "1 files in outbox",
                         "1 bericht van een ander account in " + path("Out") + " blijft daar staan",
                         "FTP: STOR " + uploaded[0], "Verbinding verbreken:"}))
        << programLog().join("\n").toStdString();
    EXPECT_TRUE(programLog().filter("[ERROR]").isEmpty()) << programLog().join("\n").toStdString();
}

// A home folder such as a Polish grower's: the row reads back unchanged and the files arrive.
TEST_F(ClientProgram, CommFetchesIntoAnInBoxWhoseFolderWindows1252CannotHold)
{
    prepareFetch();
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    const QString inBox = path("home/łukasz/Tarvola/InBox");
    ASSERT_TRUE(QDir().mkpath(inBox));
    writeTrvRow(inBox);

    EXPECT_EQ(runClient({"COMM"}), 0);

    EXPECT_EQ(folderContents(inBox), QStringList({"nl1.zip", "sat.jpg"}));
    EXPECT_EQ(readFile(inBox + "/nl1.zip"), SampleFiles::noise(4000, 1));
    EXPECT_EQ(folderContents(path("home")), QStringList{"łukasz"});
    // Written back at the session's end as it was read.
    EXPECT_EQ(IniFile(path("kdxclient.ini")).readString("Locations", "Defaultpath25"),
              "Corvell, " + inBox + "/, replace");
    EXPECT_TRUE(programLog().filter("[ERROR]").isEmpty()) << programLog().join("\n").toStdString();
}

// Nobody may be there to click: the run TRV waits for reports the folder and ends by itself.
TEST_F(ClientProgram, CommThatCannotMakeTheInBoxReportsItAndEndsByItself)
{
    prepareFetch();
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    ASSERT_TRUE(writeFile(path("not-a-folder"), "x"));
    writeTrvRow(path("not-a-folder/InBox"));

    // The run TRV waits for ends on why nothing arrived.
    EXPECT_EQ(runClient({"COMM"}), ClientOutcome::NotStored);

    const QString reports = basetest::readText(path("kdxclient.err"));
    EXPECT_TRUE(reports.contains("modMain!MakeDir(" + path("not-a-folder/InBox") + ")"))
        << reports.toStdString();
    EXPECT_TRUE(
        inOrder(programLog(), {"[ERROR] FTP: nl1.zip cannot be stored as " +
                                   path("not-a-folder/InBox/nl1.zip") + ": Pad niet gevonden",
                               "Verbinding verbreken:", "Verwerken binnengekomen berichten:"}))
        << programLog().join("\n").toStdString();
}

// A hand-edited time-out of 0 would let a stalled transfer wait for ever: the dialog's lowest,
// 10 seconds, holds.
TEST_F(ClientProgram, CommWithATimeOutOfZeroGivesUpOnAStalledTransfer)
{
    ASSERT_TRUE(startFaultServer("stall-after-150")) << server.error().toStdString();
    run.settings.TimeOut = 0;

    EXPECT_EQ(runClient({"COMM"}, 50000), ClientOutcome::TimedOut);

    EXPECT_TRUE(inOrder(programLog(),
                        {"FTP: RETR data.bin", "[ERROR] FTP: Er heeft een time-out plaatsgevonden",
                         "Verwerken binnengekomen berichten:"}))
        << programLog().join("\n").toStdString();
    EXPECT_EQ(IniFile(path("kdxclient.ini")).readString("Server", "TimeOut"), "10");
}

namespace {

// How the program folder's outbox, where the account's runs wrote a message before it had a
// store of its own, has been laid since.
enum class Laid {
    LinkToTheAccountsFolder, // by a third account
    ByAThirdAccount,         // open to all
    ClosedByTheInstaller,    // root's, readable by all: the message cannot be taken from it
};

struct RefusedOutboxRow
{
    const char *name;
    Laid laid;
    const char *messages; // how the box names them
    const char *why;      // in the box, %1 standing for the program folder's outbox
};

void PrintTo(const RefusedOutboxRow &row, std::ostream *os)
{
    *os << row.name;
}

// The program folder of root's, made writable for all, and the client run in it as another
// account, which therefore keeps its files in its own store.
class ClientProgramOfTheMachine : public ClientProgram,
                                  public testing::WithParamInterface<RefusedOutboxRow>
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to switch to another user";
        const passwd *nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        m_uid = nobody->pw_uid;
        m_gid = nobody->pw_gid;
        ASSERT_NO_FATAL_FAILURE(ClientProgram::SetUp());
        ASSERT_TRUE(startServer()) << server.error().toStdString();
        for (const char *folder : {"runtime", "InBox"})
            ASSERT_TRUE(QDir().mkpath(home() + "/" + folder));
        // The installation's settings, readable by all: the server, no log-in. TRV's row is the
        // account's own InBox.
        run.settings.Username.clear();
        run.settings.Password.clear();
        run.settings.DefaultPath[25].Folder = home() + "/InBox/";
        writeSettingsFile();
        ASSERT_TRUE(QFile::setPermissions(path("kdxclient.ini"), QFileDevice::Permissions(0x6644)));

        switch (GetParam().laid) {
        case Laid::LinkToTheAccountsFolder:
            ASSERT_TRUE(QDir(path("Out")).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(home() + "/mijn"));
            ASSERT_TRUE(QFile::link(home() + "/mijn", path("Out")));
            ASSERT_TRUE(testsupport::giveToAThirdAccount(path("Out")));
            break;
        case Laid::ByAThirdAccount:
            ASSERT_TRUE(testsupport::giveToAThirdAccount(path("Out")));
            ASSERT_TRUE(QFile::setPermissions(path("Out"), QFileDevice::Permissions(0x7777)));
            break;
        case Laid::ClosedByTheInstaller:
            ASSERT_TRUE(QFile::setPermissions(path("Out"), QFileDevice::Permissions(0x7755)));
            break;
        }
        ASSERT_TRUE(writeFile(message(), "mijn bericht"));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(message()));
        ASSERT_TRUE(testsupport::giveToAnotherAccount(home()));
        ASSERT_TRUE(QFile::setPermissions(home() + "/runtime", QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner));
        testsupport::openUpTo(home());
        testsupport::openUpTo(run.dir.path());
        ASSERT_TRUE(QFile::setPermissions(run.dir.path(), QFileDevice::Permissions(0x7777)));
        // The account's own log-in, saved in its store as its settings window saves it.
        const auto typed = testsupport::runUnprivileged([this] {
            ::setenv("XDG_DATA_HOME", QFile::encodeName(home()).constData(), 1);
            basetest::ClientRun client(program());
            ClientSettingsFile file(client.main, home() + "/registry.ini");
            file.ReadIniFile();
            client.settings.Username = "bob@example.nl";
            client.settings.Password = QLatin1String(canary::kClientPassword);
            file.WriteIniFile();
            return client.boxes.Prompts().isEmpty() ? 0 : 1;
        });
        ASSERT_EQ(typed, std::optional<int>(0));
        installed = testsupport::tree(program());
    }

    // As the program finds its own folder.
    QString program() const { return QFileInfo(run.dir.path()).canonicalFilePath(); }
    QString home() const { return account.path(); }
    QString own() const { return home() + "/VirtualStore" + program(); }
    QString message() const
    {
        return (GetParam().laid == Laid::LinkToTheAccountsFolder ? home() + "/mijn" : path("Out")) +
               "/eigen.zip";
    }

    // One start of the program as the account, in the environment its log-in gives it; its exit
    // code, or nothing when it did not end in time.
    std::optional<int> startAsTheAccount(const QStringList &arguments)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XAUTHORITY",
                                 "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            env.remove(QLatin1String(name));
        env.insert("HOME", home());
        env.insert("XDG_DATA_HOME", home());
        env.insert("XDG_RUNTIME_DIR", home() + "/runtime");
        env.insert("TARVOLA_REGISTRY", home() + "/registry.ini");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home());
        process.start("setpriv", QStringList{QString("--reuid=%1").arg(m_uid),
                                             QString("--regid=%1").arg(m_gid), "--clear-groups",
                                             "--", path("kdxclient")} +
                                     arguments);
        const bool ended = process.waitForFinished(60000);
        if (!ended) {
            process.kill();
            process.waitForFinished(5000);
        }
        errors = QString::fromLocal8Bit(process.readAllStandardError());
        if (!ended || process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return process.exitCode();
    }

    // The log of the last start, whole.
    QString lastLog() const
    {
        const QStringList logs = QDir(own() + "/log").entryList(QDir::Files, QDir::Name);
        return logs.isEmpty() ? QString() : basetest::readText(own() + "/log/" + logs.last());
    }

    QTemporaryDir account;
    QStringList installed;
    QString errors;

private:
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

} // namespace

// The account's message stays where it is, unsent: the grower is told why in a box, once at
// each start, in the run TRV waits for too.
TEST_P(ClientProgramOfTheMachine, AMessageThatCannotComeAlongIsToldInABoxOnceAtEachStart)
{
    const RefusedOutboxRow &row = GetParam();
    const QString box =
        QString(row.messages) + " " + program() + "/Out konden niet worden verplaatst naar " +
        own() + "/Out en worden niet verzonden:\n\n" + QString(row.why).arg(program() + "/Out");
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        // WATCH writes the box's text into the log.
        ASSERT_EQ(startAsTheAccount({"COMM", "WATCH"}), 0) << (errors + lastLog()).toStdString();
        const QString log = lastLog();
        EXPECT_EQ(log.count("[ERROR] FTP: " + box + "\r\n"), 1) << log.toStdString();
        EXPECT_TRUE(log.contains("FTP: 230 Login successful.\r\n")) << log.toStdString();
    }
    // As TRV starts it: the box that only tells does not hold the run up.
    EXPECT_EQ(startAsTheAccount({"COMM"}), 0) << errors.toStdString();

    EXPECT_EQ(readFile(message()), "mijn bericht");
    EXPECT_EQ(folderContents(own() + "/Out"), QStringList());
    EXPECT_EQ(folderContents(remote("upload")), QStringList());
    EXPECT_FALSE(QFileInfo::exists(own() + "/" + ClientStartup::OutboxCarriedMark));
    EXPECT_EQ(testsupport::tree(program()), installed);
}

const RefusedOutboxRow refusedOutboxRows[] = {
    {"out_a_link", Laid::LinkToTheAccountsFolder, "Uw berichten in",
     "%1 is geen map maar een koppeling of bestand."},
    {"out_of_another_account", Laid::ByAThirdAccount, "Uw berichten in",
     "%1 is van een ander account."},
    {"out_closed_again", Laid::ClosedByTheInstaller, "Deze berichten van u in",
     "eigen.zip\n\nHet logbestand zegt waarom."},
};

INSTANTIATE_TEST_SUITE_P(Rows, ClientProgramOfTheMachine, testing::ValuesIn(refusedOutboxRows),
                         [](const auto &info) { return std::string(info.param.name); });
