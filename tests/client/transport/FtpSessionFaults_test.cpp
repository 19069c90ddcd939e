// The blocking FTP session against the scripted server: hostile names, odd replies, silence.
#include "tests/client/transport/FtpClientHarness.h"
#include "tests/client/transport/FtpSessionRecorder.h"

#include "tests/support/Canary.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::readFile;

namespace {

// A test picks a scenario of the scripted server through start and then drives ftp, which is only
// a reference into rec, so each call's reports end up in the recorder. Members are destroyed in
// reverse order: the session goes before the server it talks to.
class FtpSessionFaults : public testing::Test
{
protected:
    PeerProcess server;
    FtpSessionRecorder rec;
    clsFTP &ftp = rec.ftp;

    // The assertions here leave only this helper, not the test that called it: after a failed
    // start the test body still runs on.
    void start(const char *scenario)
    {
        ASSERT_TRUE(
            server.start(PeerProcess::script("ftp_faults.py"), {QString::fromLatin1(scenario)}))
            << server.error().toStdString();
        ASSERT_TRUE(rec.logIn(server.port(), "user", canary::kFtpPassword)) << rec.transcript();
        // The log-in's own reports are dropped, so error counts and step positions in the tests
        // start at zero.
        rec.clear();
    }

    // The server's side of the conversation, against commandsSent of the recorder, which holds the
    // client's. The four characters of "CMD " are cut off: "CMD RETR ok.bin" becomes "RETR
    // ok.bin".
    QStringList commandsSeen()
    {
        QStringList seen;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD "))
                seen << line.mid(4);
        }
        return seen;
    }
};

} // namespace

TEST_F(FtpSessionFaults, RefusesRemoteNamesThatAreNoPlainFileName)
{
    start("hostile-names");
    QTemporaryDir scratch;
    // The local folder lies one level below scratch, so a name that climbs out with "../" would
    // leave its file in scratch, where the check on that folder finds it.
    const QString folder = scratch.filePath("in");
    ASSERT_TRUE(QDir().mkpath(folder));
    ftp.setLocalDir(folder);
    ASSERT_TRUE(ftp.DirectoryList("")) << rec.transcript();
    ASSERT_EQ(ftp.DirectoryFiles().count(), 5);

    for (const clsFTPFile &entry : ftp.DirectoryFiles()) {
        rec.clear();
        const bool plain = entry.FileName() == "ok.bin";
        EXPECT_EQ(ftp.FileDownload(entry, QString(), true), plain)
            << entry.FileName().toStdString();
        // Step 0 is the Start and step 1 the Complete. With value, a missing step compares as an
        // empty string instead of reading past the end.
        EXPECT_EQ(rec.stepTexts().value(1),
                  "Complete 15 " + entry.FileName() + (plain ? " 1" : " 0"));
        if (!plain) {
            // The assertion on the count also guards the indexing below it.
            ASSERT_EQ(rec.errors.size(), 1u);
            EXPECT_EQ(rec.errors[0].first, 15);
            EXPECT_EQ(rec.errors[0].second.number, 52);
            EXPECT_EQ(rec.errors[0].second.procedure, "clsFTP.FileDownload");
            EXPECT_TRUE(rec.errors[0].second.description.endsWith(": " + entry.FileName()));
        }
    }
    // A name given by the caller must stay inside the local folder as well.
    const clsFTPFile &ok = *ftp.DirectoryFiles().find("ok.bin");
    // Three ways out: climbing from a bare name, climbing after a correct local-folder prefix,
    // which a check of the prefix alone would let through, and an absolute path elsewhere.
    for (const QString &name :
         {QString("../escape.bin"), ftp.LocalDir() + "../escape.bin", QString("/tmp/escape.bin")}) {
        EXPECT_FALSE(ftp.FileDownload(ok, name, true)) << name.toStdString();
    }

    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"ok.bin"});
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"in"});
    // One RETR in all: the refused names, from the listing and from the caller alike, were stopped
    // before any command for them went out.
    EXPECT_EQ(commandsSeen().filter("RETR"), QStringList{"RETR ok.bin"});
}

// The same path and name from two folders: the root lists a name that holds the sub-folder's.
TEST_F(FtpSessionFaults, StopsAListingAtAnEntryKeyedTwice)
{
    start("keyed-twice");
    // The listing still returns true; the doubled key shows only as the one recorded error, and a
    // single entry stays under that key.
    EXPECT_TRUE(ftp.DirectoryList("", true, true)) << rec.transcript();
    ASSERT_EQ(rec.errors.size(), 1u) << rec.transcript();
    EXPECT_EQ(rec.errors[0].second.procedure, "clsFTP.GetDirList");
    EXPECT_EQ(ftp.DirectoryFiles().count(), 1);
    EXPECT_EQ(ftp.DirectoryFiles().keyAt(0), "sub/x.bin");
    // Stopping early must not leave the session in the sub-folder it had entered.
    EXPECT_EQ(ftp.CurrentDirectory(), "/home/ftp/");
}

TEST_F(FtpSessionFaults, AsksForTheFolderWhenTheServerDoesNotQuoteIt)
{
    start("plain");
    ASSERT_TRUE(ftp.SetCurrentDirectory("/data")) << rec.transcript();
    // The answer to PWD decides: the current folder becomes "/home/ftp/", although "/data" was
    // asked for.
    EXPECT_EQ(rec.commandsSent(), QStringList({"CWD /data", "PWD"}));
    EXPECT_EQ(ftp.CurrentDirectory(), "/home/ftp/");
}

