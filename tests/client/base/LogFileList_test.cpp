/*
 * Checks which files of a client's log folder become rows, in what order, and how their moments
 * are written and converted. The folder tests work in a temporary directory: a ClientRun wraps it,
 * Read gets run.main, and run.boxes shows whether the user was told anything. The last test calls
 * the conversions without a client.
 */
#include "client/base/LogFileList.h"
#include "tests/client/base/BaseTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace basetest;

namespace {

void writeAt(const QString &path, const QDateTime &modified)
{
    ASSERT_TRUE(writeFileAt(path, "Sessie gestart\r\n", modified));
}

// Minute 5 and second 9 are fixed so that one expected text shows both rules: the hour stands
// bare, the minutes and seconds take two digits, as in 9:05:09.
QDateTime may(int day, int hour = 9)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, 5, 9));
}

} // namespace

TEST(LogFileList, ListsEveryPlainFileOfTheLogFolderNewestFirst)
{
    QTemporaryDir dir;
    ClientRun run(dir.path());
    const QString log = dir.filePath("log/");
    ASSERT_TRUE(QDir().mkpath(log + "oud"));
    writeAt(log + "tr240503.000", may(3));
    writeAt(log + "tr240501.000", may(1));
    writeAt(log + "notitie.txt", may(2, 23));
    // This hidden file and the one in the subfolder carry the newest time, so either would head
    // the list if Read let it in.
    writeAt(log + ".verborgen", may(4));
    writeAt(log + "oud/tr240430.000", may(4));

    const auto rows = LogFileList::Read(run.main);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].FileName, "tr240503.000");
    EXPECT_EQ(rows[0].DateTimeText, "3 mei 2024 9:05:09");
    EXPECT_EQ(rows[0].Path, QDir(dir.path()).filePath("log/tr240503.000"));
    EXPECT_EQ(rows[1].FileName, "notitie.txt");
    EXPECT_EQ(rows[1].DateTimeText, "2 mei 2024 23:05:09");
    EXPECT_EQ(rows[2].FileName, "tr240501.000");
    EXPECT_TRUE(run.boxes.shown.empty());
}

TEST(LogFileList, AMissingFolderIsMadeAndGivesNoRowsAndNoMessage)
{
    QTemporaryDir dir;
    ClientRun run(dir.path());
    EXPECT_TRUE(LogFileList::Read(run.main).empty());
    EXPECT_TRUE(QFileInfo(dir.filePath("log")).isDir());
    // The sort refuses an empty list with a box; the viewer does not ask it.
    EXPECT_TRUE(run.boxes.shown.empty());
}

TEST(LogFileList, WritesTheMomentWithTheMonthInFullAndNoLeadingZeros)
{
    EXPECT_EQ(LogFileList::DateTimeText(QDateTime(QDate(2004, 9, 29), QTime(23, 59, 59))),
              "29 september 2004 23:59:59");
    EXPECT_EQ(LogFileList::DateTimeText(QDateTime(QDate(2024, 3, 5), QTime(7, 3, 4))),
              "5 maart 2024 7:03:04");

    // A day count keeps the moment to the millisecond, also at a day's last moment.
    for (const QDateTime &moment : {QDateTime(QDate(2004, 9, 29), QTime(23, 59, 59, 999)),
                                    QDateTime(QDate(1899, 12, 30), QTime(0, 0))})
        EXPECT_EQ(LogFileList::FromDayCount(LogFileList::DayCount(moment)), moment)
            << moment.toString(Qt::ISODateWithMs).toStdString();
    // Day zero is 30 December 1899: 1 January 1900 comes two days later and noon adds a half,
    // which makes 2.5.
    EXPECT_DOUBLE_EQ(LogFileList::DayCount(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
}
