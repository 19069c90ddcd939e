// Whole sessions of the step sequencer against FTP servers on 127.0.0.1 and a fake ppp world.
#include "client/base/ClientOutcome.h"
#include "client/base/MessageBoxes.h"
#include "client/session/SessionSequencer.h"

#include "tests/client/session/FeedbackHarness.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include <unistd.h>

using namespace feedbacktest;
using basetest::NetFixture;
using sessiontest::folderContents;
using sessiontest::unzipped;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QDateTime kRunTime(QDate(2024, 3, 5), QTime(14, 3));
const QString kEntry = dialuptest::EngineSetup::Entry();

// The base of most tests here: a client with its window and sequencer, and helpers that fill the
// server's folders and the task folder before the session runs.
class Session : public testing::Test, public SessionFixture
{
protected:
    explicit Session(const QString &commandLine = QString()) : SessionFixture(commandLine) {}

    void makeRemote(const QString &relative, const QByteArray &bytes)
    {
        ASSERT_TRUE(SampleFiles::make(remote(relative), bytes, kServerTime));
    }
    void writeTask(int ownerType, const QString &file)
    {
        // An ASSERT in a helper leaves the helper alone; the test that called it runs on, marked
        // as failed.
        TaskFileWriter writer(path("Task"));
        ASSERT_FALSE(writer.AddFile(ownerType, file, kRunTime).isEmpty());
    }
    // Reads the log for the server's own reply, so it holds for the whole run and stays true after
    // the connection is closed.
    bool loggedIn() const { return logLines().contains("FTP: 230 Login successful."); }
};

} // namespace

// The plain case from start to end: a task with one match and one file that does not match, a
// message in the server's root, and one archive ready to go. The other tests change one thing in
// this course.
TEST_F(Session, FetchesTheTasksAndTheInboxUploadsTheOutboxAndUnloads)
{
    makeRemote("CVRADARNL/nl1.zip", SampleFiles::noise(3000, 1));
    makeRemote("CVRADARNL/other.txt", "not asked for");
    makeRemote("welcome.txt", "for the inbox");
    writeTask(2, "nl*.zip");
    ASSERT_TRUE(writeFile(path("Out/request.zip"), "outgoing"));
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    sequencer().setTimeOfDay([] { return 52215.25; });

    ASSERT_TRUE(runToEnd());

    // The pattern nl*.zip leaves other.txt where it is: a task brings what it asks for, not the
    // whole folder.
    EXPECT_EQ(folderContents(path("TrvInBox")), QStringList{"nl1.zip"});
    EXPECT_EQ(readFile(path("TrvInBox/nl1.zip")), SampleFiles::noise(3000, 1));
    EXPECT_EQ(readFile(path("In/welcome.txt")), "for the inbox");
    // A file from the server's root is deleted there once it has been fetched, unlike one that is
    // refused or cut off halfway.
    EXPECT_FALSE(QFileInfo::exists(remote("welcome.txt")));
    EXPECT_EQ(folderContents(remote("upload")), QStringList{"bob@example.nl52215.25.zip"});
    EXPECT_EQ(readFile(remote("upload/bob@example.nl52215.25.zip")), "outgoing");
    EXPECT_EQ(folderContents(path("Out")), QStringList{});
    EXPECT_EQ(folderContents(path("Task")), QStringList{});

    const QString folder = run.dir.path();
    // The order matters more than the lines themselves. Both kinds of task are put together before
    // the log-in, the root is emptied before the owner's folder is entered, and the inbox is
    // processed after QUIT, when the line is no longer needed. The user name goes to the server
    // with a dot in place of the @.
    EXPECT_TRUE(
        inOrder(logLines(), {"",
                             "KDXClient 2.1.4",
                             "",
                             "Samenstellen op te halen berichten: " + folder + "/Task/*.get",
                             "",
                             "Samenstellen uitgaande berichten: " + folder + "/Task/*.put",
                             "FTP: USER bob.example.nl",
                             "FTP: PASS (hidden)",
                             "FTP: 230 Login successful.",
                             "FTP: RETR welcome.txt",
                             "FTP: DELE welcome.txt",
                             "FTP: CWD /CVRADARNL",
                             "FTP: RETR nl1.zip",
                             "",
                             "Verzenden berichten: Out/",
                             "1 files in outbox",
                             "FTP: CWD /upload",
                             "",
                             "Bestand request.zip opslaan als bob@example.nl52215.25.zip",
                             "FTP: STOR bob@example.nl52215.25.zip",
                             "",
                             "Verbinding verbreken:",
                             "FTP: QUIT",
                             "",
                             "Verwerken binnengekomen berichten:",
                             "0 zipfiles in inbox"}));
    EXPECT_FALSE(logLines().contains("Samenvatting mislukte bestanden:"));
    // A session without failures writes neither an error nor the heading of the summary.
    EXPECT_TRUE(logLines().filter("[ERROR]").isEmpty());

    EXPECT_EQ(view.captions,
              QStringList({"Samenstellen uitgaande berichten", "Inloggen op KDX Server",
                           "Ophalen berichten", "Verzenden berichten", "Verbinding verbreken",
                           "Verwerken binnengekomen berichten", "Afronden..."}));
    // The tray's tool tip follows the caption but for the last.
    EXPECT_EQ(view.toolTips, view.captions.mid(0, view.captions.size() - 1));
    EXPECT_EQ(view.pictures, QStringList({"Picz", "PicDl", "PicUl", "Picuz"}));
    EXPECT_EQ(view.fileNames.first(), "Voorbereiden communicatie");
    EXPECT_EQ(view.status, "Afronden...");
    // Counted rather than tested for truth, so that a session that unloads its window twice fails
    // here.
    EXPECT_EQ(view.unloaded, 1);
    EXPECT_FALSE(view.quitEnabled);
    EXPECT_FALSE(view.busy);
    EXPECT_TRUE(view.shown);
    EXPECT_FALSE(view.trayShown);
    // The sequencer has to be at rest when the window is gone; a step still running would work on
    // a finished session.
    EXPECT_FALSE(sequencer().SessionRunning());

    // The settings were written at the end; neither password is in the log or the file.
    const QByteArray ini = readFile(path("kdxclient.ini"));
    EXPECT_TRUE(ini.contains("Username=bob@example.nl"));
    for (const QByteArray &secret :
         {QByteArray(canary::kClientPassword), SessionLogIn().toLatin1()}) {
        EXPECT_FALSE(ini.contains(secret));
        EXPECT_FALSE(readFile(run.settings.LogFileName).contains(secret));
    }
}

