// Task files run against FTP servers on 127.0.0.1: what lands in the owners' folders, what is
// skipped, numbered, deleted or moved on the server, and what a lost connection leaves.
#include "client/session/clsAction.h"
#include "client/session/clsActions.h"
#include "client/transport/clsFTP.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/fixtures/SampleFiles.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/fixtures/UnzipProgram.h"
#include "tests/support/Canary.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sessiontest;
using testsupport::PeerProcess;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Base moment for the task files. writeTasks adds a minute per call, so the first batch is made
// for 14:03 and the second for 14:04.
const QDateTime kRunTime(QDate(2024, 3, 5), QTime(14, 3));

// Noon UTC keeps the listed date in every time zone; old enough to be listed with its year.
const QDateTime kServerTime(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC);

// ASSERT_TRUE returns from this helper only. When a file can't be made the test is marked as
// failed but still runs on, so the first failure in the output is the one to read.
void makeFile(const QString &path, const QByteArray &bytes, const QDateTime &when)
{
    ASSERT_TRUE(SampleFiles::make(path, bytes, when)) << path.toStdString();
}

// What the listing gives as the file's time: the listed date at midnight, local time.
const QDateTime kListedTime(QDate(2023, 6, 1), QTime(0, 0));

// Joins a temporary server folder, one FTP client and one session. A test fills the server folder,
// starts a server (which also logs in), writes task files and calls runSession, which may be
// repeated on the same folders to see what a second run does.
class DownloadTest : public testing::Test
{
protected:
    QTemporaryDir root;
    PeerProcess server;
    SessionRun run;
    clsFTP ftp;
    // Initialised from run.path, so it has to stay declared after run: members are built in the
    // order of declaration.
    TaskFileWriter writer{run.path("Task")};
    int minute = 0;

    void SetUp() override
    {
        // Ties the name Corvell to the folder TrvInBox in replace mode. The handwritten task files
        // below reach this folder through their description line. KeepMode sets the same row again
        // with another mode.
        run.setRow(25, "Corvell", "TrvInBox", "replace");
        run.settings.Username = "bob";
    }

    // Serves the temporary root folder, so files made there before or after the start are what the
    // client lists. The login happens here too, because the port is known only once the server
    // runs.
    void startPyftpdlib()
    {
        ASSERT_TRUE(
            server.start(PeerProcess::script("ftp_server.py"),
                         {"--root", root.path(), "--user",
                          QStringLiteral("bob:") + QLatin1String(canary::kFtpPassword), "--quiet"}))
            << server.error().toStdString();
        logIn();
    }

    // Gets a scenario name and no root folder: what is listed and sent comes from the script, and
    // files made under root play no part.
    void startScripted(const char *scenario)
    {
        ASSERT_TRUE(
            server.start(PeerProcess::script("ftp_faults.py"), {QString::fromLatin1(scenario)}))
            << server.error().toStdString();
        logIn();
    }

    // Takes the port from the running server, so it must follow a successful start. A test that
    // stops one server and starts another comes through here again, which points the same client
    // at the new port.
    void logIn()
    {
        ftp.setRemoteServer("127.0.0.1");
        ftp.setRemotePort(server.port());
        ftp.setUserName("bob");
        ftp.setPassword(QLatin1String(canary::kFtpPassword));
        ftp.setPassiveMode(true);
        ftp.setTimeOut(10);
        ASSERT_TRUE(ftp.Connect()) << server.log().toStdString();
    }

    // One fetch run of the main program: a task file per owner type, as it writes them.
    void writeTasks(const std::vector<std::pair<int, QString>> &wanted)
    {
        writer.Restart();
        // The post-increment gives each batch its own minute, while all files of one batch share
        // the same time.
        const QDateTime at = kRunTime.addSecs(60 * minute++);
        for (const auto &[ownerType, file] : wanted)
            ASSERT_FALSE(writer.AddFile(ownerType, file, at).isEmpty());
    }

