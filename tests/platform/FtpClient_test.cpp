#include "platform/ftp/FtpClient.h"

#include "tests/support/Canary.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>

namespace {

using testsupport::PeerProcess;

class FtpClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("data/text"));
        content = QByteArray(300000, Qt::Uninitialized);
        // The pattern repeats every 251 bytes: index 1 gives 7, index 36 gives 252 % 251 = 1. As
        // 251 is a prime, blocks of 1024 or 4096 bytes do not line up with it, and a lost or
        // swapped block shows up in the comparison.
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 % 251);
        ASSERT_TRUE(testsupport::writeFile(root.filePath("data/text/Wk0108aa.zip"), content));
        client.setObserver({[this](const QString &l) { sent << l; },
                            [this](const QString &l) { received << l; },
                            [this](const QString &l) { status << l; },
                            [this](std::int64_t bytes) { work.push_back(bytes); }});
    }

    // A failed ASSERT leaves only this function, not the test that called it. Callers that must
    // not go on without a server wrap the call in ASSERT_NO_FATAL_FAILURE. The extra options come
    // after the fixed ones.
    void startServer(const QStringList &extra = {})
    {
        ASSERT_TRUE(server.start(PeerProcess::script("ftp_server.py"),
                                 QStringList{"--root", root.path(), "--user",
                                             QString("boer:") + canary::kFtpPassword, "--commands",
                                             "--quiet"} +
                                     extra))
            << server.error().toStdString();
    }

    ftp::ConnectionSettings settings(int port) const
    {
        ftp::ConnectionSettings s;
        s.host = "127.0.0.1";
        s.port = port;
        s.user = "boer";
        s.password = canary::kFtpPassword;
        return s;
    }

    // Logs in, downloads the test file whole and quits.
    void fetchTheFile(bool passive)
    {
        ftp::ConnectionSettings s = settings(server.port());
        s.passive = passive;
        ASSERT_TRUE(client.login(s).ok);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const ftp::Result got = client.retrieve("/data/text/", "Wk0108aa.zip", out);
        ASSERT_TRUE(got.ok) << got.error.toStdString();
        EXPECT_EQ(out.data(), content);
        client.quit();
    }

    // The verbs the server saw, in order and without arguments: "CMD RETR Wk0108aa.zip" is cut to
    // "RETR Wk0108aa.zip", then to "RETR". Other output lines are skipped, so server options that
    // print more do no harm.
    QStringList commands()
    {
        QStringList out;
        for (const QString &line : server.lines()) {
            if (line.startsWith("CMD "))
                out << line.mid(4).section(' ', 0, 0).toUpper();
        }
        return out;
    }

    // Members are destroyed in reverse order, so client and server go before the folder the server
    // reads from.
    QTemporaryDir root;
    QByteArray content;
    PeerProcess server;
    ftp::FtpClient client;
    QStringList sent, received, status;
    std::vector<std::int64_t> work;
};

TEST_F(FtpClientTest, LogsInListsDownloadsAndQuits)
{
    // The login folder differs from the root, so that loginFolder() has to come from what the
    // server says and not from a default of "/".
    startServer({"--login-folder", "/data"});
    const ftp::Result login = client.login(settings(server.port()));
    ASSERT_TRUE(login.ok) << login.error.toStdString();
    EXPECT_TRUE(client.connected());
    EXPECT_EQ(client.loginFolder(), "/data");

    const ftp::FtpClient::Listing listing = client.list("/data/text/");
    ASSERT_TRUE(listing.reply) << listing.error.toStdString();
    EXPECT_EQ(listing.code, 226);
    EXPECT_TRUE(listing.reply->contains("Wk0108aa.zip"));

    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const ftp::Result got = client.retrieve("/data/text/", "Wk0108aa.zip", out);
    ASSERT_TRUE(got.ok) << got.error.toStdString();
    EXPECT_EQ(out.data(), content);
    // Progress only grows, and reaches the whole file.
    ASSERT_FALSE(work.empty());
    // Strictly: two equal counts in a row would fail as well.
    for (size_t i = 1; i < work.size(); ++i)
        EXPECT_LT(work[i - 1], work[i]);
    EXPECT_EQ(work.back(), content.size());

    client.quit();
    EXPECT_FALSE(client.connected());
    // The server prints from its own process; without this wait, commands() could be read too
    // early.
    ASSERT_TRUE(server.waitForLine("CMD QUIT"));
    const QStringList seen = commands();
    EXPECT_EQ(seen.mid(0, 3), (QStringList{"USER", "PASS", "PWD"}));
    EXPECT_LT(seen.indexOf("LIST"), seen.indexOf("RETR"));
    EXPECT_EQ(seen.count("USER"), 1) << "one login for every operation";
}

