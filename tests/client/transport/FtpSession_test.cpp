// The blocking FTP session against a real FTP server on 127.0.0.1, and its local listings.
#include "tests/client/transport/FtpSessionRecorder.h"

#include "tests/support/Canary.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using testsupport::PeerProcess;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kUser = QStringLiteral("bob");
const QString kPassword = QString::fromLatin1(canary::kFtpPassword);

// Dates are compared as day numbers counted from 30 December 1899, with the time of day as the
// fraction: 1 January 1900 is 2, 1 March 2023 is 44986.
double dayOf(int year, int month, int day)
{
    return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
}

// Noon UTC keeps the same date in every time zone the listing may be read in.
void setModified(const QString &path, int year, int month, int day)
{
    const QDateTime when(QDate(year, month, day), QTime(12, 0), Qt::UTC);
    timespec times[2];
    // The first element is the access time, the second the modification time; both get the same
    // moment.
    times[0].tv_sec = static_cast<time_t>(when.toSecsSinceEpoch());
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
        << path.toStdString();
}

QDateTime modified(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// The date is set after the content, since writing would set the modification time to now. Missing
// parent folders are made first.
void makeFile(const QString &path, int size, int year, int month, int day)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(writeFile(path, QByteArray(size, 'x')));
    setModified(path, year, month, day);
}

// The listing fixture: files of known sizes and dates in a small tree.
void makeTree(const QString &root)
{
    makeFile(root + "/a.txt", 10, 2023, 3, 1);
    makeFile(root + "/B.TXT", 2000, 2023, 6, 1);
    makeFile(root + "/c.dat", 500, 2023, 6, 1);
    // These two names differ in kind only at the second place after "data", a digit against a
    // letter, which is what the "##" mask must tell apart.
    makeFile(root + "/data01.zip", 100, 2023, 3, 1);
    makeFile(root + "/data1x.zip", 100, 2023, 3, 1);
    makeFile(root + "/sub/d.txt", 30, 2023, 6, 1);
    makeFile(root + "/sub/deeper/e.txt", 40, 2023, 6, 1);
    makeFile(root + "/skip/f.txt", 50, 2023, 6, 1);
    // The folders are dated last, because each file created in a folder changes that folder's own
    // modification time.
    for (const char *folder : {"/sub/deeper", "/sub", "/skip"})
        setModified(root + folder, 2023, 3, 1);
}

// Sorting makes the order of a listing irrelevant. It goes by character code, so capitals precede
// small letters: "B.TXT" stands before "a.txt", and the expected keys of the cases must be written
// in that order.
QStringList sortedKeys(const FtpFileList &list)
{
    QStringList keys;
    for (int i = 0; i < list.count(); ++i)
        keys << list.keyAt(i);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Returns the outcome instead of asserting, so that each fixture can stop in its own set-up
// function and print the server's error.
bool startServer(PeerProcess &server, const QString &root)
{
    return server.start(PeerProcess::script("ftp_server.py"),
                        {"--root", root, "--user", kUser + ":" + kPassword, "--quiet"});
}

// Every test gets a server and two empty folders of its own, so it may change files freely.
// Logging in is left to the test, as some prepare files first or examine the log-in itself. In the
// reverse order of destruction the session goes first, then the server, then the folders.
class FtpSessionTest : public testing::Test
{
protected:
    QTemporaryDir root;
    QTemporaryDir local;
    PeerProcess server;
    FtpSessionRecorder rec;
    clsFTP &ftp = rec.ftp;

    void SetUp() override
    {
        ASSERT_TRUE(startServer(server, root.path())) << server.error().toStdString();
    }

    void logIn()
    {
        ASSERT_TRUE(rec.logIn(server.port(), kUser, kPassword)) << rec.transcript();
        rec.clear();
    }

    // The place on disk of a file the server offers: tests put files there and look at results
    // without going through FTP.
    QString remote(const QString &name) const { return root.filePath(name); }
};

} // namespace

// ---- listings: the same filters remotely and locally

