/*
 * Checks the client's logging, error reports, folder handling, header filing, message boxes and
 * mount lookup. A ClientRun stands for one run of the program in a temporary folder: it joins
 * modMain to settings, a clock the test can set and message boxes that record what would be shown.
 * The first LogMsg picks a log file and stores its name in the settings; later lines and error
 * reports go there, while reports before it go to kdxclient.err. So the order of calls within a
 * test matters.
 */
#include "client/base/modMain.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace basetest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QStringList logNames(const QString &programFolder)
{
    return QDir(programFolder + "/log").entryList(QDir::Files, QDir::Name);
}

} // namespace

// The number is taken at the first line and kept for the life of the run, so both lines of run 1
// land in .001.
TEST(LogMsg, EachRunOfADayTakesTheNextFreeNumber)
{
    QTemporaryDir dir;
    for (int run = 0; run < 3; ++run) {
        ClientRun r(dir.path());
        r.main.LogMsg(QStringLiteral("run %1").arg(run), modMain::Information);
        r.main.LogMsg("second line", modMain::Information);
    }
    EXPECT_EQ(logNames(dir.path()), QStringList({"tr240305.000", "tr240305.001", "tr240305.002"}));
    EXPECT_EQ(readText(dir.filePath("log/tr240305.001")), "run 1\r\nsecond line\r\n");

    // A run that starts just before midnight keeps its file on the next day.
    ClientRun late(dir.path());
    late.now = QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59));
    late.main.LogMsg("before", modMain::Information);
    // The clock crosses midnight between two lines of the same run; choosing the file per line
    // would split the log.
    late.now = QDateTime(QDate(2024, 3, 6), QTime(0, 0, 1));
    late.main.LogMsg("after", modMain::Information);
    EXPECT_EQ(late.settings.LogFileName, dir.filePath("log/tr240305.003"));
    EXPECT_EQ(readText(late.settings.LogFileName), "before\r\nafter\r\n");

    // Another day starts at 000 again; names are compared without regard to case.
    ASSERT_TRUE(writeFile(dir.filePath("log/TR240306.000"), "old"));
    ClientRun next(dir.path());
    next.now = QDateTime(QDate(2024, 3, 6), QTime(8, 0));
    next.main.LogMsg("x", modMain::Information);
    EXPECT_EQ(QFileInfo(next.settings.LogFileName).fileName(), "tr240306.001");
}

TEST(LogMsg, AfterAThousandFilesTheNumberHasFourDigits)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("log"));
    // Fills 000 to 999. The next number is not cut or wrapped round but written as 1000.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(writeFile(
            dir.filePath(QStringLiteral("log/tr240305.%1").arg(i, 3, 10, QChar('0'))), ""));
    ClientRun r(dir.path());
    r.main.LogMsg("x", modMain::Error);
    EXPECT_EQ(QFileInfo(r.settings.LogFileName).fileName(), "tr240305.1000");
}

struct LineRow
{
    const char *name;
    // 1 marks the line as an error, 2 can be left out of the file, 3 is not echoed and 0 goes to
    // both as it is.
    int kind;
    const char *text;
    bool errorsOnly;
    const char *inFile;
    const char *echoed; // nullptr: nothing echoed
};

class LogLines : public testing::TestWithParam<LineRow>
{
};

TEST_P(LogLines, WritesAndEchoesByKind)
{
    const LineRow &row = GetParam();
    QTemporaryDir dir;
    ClientRun r(dir.path());
    RecordingEcho echo;
    r.main.SetLogEcho(&echo);
    r.settings.LogErrorsOnly = row.errorsOnly;
    r.main.LogMsg(QString::fromUtf8(row.text), row.kind);
    // Compares raw bytes, since the file is in Windows-1252: "ë" is the single byte EB and "€" is
    // 80.
    EXPECT_EQ(readFile(r.settings.LogFileName).toStdString(), std::string(row.inFile));
    const QStringList echoed =
        row.echoed ? QStringList({QString::fromUtf8(row.echoed)}) : QStringList();
    EXPECT_EQ(echo.lines, echoed);
}

