// clsFTPClient against a real FTP server on 127.0.0.1.
#include "tests/client/transport/FtpClientHarness.h"

#include "platform/socket/Socket.h"
#include "tests/support/Canary.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using testsupport::PeerProcess;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kUser = QStringLiteral("bob");
// FtpLogIn searches every message the client reports for this text, and the unsendable rows add
// their own text behind it.
const QString kPassword = QString::fromLatin1(canary::kFtpPassword);

// The seed fixes the sequence, so a failure repeats with the same bytes, and two seeds keep two
// files of one test apart.
QByteArray someBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // The upper end of bounded is excluded, so bytes run from 0 to 255; zeros, CR and LF can
    // occur, which a transfer that treated the data as text would alter.
    for (char &b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Members are destroyed in reverse order: the client goes first, then the server, and the two
// folders last, so the served folder outlives both of them. Keep the folders declared above the
// server when adding members.
class FtpServerTest : public testing::Test
{
protected:
    QTemporaryDir root;
    QTemporaryDir local;
    PeerProcess server;
    FtpClientHarness ftp;

    // Each test starts with a server without extra options. A test that needs some calls
    // startServer again before it logs in.
    void SetUp() override { startServer({}); }

    void startServer(const QStringList &extra)
    {
        // A second call replaces the server SetUp started, so the port must be read afterwards;
        // logIn does that by asking for it at the moment it connects.
        server.stop();
        // A failed ASSERT leaves just this helper. Called from SetUp it still keeps the test body
        // from running, but called from a body it lets that body go on to its next line.
        ASSERT_TRUE(server.start(
            PeerProcess::script("ftp_server.py"),
            QStringList{"--root", root.path(), "--user", kUser + ":" + kPassword, "--anonymous"} +
                extra))
            << server.error().toStdString();
    }

    void logIn()
    {
        ASSERT_EQ(ftp.logIn(server.port(), kUser, kPassword), 0) << ftp.transcript();
        // Drops the states of the log-in, so that the next takeStates starts with the command
        // under test. The completions and the commands sent are kept, so later counts include the
        // log-in.
        ftp.takeStates();
    }

    QString remote(const QString &name) const { return root.filePath(name); }
    QString localPath(const QString &name) const { return local.filePath(name); }
};

} // namespace

// One log-in attempt and its expected outcome. An empty user stands for an anonymous log-in, which
// is why userSent is given apart from user.
struct LogInCase
{
    const char *name;
    const char *user;
    const char *password;
    int status;
    const char *userSent;
    int errorNumber;
    std::vector<int> states;
};

class FtpLogIn : public FtpServerTest, public testing::WithParamInterface<LogInCase>
{
};

TEST_P(FtpLogIn, LogsInOrSaysWhyNot)
{
    const LogInCase &c = GetParam();
    // Set in every case, so the message check below can look for it whether or not this log-in
    // uses it.
    ftp.client.setAnonymousPassword(QLatin1String(canary::kAnonymousPassword));
    // State 1 is also where a refused log-in ends, while a successful one ends in 0.
    EXPECT_EQ(ftp.client.FtpSessionState(), 1);
    EXPECT_EQ(ftp.logIn(server.port(), QString::fromUtf8(c.user), QString::fromUtf8(c.password)),
              c.status)
        << ftp.transcript();
    EXPECT_EQ(ftp.takeStates(), c.states);
    EXPECT_EQ(ftp.client.LastFtpError().number, c.errorNumber);
    // Stops here when fewer than two commands were sent, as the next two lines index the list.
    ASSERT_GE(ftp.commandsSent().size(), 2);
    EXPECT_EQ(ftp.commandsSent()[0], QStringLiteral("USER ") + c.userSent);
    // The client reports the command with its argument replaced, so a transcript printed on
    // failure does not show the password this way.
    EXPECT_EQ(ftp.commandsSent()[1], QStringLiteral("PASS (hidden)"));
    // Looks at all messages, not just commands, because a password could also slip out through an
    // error or a status text.
    for (const auto &[text, type] : ftp.messages) {
        EXPECT_FALSE(text.contains(kPassword)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(canary::kAnonymousPassword)))
            << text.toStdString();
    }
    if (c.status == 0) {
        EXPECT_EQ(ftp.client.CurrentDirectory(), QStringLiteral("/"));
        EXPECT_FALSE(ftp.client.Busy());
    } else {
        EXPECT_EQ(ftp.client.LastFtpError().description, QStringLiteral("Not logged in."));
    }
}