    // Loads the task files, with the inbox action first when asked, and runs them.
    void runSession(bool withInbox = false)
    {
        // A new list for each run, so actions of an earlier run can't run twice; what carries over
        // is in the folders and in run.session.
        clsActions list(run.main, run.session);
        // Added before LoadTasks, so it stands ahead of the actions from the task files and runs
        // first.
        if (withInbox) {
            const auto inbox = list.Add();
            inbox->setFile("*.*");
            inbox->setLocation("/");
            inbox->setRemoveFile(true);
        }
        // LoadTasks takes no argument, so the folder must be set before it is called.
        list.setTaskDir(run.settings.TaskDir);
        list.LoadTasks();
        list.Execute(ftp);
        EXPECT_EQ(run.session.RunningAction, nullptr);
    }

    QString remote(const QString &name) const { return root.filePath(name); }
    QString inbox(const QString &name) const { return run.path("TrvInBox/" + name); }
    // Matches on the ending of the log line, so a test can compare the complete lines, file name
    // included, for the files left alone.
    QStringList skippedLines() const { return run.logLines().filter("(not changed)"); }
};

} // namespace

// Runs the same two tasks twice. The first run shows which files the patterns pick from each
// owner's folder; the second changes one thing per file, so that size and time are each seen to
// decide alone.
TEST_F(DownloadTest, TaskFilesInReplaceModeLandInTheInBoxAndASecondRunSkipsWhatIsUnchanged)
{
    makeFile(remote("CVRADARNL/nl1.zip"), SampleFiles::noise(1000, 1), kServerTime);
    makeFile(remote("CVRADARNL/nl2.zip"), SampleFiles::noise(2000, 2), kServerTime);
    makeFile(remote("CVRADARNL/other.txt"), "not asked for", kServerTime);
    makeFile(remote("CVSAT/sat.jpg"), SampleFiles::noise(3000, 3), kServerTime);
    startPyftpdlib();
    writeTasks({{2, "nl*.zip"}, {5, "sat.jpg"}});

    runSession();

    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList({"nl1.zip", "nl2.zip", "sat.jpg"}));
    EXPECT_EQ(readFile(inbox("nl2.zip")), SampleFiles::noise(2000, 2));
    EXPECT_EQ(readFile(inbox("sat.jpg")), SampleFiles::noise(3000, 3));
    // The local file takes the listed date as its own. The second run depends on this, since it
    // compares local times with listed ones.
    EXPECT_EQ(QFileInfo(inbox("nl1.zip")).lastModified(), kListedTime);
    EXPECT_EQ(folderContents(run.path("Task")), QStringList());
    // A list holding one empty string is the state without failures; entries for failed files come
    // after it.
    EXPECT_EQ(run.session.FailedFiles, QStringList({""}));
    EXPECT_TRUE(skippedLines().isEmpty());

    // Changed on the server: another size. Unchanged: same size, a local time not earlier
    // (the local bytes show it was not fetched again). Older locally: fetched over.
    makeFile(remote("CVRADARNL/nl1.zip"), SampleFiles::noise(1100, 4), kServerTime);
    // Same 2000 bytes in size as the server's file but other content, and three days newer. If it
    // were fetched again the content of seed 2 would come back.
    makeFile(inbox("nl2.zip"), SampleFiles::noise(2000, 5), kListedTime.addDays(3));
    // The size agrees at 3000 bytes, so the time alone decides: one second before the listed
    // midnight is already old enough to be fetched.
    makeFile(inbox("sat.jpg"), SampleFiles::noise(3000, 6), kListedTime.addSecs(-1));
    writeTasks({{2, "nl*.zip"}, {5, "sat.jpg"}});

    runSession();

    EXPECT_EQ(readFile(inbox("nl1.zip")), SampleFiles::noise(1100, 4));
    EXPECT_EQ(readFile(inbox("nl2.zip")), SampleFiles::noise(2000, 5));
    EXPECT_EQ(readFile(inbox("sat.jpg")), SampleFiles::noise(3000, 3));
    EXPECT_EQ(skippedLines(), QStringList({"FTP: Skipping: nl2.zip (not changed)"}));
    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList({"nl1.zip", "nl2.zip", "sat.jpg"}));
    EXPECT_EQ(folderContents(run.path("Task")), QStringList());
    // Nothing was deleted on the server.
    EXPECT_TRUE(QFileInfo::exists(remote("CVRADARNL/nl2.zip")));
}