TEST_F(FtpClientTest, APasswordNeverReachesTheProtocolLines)
{
    startServer();
    ASSERT_TRUE(client.login(settings(server.port())).ok);
    client.quit();
    EXPECT_TRUE(sent.contains("USER boer"));
    // The mask has to be there as well: the absence of the password alone would also hold if the
    // PASS line were not reported at all.
    EXPECT_TRUE(sent.contains(ftp::FtpClient::kPasswordMask));
    for (const QStringList *lines : {&sent, &received, &status})
        EXPECT_FALSE(lines->join('\n').contains(canary::kFtpPassword));
}

TEST_F(FtpClientTest, AWrongPasswordFailsWithoutAConnection)
{
    startServer();
    ftp::ConnectionSettings s = settings(server.port());
    s.password = canary::kFtpWrongPassword;
    const ftp::Result login = client.login(s);
    EXPECT_FALSE(login.ok);
    EXPECT_FALSE(login.error.isEmpty());
    EXPECT_FALSE(client.connected());
    EXPECT_FALSE(client.list("/").reply);
}

TEST_F(FtpClientTest, AMissingFileFailsAndTheConnectionStays)
{
    startServer();
    ASSERT_TRUE(client.login(settings(server.port())).ok);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(client.retrieve("/", "none.zip", out).ok);
    EXPECT_TRUE(client.connected());
    // A listing on the same client shows that the connection still carries commands after the
    // refused download.
    const ftp::FtpClient::Listing listing = client.list("/data/");
    EXPECT_TRUE(listing.reply) << listing.error.toStdString();
}

TEST_F(FtpClientTest, ActiveModeDownloadsToo)
{
    startServer();
    ASSERT_NO_FATAL_FAILURE(fetchTheFile(false));
    EXPECT_TRUE(commands().contains("PORT"));
}

struct DataConnectionCase
{
    const char *label;
    bool passive;
    QStringList serverOptions;
    QStringList commands; // what opened the data connection, in order
};

class DataConnection : public FtpClientTest, public testing::WithParamInterface<DataConnectionCase>
{
};

const DataConnectionCase kDataConnections[] = {
    {"PassiveAsksEpsvFirst", true, {}, {"EPSV"}},
    {"PassiveFallsBackToPasv", true, {"--refuse-epsv"}, {"EPSV", "PASV"}},
    {"ActiveSendsPortNotEprt", false, {}, {"PORT"}},
};

TEST_P(DataConnection, OpensWithTheCommandsTheServerTakes)
{
    const DataConnectionCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(c.serverOptions));
    ASSERT_NO_FATAL_FAILURE(fetchTheFile(c.passive));
    ASSERT_TRUE(server.waitForLine("CMD QUIT"));
    QStringList opened;
    for (const QString &verb : commands()) {
        // EPRT is in the filter though no case expects it, so that a client that tried it would
        // fail the comparison.
        if (QStringList{"EPSV", "PASV", "PORT", "EPRT"}.contains(verb))
            opened << verb;
    }
    EXPECT_EQ(opened, c.commands);
}