TEST_F(Session, WithoutTasksOrOutgoingFilesItStillRunsTheInboxAndNeverChangesTheRemoteFolder)
{
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    ASSERT_TRUE(runToEnd());
    // With nothing to fetch or send the phases still run: the root is listed, the out box is
    // counted as 0 files and the inbox is processed.
    EXPECT_TRUE(inOrder(logLines(), {"FTP: LIST", "Verzenden berichten: Out/", "0 files in outbox",
                                     "FTP: QUIT", "Verwerken binnengekomen berichten:"}));
    // The session changes folder for an owner's files and for the upload folder, and here it needs
    // neither.
    EXPECT_TRUE(logLines().filter("CWD").isEmpty());
    EXPECT_EQ(view.pictures, QStringList({"Picz", "PicDl", "PicUl", "Picuz"}));
}

// The clock stands still: every name of the same instant, this session's and the last one's,
// is a name of its own.
TEST_F(Session, AnOutboxFileInUseIsUploadedButKeptAndTheNextSessionSendsItUnderANewName)
{
    ASSERT_TRUE(writeFile(path("Out/a.zip"), "first"));
    ASSERT_TRUE(writeFile(path("Out/b.zip"), "second"));
    // The handle stays open for the whole first session. That is what keeps b.zip from being
    // removed after its upload.
    QFile inUse(path("Out/b.zip"));
    ASSERT_TRUE(inUse.open(QIODevice::ReadOnly));
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    sequencer().setTimeOfDay([] { return 100.25; });

    ASSERT_TRUE(runToEnd());

    // Both files get the instant 100.25: a.zip takes the plain name and b.zip the one with -2. The
    // name with -2 is listed first because '-' sorts before '.'.
    EXPECT_EQ(folderContents(remote("upload")),
              QStringList({"bob@example.nl100.25-2.zip", "bob@example.nl100.25.zip"}));
    EXPECT_EQ(readFile(remote("upload/bob@example.nl100.25.zip")), "first");
    EXPECT_EQ(readFile(remote("upload/bob@example.nl100.25-2.zip")), "second");
    EXPECT_EQ(folderContents(path("Out")), QStringList{"b.zip"});
    ASSERT_EQ(run.client.boxes.shown.size(), 1u);
    // The upload itself succeeded; the one box is about the local file that could not be removed.
    EXPECT_TRUE(run.client.boxes.shown[0].prompt.contains("b.zip' is geweigerd."));

    // The file is free now, and the new session is given the same instant. It finds the plain name
    // and -2 taken on the server and goes on to -3.
    inUse.close();
    nextSession();
    sequencer().setTimeOfDay([] { return 100.25; });
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(folderContents(remote("upload")),
              QStringList({"bob@example.nl100.25-2.zip", "bob@example.nl100.25-3.zip",
                           "bob@example.nl100.25.zip"}));
    EXPECT_EQ(readFile(remote("upload/bob@example.nl100.25.zip")), "first");
    // The message is on the server twice, under two names, because it was still in the out box.
    // What matters is that no earlier upload was overwritten.
    EXPECT_EQ(readFile(remote("upload/bob@example.nl100.25-2.zip")), "second");
    EXPECT_EQ(readFile(remote("upload/bob@example.nl100.25-3.zip")), "second");
    EXPECT_EQ(folderContents(path("Out")), QStringList{});
    EXPECT_TRUE(inOrder(logLines(), {"Bestand b.zip opslaan als bob@example.nl100.25-3.zip",
                                     "FTP: STOR bob@example.nl100.25-3.zip"}));
}