struct ListCase
{
    const char *name;
    // Several masks are separated by ";". An empty one selects everything, just as "*.*" does.
    const char *pattern;
    bool subDirs;
    // When false, folders are entries too, keyed by their name without a closing slash.
    bool filesOnly;
    // Day numbers as dayOf gives them; 0 leaves that side open.
    double dateMin;
    double dateMax;
    // Sizes in bytes, again with 0 for no limit.
    qint64 sizeMin;
    qint64 sizeMax;
    // Folder names separated by "|", letter case ignored. The contents of such a folder are left
    // out, but the folder itself stays an entry when folders are asked for.
    const char *exclude;
    const char *keys; // sorted, joined by "|"
};

// The cases only read, so one tree and one server serve the whole suite. A case that changed a
// file would disturb the ones after it.
class FtpListing : public testing::TestWithParam<ListCase>
{
protected:
    static void SetUpTestSuite()
    {
        tree = std::make_unique<QTemporaryDir>();
        // The tree is complete before the server starts on it.
        makeTree(tree->path());
        server = std::make_unique<PeerProcess>();
        ASSERT_TRUE(startServer(*server, tree->path())) << server->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        // The server is stopped before the folder it serves is removed.
        server.reset();
        tree.reset();
    }

    static std::unique_ptr<QTemporaryDir> tree;
    static std::unique_ptr<PeerProcess> server;
};

std::unique_ptr<QTemporaryDir> FtpListing::tree;
std::unique_ptr<PeerProcess> FtpListing::server;

TEST_P(FtpListing, KeepsWhatTheMasksAndFiltersAskFor)
{
    const ListCase &c = GetParam();
    const QString expected = QString::fromLatin1(c.keys);

    FtpSessionRecorder rec;
    ASSERT_TRUE(rec.logIn(server->port(), kUser, kPassword)) << rec.transcript();
    rec.clear();
    ASSERT_TRUE(rec.ftp.DirectoryList(c.pattern, c.subDirs, c.filesOnly, c.dateMin, c.dateMax,
                                      c.sizeMin, c.sizeMax, c.exclude))
        << rec.transcript();
    EXPECT_EQ(sortedKeys(rec.ftp.DirectoryFiles()).join('|'), expected) << "remote";
    // One raw line is reported for each entry kept, not for each line the server sent.
    EXPECT_EQ(rec.listItems.size(), rec.ftp.DirectoryFiles().count());
    // The mask is matched here: the server is asked for everything.
    for (const QString &command : rec.commandsSent()) {
        if (command.startsWith("LIST")) {
            EXPECT_EQ(command, "LIST");
        }
    }
    // A listing that went into sub-folders must end in the folder where it began.
    EXPECT_EQ(rec.ftp.CurrentDirectory(), "/");
    ASSERT_FALSE(rec.steps.empty());
    // An empty mask is announced as "*.*". The test on the first character of the pattern tells an
    // empty string from a filled one.
    EXPECT_EQ(rec.stepTexts().front(),
              QStringLiteral("Start 13 ") + (*c.pattern ? c.pattern : "*.*"));
    EXPECT_TRUE(rec.errors.empty()) << rec.transcript();

    // The local listing reads the very folder the server offers, so the same filters must give the
    // same keys.
    rec.ftp.setLocalDir(tree->path());
    ASSERT_TRUE(rec.ftp.LocalDirectoryList(c.pattern, c.subDirs, c.filesOnly, c.dateMin, c.dateMax,
                                           c.sizeMin, c.sizeMax, c.exclude));
    EXPECT_EQ(sortedKeys(rec.ftp.LocalDirectoryFiles()).join('|'), expected) << "local";
}