// googletest takes only letters, digits and underscores in these names and wants them unique
// within a suite, so new labels must keep to that.
INSTANTIATE_TEST_SUITE_P(Modes, DataConnection, testing::ValuesIn(kDataConnections),
                         [](const auto &info) { return std::string(info.param.label); });

// A near server's passive reply is there as soon as libcurl looks for it. The data connection
// then opens at once: libcurl's own loop sat out a second of its wait first, past a time-out
// far longer than any near server needs.
struct ReplyAtOnceCase
{
    const char *label;
    bool listing; // else a download
};

// googletest finds PrintTo through the namespace of its argument; without it, a failing case would
// be shown as raw bytes.
void PrintTo(const ReplyAtOnceCase &c, std::ostream *os)
{
    *os << c.label;
}

class PassiveReplyAtOnce : public FtpClientTest, public testing::WithParamInterface<ReplyAtOnceCase>
{
};

const ReplyAtOnceCase kRepliesAtOnce[] = {{"Download", false}, {"Listing", true}};

TEST_P(PassiveReplyAtOnce, OpensTheDataConnectionWithoutATimeOut)
{
    ASSERT_NO_FATAL_FAILURE(startServer({"--replies"}));
    ftp::ConnectionSettings s = settings(server.port());
    // Shorter than the second that the wait would take, so sitting it out would fail the operation
    // instead of merely slowing it.
    s.connectTimeoutMs = 900;
    ASSERT_TRUE(client.login(s).ok);
    // In the folder already, the operation starts with EPSV.
    ASSERT_TRUE(client.list("/data/text/").reply);
    const auto answered = [this] {
        return server.lines().filter(QRegularExpression("^REPLIED 229 ")).size();
    };
    // The listing above has already drawn a 229, so the count is taken here; waiting for just any
    // 229 would end at once.
    const qsizetype before = answered();
    // Called as the command has gone: libcurl reads on once the server has answered.
    client.setObserver({[&](const QString &line) {
                            // Holds the client inside the callback until a new 229 has been
                            // logged. Other commands pass without waiting. The lambda refers to
                            // locals of this test, so it must not be called after the body ends.
                            if (line == "EPSV")
                                testsupport::waitFor([&] { return answered() > before; });
                        },
                        {},
                        {},
                        {}});

    if (GetParam().listing) {
        const ftp::FtpClient::Listing listing = client.list("/data/text/");
        ASSERT_TRUE(listing.reply) << listing.error.toStdString();
        EXPECT_TRUE(listing.reply->contains("Wk0108aa.zip"));
    } else {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const ftp::Result got = client.retrieve("/data/text/", "Wk0108aa.zip", out);
        ASSERT_TRUE(got.ok) << got.error.toStdString();
        EXPECT_EQ(out.data(), content);
    }
    EXPECT_TRUE(client.connected());
    client.quit();
    ASSERT_TRUE(server.waitForLine("CMD QUIT"));
    // One EPSV for the listing that entered the folder and one for the operation under test; a
    // PASV would mean that the client had given up on EPSV.
    EXPECT_EQ(commands().count("EPSV"), 2);
    EXPECT_EQ(commands().count("PASV"), 0);
}

INSTANTIATE_TEST_SUITE_P(Operations, PassiveReplyAtOnce, testing::ValuesIn(kRepliesAtOnce),
                         [](const auto &info) { return std::string(info.param.label); });

// LIST of one name or of a folder, on servers that answer it in their own ways: a listing, an
// empty one, or a refusal, which leaves the connection as it was and names the command refused.
struct NameListingCase
{
    const char *label;
    // Chooses the server script; serverOptions is used for the other server alone.
    bool vsftpd;
    QStringList serverOptions;
    const char *name; // "" the folder
    int code;
    QStringList listed; // the names of the reply's lines; none without a reply
    const char *error = "";
};

void PrintTo(const NameListingCase &c, std::ostream *os)
{
    *os << c.label;
}

class NameListing : public FtpClientTest, public testing::WithParamInterface<NameListingCase>
{
};