TEST_F(Session, TwentyRequestsOfOneInstantEachArriveWholeUnderANameOfTheirOwn)
{
    // An earlier session's message still waits under the name this one would take first.
    const QString earlier = "bob@example.nl52215.25.zip";
    ASSERT_TRUE(writeFile(remote("upload/" + earlier), "from an earlier session"));
    // Two digits with a leading zero, 3 giving vraag03, so that sorting the names as text puts
    // them in the order of their numbers.
    const auto name = [](int n) { return QString("vraag%1").arg(n, 2, 10, QChar('0')); };
    // Each request has a text file of its own whose content repeats its name. A message that was
    // packed with another one's file is thus found out.
    for (int n = 1; n <= 20; ++n) {
        ASSERT_TRUE(writeFile(path("Out/data/" + name(n) + ".txt"), "vraag " + name(n).toUtf8()));
        ASSERT_TRUE(writeFile(path("Task/" + name(n) + ".put"),
                              "TO = kdx@example.nl\r\nSubject = Vraag " + QByteArray::number(n) +
                                  "\r\n[Files]\r\nOut\\data\\" + name(n).toUtf8() + ".txt\r\n"));
    }
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    sequencer().setTimeOfDay([] { return 52215.25; });

    ASSERT_TRUE(runToEnd());

    EXPECT_TRUE(logLines().filter("[ERROR]").isEmpty()) << logLines().join("\n").toStdString();
    EXPECT_TRUE(logLines().contains("20 files in outbox"));
    EXPECT_EQ(readFile(remote("upload/" + earlier)), "from an earlier session");
    QStringList uploaded = folderContents(remote("upload"));
    // Twenty new messages and the earlier one; a name used twice would leave fewer.
    ASSERT_EQ(uploaded.size(), 21) << uploaded.join(" ").toStdString();
    uploaded.removeOne(earlier);
    QStringList arrived;
    for (const QString &file : uploaded) {
        // Only the beginning and the end of the name are fixed. Which request got which number is
        // read from the message itself, so the test does not depend on the order of sending.
        EXPECT_TRUE(file.startsWith("bob@example.nl52215.25") && file.endsWith(".zip"))
            << file.toStdString();
        // Gives nothing for an archive that the unzip program does not find sound, so a message
        // cut short in the upload stops the test here.
        const auto entries = unzipped(remote("upload/" + file));
        ASSERT_TRUE(entries) << file.toStdString();
        const QString header = entries->value("header.txt");
        const QString message = header.section("\r\n", 1, 1).mid(QString("Name = ").size());
        const int n = message.mid(5).toInt();
        // Building the name again from the number catches a header of another form: toInt() would
        // give 0 there, and vraag00 is none of the requests.
        ASSERT_EQ(message, name(n)) << header.toStdString();
        arrived << message;
        // The whole header is compared. It carries the request's addressee and subject, adds the
        // sender, protocol and date, and lists the file without the folder it came from.
        EXPECT_EQ(header, "[Message]\r\nName = " + message +
                              "\r\nTo = kdx@example.nl\r\nFrom = bob@example.nl\r\n"
                              "Subject = Vraag " +
                              QString::number(n) +
                              "\r\nProtocol = 2.1.4\r\nDate = 2024-03-05 14:03:07\r\n\r\n"
                              "[Files]\r\n" +
                              message + ".txt\r\n");
        EXPECT_EQ(entries->keys(), QStringList({"header.txt", message + ".txt"}));
        EXPECT_EQ(entries->value(message + ".txt"), "vraag " + message);
    }
    arrived.sort();
    QStringList asked;
    for (int n = 1; n <= 20; ++n)
        asked << name(n);
    // Compared as sorted lists and not as sets, so a message that arrived twice fails just as a
    // missing one does.
    EXPECT_EQ(arrived, asked);
    // The data folder with the source texts is still in the out box, so only the archives are
    // looked for.
    EXPECT_TRUE(folderContents(path("Out")).filter(".zip").isEmpty());
    EXPECT_EQ(folderContents(path("Task")), QStringList{});
}

// A drop folder that the account may only write to cannot be listed. Two sessions of the
// account whose clocks give the same instant still store under names of their own, and the
// refused listing, which stopped no upload, is no failed file.
TEST_F(Session, WhereTheUploadFolderCannotBeListedTwoSessionsOfOneInstantKeepBothMessages)
{
    ASSERT_TRUE(startServer({"--refuse-list", "/upload"})) << server.error().toStdString();
    // Each round is a whole session that sends a.zip with other contents. The out box must be
    // empty after it, or the next round would overwrite a message that was never sent.
    for (const char *message : {"first", "second"}) {
        ASSERT_TRUE(writeFile(path("Out/a.zip"), message));
        sequencer().setTimeOfDay([] { return 100.25; });
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(folderContents(path("Out")), QStringList{}) << message;
        nextSession();
    }

    const QStringList uploaded = folderContents(remote("upload"));
    // Without a listing the second session cannot see that the name of this instant is taken. Had
    // it chosen the same one, a single file would be left.
    EXPECT_EQ(uploaded.size(), 2) << uploaded.join(" ").toStdString();
    QList<QByteArray> arrived;
    for (const QString &file : uploaded) {
        EXPECT_TRUE(file.startsWith("bob@example.nl100.25") && file.endsWith(".zip"))
            << file.toStdString();
        arrived << readFile(remote("upload/" + file));
    }
    // The names do not tell which message came first, so the contents are sorted before they are
    // compared.
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived, QList<QByteArray>({"first", "second"}));
    // One refused listing for each session; the log holds the lines of both.
    EXPECT_EQ(logLines().filter("FTP: 550 Permission denied.").size(), 2);
    EXPECT_FALSE(logLines().contains("Samenvatting mislukte bestanden:"))
        << logLines().join("\n").toStdString();
}

