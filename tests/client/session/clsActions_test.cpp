// Task files read into download actions, the action list's keys, and the owner lookups.
#include "client/session/clsAction.h"
#include "client/session/clsActions.h"
#include "client/session/modSession.h"

#include "tests/client/session/SessionHarness.h"
#include "tests/fixtures/TaskFileWriter.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

using namespace sessiontest;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Turns a day number into readable text: the whole part counts days from 30 December 1899 and the
// fraction is the time of day. For example, 45356.5 gives 2024-03-05 12:00.
QString dayText(double day)
{
    // Zero means no date in these tests, so it gets its own text instead of 1899-12-30 00:00.
    if (day == 0)
        return QStringLiteral("0");
    const double whole = std::floor(day);
    // The fraction is rounded to whole seconds because a double cannot hold most times exactly.
    // 10:15 could come out just under 36900 seconds, and cutting it off would print 10:14.
    const QDateTime time(
        QDate(1899, 12, 30).addDays(static_cast<qint64>(whole)),
        QTime(0, 0).addSecs(static_cast<int>(std::llround((day - whole) * 86400))));
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// owner|file|location|description|file type|unzip|min date|max date|source
QString describe(const clsAction &a)
{
    return QStringList({a.Owner(), a.File(), a.Location(), a.Description(), a.FileTypePath(),
                        a.Unzip() ? "1" : "0", dayText(a.MinDate()), dayText(a.MaxDate()),
                        a.SourceFile()})
        .join('|');
}

// Keeps the order of the list, so a comparison also checks the order in which the actions were
// added.
QStringList describeAll(const clsActions &list)
{
    QStringList out;
    for (const auto &action : list)
        out << describe(*action);
    return out;
}

struct ReadCase
{
    const char *name;
    const char *fileName;
    const char *content;
    // These strings leave out the last field of describe(), the source. The test appends it from
    // fileName, so a row need not repeat it.
    std::vector<const char *> actions;
    std::vector<const char *> log;
    // Holds only what the load adds; the test puts the empty entry that the session's list starts
    // with in front.
    std::vector<const char *> failed;
    bool stays; // the task file is still in the task folder
};

class TaskFileReading : public testing::TestWithParam<ReadCase>
{
};

} // namespace

// Loads one task file per case and checks four results together: the actions, the complete log,
// the failed-files list and what became of the file itself.
TEST_P(TaskFileReading, GivesTheActionsAndReportsWhatItRefuses)
{
    SessionRun run;
    const ReadCase &c = GetParam();
    ASSERT_TRUE(writeFile(run.path(QStringLiteral("Task/") + c.fileName), c.content));
    clsActions list(run.main, run.session);
    list.setTaskDir("Task");

    // The result is not the number of actions: cases that yield three, two or no actions expect 0
    // here alike.
    EXPECT_EQ(list.LoadTasks(), 0);

    QStringList actions;
    for (const char *a : c.actions)
        actions << QString::fromUtf8(a) + QStringLiteral("|Task/") + c.fileName;
    EXPECT_EQ(describeAll(list), actions);
    // FailedFiles holds one empty string even when nothing failed, so the expected list has to
    // start with it.
    QStringList log, failed{QString()};
    for (const char *line : c.log)
        log << QString::fromUtf8(line);
    for (const char *entry : c.failed)
        failed << QString::fromUtf8(entry);
    EXPECT_EQ(run.logLines(), log);
    EXPECT_EQ(run.session.FailedFiles, failed);
    EXPECT_EQ(QFileInfo::exists(run.path(QStringLiteral("Task/") + c.fileName)), c.stays);
    // A refused file is moved rather than lost: its text must be found unchanged in the log
    // folder.
    if (!c.stays) {
        EXPECT_EQ(readFile(run.path("In/log/hd240305.0")), c.content);
    }
}