// The two servers differ on a name that is not there: one refuses with 550, the other sends an
// empty listing with 226. A caller that asks whether a file exists therefore has to look at both
// the code and the lines.
const NameListingCase kNameListings[] = {
    {"PyftpdlibFile", false, {}, "Wk0108aa.zip", 226, {"Wk0108aa.zip"}},
    {"PyftpdlibMissing550",
     false,
     {},
     "Wl0108aa.zip",
     550,
     {},
     "LIST Wl0108aa.zip: 550 No such file or directory."},
    // pyftpdlib does not expand patterns.
    {"PyftpdlibPattern550",
     false,
     {},
     "W?0108aa.*",
     550,
     {},
     "LIST W?0108aa.*: 550 No such file or directory."},
    // libcurl takes a 450 to LIST for an empty listing.
    {"Refused450",
     false,
     {"--list-names", "refuse-450"},
     "Wk0108aa.zip",
     450,
     {},
     "LIST Wk0108aa.zip: 450 No files found."},
    // libcurl calls a refused LIST a refused RETR.
    {"Refused501",
     false,
     {"--list-names", "refuse-501"},
     "Wk0108aa.zip",
     501,
     {},
     "LIST Wk0108aa.zip: 501 Syntax error in parameters or arguments."},
    {"FolderBroken426",
     false,
     {"--break-list", "/data/text=1"},
     "",
     426,
     {},
     "LIST /data/text/: 426 Connection closed; transfer aborted."},
    {"VsftpdFile", true, {}, "Wk0108aa.zip", 226, {"Wk0108aa.zip"}},
    {"VsftpdMissingEmpty", true, {}, "Wl0108aa.zip", 226, {}},
    {"VsftpdPattern", true, {}, "W?0108aa.*", 226, {"Wk0108aa.zip"}},
};

