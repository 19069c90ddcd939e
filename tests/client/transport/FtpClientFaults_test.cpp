// clsFTPClient against the scripted server, for the faults a real server rarely shows.
#include "tests/client/transport/FtpClientHarness.h"

#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

bool startScripted(PeerProcess &peer, const char *scenario)
{
    return peer.start(PeerProcess::script("ftp_faults.py"), {QString::fromLatin1(scenario)});
}

QStringList commandsSeen(PeerProcess &peer)
{
    // Keeps only the lines the script prints for commands it read; "CMD USER u" becomes "USER u".
    QStringList seen;
    for (const QString &line : peer.lines()) {
        if (line.startsWith("CMD "))
            seen << line.mid(4);
    }
    return seen;
}

} // namespace

// One scripted log-in and its expected end. In the table, status 0 is a completed log-in, 1 a
// failure and 2 a time-out.
struct LogInFault
{
    const char *name;
    const char *scenario;
    int status;
    int errorNumber;
    const char *seen; // the commands the server read, joined by "|", the password as "*"
    const char *serverMessage;
    int timeOut = 60;
};

class FtpLogInFault : public testing::TestWithParam<LogInFault>
{
};

TEST_P(FtpLogInFault, EndsTheLogInAsTheServerSays)
{
    const LogInFault &c = GetParam();
    PeerProcess peer;
    ASSERT_TRUE(startScripted(peer, c.scenario)) << peer.error().toStdString();
    FtpClientHarness ftp;
    // Set before logIn, which connects at once. Only the silent server's case lowers it to 1, so
    // that the test need not sit out the usual 60.
    ftp.client.setTimeOut(c.timeOut);
    EXPECT_EQ(ftp.logIn(peer.port(), "u", canary::kFtpPassword), c.status) << ftp.transcript();
    EXPECT_EQ(ftp.client.LastFtpError().number, c.errorNumber) << ftp.transcript();
    if (c.status == 0) {
        EXPECT_EQ(ftp.client.FtpSessionState(), 0);
        EXPECT_EQ(ftp.client.CurrentDirectory(), QStringLiteral("/home/ftp"));
        // Quitting comes before the command check below, because the successful cases expect QUIT
        // as the last command the server read.
        ftp.client.QuitSession();
        EXPECT_EQ(ftp.wait("OnQuitSession"), 0);
    } else if (c.status == 1) {
        EXPECT_EQ(ftp.client.FtpSessionState(), 1);
    }
    // The password is replaced by "*" before comparing, so the table can name one fixed text, such
    // as "USER u|PASS *|PWD|QUIT".
    EXPECT_EQ(commandsSeen(peer).join('|').replace(QLatin1String(canary::kFtpPassword), "*"),
              QString::fromLatin1(c.seen))
        << ftp.transcript();
    EXPECT_EQ(ftp.client.FtpServerMessage(), QString::fromLatin1(c.serverMessage));
    // The second call expects an empty text: reading the server message also clears it, so one
    // message is not shown twice.
    EXPECT_EQ(ftp.client.FtpServerMessage(), QString());
    // Every reply was handled once: one completion of the log-in.
    EXPECT_EQ(std::count_if(ftp.completions.begin(), ftp.completions.end(),
                            [](const auto &e) { return e.event == "OnConnect"; }),
              1);
}