// Nothing after the log-in is answered: every wait must still end, the quit within its bound.
TEST_F(FtpSessionFaults, EndsEveryWaitOnASilentServer)
{
    start("silent");
    // The timer can fire only because the blocking call runs events while it waits.
    QTimer::singleShot(300, &ftp, [this] { ftp.Abort(false); });
    EXPECT_FALSE(ftp.GetCurrentDirectory());
    EXPECT_EQ(rec.messages.back(), std::make_pair(QString("Actie geannuleerd door gebruiker."), 0));
    // An empty text still gets its separators, hence the two spaces: "Complete 13 " + "" + " 0".
    EXPECT_EQ(rec.stepTexts(), QStringList({"Start 13 ", "Complete 13  0"}));

    // The reply time-out ends the operation, and the session logs in again: the next command is
    // not refused but reaches the server, which leaves it unanswered as well.
    ftp.setTimeOut(1);
    rec.clear();
    EXPECT_FALSE(ftp.FileDelete("gone.txt"));
    ASSERT_EQ(rec.errors.size(), 1u) << rec.transcript();
    EXPECT_EQ(rec.errors[0].second.number, 10060);
    EXPECT_FALSE(ftp.Busy());
    EXPECT_TRUE(ftp.Connected());
    rec.clear();
    EXPECT_FALSE(ftp.FileRename("a.txt", "b.txt"));
    ASSERT_EQ(rec.errors.size(), 1u) << rec.transcript();
    EXPECT_EQ(rec.errors[0].second.number, 10060);
    // A rename is RNFR followed by RNTO. The time-out falls on the first, so the error carries
    // that command's name, and the step names the old file.
    EXPECT_EQ(rec.errors[0].second.procedure, "RNFR");
    EXPECT_EQ(rec.stepTexts().value(1), "Complete 10 a.txt 0");
    EXPECT_TRUE(server.waitForLine("CMD RNFR a.txt").has_value());
    EXPECT_TRUE(ftp.Connected());

    rec.clear();
    ftp.Abort(true);
    EXPECT_TRUE(rec.messages.empty());
    // The quit is never answered: its bound ends the wait, which ran events until then.
    EXPECT_EQ(ftp.QuitWait(), 10000);
    rec.clear();
    // The reply time-out is raised and the quit's bound lowered, so that the latter is what ends
    // the wait.
    ftp.setTimeOut(60);
    ftp.setQuitWait(300);
    std::vector<QString> order;
    QObject::connect(&ftp, &clsFTP::Start, &ftp,
                     [&](int action) { order.push_back("start " + QString::number(action)); });
    // Queued before Disconnect, this runs only once events are processed. Its entry between "start
    // 19" and "returned" proves that the wait ran them and that the session counted as busy
    // meanwhile.
    QTimer::singleShot(0, &ftp, [&] {
        order.push_back(ftp.Busy() ? QStringLiteral("busy in the wait")
                                   : QStringLiteral("idle in the wait"));
    });
    ftp.Disconnect();
    order.push_back(QStringLiteral("returned"));
    EXPECT_EQ(order, std::vector<QString>({"start 19", "busy in the wait", "returned"}));
    // A quit that runs into its bound gives no Complete.
    EXPECT_EQ(rec.stepTexts(), QStringList({"Start 19 127.0.0.1"}));
    EXPECT_TRUE(server.waitForLine("CMD QUIT", 10000).has_value());
}

// A RETR the server never answers: the time-out alone ends the download, the session logs in
// again and returns to its folder, and the next file arrives.
TEST_F(FtpSessionFaults, ADownloadNeverAnsweredEndsAndTheNextArrivesInTheSameFolder)
{
    start("first-retr-silent");
    QTemporaryDir scratch;
    ftp.setLocalDir(scratch.path());
    ftp.setTimeOut(1);
    ASSERT_TRUE(ftp.SetCurrentDirectory("/data")) << rec.transcript();
    ASSERT_TRUE(ftp.DirectoryList("")) << rec.transcript();
    // A list of its own, so the entries used below do not depend on what the session does with its
    // list while it logs in again.
    const FtpFileList listed = ftp.DirectoryFiles();
    ASSERT_EQ(listed.count(), 2);
    rec.clear();

    EXPECT_FALSE(ftp.FileDownload(*listed.find("first.bin")));
    ASSERT_EQ(rec.errors.size(), 1u) << rec.transcript();
    EXPECT_EQ(rec.errors[0].first, 15);
    EXPECT_EQ(rec.errors[0].second.number, 10060);
    EXPECT_EQ(rec.errors[0].second.procedure, "RETR");
    EXPECT_FALSE(ftp.Busy());
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(ftp.CurrentDirectory(), "/data/");

    rec.clear();
    EXPECT_TRUE(ftp.FileDownload(*listed.find("second.bin"))) << rec.transcript();
    EXPECT_TRUE(rec.errors.empty()) << rec.transcript();
    EXPECT_EQ(readFile(scratch.filePath("second.bin")), FtpClientHarness::scriptedContent());

    const QStringList seen = commandsSeen();
    const qsizetype silent = seen.indexOf("RETR first.bin");
    ASSERT_GE(silent, 0) << seen.join('\n').toStdString();
    const QStringList after = seen.mid(silent + 1);
    // The seven commands after the silent RETR: USER, PASS and PWD log in, CWD goes back to the
    // folder, and TYPE, PASV and RETR fetch the second file.
    ASSERT_EQ(after.size(), 7) << after.join('\n').toStdString();
    EXPECT_EQ(after[0], "USER user");
    EXPECT_TRUE(after[1].startsWith("PASS "));
    EXPECT_EQ(after.mid(2), QStringList({"PWD", "CWD /data", "TYPE I", "PASV", "RETR second.bin"}));
}