// A file line takes the values in force at that point, so in "flags" unzip = 1 reaches 2.zip but
// not 1.zip. The folder field is the upper-cased description, or the owner when there is none, and
// an owner line read after the description sets it back to the owner. A file line before any owner
// refuses the whole task file, including the later y.zip. A bad time keeps its day, so 2024-03-05
// 25:99 becomes 2024-03-05 00:00, while an unreadable date becomes 0.
const ReadCase readCases[] = {
    {"as_the_main_program_writes",
     "201003031405_02.Get",
     "owner = CVRADARNL\r\nlocation = /\r\ndescription = Corvell\r\nfile = nl*.zip\r\n"
     "file = RAD_NL.zip\r\n",
     {"CVRADARNL|NL*.ZIP|/|corvell|CORVELL|0|0|0", "CVRADARNL|RAD_NL.ZIP|/|corvell|CORVELL|0|0|0"},
     {},
     {},
     true},
    {"upper_cased_first_equals_only",
     "t.get",
     "owner = meteo\nlocation = sub\\dir\nignored line\nfile = a=b.zip\nfile =\n",
     {"METEO|A=B.ZIP|SUB/DIR/||METEO|0|0|0", "METEO||SUB/DIR/||METEO|0|0|0"},
     {},
     {},
     true},
    {"file_before_owner",
     "t.get",
     "file = x.zip\r\nowner = CVSAT\r\nfile = y.zip\r\n",
     {},
     {"[ERROR] Get file: Task/t.get has no owner, file saved as In/log/hd240305.0"},
     {"Getfile Task/t.get heeft geen eigenaar"},
     false},
    {"owner_without_files",
     "t.get",
     "owner = CVSAT\r\ndescription = Corvell\r\n",
     {},
     {"[ERROR] Get file: Task/t.get has no files, file saved as In/log/hd240305.0"},
     {"Getfile Task/t.get heeft geen bestanden"},
     false},
    {"description_before_owner",
     "t.get",
     "description = Corvell\r\nowner = CVSAT\r\nfile = *.jpg\r\n",
     {"CVSAT|*.JPG||corvell|CVSAT|0|0|0"},
     {},
     {},
     true},
    {"flags",
     "t.get",
     "owner = A\r\nunzip = maybe\r\nfile = 1.zip\r\nunzip = 1\r\nfile = 2.zip\r\n"
     "unzip = false\r\nfile = 3.zip\r\n",
     {"A|1.ZIP|||A|0|0|0", "A|2.ZIP|||A|1|0|0", "A|3.ZIP|||A|0|0|0"},
     {"[ERROR] Get file: Task/t.get has invalid boolean type at UNZIP (MAYBE); set to False"},
     {},
     true},
    {"dates",
     "t.get",
     "owner = A\r\nmindate = 2024-03-05 10:15\r\nmaxdate = 2024-03 10:00\r\nfile = 1\r\n"
     "mindate = 2024-03-05 25:99\r\nmaxdate = 2024-3-6\r\nfile = 2\r\n"
     "mindate = 05-03-2024\r\nmaxdate = tomorrow\r\nfile = 3\r\n",
     {"A|1|||A|0|2024-03-05 10:15|0", "A|2|||A|0|2024-03-05 00:00|2024-03-06 00:00",
      "A|3|||A|0|2024-03-05 00:00|0"},
     {"[ERROR] Get file: Task/t.get has invalid date type at MAXDATE (2024-03 10:00); set to 0",
      "[ERROR] Get file: Task/t.get has invalid date type at MINDATE (2024-03-05 25:99); set to "
      "2024-03-05",
      "[ERROR] Get file: Task/t.get has invalid date type at MAXDATE (TOMORROW); set to 0"},
     {},
     true},
    {"owner_that_is_a_path",
     "t.get",
     "owner = ..\\..\\etc\r\nfile = passwd\r\n",
     {},
     {"[ERROR] Get file: Task/t.get has invalid owner (..\\..\\ETC); line skipped",
      "[ERROR] Get file: Task/t.get has no owner, file saved as In/log/hd240305.0"},
     {"Getfile Task/t.get heeft geen eigenaar"},
     false},
    {"description_that_is_a_path",
     "t.get",
     "owner = CVSAT\r\ndescription = ../up\r\nfile = x\r\n",
     {"CVSAT|X||../up|CVSAT|0|0|0"},
     {"[ERROR] Get file: Task/t.get has invalid folder name at DESCRIPTION (../UP); ignored"},
     {},
     true},
};
// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, TaskFileReading, testing::ValuesIn(readCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Besides the two files that are read, the folder holds three near misses: another ending after
// .get, a second dot in the name, and another extension.
TEST(TaskFiles, AreFoundWithoutRegardToCaseAndOnlyWithTheGetExtension)
{
    SessionRun run;
    TaskFileWriter writer(run.path("Task"));
    const QDateTime at(QDate(2010, 3, 3), QTime(14, 5));
    // The name is built from the time and the number: 2010-03-03 14:05 and 4 give 201003031405_04.
    // It is asserted first because the expected source field below relies on it.
    ASSERT_EQ(writer.AddFile(4, "gb*.zip", at), "201003031405_04.Get");
    ASSERT_TRUE(writeFile(run.path("Task/B.GET"), "owner = x\r\nfile = b\r\n"));
    ASSERT_TRUE(writeFile(run.path("Task/c.get.bak"), "owner = x\r\nfile = c\r\n"));
    ASSERT_TRUE(writeFile(run.path("Task/d.old.get"), "owner = x\r\nfile = d\r\n"));
    ASSERT_TRUE(writeFile(run.path("Task/e.put"), "owner = x\r\nfile = e\r\n"));
    clsActions list(run.main, run.session);
    list.setTaskDir("Task/");

    EXPECT_EQ(list.LoadTasks(), 2);

    // The list follows the file names, with the one that starts with a digit before B.GET.
    EXPECT_EQ(describeAll(list),
              QStringList({"CVRADARGB|GB*.ZIP|/|corvell|CORVELL|0|0|0|Task/201003031405_04.Get",
                           "X|B|||X|0|0|0|Task/B.GET"}));
    EXPECT_TRUE(run.logLines().isEmpty());
    // A file that is passed over stays where it is; only a refused one is moved to the log folder.
    EXPECT_TRUE(QFileInfo::exists(run.path("Task/d.old.get")));

    // A task folder that does not exist gives -1, which a caller can tell from the 0 of the
    // single-file cases.
    clsActions empty(run.main, run.session);
    empty.setTaskDir("Nowhere");
    EXPECT_EQ(empty.LoadTasks(), -1);
}