// Where the server's own reply ends the log-in, the error number is 16000 plus the reply code: 421
// gives 16421. Replies the client refuses to read, with a NUL or too long, share 16003. An empty
// list of commands means that the log-in stopped at the greeting, before USER was sent.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FtpLogInFault,
    testing::Values(LogInFault{"greeting_421", "greeting-421", 1, 16421, "", ""},
                    LogInFault{"replies_split_across_packets", "split", 0, 0,
                               "USER u|PASS *|PWD|QUIT", "Welcome to the"},
                    LogInFault{"multi_line_reply", "multi-line", 0, 0, "USER u|PASS *|PWD|QUIT",
                               "Welcome aboard.\r\nSecond line."},
                    LogInFault{"user_accepted_without_password", "user-230", 0, 0,
                               "USER u|PWD|QUIT", ""},
                    LogInFault{"nul_in_reply", "nul", 1, 16003, "", ""},
                    LogInFault{"reply_line_too_long", "long-line", 1, 16003, "", ""},
                    LogInFault{"reply_too_long", "long-reply", 1, 16003, "", ""},
                    LogInFault{"silent_server_times_out", "silent-greeting", 2, 10060, "", "", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FtpFaults, GreetingOf421ClosesWithItsText)
{
    PeerProcess peer;
    ASSERT_TRUE(startScripted(peer, "greeting-421")) << peer.error().toStdString();
    FtpClientHarness ftp;
    ASSERT_EQ(ftp.logIn(peer.port(), "u", canary::kFtpPassword), 1);
    // The description is the text of the reply without its code 421.
    EXPECT_EQ(ftp.client.LastFtpError().description,
              QStringLiteral("Service not available, closing control connection."));
    // The whole path of the failed attempt, ending in 1, the same state the parameterized test
    // expects after each log-in with status 1.
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{2, 3, 1}));
    ASSERT_FALSE(ftp.messages.empty());
    EXPECT_EQ(ftp.messages.back().second, 2);
}

// Logged in, then the server goes quiet: the time-out reports, the owner cancels.
TEST(FtpFaults, SilentServerTimesOutAndTheOwnerCancels)
{
    PeerProcess peer;
    ASSERT_TRUE(startScripted(peer, "silent")) << peer.error().toStdString();
    FtpClientHarness ftp;
    ftp.client.setTimeOut(1);
    ASSERT_EQ(ftp.logIn(peer.port(), "u", canary::kFtpPassword), 0);

    ftp.client.SetCurrentDirectory("data");
    // Status 2 only reports the time-out. The command stays open and Busy stays true until the
    // owner calls CancelAsyncMethod, which completes the same event again with status 3.
    EXPECT_EQ(ftp.wait("OnSetCurrentDirectory", 5000), 2);
    EXPECT_EQ(ftp.client.LastFtpError().number, 10060);
    EXPECT_EQ(ftp.client.LastFtpError().description,
              QStringLiteral("Er heeft een time-out plaatsgevonden"));
    EXPECT_EQ(ftp.client.LastFtpError().procedure, QStringLiteral("CWD"));
    EXPECT_TRUE(ftp.client.Busy());

    ftp.client.CancelAsyncMethod();
    EXPECT_EQ(ftp.wait("OnSetCurrentDirectory", 100), 3);
    EXPECT_FALSE(ftp.client.Busy());
    // Cancelling ends the command and not the session: the state is still the 0 of a logged-in
    // client.
    EXPECT_EQ(ftp.client.FtpSessionState(), 0);

    // No events are processed between start and cancel, so this covers a command cancelled before
    // any reply could arrive. It also shows that the client accepts a new command after the
    // earlier cancel.
    ftp.client.DeleteFile("x");
    ftp.client.CancelAsyncMethod();
    EXPECT_EQ(ftp.wait("OnDeleteFile", 100), 3);
}

// One scripted download and its expected end; procedure is the name the client must give as the
// place of the error, empty on success.
struct DownloadFault
{
    const char *name;
    const char *scenario;
    bool passive;
    int localBytes; // bytes already in the local file
    int status;
    int errorNumber;
    const char *procedure;
};

class FtpDownloadFault : public testing::TestWithParam<DownloadFault>
{
};