// An outbox open to all: while the first message goes out, another account puts its own file
// under the second's name. That file is not sent under this account's log-in, and stays.
TEST_F(Session, AFileAnotherAccountPutInAMessagesPlaceDuringTheUploadsStays)
{
    // Giving a file to another account takes root's rights, so without them the test is skipped
    // rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << testsupport::kNeedsRootToGiveAway;
    ASSERT_TRUE(writeFile(path("Out/a.zip"), "mijn eerste"));
    ASSERT_TRUE(writeFile(path("Out/b.zip"), "mijn tweede"));
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    bool replaced = false;
    // The clock doubles as a hook: it is asked for when an upload is named, a moment between
    // finding the messages and sending b.zip. std::exchange returns the old value, so the file is
    // replaced at the first call and later calls just give the time.
    sequencer().setTimeOfDay([&] {
        if (!std::exchange(replaced, true)) {
            QFile::remove(path("Out/b.zip"));
            EXPECT_TRUE(writeFile(path("Out/b.zip"), "zijn bericht"));
            EXPECT_TRUE(testsupport::giveToAnotherAccount(path("Out/b.zip")));
        }
        return 100.25;
    });

    ASSERT_TRUE(runToEnd());

    const QStringList uploaded = folderContents(remote("upload"));
    // The upload of a.zip is not disturbed by what happened to b.zip: one message arrives, and the
    // other account's file is neither sent nor deleted.
    ASSERT_EQ(uploaded, QStringList{"bob@example.nl100.25.zip"});
    EXPECT_EQ(readFile(remote("upload/" + uploaded[0])), "mijn eerste");
    EXPECT_EQ(folderContents(path("Out")), QStringList{"b.zip"});
    EXPECT_EQ(readFile(path("Out/b.zip")), "zijn bericht");
}

TEST_F(Session, AnUploadTheServerRefusesIsBookedWithItsFileWhichWaitsForTheNextSession)
{
    ASSERT_TRUE(writeFile(path("Out/vraag01.zip"), "outgoing"));
    // The server refuses one exact name. It has to agree with the clock set below, 100.25, or the
    // upload would go through.
    ASSERT_TRUE(startServer({"--refuse-stor", "bob@example.nl100.25.zip"}))
        << server.error().toStdString();
    sequencer().setTimeOfDay([] { return 100.25; });

    ASSERT_TRUE(runToEnd());

    const QStringList lines = logLines();
    const qsizetype summary = lines.indexOf("Samenvatting mislukte bestanden:");
    ASSERT_GE(summary, 0) << lines.join("\n").toStdString();
    // The entry gives the error number, the file in the out box, the name it was to get on the
    // server and the state of the transfer. Taking the lines up to the end also proves that
    // nothing follows this one entry.
    EXPECT_EQ(lines.mid(summary + 1),
              QStringList{"16452 vraag01.zip (bob@example.nl100.25.zip): Bezig met verzenden "
                          "bestand..."});
    EXPECT_EQ(readFile(path("Out/vraag01.zip")), "outgoing");
    EXPECT_EQ(folderContents(remote("upload")), QStringList{});
}

// ---- the log-in fails

struct LogInRow
{
    const char *name;
    // Down starts no server at all. The other two start one and spoil the password or the user
    // name in the settings.
    enum Server { Down, WrongPassword, UnsendableUser } server;
    bool online;
    const char *state;
    const char *advice;
    const char *detail;          // after the advice: the server's own reply, or the error
    ClientOutcome::Code outcome; // the run's exit status
};

// The first two rows meet the same refused connection and differ in the advice alone, which
// depends on whether the machine is online. The exit status keeps apart no connection, a log-in
// the server refused, and a name that could not be sent.
const LogInRow logInRows[] = {
    {"server_down", LogInRow::Down, true, "Verbinding maken...",
     "Er kan niet ingelogd worden op de opgegeven server, controleer de instellingen.",
     "Foutnummer 10061: Connection refused", ClientOutcome::NoConnection},
    {"server_down_offline", LogInRow::Down, false, "Verbinding maken...",
     "Uw internet verbinding is niet beschikbaar, controleer de instellingen.",
     "Foutnummer 10061: Connection refused", ClientOutcome::NoConnection},
    // The standard's English "Not logged in." gives way to what the server said.
    {"wrong_password", LogInRow::WrongPassword, true, "Verbinding maken...",
     "Er kan niet ingelogd worden op de opgegeven server, controleer de instellingen.",
     "Antwoord van de server: 530 Authentication failed.", ClientOutcome::LogInRefused},
    // A hand-edited settings file: the name would reach the server altered.
    {"user_name_outside_windows_1252", LogInRow::UnsendableUser, true, "Verbinding maken...",
     "Er kan niet ingelogd worden op de opgegeven server, controleer de instellingen.",
     "Foutnummer 380: De gebruikersnaam bevat een teken dat niet naar de server verzonden kan "
     "worden.",
     ClientOutcome::Failed},
};

class LogInFailure : public Session, public testing::WithParamInterface<LogInRow>
{
};