// An error text is trimmed before the prefix goes on, so an empty one leaves "[ERROR] " in the
// file, while the echo loses that last blank too. An inner break stays in the file but becomes one
// blank in the echo, where an entry is one line. Leaving information out with errorsOnly concerns
// the file alone.
const LineRow lineRows[] = {
    {"error_prefix", 1, "  kapot ", false, "[ERROR] kapot\r\n", "[ERROR] kapot"},
    {"empty_error_keeps_its_blank", 1, "", false, "[ERROR] \r\n", "[ERROR]"},
    {"blank_information_writes_nothing", 2, "   ", false, "", nullptr},
    {"information", 2, "Verbonden", false, "Verbonden\r\n", "Verbonden"},
    {"information_left_out_of_file_only", 2, "Verbonden", true, "", "Verbonden"},
    {"errors_still_written_with_errors_only", 1, "x", true, "[ERROR] x\r\n", "[ERROR] x"},
    {"file_only_not_echoed", 3, "header", false, "header\r\n", nullptr},
    {"plain_kind", 0, "plain", false, "plain\r\n", "plain"},
    {"trailing_break_dropped", 2, "regel\r\n", false, "regel\r\n", "regel"},
    {"inner_break_two_lines_in_file", 2, "een\r\ntwee", false, "een\r\ntwee\r\n", "een twee"},
    {"windows_1252_bytes", 2, "Cli\xc3\xabnt \xe2\x82\xac", false,
     "Cli\xeb"
     "nt \x80\r\n",
     "Cliënt €"},
};