// The number in a key comes from a counter that neither Remove nor Clear sets back. Two adds use
// 000 and 001, so the first add after Clear gets Action002 and an old key cannot point to a new
// action.
TEST(ActionList, KeysCountOnAcrossClearAndAreFoundWithoutRegardToCase)
{
    SessionRun run;
    clsActions list(run.main, run.session);
    list.Add();
    list.Add()->setOwner("B");
    EXPECT_EQ(list.Item(1)->Key(), "Action001");
    EXPECT_EQ(list.Item("ACTION001")->Owner(), "B");
    list.Remove("action000");
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Add()->Key(), "Action002");
    // One action is left, at position 0 with key Action002. A position past the end and a key that
    // was cleared both give null instead of failing.
    EXPECT_EQ(list.Item(5), nullptr);
    EXPECT_EQ(list.Item("Action001"), nullptr);
}

TEST(OwnerLookup, FindsTheFirstRowThatNamesTheOwner)
{
    SessionRun run;
    // This row has a folder but no owner. An empty owner must not match it, or the last two checks
    // would give Nobody/ and true.
    run.setRow(0, "", "Nobody", "replace");
    run.setRow(3, "CVSAT", "Sat", "keep");
    // Same owner as row 3 in other case, with the opposite mode, so a lookup that took the later
    // row would fail on both the folder and the flag.
    run.setRow(7, "cvsat", "Second", "replace");
    run.setRow(25, "Corvell", "TrvInBox", "REPLACE");

    // Spaces around the owner and its case are ignored, and the folder comes back with a closing
    // slash. An owner without a row gets In/ and no replacing.
    EXPECT_EQ(OwnerPath(run.settings, " cvSat "), "Sat/");
    EXPECT_FALSE(ReplaceFiles(run.settings, "CVSAT"));
    EXPECT_EQ(OwnerPath(run.settings, "CORVELL"), "TrvInBox/");
    EXPECT_TRUE(ReplaceFiles(run.settings, "CORVELL"));
    EXPECT_EQ(OwnerPath(run.settings, "METEO"), "In/");
    EXPECT_FALSE(ReplaceFiles(run.settings, "METEO"));
    EXPECT_EQ(OwnerPath(run.settings, ""), "In/");
    EXPECT_FALSE(ReplaceFiles(run.settings, ""));
}

// The folder part keeps its last separator as written, so folder and name joined give the input
// again: C:\data/ and r*.txt. Without a separator the folder part is empty and the name is the
// whole text.
TEST(PathParts, SplitAtTheLastSeparatorOfEitherKind)
{
    EXPECT_EQ(GetFileNamePart("C:\\data/r1.txt"), "r1.txt");
    EXPECT_EQ(GetFileNamePart("sub\\HEADER.TXT"), "HEADER.TXT");
    EXPECT_EQ(GetFileNamePart("plain.txt"), "plain.txt");
    EXPECT_EQ(GetFolderPart("C:\\data/r*.txt"), "C:\\data/");
    EXPECT_EQ(GetFolderPart("Out\\x.txt"), "Out\\");
    EXPECT_EQ(GetFolderPart("x.txt"), "");
}