// The name field becomes part of the test name, so it must be unique within the suite and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Users, FtpLogIn,
    testing::Values(
        LogInCase{"user", "bob", canary::kFtpPassword, 0, "bob", 0, {2, 3, 4, 4, 5, 13, 0}},
        LogInCase{"anonymous", "", "", 0, "anonymous", 0, {2, 3, 4, 4, 5, 13, 0}},
        LogInCase{
            "wrong_password", "bob", canary::kFtpWrongPassword, 1, "bob", 16530, {2, 3, 4, 4, 1}}),
    [](const auto &info) { return std::string(info.param.name); });

struct UnsendableCase
{
    const char *name;
    const char *user;
    // An empty value leaves the plain marker password, which can be sent, so the user name is then
    // the sole reason to refuse.
    const char *password; // after the marker
    const char *description;
};

class FtpUnsendableLogIn : public FtpServerTest, public testing::WithParamInterface<UnsendableCase>
{
};

// The control connection carries Windows-1252: a letter outside it would reach the server
// altered ("USER ?ukasz"), so such a log-in is refused before anything is sent.
TEST_P(FtpUnsendableLogIn, IsRefusedBeforeAnythingIsSent)
{
    const UnsendableCase &c = GetParam();
    // The properties are set by hand because the harness's logIn waits for OnConnect, which does
    // not come for a refused log-in and would cost the full time-out.
    ftp.client.setFtpServer(QStringLiteral("127.0.0.1"));
    ftp.client.setRemotePort(server.port());
    ftp.client.setUserName(QString::fromUtf8(c.user));
    ftp.client.setPassword(kPassword + QString::fromUtf8(c.password));
    ftp.client.Connect();

    // The error is already there when Connect returns; no events have to run first.
    EXPECT_EQ(ftp.client.LastFtpError().number, 380);
    EXPECT_EQ(ftp.client.LastFtpError().description, QString::fromUtf8(c.description));
    EXPECT_EQ(ftp.client.LastFtpError().source, QStringLiteral("clsFTPClient.Connect"));
    // Gives anything the client might have queued a chance to run. Without it the empty lists
    // below would prove little.
    testsupport::processEventsFor(100);
    EXPECT_EQ(ftp.client.FtpSessionState(), 1);
    EXPECT_TRUE(ftp.commandsSent().isEmpty()) << ftp.transcript();
    EXPECT_TRUE(ftp.completions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FtpUnsendableLogIn,
    testing::Values(UnsendableCase{"user_name", "łukasz", "",
                                   "De gebruikersnaam bevat een teken dat niet naar de server "
                                   "verzonden kan worden."},
                    UnsendableCase{"password", "bob", "ł",
                                   "Het wachtwoord bevat een teken dat niet naar de server "
                                   "verzonden kan worden."}),
    [](const auto &info) { return std::string(info.param.name); });

// The steps build on each other: each one works on the folder, file or current directory the
// previous ones left, so their order matters. After each command the local disk shows whether the
// server really carried it out.
TEST_F(FtpServerTest, RunsTheFolderAndFileCommandsThroughTheirStates)
{
    logIn();
    writeFile(remote("old.txt"), "x");

    ftp.client.CreateDirectory("sub");
    EXPECT_EQ(ftp.wait("OnCreateDirectory"), 0) << ftp.transcript();
    // takeStates empties the record, so each of these lists holds what happened since the previous
    // call.
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{9, 0}));
    EXPECT_TRUE(QFileInfo(remote("sub")).isDir());

    ftp.client.SetCurrentDirectory("sub");
    EXPECT_EQ(ftp.wait("OnSetCurrentDirectory"), 0);
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{6, 0}));
    EXPECT_EQ(ftp.client.CurrentDirectory(), QStringLiteral("/sub"));

    ftp.client.GetCurrentDirectory();
    EXPECT_EQ(ftp.wait("OnGetCurrentDirectory"), 0);
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{13, 0}));
    EXPECT_EQ(ftp.client.CurrentDirectory(), QStringLiteral("/sub"));

    // Back to the root, because old.txt and sub are named relative to the current directory in the
    // steps that follow.
    ftp.client.SetCurrentDirectory("/");
    EXPECT_EQ(ftp.wait("OnSetCurrentDirectory"), 0);
    ftp.client.RenameFile("old.txt", "new.txt");
    EXPECT_EQ(ftp.wait("OnRenameFile"), 0) << ftp.transcript();
    // The first 6, 0 belongs to the change to the root above, whose states were not taken; the
    // rename itself gives 10, 0, 0.
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{6, 0, 10, 0, 0}));
    EXPECT_TRUE(QFile::exists(remote("new.txt")));
    EXPECT_FALSE(QFile::exists(remote("old.txt")));

    ftp.client.DeleteFile("new.txt");
    EXPECT_EQ(ftp.wait("OnDeleteFile"), 0);
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{7, 0}));
    EXPECT_FALSE(QFile::exists(remote("new.txt")));

    // Deleting the same file twice makes the server refuse, which shows how a refusal arrives: the
    // completion comes with status 1 and the details are in LastFtpError.
    ftp.client.DeleteFile("new.txt");
    EXPECT_EQ(ftp.wait("OnDeleteFile"), 1);
    EXPECT_EQ(ftp.client.LastFtpError().number, 16550);
    EXPECT_EQ(ftp.client.LastFtpError().procedure, QStringLiteral("RaiseFtpError"));
    // Discards the states of the failed delete, which would otherwise stand in front of the 8, 0
    // expected next.
    ftp.takeStates();

    ftp.client.RemoveDirectory("sub");
    EXPECT_EQ(ftp.wait("OnRemoveDirectory"), 0);
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{8, 0}));
    EXPECT_FALSE(QFileInfo::exists(remote("sub")));

    ftp.client.QuitSession();
    EXPECT_EQ(ftp.wait("OnQuitSession"), 0);
    EXPECT_EQ(ftp.takeStates(), (std::vector<int>{19, 0}));
    // After the session has ended a command still completes, with status 1, so an owner waiting
    // for its event is not left hanging.
    ftp.client.GetCurrentDirectory();
    EXPECT_EQ(ftp.wait("OnGetCurrentDirectory"), 1);
    EXPECT_EQ(ftp.client.LastFtpError().number, 16008);
}