TEST_P(NameListing, TellsARefusalFromAListing)
{
    const NameListingCase &c = GetParam();
    ftp::ConnectionSettings s;
    if (c.vsftpd) {
        ASSERT_TRUE(server.start(PeerProcess::script("vsftpd_server.py"),
                                 QStringList{"--root", root.path(), "--commands", "--quiet"}))
            << server.error().toStdString();
        s = settings(server.port());
        s.user = "anonymous";
    } else {
        ASSERT_NO_FATAL_FAILURE(startServer(c.serverOptions));
        s = settings(server.port());
    }
    ASSERT_TRUE(client.login(s).ok);
    // Built on the folder reported at login, so the test does not assume where a server starts; a
    // login at "/" gives /data/text/, as the 426 case expects.
    const QString folder = QDir(client.loginFolder()).filePath("data/text/");

    const ftp::FtpClient::Listing answer =
        *c.name ? client.listName(folder, c.name) : client.list(folder);
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.error, c.error);
    // An empty listing still has a reply; a refused or broken one leaves it unset.
    EXPECT_EQ(answer.reply.has_value(), c.code == 226);
    QStringList listed;
    // Takes the last word of a line as its name, which is enough as the names used here have no
    // blanks. No reply becomes one empty line, which is skipped.
    for (const QByteArray &line : answer.reply.value_or(QByteArray()).split('\n')) {
        if (!line.trimmed().isEmpty())
            listed << QString::fromUtf8(line.trimmed()).section(' ', -1);
    }
    EXPECT_EQ(listed, c.listed);

    // The connection stays, and a folder's listing is a plain LIST again.
    EXPECT_TRUE(client.connected());
    const ftp::FtpClient::Listing whole = client.list(folder);
    ASSERT_TRUE(whole.reply) << whole.error.toStdString();
    EXPECT_TRUE(whole.reply->contains("Wk0108aa.zip"));
    QStringList lists;
    for (const QString &line : server.lines()) {
        if (line.startsWith("CMD LIST"))
            lists << line.mid(4);
    }
    // Exactly two LISTs: the one under test, with its name if it has one, and a bare one. A name
    // left set on the connection would turn up in the second.
    EXPECT_EQ(lists, (QStringList{*c.name ? QString("LIST ") + c.name : "LIST", "LIST"}));
    EXPECT_EQ(commands().count("USER"), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, NameListing, testing::ValuesIn(kNameListings),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(FtpClientTest, ACancelFromAnotherThreadEndsAStalledDownload)
{
    ASSERT_TRUE(server.start(PeerProcess::script("ftp_faults.py"), {"stall-after-150"}));
    std::atomic<bool> cancelled{false};
    client.setCancelCheck([&] { return cancelled.load(); });
    ftp::ConnectionSettings s = settings(server.port());
    s.password = canary::kAnonymousPassword;
    ASSERT_TRUE(client.login(s).ok);
    // Starts as a success, so the failure checked below can only come from retrieve().
    ftp::Result got{true, {}};
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    std::thread worker([&] { got = client.retrieve("/", "data.bin", out); });
    // Kept in a variable and checked after join(): an ASSERT that left the test with the thread
    // still joinable would end the whole program. The cancel is set even if RETR was not seen, so
    // that join() is not left waiting on a stalled download.
    const bool reached = server.waitForLine("CMD RETR").has_value();
    cancelled = true;
    worker.join();
    ASSERT_TRUE(reached);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(int(got.failure), int(ftp::Failure::Cancelled));
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(server.waitForLine("STALL ENDED"));
}

// A download that fails says why in the words of the step that failed, in either mode: in
// active mode libcurl reports a step that went on as an error first.
struct TransferFailureCase
{
    const char *label;
    QStringList serverOptions;
    bool passive;
    const char *name; // in data/text/
    ftp::Failure failure;
    const char *error; // the whole of it
    int code;          // of the reply that refused it, 0 none
};

void PrintTo(const TransferFailureCase &c, std::ostream *os)
{
    *os << c.label;
}

class TransferFailure : public FtpClientTest,
                        public testing::WithParamInterface<TransferFailureCase>
{
};

// The server drops the transfer after 100000 of 300000 bytes, hence the 200000 remaining. In
// active mode the error is the step's general text, without the detail behind the colon. A code is
// given only where the server refused with a reply, so dropped transfers have 0.
const TransferFailureCase kTransferFailures[] = {
    {"MissingPassive",
     {},
     true,
     "none.zip",
     ftp::Failure::Other,
     "Remote file not found: The file does not exist",
     550},
    {"MissingActive", {}, false, "none.zip", ftp::Failure::Other, "Remote file not found", 550},
    {"DroppedPassive",
     {"--drop-retr", "100000"},
     true,
     "Wk0108aa.zip",
     ftp::Failure::ConnectionLost,
     "Transferred a partial file: transfer closed with 200000 bytes remaining to read",
     0},
    {"DroppedActive",
     {"--drop-retr", "100000"},
     false,
     "Wk0108aa.zip",
     ftp::Failure::ConnectionLost,
     "Transferred a partial file",
     0},
};

TEST_P(TransferFailure, SaysWhyInTheWordsOfTheStepThatFailed)
{
    const TransferFailureCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(c.serverOptions));
    ftp::ConnectionSettings s = settings(server.port());
    s.passive = c.passive;
    ASSERT_TRUE(client.login(s).ok);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const ftp::Result got = client.retrieve("/data/text/", c.name, out);
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.error.toStdString(), c.error);
    EXPECT_EQ(int(got.failure), int(c.failure));
    EXPECT_EQ(got.code, c.code);
}

INSTANTIATE_TEST_SUITE_P(Steps, TransferFailure, testing::ValuesIn(kTransferFailures),
                         [](const auto &info) { return std::string(info.param.label); });

struct LoginFailureCase
{
    const char *label;
    const char *peer;     // "" none, "server" the plain one, else a scenario of ftp_faults.py
    const char *host;     // "" the peer's 127.0.0.1
    const char *password; // "" the right one
    ftp::Failure failure;
    const char *says = ""; // how the error begins, where the server said why
    int code = 0;          // of the reply that refused it
};