INSTANTIATE_TEST_SUITE_P(Rows, LogLines, testing::ValuesIn(lineRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LogMsg, EchoListKeepsTheNewest99)
{
    QTemporaryDir dir;
    ClientRun r(dir.path());
    RecordingEcho echo;
    r.main.SetLogEcho(&echo);
    // The newest line comes first. The hundredth pushes out "1", so "100" leads and "2" is last.
    for (int i = 1; i <= 100; ++i)
        r.main.LogMsg(QString::number(i), modMain::Information);
    ASSERT_EQ(echo.lines.size(), 99);
    EXPECT_EQ(echo.lines.first(), "100");
    EXPECT_EQ(echo.lines.last(), "2");
    r.main.SetLogEcho(nullptr);
    r.main.LogMsg("no window", modMain::Information);
    EXPECT_EQ(echo.lines.size(), 99);
}

namespace {

// Holds the lock that the log writer takes, as another writer of the file would.
class LockHolder
{
public:
    explicit LockHolder(const QString &path)
    {
        // flock ties the lock to this opening of the file, so it shuts out the log writer even
        // within the same process.
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            release();
    }
    ~LockHolder() { release(); }
    bool holds() const { return m_fd >= 0; }
    void release()
    {
        // Closing the file drops the lock. Setting -1 lets the destructor follow an early release
        // without closing twice.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

} // namespace

TEST(LogMsg, ALockedFileIsRetriedAndTheLineLostOnlyAfterTenTries)
{
    QTemporaryDir dir;
    ClientRun r(dir.path());
    RecordingEcho echo;
    r.main.SetLogEcho(&echo);
    r.main.LogMsg("first", modMain::Information);
    {
        LockHolder other(r.settings.LogFileName);
        ASSERT_TRUE(other.holds());
        // The lock is held through all the tries, so the line is missing from the file. It still
        // reaches the echo, and no box appears.
        r.main.LogMsg("lost", modMain::Information);
        // The lock goes away while the writer lets events through between its tries.
        QObject context;
        // The zero timer fires when events are next let through, so a try after that succeeds. Its
        // context is destroyed before the lock holder, which keeps the callback from running on a
        // dead object.
        QTimer::singleShot(0, &context, [&] { other.release(); });
        r.main.LogMsg("kept", modMain::Information);
    }
    EXPECT_EQ(readText(r.settings.LogFileName), "first\r\nkept\r\n");
    EXPECT_EQ(echo.lines, QStringList({"kept", "lost", "first"}));
    EXPECT_TRUE(r.boxes.shown.empty());
}

TEST(ReportError, ReportGoesToTheErrFileBeforeTheFirstLogLineAndToTheLogAfter)
{
    QTemporaryDir dir;
    ClientRun r(dir.path());
    // No log line has been written yet, so the report goes to kdxclient.err; false asks for a box
    // as well.
    r.main.ReportError("modMain!ReadIniFile", ClientError::Raised(ClientError::FileNotFound),
                       false);
    const QString expected = "\r\n"
                             "Fout     : 53\r\n"
                             "FoutOms  : Bestand niet gevonden\r\n"
                             "Tijd     : dinsdag 5 mrt. 2024;14:03:07\r\n"
                             "Bron     : modMain!ReadIniFile;KDXClient;2.01.0004\r\n";
    EXPECT_EQ(readText(r.file("kdxclient.err")), expected);
    ASSERT_EQ(r.boxes.shown.size(), 1u);
    EXPECT_EQ(r.boxes.shown[0].title, "modMain!ReadIniFile");
    EXPECT_EQ(r.boxes.shown[0].prompt,
              "Fout #  53 werd gegenereerd door KDXClient:\n\nBestand niet gevonden");
    EXPECT_EQ(r.boxes.shown[0].style, 16 + 4096);

    r.main.LogMsg("voor", modMain::Information);
    // The log file exists by now and takes the report between its lines. true leaves out the box,
    // and clsZip replaces the program name as source.
    r.main.ReportError("clsActions!Execute", {-5, "Eigen fout", "clsZip"}, true);
    r.main.LogMsg("na", modMain::Information);
    EXPECT_EQ(readText(r.settings.LogFileName), "voor\r\n"
                                                "\r\n"
                                                "Fout     : -5\r\n"
                                                "FoutOms  : Eigen fout\r\n"
                                                "Tijd     : dinsdag 5 mrt. 2024;14:03:07\r\n"
                                                "Bron     : clsActions!Execute;clsZip;2.01.0004\r\n"
                                                "na\r\n");
    EXPECT_EQ(r.boxes.shown.size(), 1u); // quiet
    EXPECT_EQ(readText(r.file("kdxclient.err")), expected);

    r.main.ReportError("frmManual!Load", {-5, "Eigen fout", "clsZip"});
    EXPECT_EQ(r.boxes.shown.back().prompt, "Fout # -5 werd gegenereerd door clsZip:\n\nEigen fout");
}

// Zero counts as no error number, so the report starts at FoutOms.
TEST(ReportError, NumberZeroWritesNoFoutLine)
{
    QTemporaryDir dir;
    ClientRun r(dir.path());
    r.main.WriteErrorFile(0, "iets", "KDXClient", "modMain!X", QString());
    EXPECT_EQ(readText(r.file("kdxclient.err")),
              "\r\nFoutOms  : iets\r\nTijd     : dinsdag 5 mrt. 2024;14:03:07\r\n"
              "Bron     : modMain!X;KDXClient;2.01.0004\r\n");
}

TEST(ReportError, AMissingLogFolderIsReportedAndEveryLineBoxed)
{
    QTemporaryDir dir;
    // A link to nowhere: no folder of that name exists and none can be made.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere/log"), dir.filePath("log")));
    ClientRun r(dir.path());
    // The first line tries to make the folder, and that failure is reported once; then each line
    // fails on its own with error 76. That makes three boxes for two lines, and the LogMsg errors
    // stay out of the .err file.
    r.main.LogMsg("een", modMain::Information);
    r.main.LogMsg("twee", modMain::Information);
    const QString err = readText(r.file("kdxclient.err"));
    EXPECT_TRUE(err.contains("Bron     : modMain!MakeDir(" + dir.filePath("log") + ");"))
        << err.toStdString();
    EXPECT_FALSE(err.contains("LogMsg"));
    ASSERT_EQ(r.boxes.shown.size(), 3u);
    EXPECT_TRUE(r.boxes.shown[0].title.startsWith("modMain!MakeDir("));
    EXPECT_EQ(r.boxes.shown[1].title, "modMain!LogMsg");
    EXPECT_EQ(r.boxes.shown[1].prompt,
              "Fout #  76 werd gegenereerd door KDXClient:\n\nPad niet gevonden");
    EXPECT_EQ(r.boxes.shown[2].title, "modMain!LogMsg");
}

struct CheckDirRow
{
    const char *name;
    const char *existing; // folder made first, or ""
    const char *given;
    const char *result;
    const char *created; // folder that must exist afterwards
};

class CheckDir : public testing::TestWithParam<CheckDirRow>
{
};

TEST_P(CheckDir, GivesAnExistingFolderEndingWithASlash)
{
    const CheckDirRow &row = GetParam();
    QTemporaryDir dir;
    if (*row.existing) {
        ASSERT_TRUE(QDir().mkpath(dir.filePath(row.existing)));
    }
    ClientRun r(dir.path());
    QString given = QString::fromUtf8(row.given);
    given.replace("<root>", dir.path());
    QString expected = QString::fromUtf8(row.result);
    expected.replace("<root>", dir.path());
    EXPECT_EQ(r.main.CheckDir(given), expected);
    // Not filePath: it refuses a name that starts with ":".
    EXPECT_TRUE(QFileInfo(dir.path() + '/' + row.created).isDir());
    EXPECT_TRUE(r.boxes.shown.empty());
    const QStringList top = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A second folder beside the first would mean the name was made again in another case instead
    // of reused.
    EXPECT_LE(top.size(), 1) << top.join(',').toStdString();
}

// Backslashes become slashes, blanks around the name go and one slash ends it. In
// other_case_reused "task" matches the existing Task, so the result takes the spelling on disk and
// Sub is made inside it.
const CheckDirRow checkDirRows[] = {
    {"missing_relative_created", "", "In", "In/", "In"},
    {"existing_with_backslash", "In", "In\\", "In/", "In"},
    {"blanks_around", "", "  Out  ", "Out/", "Out"},
    {"empty_is_program_folder", "", "", "<root>/", "."},
    {"absolute_nested_created", "", "<root>/a/b\\c", "<root>/a/b/c/", "a/b/c"},
    {"other_case_reused", "Task", "task\\Sub", "Task/Sub/", "Task/Sub"},
    {"case_kept_when_created", "", "MixedCase", "MixedCase/", "MixedCase"},
    // Not a resource of Qt's, and not the working folder's.
    {"colon_name_in_program_folder", "", ":Data", ":Data/", ":Data"},
};

INSTANTIATE_TEST_SUITE_P(Rows, CheckDir, testing::ValuesIn(checkDirRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CheckDir, AFolderThatCannotBeMadeIsReportedAndStillGiven)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("blocked"), ""));
    ClientRun r(dir.path());
    // The name comes back in the same form as on success, so it is no proof that the folder
    // exists; the report is the sign.
    EXPECT_EQ(r.main.CheckDir("blocked/In"), "blocked/In/");
    ASSERT_EQ(r.boxes.shown.size(), 1u);
    EXPECT_EQ(r.boxes.shown[0].title, "modMain!MakeDir(blocked/In)");
    EXPECT_TRUE(
        readText(r.file("kdxclient.err")).contains("Bron     : modMain!MakeDir(blocked/In)"));
}

TEST(HeaderLog, HeadersAreMovedUnderDatedNumberedNames)
{
    QTemporaryDir dir;
    ClientRun r(dir.path());
    r.settings.InDir = "In/";
    r.settings.OutDir = "Out/";
    ASSERT_TRUE(QDir().mkpath(dir.filePath("In/log")));
    // Number 0 is already taken on disk, so the first header of this run gets 1.
    ASSERT_TRUE(writeFile(dir.filePath("In/log/hd240305.0"), "from an earlier run"));
    for (const char *name : {"h1.txt", "h2.txt", "h3.txt"})
        ASSERT_TRUE(writeFile(dir.filePath(name), name));

    EXPECT_EQ(r.main.LogIncomingHeader(dir.filePath("h1.txt")), "In/log/hd240305.1");
    EXPECT_EQ(r.main.LogIncomingHeader(dir.filePath("h2.txt")), "In/log/hd240305.2");
    EXPECT_EQ(r.main.LogOutgoingHeader(dir.filePath("h3.txt")), "Out/log/hd240305.0");
    EXPECT_EQ(readFile(dir.filePath("In/log/hd240305.2")), "h2.txt");
    EXPECT_EQ(readFile(dir.filePath("In/log/hd240305.0")), "from an earlier run");
    EXPECT_FALSE(QFile::exists(dir.filePath("h1.txt")));
    // The counter holds the number to try next: 3 after 1 and 2 were given.
    EXPECT_EQ(r.settings.HeaderCount.Incoming, 3);
    EXPECT_EQ(r.settings.HeaderCount.Outgoing, 1);

    EXPECT_EQ(r.main.LogIncomingHeader(dir.filePath("missing.txt")), "");
    ASSERT_EQ(r.boxes.shown.size(), 1u);
    EXPECT_EQ(r.boxes.shown[0].title,
              "modMain!LogIncomingHeader(" + dir.filePath("missing.txt") + ")");
}

// The names' date is QDate's "yyMMdd" for every date, those before our era and none included.
TEST(HeaderLog, NamesCarryTheDateAsQDateWritesIt)
{
    // The year is cut to two digits, 2107 giving "07". The null date must give the same empty text
    // as QDate does.
    const QDate dates[] = {QDate(2024, 3, 5),
                           QDate(1999, 12, 31),
                           QDate(2000, 1, 1),
                           QDate(2107, 10, 9),
                           QDate(5, 6, 7),
                           QDate(-44, 3, 15),
                           QDate()};
    for (const QDate &date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        ClientEnvironment env;
        env.Clock = [date] { return QDateTime(date, QTime(12, 0)); };
        EXPECT_EQ(env.DateStamp(), date.toString(QStringLiteral("yyMMdd")));
    }
}

// With today 5 March 2024 and 14 days the limit is 20 February at 00:00. A file of 19 February
// 23:00 goes, one from exactly midnight stays. Counting back from the time of the run, 14:03,
// would remove the midnight file as well. Hidden files and subfolders are left alone.
TEST(DeleteOldFiles, RemovesFilesChangedBeforeMidnightOfTheDayGiven)
{
    QTemporaryDir dir;
    ClientRun r(dir.path());
    const QDate today = r.now.date();
    struct File
    {
        const char *name;
        QDateTime changed;
        bool kept;
    } files[] = {
        {"old.001", QDateTime(today.addDays(-15), QTime(23, 0)), false},
        {"afternoon.001", QDateTime(today.addDays(-14), QTime(15, 0)), true},
        {"midnight.001", QDateTime(today.addDays(-14), QTime(0, 0)), true},
        {".hidden", QDateTime(today.addDays(-30), QTime(12, 0)), true},
    };
    QDir().mkpath(dir.filePath("log/sub"));
    for (const File &f : files) {
        QFile file(dir.filePath(QStringLiteral("log/") + f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(f.changed, QFileDevice::FileModificationTime));
    }
    r.main.DeleteOldFiles("log\\", 14);
    for (const File &f : files)
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("log/") + f.name)), f.kept) << f.name;
    EXPECT_TRUE(QFileInfo(dir.filePath("log/sub")).isDir());
}