TEST_F(FtpServerTest, RefusesCallsThatCannotBeSentAndKeepsTheRunningOne)
{
    logIn();
    // At 2 MiB the download is far from done when the next call is made, and the test runs no
    // event loop between the two.
    const QByteArray content = someBytes(2 * 1024 * 1024, 7);
    writeFile(remote("big.bin"), content);
    ftp.client.setPassiveMode(true);
    ftp.client.DownloadFile("big.bin", localPath("big.bin"), true);
    EXPECT_TRUE(ftp.client.DataTransferInProgress());

    // The refused call sets the error but raises no completion and leaves the download alone,
    // which the intact file and the count of two completions below confirm.
    ftp.client.SetCurrentDirectory("elsewhere");
    EXPECT_EQ(ftp.client.LastFtpError().number, 16007);
    EXPECT_EQ(ftp.client.LastFtpError().description,
              QStringLiteral("Cannot execute the SetCurrentDirectory method. Waiting fot the "
                             "server response on the previous command."));
    EXPECT_EQ(ftp.wait("OnDownloadFile"), 0) << ftp.transcript();
    EXPECT_EQ(readFile(localPath("big.bin")), content);
    EXPECT_EQ(ftp.completions.size(), 2u); // the log-in and the download

    // A call that must be turned down on its arguments alone, with the error number and the method
    // the error has to name.
    struct Refusal
    {
        std::function<void()> call;
        int number;
        const char *source;
    };
    // An FTP command ends at a line break, so an argument holding one would reach the server as
    // two commands: the second row would send a DELE for x and then one for important. The first
    // row is the empty name, refused with the same number.
    const Refusal refusals[] = {
        {[&] { ftp.client.SetCurrentDirectory(""); }, 5, "clsFTPClient.SetCurrentDirectory"},
        {[&] { ftp.client.DeleteFile("x\r\nDELE important"); }, 5, "clsFTPClient.DeleteFile"},
        {[&] { ftp.client.RenameFile("a", "b\nRMD /"); }, 5, "clsFTPClient.RenameFile"},
        {[&] { ftp.client.EnumFiles("*\r\nQUIT"); }, 5, "clsFTPClient.EnumFiles"},
    };
    // Counted before the calls and compared after events have run, so a command sent late is
    // noticed too.
    const size_t sentBefore = ftp.commandsSent().size();
    for (const Refusal &r : refusals) {
        r.call();
        EXPECT_EQ(ftp.client.LastFtpError().number, r.number);
        EXPECT_EQ(ftp.client.LastFtpError().source, QString::fromLatin1(r.source));
    }
    testsupport::processEventsFor(50);
    EXPECT_EQ(static_cast<size_t>(ftp.commandsSent().size()), sentBefore);
    EXPECT_EQ(ftp.completions.size(), 2u);
    EXPECT_TRUE(QFile::exists(remote("big.bin")));
}