void PrintTo(const LoginFailureCase &c, std::ostream *os)
{
    *os << c.label;
}

class LoginFailure : public FtpClientTest, public testing::WithParamInterface<LoginFailureCase>
{
};

// Names under .invalid are reserved never to resolve, so that case fails at the lookup and needs
// no server. A code stands only where a server replied: 530 to the password, 421 in place of a
// greeting.
const LoginFailureCase kLoginFailures[] = {
    {"NothingListens", "", "", "", ftp::Failure::NoConnection},
    {"UnknownHost", "", "kdxserver.invalid", "", ftp::Failure::HostNotFound},
    {"WrongPassword", "server", "", canary::kFtpWrongPassword, ftp::Failure::LoginRefused, "", 530},
    {"NoGreeting", "silent-greeting", "", "", ftp::Failure::TimedOut},
    // libcurl ends on it as on a time-out; the server's own words are the reason.
    {"Refused421", "greeting-421", "", "", ftp::Failure::Other, "421 ", 421},
};

TEST_P(LoginFailure, SaysWhatKeptTheConnectionFromComing)
{
    const LoginFailureCase &c = GetParam();
    const std::string peer = c.peer;
    // A port with no listener is the default; a case with a peer replaces it.
    int port = PeerProcess::closedPort();
    if (peer == "server") {
        ASSERT_NO_FATAL_FAILURE(startServer());
        port = server.port();
    } else if (!peer.empty()) {
        ASSERT_TRUE(server.start(PeerProcess::script("ftp_faults.py"), {c.peer}));
        port = server.port();
    }
    ASSERT_GT(port, 0);
    ftp::ConnectionSettings s = settings(port);
    if (*c.host)
        s.host = c.host;
    if (*c.password)
        s.password = c.password;
    // Bounds the case in which the server sends no greeting, which has to run into the time-out.
    s.connectTimeoutMs = 1500;
    const ftp::Result login = client.login(s);
    EXPECT_FALSE(login.ok);
    EXPECT_EQ(int(login.failure), int(c.failure)) << login.error.toStdString();
    EXPECT_FALSE(login.error.isEmpty());
    // An empty says matches any error, so this bears only on the cases that give one.
    EXPECT_TRUE(login.error.startsWith(c.says)) << login.error.toStdString();
    EXPECT_EQ(login.code, c.code);
    EXPECT_FALSE(client.connected());
}

INSTANTIATE_TEST_SUITE_P(Causes, LoginFailure, testing::ValuesIn(kLoginFailures),
                         [](const auto &info) { return std::string(info.param.label); });

// A leading %2F makes an FTP path start at the root; a plain slash would leave it relative to the
// login folder. Slashes between folders stay as they are, and a folder without a closing slash
// gets one. A blank and # become %20 and %23, as # would otherwise begin a fragment.
TEST(FtpClientPath, FoldersAndNamesAreEncodedAndAbsolute)
{
    EXPECT_EQ(ftp::FtpClient::urlPath("/", ""), "%2F");
    EXPECT_EQ(ftp::FtpClient::urlPath("/", "a b#.zip"), "%2Fa%20b%23.zip");
    EXPECT_EQ(ftp::FtpClient::urlPath("/data/text/", "x.zip"), "%2Fdata/text/x.zip");
    EXPECT_EQ(ftp::FtpClient::urlPath("/data", ""), "%2Fdata/");
    // The verb is matched without regard to case and as a whole word: "pass secret" is masked,
    // "PASSIVE" is not.
    EXPECT_EQ(ftp::FtpClient::maskedSentLine("pass secret"), ftp::FtpClient::kPasswordMask);
    EXPECT_EQ(ftp::FtpClient::maskedSentLine("PASSIVE"), "PASSIVE");
}

} // namespace