TEST(ShowMsg, WatchModeLogsAndRewritesTheWatchFile)
{
    QTemporaryDir dir;
    ClientRun watch(dir.path(), "comm /watch");
    // In watch mode the style makes no difference: the question with 36 also gives 0 without a box
    // and is logged as an error.
    EXPECT_EQ(watch.main.ShowMsg("Server niet bereikbaar", 16, "Fout"), 0);
    EXPECT_EQ(watch.main.ShowMsg("Nog een", 36, "Vraag"), 0);
    EXPECT_TRUE(watch.boxes.shown.empty());
    // One line after two messages: the watch file is replaced, not added to.
    EXPECT_EQ(readFile(dir.filePath("Log.txt")), "KDXServer down\r\n");
    EXPECT_EQ(readText(watch.settings.LogFileName),
              "[ERROR] FTP: Server niet bereikbaar\r\n[ERROR] FTP: Nog een\r\n");

    ClientRun normal(dir.path(), "COMM");
    // The queued answer stands in for the user's click; ShowMsg must hand it back unchanged.
    normal.boxes.answers.push_back([] { return MessageBoxes::No; });
    EXPECT_EQ(normal.main.ShowMsg("Verbinding verbreken?", 36, ""), MessageBoxes::No);
    ASSERT_EQ(normal.boxes.shown.size(), 1u);
    EXPECT_EQ(normal.boxes.shown[0].style, 36);
    EXPECT_EQ(normal.boxes.shown[0].title, "");
}

