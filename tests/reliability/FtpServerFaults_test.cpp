// The client's FTP code against a server that fails in the ways the transport tests do not show
// yet; each fault gives its error and leaves the local file as a true part of the remote one.
#include "client/session/clsActions.h"
#include "client/transport/clsFTP.h"
#include "tests/client/session/SessionHarness.h"
#include "tests/client/transport/FtpClientHarness.h"
#include "tests/client/transport/FtpSessionRecorder.h"
#include "tests/fixtures/TaskFileWriter.h"

#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::readFile;

namespace {

enum class Operation { LogIn, Download, List, Upload };

struct ServerFault
{
    const char *name;
    const char *scenario;
    Operation operation;
    // The value the harness returns from logIn or from waiting on the completion signal: 0 for
    // success, 1 for a failure, and 2 in the stall case.
    int status; // of the operation's completion
    int errorNumber;
    const char *peerSays = ""; // a line the server prints, when the case looks for one
    // Handed to setTimeOut. Only the stalling and the slow case lower it to 1; they form a pair,
    // as the first must end with an error and the second must still succeed under the same limit.
    int timeOut = 60;
};

class FtpServerFault : public testing::TestWithParam<ServerFault>
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps GoogleTest from running the test body, so the body may rely
        // on a running peer and a valid port.
        ASSERT_TRUE(peer.start(PeerProcess::script("ftp_faults.py"),
                               {QString::fromLatin1(GetParam().scenario)}))
            << peer.error().toStdString();
        ftp.client.setTimeOut(GetParam().timeOut);
        ftp.client.setPassiveMode(true);
    }

    // Members are destroyed in reverse order, so the client goes before the server process it
    // talks to.
    PeerProcess peer;
    FtpClientHarness ftp;
    QTemporaryDir local;
};

} // namespace

TEST_P(FtpServerFault, EndsWithItsErrorAndNoFalseBytes)
{
    const ServerFault &c = GetParam();
    // Every case logs in first. For the LogIn cases this is the operation under test; the others
    // need it to return 0 before their own fault can show.
    const int logIn =
        ftp.logIn(peer.port(), QStringLiteral("boer"), QLatin1String(canary::kFtpPassword));
    if (c.operation == Operation::LogIn) {
        EXPECT_EQ(logIn, c.status) << ftp.transcript();
        EXPECT_EQ(ftp.client.LastFtpError().number, c.errorNumber) << ftp.transcript();
        EXPECT_EQ(ftp.client.FtpSessionState(), 1);
        return;
    }
    ASSERT_EQ(logIn, 0) << ftp.transcript();

    const QString path = local.filePath("data.bin");
    // No case expects -1, so a completion that leaves the status unset cannot pass for a result.
    int status = -1;
    switch (c.operation) {
    case Operation::Download:
        ftp.client.DownloadFile(QStringLiteral("data.bin"), path, false);
        status = ftp.wait(QStringLiteral("OnDownloadFile"));
        break;
    case Operation::List:
        ftp.client.EnumFiles(QString());
        status = ftp.wait(QStringLiteral("OnEnumFiles"));
        // A failed listing must leave no list at all, not the entries read before the bad one; an
        // empty optional tells that apart from an empty folder.
        EXPECT_EQ(ftp.client.CurrentDirectoryFiles().has_value(), c.status == 0);
        break;
    case Operation::Upload:
        ASSERT_TRUE(testsupport::writeFile(path, FtpClientHarness::scriptedContent()));
        ftp.client.UploadFile(path, QStringLiteral("data.bin"), 0);
        status = ftp.wait(QStringLiteral("OnUploadFile"));
        break;
    // Already returned above; the label keeps the switch complete over the enumerators.
    case Operation::LogIn:
        break;
    }
    EXPECT_EQ(status, c.status) << ftp.transcript();
    EXPECT_EQ(ftp.client.LastFtpError().number, c.errorNumber) << ftp.transcript();
    // A client still busy after its completion is cancelled first, so that the check below and
    // QuitSession start from an idle one.
    if (ftp.client.Busy())
        ftp.client.CancelAsyncMethod();
    EXPECT_FALSE(ftp.client.DataTransferInProgress());

    if (c.operation == Operation::Download) {
        // What is kept is the start of the remote file, so that a resume completes it.
        const QByteArray kept = readFile(path);
        if (c.status == 0) {
            EXPECT_EQ(kept, FtpClientHarness::scriptedContent());
        } else {
            // An empty file passes as well, since any byte array starts with the empty one. This
            // matters when the server refuses before sending data.
            EXPECT_TRUE(FtpClientHarness::scriptedContent().startsWith(kept)) << kept.size();
        }
    }
    if (c.operation == Operation::Upload && c.status != 0) {
        EXPECT_TRUE(peer.lines().filter("STORED").isEmpty());
    }

    // The session must outlive the failed operation: quitting has to complete with 0 even after a
    // refused, broken or stalled transfer.
    ftp.client.QuitSession();
    EXPECT_EQ(ftp.wait(QStringLiteral("OnQuitSession")), 0) << ftp.transcript();
    // An empty string means that no line is expected. Otherwise the test waits for the line,
    // because the peer may print it after the client has finished.
    if (*c.peerSays) {
        EXPECT_TRUE(peer.waitForLine(QString::fromLatin1(c.peerSays)).has_value())
            << peer.lines().join('\n').toStdString();
    }
}