// Needs no server: it covers the defaults, the limits and the texts of a client that never
// connects.
TEST(FtpClientProperties, KeepValuesInRange)
{
    clsFTPClient client;
    EXPECT_EQ(client.RemotePort(), 21);
    // A port out of range is ignored without an error and the earlier value stays.
    for (int port : {0, 70000, -1}) {
        client.setRemotePort(port);
        EXPECT_EQ(client.RemotePort(), 21) << port;
    }
    client.setRemotePort(2121);
    EXPECT_EQ(client.RemotePort(), 2121);

    EXPECT_EQ(client.SendBufferLenght(), 1460);
    // The sizes just outside the limits are refused and those just inside, 512 and 8192, are
    // accepted below. Unlike the port, a refused size returns an error, and an empty result means
    // it was taken.
    for (int size : {511, 8193}) {
        const auto refused = client.setSendBufferLenght(size);
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->number, 380);
        EXPECT_EQ(refused->source, QStringLiteral("clsFTPClient.SendBufferLenght"));
        EXPECT_EQ(client.SendBufferLenght(), 1460);
    }
    EXPECT_FALSE(client.setSendBufferLenght(512));
    EXPECT_FALSE(client.setSendBufferLenght(8192));
    EXPECT_EQ(client.SendBufferLenght(), 8192);

    EXPECT_EQ(client.TimeOut(), 60);
    client.setTimeOut(5);
    EXPECT_EQ(client.TimeOut(), 5);

    // No server has been set on this client, so Connect refuses at once and the state stays at 1.
    client.Connect();
    EXPECT_EQ(client.LastFtpError().number, 380);
    EXPECT_EQ(client.LastFtpError().source, QStringLiteral("clsFTPClient.Connect"));
    EXPECT_EQ(client.FtpSessionState(), 1);
    EXPECT_EQ(clsFTPClient::SessionStateText(13), QStringLiteral("Directory inhoud ophalen..."));
    // A number without a text of its own is shown in the fallback text, so an unexpected state can
    // still be identified.
    EXPECT_EQ(clsFTPClient::SessionStateText(20), QStringLiteral("Onbekende status (20)"));
}

struct TransferCase
{
    const char *name;
    bool passive;
    enum Kind { Download, Upload, List } kind;
};

class FtpTransfer : public FtpServerTest, public testing::WithParamInterface<TransferCase>
{
};