// In "sizes", 100 to 600 keeps the two files of exactly 100 bytes and c.dat with 500, and drops 10
// and 2000, so the lower limit is inclusive. The date limit of 1 May 2023 is day 45047, between
// the fixture's 44986 (1 March) and 45078 (1 June). With "SKIP|deeper", skip/f.txt and
// sub/deeper/e.txt go and sub/d.txt stays. The names become part of the test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpListing,
    testing::Values(
        ListCase{"everything", "", false, false, 0, 0, 0, 0, "",
                 "B.TXT|a.txt|c.dat|data01.zip|data1x.zip|skip|sub"},
        ListCase{"star_dot_star_is_everything", "*.*", false, false, 0, 0, 0, 0, "",
                 "B.TXT|a.txt|c.dat|data01.zip|data1x.zip|skip|sub"},
        ListCase{"mask_ignores_case", "*.TXT", false, true, 0, 0, 0, 0, "", "B.TXT|a.txt"},
        ListCase{"two_masks", "*.txt;*.DAT", false, true, 0, 0, 0, 0, "", "B.TXT|a.txt|c.dat"},
        ListCase{"digits", "data##.zip", false, true, 0, 0, 0, 0, "", "data01.zip"},
        ListCase{"bracket_list", "[ab]*", false, true, 0, 0, 0, 0, "", "B.TXT|a.txt"},
        ListCase{"bracket_outside", "[!ab]*", false, true, 0, 0, 0, 0, "",
                 "c.dat|data01.zip|data1x.zip"},
        ListCase{"sizes", "", false, true, 0, 0, 100, 600, "", "c.dat|data01.zip|data1x.zip"},
        ListCase{"from_a_date", "", false, true, dayOf(2023, 5, 1), 0, 0, 0, "", "B.TXT|c.dat"},
        ListCase{"up_to_a_date", "", false, true, 0, dayOf(2023, 5, 1), 0, 0, "",
                 "a.txt|data01.zip|data1x.zip"},
        ListCase{"recursive", "*.txt", true, true, 0, 0, 0, 0, "",
                 "B.TXT|a.txt|skip/f.txt|sub/d.txt|sub/deeper/e.txt"},
        ListCase{"recursive_with_exclusions", "*.txt", true, true, 0, 0, 0, 0, "SKIP|deeper",
                 "B.TXT|a.txt|sub/d.txt"},
        ListCase{"recursive_with_folders", "", true, false, 0, 0, 0, 0, "skip",
                 "B.TXT|a.txt|c.dat|data01.zip|data1x.zip|skip|sub|sub/d.txt|sub/deeper|"
                 "sub/deeper/e.txt"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FtpLocalListing, GivesEntriesTheirFolderSizeAndTimeAndTakesAMissingFolderAsEmpty)
{
    QTemporaryDir tree;
    makeTree(tree.path());
    clsFTP ftp;
    ftp.setLocalDir(tree.path());
    ASSERT_TRUE(ftp.LocalDirectoryList("e.txt", true, true));
    ASSERT_EQ(ftp.LocalDirectoryFiles().count(), 1);
    const clsFTPFile &e = ftp.LocalDirectoryFiles().at(0);
    // The path is relative to the local folder and ends in a slash, so path and name together form
    // the key.
    EXPECT_EQ(e.FilePath(), "sub/deeper/");
    EXPECT_EQ(e.FileName(), "e.txt");
    EXPECT_EQ(e.FileSize(), 40);
    const QDateTime noonUtc(QDate(2023, 6, 1), QTime(12, 0), Qt::UTC);
    const QDateTime local = noonUtc.toLocalTime();
    // The listed time is local: the day number plus the seconds since midnight over 86400. Two
    // hours ahead of UTC, noon UTC is 14:00, thus 45078 + 50400 / 86400, about 45078.583.
    EXPECT_DOUBLE_EQ(e.LastWriteTime(),
                     dayOf(local.date().year(), local.date().month(), local.date().day()) +
                         QTime(0, 0).secsTo(local.time()) / 86400.0);

    // A folder that does not exist counts as an empty one: the call succeeds, and the entry of the
    // previous listing is gone.
    ftp.setLocalDir(tree.filePath("not/there"));
    EXPECT_TRUE(ftp.LocalDirectoryList(""));
    EXPECT_TRUE(ftp.LocalDirectoryFiles().isEmpty());
}

// ---- session

TEST(FtpSessionObject, NormalisesItsSettings)
{
    clsFTP ftp;
    for (int port : {0, -1, 70000}) {
        // A valid port is set first, so that the 21 below can only come from the call with the bad
        // value and not from a setting left untouched.
        ftp.setRemotePort(2121);
        ftp.setRemotePort(port);
        EXPECT_EQ(ftp.RemotePort(), 21) << port;
    }
    // Backslashes become slashes and a closing slash is added, while blanks and letter case stay.
    // Other code may therefore append a file name directly to LocalDir.
    ftp.setLocalDir("/Data/In Box\\Mixed");
    EXPECT_EQ(ftp.LocalDir(), "/Data/In Box/Mixed/");
    ftp.setLocalDir("");
    EXPECT_EQ(ftp.LocalDir(), "/");
    EXPECT_EQ(clsFTP::SessionStateName(5), "U bent ingelogd.");
    // A number without a text of its own is shown in the answer.
    EXPECT_EQ(clsFTP::SessionStateName(20), "Onbekende status (20)");
    EXPECT_FALSE(ftp.Connected());
    EXPECT_EQ(ftp.RootDirectory(), "/");
}

struct LogInCase
{
    const char *name;
    const char *password;
    bool connected;
    // 0 means that no error may be reported.
    int errorNumber;
};

// The server fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface rather than TestWithParam.
class FtpSessionLogIn : public FtpSessionTest, public testing::WithParamInterface<LogInCase>
{
};

TEST_P(FtpSessionLogIn, ConnectsOrSaysWhyNotAndDisconnects)
{
    const LogInCase &c = GetParam();
    // The recorder's logIn is called directly: the fixture's version insists on success and clears
    // the very reports examined here.
    EXPECT_EQ(rec.logIn(server.port(), kUser, c.password), c.connected) << rec.transcript();
    EXPECT_EQ(ftp.Connected(), c.connected);
    const QString end = QStringLiteral("Complete 2 127.0.0.1 ") + (c.connected ? "1" : "0");
    EXPECT_EQ(rec.stepTexts(), QStringList({"Start 2 127.0.0.1", end}));
    if (c.errorNumber == 0) {
        EXPECT_TRUE(rec.errors.empty()) << rec.transcript();
        EXPECT_EQ(ftp.RootDirectory(), "/");
    } else {
        ASSERT_EQ(rec.errors.size(), 1u);
        EXPECT_EQ(rec.errors[0].first, 2);
        EXPECT_EQ(rec.errors[0].second.number, c.errorNumber);
    }
    // The password must not show up in any message, whether the log-in succeeds or not.
    for (const auto &[text, type] : rec.messages)
        EXPECT_FALSE(text.contains(c.password)) << text.toStdString();

    // The quit's own bound stays far away: the server's answer or the refusal ends the wait.
    rec.clear();
    ftp.setQuitWait(600000);
    ftp.Disconnect();
    EXPECT_FALSE(ftp.Connected());
    // Without a connection the quit still gives its Start and its Complete, the latter with 0.
    EXPECT_EQ(rec.stepTexts(),
              QStringList({"Start 19 127.0.0.1",
                           QStringLiteral("Complete 19 127.0.0.1 ") + (c.connected ? "1" : "0")}));
}

INSTANTIATE_TEST_SUITE_P(Passwords, FtpSessionLogIn,
                         testing::Values(LogInCase{"right", canary::kFtpPassword, true, 0},
                                         LogInCase{"wrong", canary::kFtpWrongPassword, false,
                                                   16530}),
                         [](const auto &info) { return std::string(info.param.name); });

struct FolderCase
{
    const char *name;
    // Chosen so that a change to the wanted folder can be told from staying put: the two cases
    // that end in the root begin in "/docs".
    const char *start;  // folder to be in first
    const char *folder; // as given
    const char *sent;
    // The session's own form of the folder, with a closing slash, whereas the command goes out
    // without one.
    const char *current;
};

class FtpFolderChange : public FtpSessionTest, public testing::WithParamInterface<FolderCase>
{
};

TEST_P(FtpFolderChange, SendsTheFolderWithSlashesAndWithoutTrailingOnes)
{
    const FolderCase &c = GetParam();
    // The folder must exist on the server before the first change, since some cases start in it.
    QDir().mkpath(remote("docs"));
    logIn();
    ASSERT_TRUE(ftp.SetCurrentDirectory(c.start));
    rec.clear();
    ASSERT_TRUE(ftp.SetCurrentDirectory(c.folder)) << rec.transcript();
    // The list is compared whole, so a PWD after the CWD would fail the test.
    EXPECT_EQ(rec.commandsSent(), QStringList{c.sent});
    EXPECT_EQ(ftp.CurrentDirectory(), c.current);
}

// The escaped literal of the second case is \docs\\/ as the session receives it. Backslashes turn
// into slashes, the trailing run is dropped, and "/docs" is sent. The relative "docs//" goes out
// as "docs", yet the current folder is the full "/docs/".
INSTANTIATE_TEST_SUITE_P(Folders, FtpFolderChange,
                         testing::Values(FolderCase{"empty_is_the_root", "/docs", "", "CWD /", "/"},
                                         FolderCase{"backslashes_and_separators", "/",
                                                    "\\docs\\\\/", "CWD /docs", "/docs/"},
                                         FolderCase{"root_stays_root", "/docs", "/", "CWD /", "/"},
                                         FolderCase{"relative", "/", "docs//", "CWD docs",
                                                    "/docs/"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FtpSessionTest, RunsTheFolderAndFileOperations)
{
    ASSERT_TRUE(writeFile(remote("docs/old.txt"), "old"));
    logIn();

    EXPECT_TRUE(ftp.DirectoryCreate("new"));
    EXPECT_TRUE(QFileInfo(remote("new")).isDir());
    // Absolute paths work from any current folder, but the steps name just the last part:
    // "/docs/old.txt" is reported as "old.txt".
    EXPECT_TRUE(ftp.FileRename("/docs/old.txt", "/new/renamed.txt")) << rec.transcript();
    EXPECT_FALSE(QFile::exists(remote("docs/old.txt")));
    EXPECT_EQ(readFile(remote("new/renamed.txt")), "old");
    EXPECT_TRUE(ftp.FileDelete("/new/renamed.txt"));
    EXPECT_FALSE(QFile::exists(remote("new/renamed.txt")));
    // The renamed file was deleted just before, so the folder is empty when it is removed.
    EXPECT_TRUE(ftp.DirectoryDelete("new"));
    EXPECT_FALSE(QFileInfo::exists(remote("new")));
    // The whole sequence is compared: each operation gives one Start and one Complete, in the
    // order of the calls. The rename reports the old name, not the new one.
    EXPECT_EQ(rec.stepTexts(),
              QStringList({"Start 9 new", "Complete 9 new 1", "Start 10 old.txt",
                           "Complete 10 old.txt 1", "Start 7 renamed.txt",
                           "Complete 7 renamed.txt 1", "Start 8 new", "Complete 8 new 1"}));
    EXPECT_TRUE(rec.errors.empty()) << rec.transcript();

    rec.clear();
    // The file is already gone, so the server refuses; that gives exactly one error, under the
    // action number of the delete.
    EXPECT_FALSE(ftp.FileDelete("renamed.txt"));
    ASSERT_EQ(rec.errors.size(), 1u);
    EXPECT_EQ(rec.errors[0].first, 7);
    EXPECT_EQ(rec.errors[0].second.number, 16550);

    // A folder the server refuses is an answer, not an error.
    rec.clear();
    EXPECT_FALSE(ftp.SetCurrentDirectory("nothere"));
    EXPECT_EQ(rec.stepTexts(), QStringList({"Start 6 nothere", "Complete 6 nothere 0"}));
    EXPECT_TRUE(rec.errors.empty()) << rec.transcript();
    // After the refusal the session stays in its former folder and is ready for the next command.
    EXPECT_EQ(ftp.CurrentDirectory(), "/");
    EXPECT_FALSE(ftp.Busy());
}

TEST_F(FtpSessionTest, DownloadsListedFilesIntoTheLocalFolderWithTheirListedTimes)
{
    makeTree(root.path());
    logIn();
    // The local folder keeps its letter case.
    const QString folder = local.filePath("In Box/Mixed");
    ASSERT_TRUE(QDir().mkpath(folder));
    ftp.setLocalDir(folder);
    ASSERT_TRUE(ftp.DirectoryList("*.txt", true, true)) << rec.transcript();
    ASSERT_EQ(ftp.DirectoryFiles().count(), 5);

    for (const clsFTPFile &entry : ftp.DirectoryFiles()) {
        rec.clear();
        ASSERT_TRUE(ftp.FileDownload(entry, QString(), true)) << rec.transcript();
        // The files of all sub-folders land directly in the local folder, without their remote
        // path. This works here because the five names differ.
        const QString path = folder + "/" + entry.FileName();
        // The remote side is found through path and name together, for instance "sub/deeper/" and
        // "e.txt".
        EXPECT_EQ(readFile(path), readFile(remote(entry.FilePath() + entry.FileName())));
        // The listing shows the date only; the file gets midnight of it, in local time.
        const QDate date = entry.FileName() == "a.txt" ? QDate(2023, 3, 1) : QDate(2023, 6, 1);
        EXPECT_EQ(modified(path), QDateTime(date, QTime(0, 0))) << path.toStdString();
        EXPECT_EQ(rec.stepTexts(), QStringList({"Start 15 " + entry.FileName(),
                                                "Complete 15 " + entry.FileName() + " 1"}));
        ASSERT_FALSE(rec.progress.empty());
        // The total comes from the listed size, which is what makes a closing percentage of 100
        // possible.
        EXPECT_EQ(rec.progress.back().total, entry.FileSize());
        EXPECT_FLOAT_EQ(rec.progress.back().percent, 100.0f);
    }

    // A path that already names the local folder is used as it is.
    const clsFTPFile &first = ftp.DirectoryFiles().at(0);
    ASSERT_TRUE(ftp.FileDownload(first, ftp.LocalDir() + "copy.txt", true));
    EXPECT_EQ(readFile(folder + "/copy.txt").size(), first.FileSize());
}

// The server lists a link with its target; the link is fetched by its own name, in its own
// folder, and the server resolves it.
TEST_F(FtpSessionTest, FetchesALinkedFileByTheNameOfTheLink)
{
    ASSERT_TRUE(writeFile(remote("radar/data.zip"), "the linked file"));
    // The target is relative, so it is resolved in the folder of the link: radar/data.zip.
    ASSERT_TRUE(QFile::link("data.zip", remote("radar/latest.zip")));
    logIn();
    ftp.setLocalDir(local.path());
    ASSERT_TRUE(ftp.DirectoryList("latest.zip", true)) << rec.transcript();
    // The mask is held against the link's name. data.zip lies in the same folder and does not
    // match.
    ASSERT_EQ(sortedKeys(ftp.DirectoryFiles()), QStringList{"radar/latest.zip"});
    const clsFTPFile &link = ftp.DirectoryFiles().at(0);
    // The raw line keeps the arrow and the target, which must not find their way into the file
    // name.
    EXPECT_TRUE(link.DirectoryListItem().endsWith("latest.zip -> data.zip"))
        << link.DirectoryListItem().toStdString();

    rec.clear();
    EXPECT_TRUE(ftp.FileDownload(link, QString(), true)) << rec.transcript();
    EXPECT_EQ(readFile(local.filePath("latest.zip")), "the linked file");
    // The command carries the remote sub-folder, while the local file above is plain latest.zip.
    EXPECT_EQ(rec.commandsSent().filter("RETR"), QStringList{"RETR radar/latest.zip"});
}

TEST_F(FtpSessionTest, LeavesTheLocalTimeAloneWithoutAListedTimeOrAfterAFailure)
{
    ASSERT_TRUE(writeFile(remote("fresh.bin"), "new content"));
    // An old date and five known bytes, so that any touch by the failing download below would
    // show.
    makeFile(local.filePath("kept.bin"), 5, 2020, 1, 1);
    logIn();
    ftp.setLocalDir(local.path());

    // An entry made by hand with a name only: no time is known that could be set on the local
    // file.
    clsFTPFile fresh;
    fresh.setFileName("fresh.bin");
    ASSERT_TRUE(ftp.FileDownload(fresh, QString(), true));
    // The file keeps the moment of its download, give or take two minutes.
    EXPECT_GT(modified(local.filePath("fresh.bin")), QDateTime::currentDateTime().addSecs(-120));

    clsFTPFile missing;
    missing.setFileName("kept.bin");
    // A time is given on purpose: were it applied despite the failure, the file would move from
    // 2020 to 2024.
    missing.setLastWriteTime(dayOf(2024, 2, 2));
    const QDateTime before = modified(local.filePath("kept.bin"));
    rec.clear();
    EXPECT_FALSE(ftp.FileDownload(missing, QString(), false));
    ASSERT_EQ(rec.errors.size(), 1u) << rec.transcript();
    EXPECT_EQ(rec.errors[0].second.number, 16550);
    EXPECT_EQ(modified(local.filePath("kept.bin")), before);
    // The local file also keeps its content, so a refused download must not empty or replace it.
    EXPECT_EQ(readFile(local.filePath("kept.bin")), QByteArray(5, 'x'));
}

TEST_F(FtpSessionTest, ReportsTheProgressAndRateOfATransfer)
{
    QByteArray content;
    // Three mebibytes, so that the transfer gives the two or more reports examined below.
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        content.append(static_cast<char>(i * 7));
    ASSERT_TRUE(writeFile(remote("big.bin"), content));
    logIn();
    qint64 tick = 5000;
    // Each reading of this clock moves it on by 1000, one second in the rate, so the expected
    // figures do not depend on the speed of the machine.
    ftp.setTickSource([&tick] { return tick += 1000; });
    ftp.setLocalDir(local.path());
    ASSERT_TRUE(ftp.DirectoryList("big.bin"));
    ASSERT_EQ(ftp.DirectoryFiles().count(), 1);
    rec.clear();
    ASSERT_TRUE(ftp.FileDownload(ftp.DirectoryFiles().at(0)));
    EXPECT_EQ(readFile(local.filePath("big.bin")), content);

    const auto &p = rec.progress;
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[0].action, 15);
    EXPECT_EQ(p[0].text, "big.bin");
    EXPECT_EQ(p[0].total, content.size());
    // The first report has nothing to measure against; the next averages in the mean rate.
    EXPECT_EQ(p[0].rate, 0.0);
    // The rate is in thousands of bytes per second, averaged with the first report's 0. With
    // 500000 bytes at the second report: 500 in one second, halved to 250.
    EXPECT_DOUBLE_EQ(p[1].rate, (p[1].bytes / 1000.0) / 1.0 / 2);
    EXPECT_FLOAT_EQ(p[1].percent, static_cast<float>(p[1].bytes * 100.0 / content.size()));
    EXPECT_FLOAT_EQ(p.back().percent, 100.0f);

    // A listing has no total: its reports show no percentage.
    rec.clear();
    ASSERT_TRUE(ftp.DirectoryList(""));
    ASSERT_FALSE(rec.progress.empty());
    for (const auto &report : rec.progress)
        EXPECT_EQ(report.percent, 0.0f);
}

TEST_F(FtpSessionTest, UploadsALocalFileWholeOrFromAnOffset)
{
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content.append(static_cast<char>(i % 251));
    const QString path = local.filePath("outgoing/message.zip");
    QDir().mkpath(local.filePath("outgoing"));
    ASSERT_TRUE(writeFile(path, content));
    logIn();

    ASSERT_TRUE(ftp.FileUpload(path, "up.zip", 0)) << rec.transcript();
    EXPECT_EQ(readFile(remote("up.zip")), content);
    // The step names the local file, not the remote name it is stored under.
    EXPECT_EQ(rec.stepTexts().value(0), "Start 17 message.zip");
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.progress.back().total, content.size());

    ASSERT_TRUE(writeFile(remote("part.zip"), content.left(8000)));
    rec.clear();
    // The server already holds the first 8000 bytes. The remaining 12000 are appended, and the
    // progress total counts only those, not the full 20000.
    ASSERT_TRUE(ftp.FileUpload(path, "part.zip", 8000)) << rec.transcript();
    EXPECT_EQ(readFile(remote("part.zip")), content);
    ASSERT_FALSE(rec.progress.empty());
    EXPECT_EQ(rec.progress.back().total, content.size() - 8000);

    rec.clear();
    // Without a local file the upload fails, and no empty file may appear on the server.
    EXPECT_FALSE(ftp.FileUpload(local.filePath("none.zip"), "none.zip", 0));
    EXPECT_FALSE(rec.errors.empty());
    EXPECT_FALSE(QFile::exists(remote("none.zip")));
}

// A link in the root that names the sub-folder is an entry of the root, under its own name,
// beside the sub-folder's file of that name.
TEST_F(FtpSessionTest, KeysALinkToAFolderByItsOwnName)
{
    ASSERT_TRUE(writeFile(remote("sub/link.txt"), "x"));
    ASSERT_TRUE(QFile::link("sub", remote("link.txt")));
    logIn();
    // Only files are asked for, yet the link to a folder is kept as an entry. It is not entered,
    // or further keys would appear below it.
    EXPECT_TRUE(ftp.DirectoryList("", true, true)) << rec.transcript();
    EXPECT_TRUE(rec.errors.empty()) << rec.transcript();
    // Both entries are called link.txt; the folder in front of the second keeps the keys apart, so
    // the listing runs to its end without an error.
    EXPECT_EQ(sortedKeys(ftp.DirectoryFiles()), QStringList({"link.txt", "sub/link.txt"}));
    EXPECT_EQ(ftp.CurrentDirectory(), "/");
}