// Where the server refuses with a reply code, the expected number is 16000 plus that code: 425
// gives 16425, 426 gives 16426 and 552 gives 16552. The name becomes part of the test's name, so
// it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FtpServerFault,
    testing::Values(
        ServerFault{"pwd_reply_without_quotes", "pwd-unquoted", Operation::LogIn, 1, 16001},
        ServerFault{"pasv_reply_naming_another_address", "pasv-decoy", Operation::Download, 0, 0,
                    "DECOY UNTOUCHED"},
        ServerFault{"retr_refused_with_425", "retr-425", Operation::Download, 1, 16425},
        ServerFault{"data_closed_at_half_with_426", "half-then-426", Operation::Download, 1, 16426},
        ServerFault{"stall_after_150", "stall-after-150", Operation::Download, 2, 10060,
                    "STALL ENDED", 1},
        ServerFault{"slow_but_steady_transfer", "slow-but-steady", Operation::Download, 0, 0, "",
                    1},
        ServerFault{"listing_size_that_is_no_number", "listing-bad-size", Operation::List, 1,
                    16002},
        ServerFault{"listing_names_that_differ_only_in_case", "listing-case-twins", Operation::List,
                    1, 16002},
        ServerFault{"stor_refused_with_552", "stor-552", Operation::Upload, 1, 16552}),
    [](const auto &info) { return std::string(info.param.name); });

// The names of a hostile archive in a listing: only the plain name becomes a file, inside the
// local folder.
TEST(FtpServerFaults, HostileArchiveNamesInAListingReachNoFile)
{
    PeerProcess peer;
    ASSERT_TRUE(peer.start(PeerProcess::script("ftp_faults.py"), {"archive-names"}))
        << peer.error().toStdString();
    FtpSessionRecorder rec;
    ASSERT_TRUE(rec.logIn(peer.port(), QStringLiteral("boer"), QLatin1String(canary::kFtpPassword)))
        << rec.transcript();
    QTemporaryDir scratch;
    // One level below the scratch folder, so that a name climbing out with a single ".." lands
    // where the last folder check sees it.
    const QString folder = scratch.filePath("in");
    ASSERT_TRUE(QDir().mkpath(folder));
    rec.ftp.setLocalDir(folder);
    ASSERT_TRUE(rec.ftp.DirectoryList("")) << rec.transcript();
    QStringList refused;
    for (const clsFTPFile &entry : rec.ftp.DirectoryFiles()) {
        // Cleared for each entry, so that the count of one below belongs to this refusal alone.
        rec.clear();
        if (!rec.ftp.FileDownload(entry, QString(), true)) {
            refused << entry.FileName();
            ASSERT_EQ(rec.errors.size(), 1u) << rec.transcript();
            EXPECT_EQ(rec.errors[0].second.number, 52) << entry.FileName().toStdString();
        }
    }
    // Exactly one entry of the listing may be accepted.
    EXPECT_EQ(refused.size(), rec.ftp.DirectoryFiles().count() - 1)
        << refused.join('|').toStdString();
    // Hidden entries count too, so a leftover part file whose name starts with a dot would fail
    // the comparison.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"ok.bin"});
    EXPECT_EQ(
        QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"in"});
    // The refusal has to come before the server is asked: a RETR for any other name would appear
    // here even if its file were dropped later.
    EXPECT_EQ(peer.lines().filter("CMD RETR"), QStringList{"CMD RETR ok.bin"});
}