// The listing gives a link the size of the link itself; the file it names arrives whole.
TEST_F(DownloadTest, AFileOfferedAsALinkArrivesUnderTheLinksName)
{
    makeFile(remote("CVRADARNL/nl_20240305.zip"), SampleFiles::noise(3000, 1), kServerTime);
    // The target is relative, so it resolves inside CVRADARNL. On Unix-like systems the size of
    // such a link is the length of its target text, here 15, while 3000 bytes arrive; a plain
    // comparison of the two would reject a good file.
    ASSERT_TRUE(QFile::link("nl_20240305.zip", remote("CVRADARNL/latest.zip")));
    startPyftpdlib();
    writeTasks({{2, "latest.zip"}});

    runSession();

    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList{"latest.zip"});
    EXPECT_EQ(readFile(inbox("latest.zip")), SampleFiles::noise(3000, 1));
    EXPECT_EQ(run.session.FailedFiles, QStringList({""}));
    EXPECT_TRUE(run.logLines().filter("[ERROR]").isEmpty())
        << run.logLines().join('\n').toStdString();
}

// The number goes before the extension and the first free one is taken, without regard to case.
// For chart.png number 0 is taken by CHART0.PNG, so the copy becomes chart1.png; README has no
// extension and becomes README0.
TEST_F(DownloadTest, KeepModeNumbersNewCopiesBeforeTheExtension)
{
    run.setRow(25, "Corvell", "TrvInBox", "keep");
    makeFile(remote("CVCHARTS/chart.png"), SampleFiles::noise(100, 1), kServerTime);
    makeFile(remote("CVCHARTS/README"), SampleFiles::noise(50, 2), kServerTime);
    makeFile(inbox("chart.png"), "mine", kListedTime);
    makeFile(inbox("CHART0.PNG"), "mine too", kListedTime);
    makeFile(inbox("README"), "notes", kListedTime);
    startPyftpdlib();
    writeTasks({{6, "*"}});

    runSession();

    EXPECT_EQ(folderContents(run.path("TrvInBox")),
              QStringList({"CHART0.PNG", "README", "README0", "chart.png", "chart1.png"}));
    EXPECT_EQ(readFile(inbox("chart1.png")), SampleFiles::noise(100, 1));
    EXPECT_EQ(readFile(inbox("README0")), SampleFiles::noise(50, 2));
    EXPECT_EQ(readFile(inbox("chart.png")), "mine");
    EXPECT_EQ(readFile(inbox("CHART0.PNG")), "mine too");

    // The numbered copies are the server's files now: nothing more is fetched.
    writeTasks({{6, "*"}});
    // The local chart.png has 4 bytes against 100 on the server, so the skip can only come from
    // looking at the numbered copies as well. The log still gives the server's name, not the
    // numbered one.
    runSession();

    QStringList skipped = skippedLines();
    // Sorted because the order in which the server lists the two files is not part of what is
    // tested.
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({"FTP: Skipping: README (not changed)",
                                    "FTP: Skipping: chart.png (not changed)"}));
    EXPECT_EQ(folderContents(run.path("TrvInBox")).size(), 5);
}

// The inbox action removes what it fetched and the task action does not, within one run on one
// connection. This shows that the remove setting belongs to a single action and does not leak into
// the next.
TEST_F(DownloadTest, TheInboxActionFetchesTheUserFolderAndDeletesWhatArrived)
{
    makeFile(remote("msg1.zip"), SampleFiles::noise(500, 1), kServerTime);
    makeFile(remote("Msg2.ZIP"), SampleFiles::noise(600, 2), kServerTime);
    makeFile(remote("CVSAT/sat.jpg"), SampleFiles::noise(700, 3), kServerTime);
    startPyftpdlib();
    writeTasks({{5, "*.jpg"}});

    runSession(true);

    EXPECT_EQ(folderContents(run.path("In")), QStringList({"Msg2.ZIP", "msg1.zip"}));
    EXPECT_EQ(readFile(run.path("In/msg1.zip")), SampleFiles::noise(500, 1));
    // Both messages are gone from the user folder, also the one with the upper-case extension; the
    // subfolder stays.
    EXPECT_EQ(folderContents(root.path()), QStringList({"CVSAT"}));
    // The task file's action ran after it and removed nothing.
    EXPECT_EQ(readFile(inbox("sat.jpg")), SampleFiles::noise(700, 3));
    EXPECT_TRUE(QFileInfo::exists(remote("CVSAT/sat.jpg")));
}