TEST_P(LogInFailure, ShowsTheErrorEndsTheSessionInOrderAndLosesNothing)
{
    const LogInRow &row = GetParam();
    // Three things that a failed log-in could lose: a task for fetching, an archive ready to go
    // and a request that still has to be packed.
    writeTask(2, "nl*.zip");
    ASSERT_TRUE(writeFile(path("Out/request.zip"), "outgoing"));
    ASSERT_TRUE(writeFile(path("Task/ask.put"), "TO = kdx@example.nl\r\n[Files]\r\n"));
    if (row.server == LogInRow::Down) {
        pointAtNoServer();
    } else {
        ASSERT_TRUE(startServer()) << server.error().toStdString();
        if (row.server == LogInRow::WrongPassword)
            run.settings.Password = QLatin1String(canary::kFtpWrongPassword);
        else
            run.settings.Username = QString::fromUtf8("łukasz@example.nl");
    }
    if (!row.online)
        setNet(NetFixture({}, false));

    ASSERT_TRUE(runToEnd());

    // One box for the failed log-in, however many steps are skipped because of it.
    ASSERT_EQ(run.client.boxes.shown.size(), 1u);
    // Dutch from its first line.
    EXPECT_EQ(run.client.boxes.shown[0].prompt, "Er is een fout opgetreden bij het " +
                                                    QString(row.state) + "\n" + row.advice +
                                                    "\n\n" + row.detail);
    EXPECT_EQ(run.client.boxes.shown[0].style, MessageBoxes::Critical);
    EXPECT_EQ(run.client.boxes.shown[0].title, "");
    // USER is logged in one case only. With no server there is nobody to send it to, and the name
    // that cannot be sent is stopped before it leaves the client.
    EXPECT_EQ(logLines().filter("FTP: USER").isEmpty(), row.server != LogInRow::WrongPassword);
    // The failure skips the transfers but not the end of the session: the inbox is still
    // processed.
    EXPECT_TRUE(
        inOrder(logLines(), {"KDXClient 2.1.4", "[ERROR] FTP: Geen verbinding met de server",
                             "Verwerken binnengekomen berichten:"}));
    EXPECT_FALSE(loggedIn());
    EXPECT_TRUE(logLines().filter("Verzenden berichten").isEmpty());
    // The task file waits for the next session; the outgoing files stay in the out box.
    EXPECT_EQ(folderContents(path("Task")).filter(".Get").size(), 1);
    // The archive that was there and the message packed from ask.put, since packing comes before
    // the log-in.
    EXPECT_EQ(folderContents(path("Out")).size(), 2);
    EXPECT_EQ(readFile(path("Out/request.zip")), "outgoing");
    EXPECT_EQ(view.unloaded, 1);
    EXPECT_TRUE(QFileInfo::exists(path("kdxclient.ini")));
    EXPECT_EQ(run.settings.Outcome.Current(), row.outcome);
}