TEST_P(FtpDownloadFault, EndsOnceWithTheRightFile)
{
    const DownloadFault &c = GetParam();
    PeerProcess peer;
    ASSERT_TRUE(startScripted(peer, c.scenario)) << peer.error().toStdString();
    QTemporaryDir local;
    const QString path = local.filePath("data.bin");
    const QByteArray content = FtpClientHarness::scriptedContent();
    // The local part is a true beginning of the content, so a resumed download can be checked by
    // comparing the whole file: 1000 bytes on disk plus the rest must equal scriptedContent.
    if (c.localBytes > 0)
        writeFile(path, content.left(c.localBytes));

    FtpClientHarness ftp;
    ASSERT_EQ(ftp.logIn(peer.port(), "u", canary::kFtpPassword), 0);
    ftp.client.setPassiveMode(c.passive);
    ftp.client.DownloadFile("data.bin", path, false);
    ASSERT_EQ(ftp.wait("OnDownloadFile"), c.status) << ftp.transcript();
    EXPECT_EQ(ftp.client.LastFtpError().number, c.errorNumber);
    EXPECT_EQ(ftp.client.LastFtpError().procedure, QString::fromLatin1(c.procedure));
    if (c.status == 0) {
        EXPECT_EQ(readFile(path), content);
        EXPECT_FALSE(ftp.client.Busy());
    } else {
        // A failed download leaves the local file as it was: the 1000 bytes in the refused resume,
        // and nothing to read where there was no file.
        EXPECT_EQ(readFile(path), content.left(c.localBytes));
        // Some failures leave the method open for the owner to cancel and others close it
        // themselves, so the cancel depends on Busy. Either way no data transfer may be left
        // running.
        if (ftp.client.Busy())
            ftp.client.CancelAsyncMethod();
        EXPECT_FALSE(ftp.client.DataTransferInProgress());
    }
    // Gives a late reply or a late close of the data connection 300 ms to arrive, so that a second
    // completion would be counted below.
    testsupport::processEventsFor(300);
    // One completion is the rule. The failed PASV case expects two: the failure itself with status
    // 1, then the one that CancelAsyncMethod adds.
    EXPECT_EQ(std::count_if(ftp.completions.begin(), ftp.completions.end(),
                            [](const auto &e) { return e.event == "OnDownloadFile"; }),
              c.status == 1 && std::string(c.procedure) == "EstablishPasvDataConnection" ? 2 : 1)
        << ftp.transcript();
}

// The first two cases differ only in whether the final reply or the close of the data connection
// comes first; both orders must end in success. A refusal by the server is reported from
// RaiseFtpError, an unreadable PASV reply from EstablishPasvDataConnection.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FtpDownloadFault,
    testing::Values(
        DownloadFault{"final_reply_before_data_close", "reply-before-close", true, 0, 0, 0, ""},
        DownloadFault{"data_close_before_final_reply", "close-before-reply", true, 0, 0, 0, ""},
        DownloadFault{"resume_refused_with_502", "rest-502", true, 1000, 1, 16502, "RaiseFtpError"},
        DownloadFault{"pasv_reply_without_parentheses", "pasv-no-parentheses", true, 0, 1, 16004,
                      "EstablishPasvDataConnection"},
        DownloadFault{"active_resume", "plain", false, 1000, 0, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Only the control connection's server may open the data connection in active mode.
TEST(FtpFaults, ActiveModeRefusesADataConnectionFromAnotherAddress)
{
    PeerProcess peer;
    ASSERT_TRUE(startScripted(peer, "foreign-active")) << peer.error().toStdString();
    QTemporaryDir local;
    FtpClientHarness ftp;
    ASSERT_EQ(ftp.logIn(peer.port(), "u", canary::kFtpPassword), 0);
    // In active mode the client listens and the other side connects, so a stranger can reach the
    // port before the server does.
    ftp.client.setPassiveMode(false);
    ftp.client.DownloadFile("data.bin", local.filePath("data.bin"), true);
    ASSERT_EQ(ftp.wait("OnDownloadFile"), 0) << ftp.transcript();
    // The server script tells when its foreign connection was closed. Its output may come after
    // the client's own completion, hence the wait. The content check that follows shows that the
    // real transfer still went through.
    EXPECT_TRUE(peer.waitForLine("FOREIGN CLOSED").has_value())
        << peer.lines().join('\n').toStdString();
    EXPECT_EQ(readFile(local.filePath("data.bin")), FtpClientHarness::scriptedContent());
}