struct ActionFault
{
    const char *name;
    const char *scenario;
    bool lands;              // the file is in its owner's folder afterwards, whole
    int errorNumber;         // of the session's error, 0 for none
    const char *logged = ""; // a line of the run's log, when the case looks for one
    int timeOut = 10;
};

// Holds no state; the test body sets up its own peer, session and client, because their settings
// depend on the parameter.
class DownloadActionFault : public testing::TestWithParam<ActionFault>
{
};

// Through the download actions: a file is under its own name only when it came whole; what came
// of a broken one waits beside it as a part to resume, and the run goes on to its end.
TEST_P(DownloadActionFault, PutsOnlyAWholeFileInPlace)
{
    const ActionFault &c = GetParam();
    PeerProcess peer;
    ASSERT_TRUE(peer.start(PeerProcess::script("ftp_faults.py"), {QString::fromLatin1(c.scenario)}))
        << peer.error().toStdString();
    sessiontest::SessionRun run;
    run.setRow(25, "Corvell", "TrvInBox", "replace");
    clsFTP ftp;
    ftp.setRemoteServer("127.0.0.1");
    ftp.setRemotePort(peer.port());
    ftp.setUserName("bob");
    ftp.setPassword(QLatin1String(canary::kFtpPassword));
    ftp.setPassiveMode(true);
    ftp.setTimeOut(c.timeOut);
    ASSERT_TRUE(ftp.Connect()) << peer.log().toStdString();
    std::vector<int> errors;
    // Connected only after Connect has succeeded, so the list holds errors of the run and none
    // from logging in.
    QObject::connect(&ftp, &clsFTP::Error, &ftp,
                     [&](int, const FtpErrorInfo &error) { errors.push_back(error.number); });
    TaskFileWriter writer(run.path("Task"));
    ASSERT_FALSE(writer.AddFile(2, "*.bin", QDateTime(QDate(2024, 3, 5), QTime(14, 3))).isEmpty());

    // The task written above must be on disk before LoadTasks, and the folder set before it, or
    // Execute has nothing to run.
    clsActions actions(run.main, run.session);
    actions.setTaskDir(run.settings.TaskDir);
    actions.LoadTasks();
    actions.Execute(ftp);
    EXPECT_EQ(run.session.RunningAction, nullptr);

    const QString folder = run.path("TrvInBox");
    const QByteArray content = FtpClientHarness::scriptedContent();
    if (c.lands) {
        EXPECT_EQ(readFile(folder + "/data.bin"), content);
        // The exact listing also proves that no part file stays behind once the whole file is in
        // place.
        EXPECT_EQ(sessiontest::folderContents(folder), QStringList{"data.bin"});
    } else {
        EXPECT_FALSE(QFileInfo::exists(folder + "/data.bin"));
        // An empty folder passes too, as after a refused RETR. If something is there, it may only
        // be the part, and its bytes must be a true start of the remote file for a resume to be
        // possible.
        for (const QString &name : sessiontest::folderContents(folder)) {
            EXPECT_EQ(name, ".data.bin.part");
            EXPECT_TRUE(content.startsWith(readFile(folder + "/" + name)));
        }
    }
    std::vector<int> expected;
    if (c.errorNumber != 0)
        expected.push_back(c.errorNumber);
    // Compares the whole list, so an error reported twice fails just like a missing one.
    EXPECT_EQ(errors, expected);
    if (*c.logged) {
        // Matches a complete log line, not a piece of one.
        EXPECT_TRUE(run.logLines().contains(QString::fromUtf8(c.logged)))
            << run.logLines().join('\n').toStdString();
    }
}

// In the first case the server ends half a file with a success reply, so no error number is
// expected; only the listed size reveals the loss, 5120 of 10240 bytes, and the log line is the
// evidence.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, DownloadActionFault,
    testing::Values(ActionFault{"final_reply_short_of_the_listed_size", "half-then-226", false, 0,
                                "[ERROR] FTP: data.bin arrived with 5120 of 10240 bytes, not kept"},
                    ActionFault{"data_closed_at_half_with_426", "half-then-426", false, 16426},
                    ActionFault{"retr_refused_with_425", "retr-425", false, 16425},
                    ActionFault{"stall_after_150", "stall-after-150", false, 10060, "", 1},
                    ActionFault{"slow_but_steady_transfer", "slow-but-steady", true, 0, "", 1}),
    [](const auto &info) { return std::string(info.param.name); });