// Runs the same content through each kind of transfer in passive and active mode, then checks the
// states, the kind of data connection and the result on disk or in the parsed listing.
TEST_P(FtpTransfer, MovesEveryByte)
{
    const TransferCase &c = GetParam();
    logIn();
    ftp.client.setPassiveMode(c.passive);
    // This is 716,813 bytes, no multiple of the default send buffer: 490 times 1460 leaves 1,413,
    // so a lost last part would show.
    const QByteArray content = someBytes(700 * 1024 + 13, 42);
    const int transferState = c.kind == TransferCase::Download ? 15
                              : c.kind == TransferCase::Upload ? 17
                                                               : 13;
    QString event;
    switch (c.kind) {
    case TransferCase::Download:
        writeFile(remote("data.bin"), content);
        // Overwrite is off, but there is no local file yet, so nothing can be resumed and the
        // whole file is fetched.
        ftp.client.DownloadFile("data.bin", localPath("data.bin"), false);
        event = "OnDownloadFile";
        break;
    case TransferCase::Upload:
        writeFile(localPath("up.bin"), content);
        ftp.client.UploadFile(localPath("up.bin"), "up.bin", 0);
        event = "OnUploadFile";
        break;
    case TransferCase::List:
        writeFile(remote("data.bin"), content);
        // A folder next to the file gives the listing one entry of each type.
        QDir(root.path()).mkdir("Archief");
        ftp.client.EnumFiles("*.*");
        event = "OnEnumFiles";
        break;
    }
    ASSERT_EQ(ftp.wait(event), 0) << ftp.transcript() << server.log().toStdString();
    const std::vector<int> states = ftp.takeStates();
    // Guards the indexing below, which reads up to the third state.
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states.front(), transferState);
    // Passive: TYPE, PASV, then 11 while connecting; active: TYPE, then 11 while listening.
    EXPECT_EQ(states[c.passive ? 2 : 1], 11);
    EXPECT_EQ(states.back(), 0);
    const QString dataCommand = c.passive ? "PASV " : "PORT ";
    EXPECT_TRUE(std::any_of(ftp.messages.begin(), ftp.messages.end(),
                            [&](const auto &m) { return m.first.startsWith(dataCommand); }));

    switch (c.kind) {
    case TransferCase::Download:
        EXPECT_EQ(readFile(localPath("data.bin")), content);
        ASSERT_FALSE(ftp.progress.empty());
        // Progress is a running total, not the size of each piece, so the last value equals the
        // file size and the values never go down.
        EXPECT_EQ(ftp.progress.back(), content.size());
        EXPECT_TRUE(std::is_sorted(ftp.progress.begin(), ftp.progress.end()));
        break;
    case TransferCase::Upload:
        EXPECT_EQ(readFile(remote("up.bin")), content);
        ASSERT_FALSE(ftp.progress.empty());
        EXPECT_EQ(ftp.progress.back(), content.size());
        break;
    case TransferCase::List: {
        EXPECT_TRUE(ftp.commandsSent().contains("TYPE A"));
        // contains compares whole entries, so this asks for a LIST with nothing behind it,
        // although the call passed a mask: the mask is not sent to the server.
        EXPECT_TRUE(ftp.commandsSent().contains("LIST ")) << ftp.transcript();
        const auto &files = ftp.client.CurrentDirectoryFiles();
        ASSERT_TRUE(files.has_value()) << ftp.client.CurrentDirectoryListing().toStdString();
        ASSERT_EQ(files->count(), 2);
        // Looked up in capitals on purpose, as entries are found without regard to case.
        const clsFTPFile *data = files->find("DATA.BIN");
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->FileSize(), content.size());
        EXPECT_FALSE(data->IsDirectory());
        // Times are days counted from 30 December 1899, so 40000 is a day in July 2009. A date
        // that could not be read would be 0 and fail here.
        EXPECT_GT(data->LastWriteTime(), 40000.0);
        const clsFTPFile *folder = files->find("Archief");
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->IsDirectory());
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FtpTransfer,
    testing::Values(TransferCase{"passive_download", true, TransferCase::Download},
                    TransferCase{"active_download", false, TransferCase::Download},
                    TransferCase{"passive_upload", true, TransferCase::Upload},
                    TransferCase{"active_upload", false, TransferCase::Upload},
                    TransferCase{"passive_listing", true, TransferCase::List},
                    TransferCase{"active_listing", false, TransferCase::List}),
    [](const auto &info) { return std::string(info.param.name); });

// Describes the local file before the download and whether the client should continue it.
struct ResumeCase
{
    const char *name;
    int localBytes; // -1: no local file
    bool overwrite;
    bool restSent;
    // Filled with # instead of the true beginning, so any part of the old file that survived would
    // spoil the comparison.
    bool localIsGarbage;
};

class FtpResume : public FtpServerTest, public testing::WithParamInterface<ResumeCase>
{
};