TEST(GetDriveFromUNC, FindsTheMountOfAShare)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("mounts");
    // The table writes a blank as octal 040, which has to be decoded in both the share and the
    // mount point.
    ASSERT_TRUE(writeFile(table, "proc /proc proc rw 0 0\n"
                                 "//fileserver/data /mnt/data cifs rw,vers=3.0 0 0\n"
                                 "//FileServer/Met\\040Spatie /mnt/met\\040spatie cifs rw 0 0\n"));
    ClientRun r(dir.path());
    // Copies the run's environment and changes just the table, so the machine's own mounts play no
    // part.
    ClientEnvironment env = r.main.Environment();
    env.MountTable = table;
    modMain main(env, r.settings, r.boxes);
    // Host and share match in any case, while the rest of the path keeps its own.
    EXPECT_EQ(main.GetDriveFromUNC("\\\\FILESERVER\\Data\\Tarvola\\kdx"), "/mnt/data/Tarvola/kdx");
    EXPECT_EQ(main.GetDriveFromUNC("//fileserver/met spatie/x"), "/mnt/met spatie/x");
    EXPECT_EQ(main.GetDriveFromUNC("\\\\other\\data\\x"), "");
    // The share name must match whole: "data" does not count as the start of "database".
    EXPECT_EQ(main.GetDriveFromUNC("\\\\fileserver\\database\\x"), "");
}

TEST(TrimNull, CutsAtTheFirstNul)
{
    const QString text = QString("  naam ") + QChar(0) + "rest";
    // false trims the blanks as well, after the cut; true gives the text before the NUL as it
    // stands.
    EXPECT_EQ(modMain::TrimNull(text, false), "naam");
    EXPECT_EQ(modMain::TrimNull(text, true), "  naam ");
    EXPECT_EQ(modMain::TrimNull(" geen nul ", false), "geen nul");
}