// Removal is switched on as well, so the backup folder has to win over deletion: each file moves
// out of the owner's folder and remains readable in the backup.
TEST_F(DownloadTest, ABackupFolderKeepsHandledFilesOnTheServerInsteadOfDeletingThem)
{
    makeFile(remote("CVSAT/sat1.jpg"), SampleFiles::noise(100, 1), kServerTime);
    makeFile(remote("CVSAT/sat2.jpg"), SampleFiles::noise(100, 2), kServerTime);
    // The backup path is relative to the owner's folder, so "backup/" below means this one. It
    // exists before the run.
    QDir().mkpath(remote("CVSAT/backup"));
    startPyftpdlib();
    clsActions list(run.main, run.session);
    const auto action = list.Add();
    action->setOwner("CVSAT");
    // Written in capitals, yet the files land in the folder of the row named Corvell.
    action->setFileTypePath("CORVELL");
    action->setFile("*.jpg");
    action->setBackupDir("backup/");
    action->setRemoveFile(true);

    list.Execute(ftp);

    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList({"sat1.jpg", "sat2.jpg"}));
    EXPECT_EQ(folderContents(remote("CVSAT")), QStringList({"backup"}));
    EXPECT_EQ(folderContents(remote("CVSAT/backup")), QStringList({"sat1.jpg", "sat2.jpg"}));
    EXPECT_EQ(readFile(remote("CVSAT/backup/sat2.jpg")), SampleFiles::noise(100, 2));
}

// Files a and b both match sat.jpg, so whichever runs second finds it unchanged and logs the one
// skip. File c names a folder that is absent, and its task file is still deleted rather than tried
// again on each run.
TEST_F(DownloadTest, EveryTaskFileIsDeletedOnceItsActionRan)
{
    makeFile(remote("CVSAT/sat.jpg"), SampleFiles::noise(100, 1), kServerTime);
    startPyftpdlib();
    // Two task files for one owner, and one whose folder the server does not have.
    ASSERT_TRUE(writeFile(run.path("Task/a.get"),
                          "owner = CVSAT\r\ndescription = Corvell\r\nfile = *.jpg\r\n"));
    ASSERT_TRUE(writeFile(run.path("Task/b.get"),
                          "owner = CVSAT\r\ndescription = Corvell\r\nfile = sat.jpg\r\n"));
    ASSERT_TRUE(writeFile(run.path("Task/c.get"),
                          "owner = CVMISSING\r\ndescription = Corvell\r\nfile = *\r\n"));

    runSession();

    EXPECT_EQ(folderContents(run.path("Task")), QStringList());
    EXPECT_EQ(readFile(inbox("sat.jpg")), SampleFiles::noise(100, 1));
    EXPECT_EQ(skippedLines(), QStringList({"FTP: Skipping: sat.jpg (not changed)"}));
    EXPECT_EQ(folderContents(run.path("In")), QStringList());
}

// With unzip set, the file goes to a subfolder of In named by the key in capitals, and not to the
// owner's usual folder. The bytes are noise and not an archive: this run only places the file,
// under its own name.
TEST_F(DownloadTest, UnpackedKindsArriveInTheInboxFolderOfTheirKey)
{
    makeFile(remote("CVNLDATA01/NL01_20240305.zip"), SampleFiles::noise(100, 1), kServerTime);
    startPyftpdlib();
    ASSERT_TRUE(writeFile(run.path("Task/d.get"), "owner = CVNLDATA01\r\ndescription = Corvell\r\n"
                                                  "unzip = True\r\nfile = *.zip\r\n"));

    runSession();

    EXPECT_EQ(folderContents(run.path("In/CORVELL")), QStringList({"NL01_20240305.zip"}));
    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList());
}

// ---- a connection that goes away

QByteArray servedContent()
{
    // 40 times the 256 byte values, 10240 bytes in all. As each value occurs, line ends and zero
    // bytes included, a transfer that altered any of them would show.
    QByteArray bytes;
    for (int i = 0; i < 40; ++i) {
        for (int b = 0; b < 256; ++b)
            bytes += static_cast<char>(b);
    }
    return bytes;
}