INSTANTIATE_TEST_SUITE_P(Rows, LogInFailure, testing::ValuesIn(logInRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- during the transfers

TEST_F(Session, AConnectionLostInADownloadEndsTheSessionAndTheSummaryNamesIt)
{
    // This server breaks the connection in the second file, so one file arrives before the loss
    // and one is cut off.
    ASSERT_TRUE(startFaultServer("drop-second")) << server.error().toStdString();
    ASSERT_TRUE(runToEnd());
    EXPECT_TRUE(QFileInfo::exists(path("In/first.bin")));
    EXPECT_FALSE(QFileInfo::exists(path("In/second.bin")));
    const QStringList summary =
        logLines().mid(logLines().indexOf("Samenvatting mislukte bestanden:"));
    ASSERT_GE(summary.size(), 2) << logLines().join("\n").toStdString();
    // The loss of the connection closes the summary, after whatever was booked before it.
    EXPECT_TRUE(summary.last().endsWith(": De verbinding met de server is verbroken."))
        << summary.last().toStdString();
    EXPECT_TRUE(view.captions.contains("Foutmeldingen verwerken..."));
    // After a lost connection the out box is not even begun; its files wait for another session.
    EXPECT_TRUE(logLines().filter("Verzenden berichten").isEmpty());
    EXPECT_EQ(view.unloaded, 1);
}

// The server never answers the first of the two RETRs: that file is booked once, the next one
// arrives and the request goes out, all sent to the server and none refused here.
TEST_F(Session, ADownloadNeverAnsweredIsBookedOnceAndTheSessionGoesOn)
{
    ASSERT_TRUE(writeFile(path("Out/request.zip"), "outgoing"));
    ASSERT_TRUE(startFaultServer("first-retr-silent")) << server.error().toStdString();
    // The silence has to run into the time-out, so it is kept short.
    run.settings.TimeOut = 1;

    ASSERT_TRUE(runToEnd());

    EXPECT_TRUE(server.lines().contains("SILENT RETR first.bin"));
    EXPECT_FALSE(QFileInfo::exists(path("In/first.bin")));
    EXPECT_EQ(readFile(path("In/second.bin")).size(), 10240);
    // STORED 8 is the server's own count: "outgoing" has eight bytes. The line may come after the
    // client is done, hence the waiting.
    EXPECT_TRUE(server.waitForLine("STORED 8").has_value())
        << server.lines().filter("RETR").join('\n').toStdString();
    EXPECT_EQ(folderContents(path("Out")), QStringList{});
    const QStringList &failed = sequencer().Session().FailedFiles;
    // The list starts with the heading of the summary, so two elements mean one failed file, found
    // at index 1.
    ASSERT_EQ(failed.size(), 2) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed[1].startsWith("10060 ")) << failed[1].toStdString();
    EXPECT_TRUE(failed[1].endsWith(" Bezig met ophalen bestand...")) << failed[1].toStdString();
    // Exactly one: the silence is reported for the file it struck and does not come back with the
    // next command.
    EXPECT_EQ(logLines().filter("[ERROR] FTP: Er heeft een time-out plaatsgevonden").size(), 1);
    EXPECT_TRUE(logLines().filter("Waiting fot the server response").isEmpty());
    // Nothing is left running for the end of the session to cancel.
    EXPECT_TRUE(logLines().filter("Actie geannuleerd door gebruiker.").isEmpty());
    // The summary comes at the very end, after the next download and the upload have had their
    // turn.
    EXPECT_TRUE(inOrder(logLines(),
                        {"FTP: RETR first.bin", "FTP: RETR second.bin", "Verzenden berichten: Out/",
                         "FTP: CWD /upload", "Samenvatting mislukte bestanden:", failed[1]}));
}

// The server is gone when the session logs in again after the silence: the session ends as
// after a lost connection, without the log-in box that would hold up an unattended run.
TEST_F(Session, AServerGoneAfterATimeOutEndsTheSessionAsALostConnection)
{
    ASSERT_TRUE(writeFile(path("Out/request.zip"), "outgoing"));
    ASSERT_TRUE(startFaultServer("retr-silent-then-gone")) << server.error().toStdString();
    run.settings.TimeOut = 1;

    ASSERT_TRUE(runToEnd());

    EXPECT_TRUE(server.lines().contains("GONE"));
    const QStringList &failed = sequencer().Session().FailedFiles;
    // The heading, the file that timed out and then the lost connection. The two failures are
    // booked apart, in the order in which they happened.
    ASSERT_EQ(failed.size(), 3) << failed.join('\n').toStdString();
    EXPECT_TRUE(failed[1].startsWith("10060 ")) << failed[1].toStdString();
    EXPECT_TRUE(failed[2].endsWith(": De verbinding met de server is verbroken."))
        << failed[2].toStdString();
    // A box waits for an answer, so this failure is left to the summary.
    EXPECT_TRUE(run.client.boxes.shown.empty()) << run.client.boxes.shown[0].prompt.toStdString();
    EXPECT_TRUE(logLines().filter("Verzenden berichten").isEmpty());
    EXPECT_EQ(readFile(path("Out/request.zip")), "outgoing");
    EXPECT_EQ(view.unloaded, 1);
}

TEST_F(Session, TheQuitButtonInADownloadEndsTheSessionInOrder)
{
    // A large file from a slowed server, so that the timer finds the download still under way.
    makeRemote("big.bin", SampleFiles::noise(400000, 7));
    ASSERT_TRUE(writeFile(path("Out/request.zip"), "outgoing"));
    ASSERT_TRUE(startServer({"--throttle", "100000"})) << server.error().toStdString();
    // The session runs inside the waits of the FTP object: the button is pressed from a timer.
    QTimer button;
    QObject::connect(&button, &QTimer::timeout, &button, [&] {
        // Pressed only when the bar has moved, which proves that bytes are coming in. The timer is
        // stopped before the click, so that a tick during the cancelling does not press again.
        if (view.amountVisible && view.VisibleSegments() > 0) {
            button.stop();
            sequencer().CmdQuit_Click();
        }
    });
    button.start(20);

    ASSERT_TRUE(runToEnd());

    // Part of a file never shows under its name in the inbox, and the server's copy is deleted
    // only after a complete download, so the file can be fetched again.
    EXPECT_FALSE(QFileInfo::exists(path("In/big.bin")));
    EXPECT_TRUE(QFileInfo::exists(remote("big.bin")));
    EXPECT_EQ(readFile(path("Out/request.zip")), "outgoing");
    // A cancel by the user is logged as a plain line without [ERROR], and the inbox is still
    // processed after it.
    EXPECT_TRUE(inOrder(logLines(), {"FTP: RETR big.bin", "Verbinding verbreken:",
                                     "FTP: Actie geannuleerd door gebruiker.",
                                     "Verwerken binnengekomen berichten:"}));
    EXPECT_TRUE(logLines().filter("Verzenden berichten").isEmpty());
    EXPECT_EQ(view.unloaded, 1);
    EXPECT_EQ(view.status, "Afronden...");
}

TEST_F(Session, AQuitWhileTheSessionStartsEndsItBeforeAnyStepYetStillRunsTheInbox)
{
    // The view's text marks the moment the session begins. The click goes through a timer of zero,
    // so it comes from the event loop once the current call has returned, and not from within the
    // view.
    view.onFileName = [this](const QString &text) {
        if (text == "Voorbereiden communicatie")
            QTimer::singleShot(0, &sequencer(), [this] { sequencer().CmdQuit_Click(); });
    };
    ASSERT_TRUE(runToEnd());
    // No FTP object was ever made: the quit came before the first step and not merely before the
    // log-in.
    EXPECT_EQ(sequencer().Ftp(), nullptr);
    EXPECT_TRUE(logLines().filter("FTP:").isEmpty());
    EXPECT_TRUE(logLines().filter("Samenstellen").isEmpty());
    EXPECT_TRUE(inOrder(logLines(), {"KDXClient 2.1.4",
                                     "Verwerken binnengekomen berichten:", "0 zipfiles in inbox"}));
    // The settings are saved at the end of the session, even of one that did nothing else.
    EXPECT_TRUE(QFileInfo::exists(path("kdxclient.ini")));
}

// ---- the command line's words

struct WordsRow
{
    const char *name;
    const char *commandLine;
    bool commInSystray;
    // What the window must show: itself, the tray icon, whether the tray choice can be changed,
    // staying on top and the debug list.
    bool shown, trayShown, trayChoiceEnabled, onTop, debugList;
};

// The window hides in the tray when COMM is given, the setting asks for it and ONTOP is absent.
// The choice can be changed under COMM without ONTOP, whatever the setting says. DEBUG adds the
// debug list and changes nothing else.
const WordsRow wordsRows[] = {
    {"comm_in_the_tray", "COMM", true, false, true, true, false, false},
    {"comm_on_top_never_hides", "COMM ONTOP", true, true, false, false, true, false},
    {"by_hand_never_hides", "", true, true, false, false, false, false},
    {"comm_shown", "COMM", false, true, false, true, false, false},
    {"comm_debug", "COMM DEBUG", false, true, false, true, false, true},
};

class CommandLineWords : public testing::Test, public testing::WithParamInterface<WordsRow>
{
protected:
    // The command line has to be known when the client is built. GoogleTest sets the parameter
    // before it makes the test object, so it can be read here.
    SessionFixture fixture{GetParam().commandLine};
};

TEST_P(CommandLineWords, ChooseTheTrayTheTopAndTheDebugListAndTheErrorNumbers)
{
    const WordsRow &row = GetParam();
    fixture.run.settings.CommInSystray = row.commInSystray;
    // A failed log-in is enough: it passes through the phases and leaves an FTP error for the
    // check of the numbers below.
    fixture.pointAtNoServer();
    ASSERT_TRUE(fixture.runToEnd());
    const RecordingView &view = fixture.view;
    EXPECT_EQ(view.shown, row.shown);
    // The check mark follows the setting even where the words overrule it: with COMM ONTOP it is
    // set although the tray icon never shows.
    EXPECT_EQ(view.trayChecked, row.commInSystray);
    EXPECT_EQ(view.trayEnabled, row.trayChoiceEnabled);
    EXPECT_EQ(view.onTop, row.onTop);
    EXPECT_EQ(view.debugList, row.debugList);
    // Shown for the run, removed at its end; its tool tip followed the phases.
    EXPECT_EQ(view.trayEverShown, row.trayShown);
    EXPECT_FALSE(view.trayShown);
    EXPECT_TRUE(view.toolTips.contains("Inloggen op KDX Server"));
    // The error is logged in any case; its number is added to the line only with DEBUG.
    const QStringList errors = fixture.logLines().filter("[ERROR] FTP: ").filter("10061");
    EXPECT_EQ(errors.size(), row.debugList ? 1 : 0) << fixture.logLines().join("\n").toStdString();
    if (row.debugList) {
        EXPECT_TRUE(errors[0].endsWith(" (FTPErrorID 10061)"));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandLineWords, testing::ValuesIn(wordsRows),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- dialling up

struct DialRow
{
    const char *name;
    FakePpp::Dial behaviour;
    // When false, the entry is left out of the phonebook, which then holds just the other one.
    bool entryInPhonebook;
    // The link that is up before the session: none, the entry's own or another one.
    enum Link { NoLink, OwnLink, OtherLink } link;
    int connectionAnswer; // to "Verbinding kiezen"; 0: not asked
    // Whether the dial command runs, and whether the server accepts the log-in. They differ when a
    // link that is already up gets used.
    bool dials, logsIn;
    const char *lines; // that come in this order, separated by "|"
    // The box that is not the connection question; an empty prompt for none.
    const char *boxTitle;
    const char *boxPrompt;
    const char *hangUps;         // the entries hung up, in order, separated by "|"
    ClientOutcome::Code outcome; // the run's exit status
};

using D = DialRow;

// Online over a modem, every session ends with the question, answered with yes: the line the
// session used is hung up, and without one the system's own links.
const DialRow dialRows[] = {
    {"entry_missing", FakePpp::Dial::Up, false, D::NoLink, 0, false, false,
     "RAS: Inbellen met KDX Inbellen|[ERROR] RAS: Inbel verbinding KDX Inbellen niet aanwezig|"
     "Verwerken binnengekomen berichten:",
     "", "De inbel verbinding KDX Inbellen is niet aanwezig.\n\nControleer de instellingen.", "",
     ClientOutcome::NoConnection},
    {"dials_and_hangs_up", FakePpp::Dial::Up, true, D::NoLink, 0, true, true,
     "RAS: Inbellen met KDX Inbellen|RAS: Inbel verbinding KDX Inbellen geopend|"
     "RAS: Inbel verbinding KDX Inbellen verbonden|FTP: 230 Login successful.|"
     "Verbinding verbreken:|RAS: Inbel verbinding KDX Inbellen sluiten|"
     "RAS: Inbel verbinding KDX Inbellen gesloten|Verwerken binnengekomen berichten:",
     "", "", "KDX Inbellen", ClientOutcome::Done},
    {"dial_fails", FakePpp::Dial::Fail, true, D::NoLink, 0, true, false,
     "RAS: Inbel verbinding KDX Inbellen geopend|[ERROR] RAS: Fout tijdens inbellen met KDX "
     "Inbellen #651 Het modem (of een ander apparaat) heeft een fout gemeld.|"
     "Verwerken binnengekomen berichten:",
     "Fout tijdens inbellen", "651: Het modem (of een ander apparaat) heeft een fout gemeld.",
     "KDX Inbellen", ClientOutcome::NoConnection},
    {"already_connected", FakePpp::Dial::Up, true, D::OwnLink, 0, false, true,
     "RAS: Inbel verbinding KDX Inbellen reeds verbonden|FTP: 230 Login successful.|"
     "RAS: Inbel verbinding KDX Inbellen sluiten",
     "", "", "KDX Inbellen", ClientOutcome::Done},
    {"other_link_switched", FakePpp::Dial::Up, true, D::OtherLink, MessageBoxes::Yes, true, true,
     "RAS: Actieve inbel verbinding Ander sluiten|RAS: Inbel verbinding KDX Inbellen geopend|"
     "FTP: 230 Login successful.|RAS: Inbel verbinding KDX Inbellen sluiten",
     "", "", "Ander|KDX Inbellen", ClientOutcome::Done},
    {"other_link_kept", FakePpp::Dial::Up, true, D::OtherLink, MessageBoxes::No, false, true,
     "RAS: Actieve inbel verbinding Ander gebruiken|FTP: 230 Login successful.|"
     "RAS: Inbel verbinding KDX Inbellen sluiten",
     "", "", "Ander", ClientOutcome::Done},
    {"other_link_cancelled", FakePpp::Dial::Up, true, D::OtherLink, MessageBoxes::Cancel, false,
     false, "RAS: Inbellen met KDX Inbellen|Verwerken binnengekomen berichten:", "", "", "Ander",
     ClientOutcome::NoConnection},
};

// Empty pieces are skipped, so "" gives an empty list: the row then expects no hang-up.
static QStringList parts(const char *joined)
{
    return QString(joined).split('|', Qt::SkipEmptyParts);
}

class DialUp : public Session, public testing::WithParamInterface<DialRow>
{
};

// One body for all the rows: it builds the phonebook and the link that is up, runs a session and
// compares the log, the dial command, the boxes, the hang-ups and the exit status.
TEST_P(DialUp, UsesTheLineTheSettingsAndTheUserChooseAndHangsUpAfterAsking)
{
    const DialRow &row = GetParam();
    run.settings.ConnectionType = 1;
    setNet(NetFixture::Modem());
    if (row.entryInPhonebook)
        ppp.addPeer(kEntry, "user kdx\n");
    // The other entry is in the phonebook in each row, so a missing one is told apart from an
    // empty phonebook.
    ppp.addPeer("Ander");
    if (row.link == DialRow::OwnLink)
        ppp.addLink("ppp0", kEntry, true);
    else if (row.link == DialRow::OtherLink)
        ppp.addLink("ppp0", "Ander", true);
    prompts.passwords = {{QLatin1String(canary::kDialPassword), false}};
    // The answer is queued only where the question must come; where it is not expected, the check
    // of the boxes below reports it.
    if (row.connectionAnswer != 0)
        run.client.boxes.answers.push_back([&] { return row.connectionAnswer; });
    ASSERT_TRUE(startServer()) << server.error().toStdString();
    makeEngine(row.behaviour);

    ASSERT_TRUE(runToEnd());

    // The row's lines show the order that counts: dialling before the log-in, hanging up after the
    // FTP connection is closed and before the inbox is processed.
    EXPECT_TRUE(inOrder(logLines(), parts(row.lines)));
    EXPECT_EQ(ppp.dialRan(), row.dials);
    if (row.dials) {
        // The entry's name is one argument of the dial command; the password goes on its input.
        EXPECT_EQ(ppp.dialArguments(), QStringList{kEntry});
        EXPECT_EQ(ppp.dialInput(), canary::kDialPassword);
        EXPECT_TRUE(view.statuses.contains("Bezig met kiezen KDX Inbellen..."));
    }
    EXPECT_EQ(loggedIn(), row.logsIn);

    // A copy, so that the question about the connection can be taken off the front and the rest
    // checked alike for all rows.
    std::vector<basetest::ScriptedBoxes::Box> boxes = run.client.boxes.shown;
    if (row.connectionAnswer != 0) {
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].title, "Verbinding kiezen");
        EXPECT_EQ(boxes[0].style, MessageBoxes::YesNoCancel | MessageBoxes::Question);
        EXPECT_TRUE(boxes[0].prompt.startsWith(
            "U bent met internet verbonden via een niet KDX Inbellen verbinding.\nHet wordt "
            "aanbevolen de KDX Inbellen verbinding te gebruiken.\n\n* Klik op Ja om over te "
            "schakelen op KDX Inbellen;* Klik op Nee"));
        // What is left is the error box, if the row expects one.
        boxes.erase(boxes.begin());
    }
    if (QString(row.boxPrompt).isEmpty()) {
        EXPECT_TRUE(boxes.empty()) << boxes[0].prompt.toStdString();
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, row.boxPrompt);
        EXPECT_EQ(boxes[0].title, row.boxTitle);
        EXPECT_EQ(boxes[0].style, MessageBoxes::Critical);
    }
    // Asked once in each row, also when the dialling failed or was cancelled, so that a line that
    // is up does not stay open unnoticed.
    EXPECT_EQ(question.asked, 1);
    // The order counts: when the user switches, Ander is hung up before the own entry is dialled
    // and the own entry at the end. With the entry missing and no link up, the yes has nothing to
    // hang up.
    EXPECT_EQ(ppp.hangUps(), parts(row.hangUps));
    // No handle and no dialling may be left behind, whichever way the session ended.
    EXPECT_EQ(engine->State().RasConnHandle, 0u);
    EXPECT_FALSE(engine->State().RasDialling);
    EXPECT_EQ(view.unloaded, 1);
    // The password was given to the dial command in some rows; the log must not repeat it in any.
    EXPECT_FALSE(readFile(run.settings.LogFileName).contains(canary::kDialPassword));
    // Done goes with the rows that logged in. A missing entry, a failed dial and a cancelled
    // choice all end as no connection.
    EXPECT_EQ(run.settings.Outcome.Current(), row.outcome);
}

INSTANTIATE_TEST_SUITE_P(Rows, DialUp, testing::ValuesIn(dialRows),
                         [](const auto &info) { return std::string(info.param.name); });