TEST_P(FtpResume, DownloadResumesOrStartsOver)
{
    const ResumeCase &c = GetParam();
    logIn();
    ftp.client.setPassiveMode(true);
    const QByteArray content = someBytes(200000, 3);
    writeFile(remote("r.bin"), content);
    // With -1 no file is made, which differs from 0, where an empty one exists.
    if (c.localBytes >= 0) {
        writeFile(localPath("r.bin"),
                  c.localIsGarbage ? QByteArray(c.localBytes, '#') : content.left(c.localBytes));
    }
    ftp.client.DownloadFile("r.bin", localPath("r.bin"), c.overwrite);
    ASSERT_EQ(ftp.wait("OnDownloadFile"), 0) << ftp.transcript();
    EXPECT_EQ(readFile(localPath("r.bin")), content);
    // For 1000 local bytes this looks for REST 1000, and in the other rows for the same command
    // with their own size, which must be absent.
    EXPECT_EQ(ftp.commandsSent().contains(QStringLiteral("REST ") + QString::number(c.localBytes)),
              c.restSent)
        << ftp.transcript();
    ASSERT_FALSE(ftp.progress.empty());
    if (c.restSent) {
        // Progress counts the bytes already on disk, so after resuming at 1000 the first report is
        // above 1000 instead of starting near zero.
        EXPECT_GT(ftp.progress.front(), c.localBytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtpResume,
    testing::Values(ResumeCase{"resume_from_1000", 1000, false, true, false},
                    ResumeCase{"overwrite_deletes_first", 5000, true, false, true},
                    ResumeCase{"empty_local_file_starts_over", 0, false, false, false},
                    ResumeCase{"no_local_file", -1, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FtpServerTest, UploadResumesAtTheStartOffset)
{
    logIn();
    const QByteArray content = someBytes(50000, 9);
    writeFile(localPath("u.bin"), content);
    for (const bool passive : {true, false}) {
        ftp.client.setPassiveMode(passive);
        // Written anew in each round, as the round before leaves the remote file complete. The
        // server holds the first 20,000 bytes and the client has to add the other 30,000.
        writeFile(remote("u.bin"), content.left(20000));
        ftp.client.UploadFile(localPath("u.bin"), "u.bin", 20000);
        ASSERT_EQ(ftp.wait("OnUploadFile"), 0) << ftp.transcript();
        EXPECT_EQ(readFile(remote("u.bin")), content) << passive;
        // The total includes the part skipped, so it ends at 50,000 and not at 30,000.
        EXPECT_EQ(ftp.progress.back(), content.size());

        // Nothing left to send: REST and STOR, no data, and the server keeps the file whole.
        ftp.progress.clear();
        ftp.client.UploadFile(localPath("u.bin"), "u.bin", content.size());
        ASSERT_EQ(ftp.wait("OnUploadFile"), 0) << ftp.transcript();
        EXPECT_EQ(readFile(remote("u.bin")), content);
        EXPECT_TRUE(ftp.progress.empty());
    }
    EXPECT_TRUE(ftp.commandsSent().contains(QStringLiteral("REST 50000")));
}

TEST_F(FtpServerTest, MissingUploadFileFailsAndEndsTheOperation)
{
    logIn();
    ftp.client.setPassiveMode(true);
    ftp.client.UploadFile(localPath("absent.bin"), "absent.bin", 0);
    EXPECT_EQ(ftp.wait("OnUploadFile"), 1);
    EXPECT_EQ(ftp.client.LastFtpError().number, 53);
    EXPECT_EQ(ftp.client.LastFtpError().procedure, QStringLiteral("OpenLocalFileForUpload"));
    // The failure must also clear the running operation, or the command below would be refused as
    // if the upload were still busy.
    EXPECT_FALSE(ftp.client.DataTransferInProgress());
    ftp.client.GetCurrentDirectory();
    EXPECT_EQ(ftp.wait("OnGetCurrentDirectory"), 0);
}

struct EarlyEndCase
{
    const char *name;
    bool upload;
    bool cancel; // else the data connection fails
};

class FtpEarlyEnd : public FtpServerTest, public testing::WithParamInterface<EarlyEndCase>
{
};

// A transfer ended here while the server is still at it: the server's last word on it (226 or
// 426) comes later and must not be taken for the answer to a later command.
TEST_P(FtpEarlyEnd, TheNextCommandsGetTheirOwnReplies)
{
    const EarlyEndCase &c = GetParam();
    // Comes before logIn, which connects to whichever server is running. The throttle keeps the
    // server busy with the big file after the client has ended its side.
    startServer({"--throttle", "65536"});
    logIn();
    ftp.client.setPassiveMode(true);
    const QByteArray big = someBytes(512 * 1024, 5);
    const QByteArray small = someBytes(3000, 6);
    writeFile(remote("small.bin"), small);
    writeFile(c.upload ? localPath("big.bin") : remote("big.bin"), big);

    const QList<net::Socket *> sockets =
        ftp.client.findChildren<net::Socket *>(QString(), Qt::FindDirectChildrenOnly);
    // Index 1 below relies on the client having exactly these two sockets as direct children, so
    // another one stops the test here.
    ASSERT_EQ(sockets.size(), 2);
    net::Socket *data = sockets[1]; // made after the control connection's
    bool ended = false;
    // Queued, so the transfer is ended from the event loop and not from inside the client code
    // that is reporting progress.
    QObject::connect(
        &ftp.client, &clsFTPClient::OnDataTransferProgress, &ftp.client,
        [&] {
            // exchange sets the flag and returns its old value, so the first report ends the
            // transfer and later ones do nothing.
            if (std::exchange(ended, true))
                return;
            // For the failure the test emits the data socket's error signal itself; the server has
            // not reset anything and goes on with the transfer.
            if (c.cancel)
                ftp.client.CancelAsyncMethod();
            else
                emit data->error(10054, "Connection reset by peer", "Socket");
        },
        Qt::QueuedConnection);
    if (c.upload)
        ftp.client.UploadFile(localPath("big.bin"), "big.bin", 0);
    else
        ftp.client.DownloadFile("big.bin", localPath("big.bin"), true);
    // A cancelled transfer completes with 3 and a failed one with 1, so the owner can tell them
    // apart.
    ASSERT_EQ(ftp.wait(c.upload ? "OnUploadFile" : "OnDownloadFile"), c.cancel ? 3 : 1)
        << ftp.transcript();
    EXPECT_FALSE(ftp.client.Busy());

    // Whenever the server's last word on it comes, every command gets its own answer.
    const auto heard = [&] {
        // The test has started no other transfer by this time, so a 226 or 426 among the messages
        // belongs to the one ended early.
        return std::any_of(ftp.messages.begin(), ftp.messages.end(), [](const auto &m) {
            return m.first.startsWith("226 ") || m.first.startsWith("426 ");
        });
    };
    QElapsedTimer backstop;
    backstop.start();
    // Each round must succeed whether the late reply comes before, during or after it. The 60
    // seconds keep the loop from running forever if that reply never comes.
    while (!heard() && backstop.elapsed() < 60000) {
        ftp.client.GetCurrentDirectory();
        // It may wait as long as the server takes to end the old transfer.
        ASSERT_EQ(ftp.wait("OnGetCurrentDirectory", 60000), 0) << ftp.transcript();
    }
    EXPECT_TRUE(heard()) << ftp.transcript();
    // Another transfer is the sharpest check: a leftover 226 taken for its own would report it
    // finished too soon. The simple command after it shows that replies and commands are still in
    // step.
    ftp.client.DownloadFile("small.bin", localPath("small.bin"), true);
    EXPECT_EQ(ftp.wait("OnDownloadFile"), 0) << ftp.transcript();
    EXPECT_EQ(readFile(localPath("small.bin")), small);
    ftp.client.SetCurrentDirectory("/");
    EXPECT_EQ(ftp.wait("OnSetCurrentDirectory"), 0) << ftp.transcript();
}

INSTANTIATE_TEST_SUITE_P(Ends, FtpEarlyEnd,
                         testing::Values(EarlyEndCase{"cancelled_download", false, true},
                                         EarlyEndCase{"failed_download", false, false},
                                         EarlyEndCase{"cancelled_upload", true, true},
                                         EarlyEndCase{"failed_upload", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The address in the PASV reply is not where the data connection goes.
TEST_F(FtpServerTest, PassiveModeConnectsToTheControlPeerWhateverTheReplyNames)
{
    startServer({"--masquerade", "10.255.255.1"});
    logIn();
    ftp.client.setPassiveMode(true);
    const QByteArray content = someBytes(30000, 5);
    writeFile(remote("m.bin"), content);
    ftp.client.DownloadFile("m.bin", localPath("m.bin"), true);
    // Allows 8 seconds instead of the usual 20, as a transfer over the loopback connection needs
    // little time.
    ASSERT_EQ(ftp.wait("OnDownloadFile", 8000), 0) << ftp.transcript();
    // Makes sure the reply really named the other address; otherwise the download would succeed
    // without proving anything.
    EXPECT_TRUE(std::any_of(ftp.messages.begin(), ftp.messages.end(), [](const auto &m) {
        return m.first.startsWith("227 ") && m.first.contains("10,255,255,1");
    }));
    EXPECT_EQ(readFile(localPath("m.bin")), content);
}