TEST_F(DownloadTest, AConnectionLostMidTransferBooksTheNextActionAndLosesNoFile)
{
    // An old copy that differs in size and date, so second.bin is due for fetching. It must
    // survive the broken transfer, which is why new bytes are gathered in a part file beside it.
    makeFile(inbox("second.bin"), "the copy of last week", QDateTime(QDate(2000, 1, 1), {}));
    startScripted("drop-second");
    writeTasks({{2, "*.bin"}, {5, "sat*.bin"}});
    // Picked out by the ending for owner type 5, before the run, because the radar task's file
    // will be gone afterwards.
    const QString satTask = folderContents(run.path("Task")).filter("_05.Get").value(0);

    runSession();

    EXPECT_TRUE(server.waitForLine("DROPPED"));
    EXPECT_EQ(readFile(inbox("first.bin")), servedContent());
    EXPECT_EQ(readFile(inbox("second.bin")), "the copy of last week");
    // The 4096 bytes received before the drop are kept, and their number is the offset at which
    // the next session resumes.
    EXPECT_EQ(QFileInfo(inbox(".second.bin.part")).size(), 4096);
    // What is booked is the action that could not start, not the file that was cut off: that one
    // is left to its part file.
    EXPECT_EQ(run.session.FailedFiles,
              QStringList({"", "20426 CVSAT: SAT*.BIN (corvell) De verbinding met de server is "
                               "verbroken."}));
    // The radar task ran and is gone; the satellite task never ran and waits for the next run.
    EXPECT_EQ(folderContents(run.path("Task")), QStringList({satTask}));

    // The next session resumes the part and then puts the whole file in place.
    server.stop();
    // The session object is reused, so its failures are put back to the starting state; otherwise
    // the entry of the first run would still be there at the last check.
    run.session.FailedFiles = QStringList{QString()};
    startScripted("two-files");
    writeTasks({{2, "*.bin"}});
    runSession();

    // Shows that the transfer was resumed and not begun again: only the remaining 6144 of 10240
    // bytes are needed, and the comparison below proves that both pieces fit together.
    EXPECT_TRUE(server.lines().contains("CMD REST 4096"))
        << server.lines().join('\n').toStdString();
    EXPECT_EQ(readFile(inbox("second.bin")), servedContent());
    EXPECT_EQ(skippedLines(), QStringList({"FTP: Skipping: first.bin (not changed)"}));
    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList({"first.bin", "second.bin"}));
    EXPECT_EQ(run.session.FailedFiles, QStringList({""}));
}

// Two separate refusals: a name that is not a plain file name is turned down before any transfer,
// and a file longer than its listed size is turned down after it.
TEST_F(DownloadTest, ListedNamesThatAreNoPlainFileNameAreRefusedAndLogged)
{
    startScripted("hostile-names");
    writeTasks({{5, "*"}});

    runSession();

    // The one plain name is fetched, but the server sends more than it listed: not kept.
    EXPECT_EQ(folderContents(run.path("TrvInBox")), QStringList());
    EXPECT_TRUE(run.logLines().contains("[ERROR] FTP: ok.bin arrived with 10240 of 100 bytes, "
                                        "not kept"));
    EXPECT_EQ(run.session.FailedFiles,
              QStringList({"", "CVSAT: ok.bin ontvangen met 10240 van 100 bytes"}));
    // A name such as ../x, taken from TrvInBox, would end up in this folder, so its listing shows
    // that nothing was written outside.
    EXPECT_EQ(folderContents(run.path("")),
              QStringList({"In", "Out", "Task", "Temp", "TrvInBox", "log"}));
    const QStringList refused = run.logLines().filter("(no plain file name)");
    EXPECT_EQ(refused.size(), 4) << run.logLines().join('\n').toStdString();
    EXPECT_TRUE(refused.contains("[ERROR] FTP: Skipping: ../x (no plain file name)"));
    // The refusal comes before the request: the server saw a RETR command for the plain name only.
    QStringList retrieved = server.lines().filter("CMD RETR");
    EXPECT_EQ(retrieved, QStringList({"CMD RETR ok.bin"}));
}
