/*
 * Checks how the text of an FTP directory listing becomes a list of entries, for Unix and DOS
 * style lines. One table feeds single lines through the parser and compares each field of the
 * entry; a second feeds whole listings and checks which lines are kept or whether the listing
 * fails. The parser gets a fixed day as today, because lines without a year are dated from it. The
 * search for the date within a line is also tested on its own.
 */
#include "client/transport/FtpListingParser.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Decides the year of lines that give a time instead of one: Mar 03 falls before this day and
// becomes 2024, while Dec 24 would lie ahead and becomes 2023.
const QDate kToday(2024, 6, 15);

// Gives the time in the parser's form: whole days since 30 December 1899 plus the part of the day
// passed. For 3 March 2024 at 10:15 that is 45354 + 36,900,000 / 86,400,000, about 45354.427.
double at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDate(1899, 12, 30).daysTo(QDate(year, month, day)) +
           QTime(hour, minute).msecsSinceStartOfDay() / 86400000.0;
}

struct LineCase
{
    const char *name;
    const char *line;
    const char *fileName;
    qint64 size;
    bool isDirectory;
    // 0 means the date cannot be read; the entry is still expected, together with a date error
    // from the parser.
    double time;
    // The target of a link, empty for other entries. This field and those below have defaults
    // because DOS lines carry none of them.
    const char *filePath = "";
    const char *permissions = "";
    const char *owner = "";
    const char *group = "";
};

// In DOS lines the clock decides the order of the date: 03-04-24 with AM is 4 March, while
// 24-12-2023 with a 24-hour time is 24 December. The size 3221225472 is 3 times 2^30, more than a
// signed 32-bit number holds.
const LineCase kLines[] = {
    {"unix_file_with_time_this_year",
     "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin", "data.bin", 10240, false,
     at(2024, 3, 3, 10, 15), "", "-rw-r--r--", "owner", "group"},
    {"unix_folder_with_year_at_midnight",
     "drwxr-xr-x   2 owner    group         4096 Jan 12  2023 archive", "archive", 4096, true,
     at(2023, 1, 12), "", "drwxr-xr-x", "owner", "group"},
    {"unix_link_names_its_target",
     "lrwxrwxrwx   1 owner    group           11 Feb 29 08:00 latest -> data.bin", "latest", 11,
     false, at(2024, 2, 29, 8, 0), "data.bin", "lrwxrwxrwx", "owner", "group"},
    {"unix_without_group", "-rw-r--r--   1 ftp          512 Jun 01 23:59 nogroup.txt",
     "nogroup.txt", 512, false, at(2024, 6, 1, 23, 59), "", "-rw-r--r--", "ftp", ""},
    {"unix_name_with_blanks",
     "-rw-r--r--   1 owner    group          100 Dec 24  2022 my report.txt", "my report.txt", 100,
     false, at(2022, 12, 24), "", "-rw-r--r--", "owner", "group"},
    {"unix_single_digit_day", "-rw-r--r--   1 owner    group          100 Mar  3 10:15 d.txt",
     "d.txt", 100, false, at(2024, 3, 3, 10, 15), "", "-rw-r--r--", "owner", "group"},
    {"unix_time_ahead_of_today_is_last_year",
     "-rw-r--r--   1 owner    group          100 Dec 24 10:00 late.txt", "late.txt", 100, false,
     at(2023, 12, 24, 10, 0), "", "-rw-r--r--", "owner", "group"},
    {"unix_size_beyond_32_bits", "-rw-r--r--   1 owner    group   3221225472 Apr 02  2024 big.iso",
     "big.iso", 3221225472LL, false, at(2024, 4, 2), "", "-rw-r--r--", "owner", "group"},
    {"unix_unreadable_date_gives_0",
     "-rw-r--r--   1 owner    group          100 Feb 30 10:15 odd.txt", "odd.txt", 100, false, 0,
     "", "-rw-r--r--", "owner", "group"},
    {"dos_12_hour_time_is_month_first", "03-04-24  10:15AM                10240 data.bin",
     "data.bin", 10240, false, at(2024, 3, 4, 10, 15)},
    {"dos_folder_afternoon", "12-24-23  02:30PM       <DIR>          Archief", "Archief", 0, true,
     at(2023, 12, 24, 14, 30)},
    {"dos_24_hour_time_is_day_first", "24-12-2023  22:15                  777 avond.zip",
     "avond.zip", 777, false, at(2023, 12, 24, 22, 15)},
};

class ListingLine : public testing::TestWithParam<LineCase>
{
};

TEST_P(ListingLine, GivesTheEntry)
{
    const LineCase &c = GetParam();
    FtpListingParser parser(kToday);
    const auto files = parser.ParseDirectoryListing(QString::fromLatin1(c.line) + "\r\n");
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->count(), 1);
    const clsFTPFile &f = files->at(0);
    EXPECT_EQ(f.FileName(), QString::fromLatin1(c.fileName));
    // The key keeps the case of the name as listed.
    EXPECT_EQ(files->keyAt(0), QString::fromLatin1(c.fileName));
    EXPECT_EQ(f.FileSize(), c.size);
    EXPECT_EQ(f.IsDirectory(), c.isDirectory);
    // A millionth of a day is less than a tenth of a second, so rounding passes but a time one
    // minute off does not.
    EXPECT_NEAR(f.LastWriteTime(), c.time, 1e-6);
    EXPECT_EQ(f.FilePath(), QString::fromLatin1(c.filePath));
    EXPECT_EQ(f.Permissions(), QString::fromLatin1(c.permissions));
    EXPECT_EQ(f.Owner(), QString::fromLatin1(c.owner));
    EXPECT_EQ(f.Group(), QString::fromLatin1(c.group));
    // The original line is kept without the line end added above.
    EXPECT_EQ(f.DirectoryListItem(), QString::fromLatin1(c.line));
    EXPECT_EQ(parser.dateError().has_value(), c.time == 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, ListingLine, testing::ValuesIn(kLines),
                         [](const auto &info) { return std::string(info.param.name); });

struct ListingCase
{
    const char *name;
    const char *text;
    // False means the whole listing is rejected, including lines that were readable by themselves.
    bool ok;
    const char *names; // in order, separated by "|"
};

// A truly empty line ends the listing, so b is dropped, but a line holding just a CR is passed
// over. A bad size or two names equal but for case reject everything, unlike a bad date, which
// costs one entry its time.
const ListingCase kListings[] = {
    {"total_line_skipped_in_any_case",
     "TOTAL 8\r\n-rw-r--r--   1 o g 5 Mar 03 10:15 a\r\n-rw-r--r--   1 o g 6 Mar 03 10:15 b\r\n",
     true, "a|b"},
    {"empty_line_ends_the_listing",
     "-rw-r--r--   1 o g 5 Mar 03 10:15 a\n\n-rw-r--r--   1 o g 6 Mar 03 10:15 b\n", true, "a"},
    {"line_of_only_cr_skipped",
     "03-04-24  10:15AM                   10 a.txt\r\n\r\r\n"
     "03-04-24  10:16AM                   20 b.txt\r\n",
     true, "a.txt|b.txt"},
    {"empty_folder", "total 0\r\n", true, ""},
    {"names_differing_in_case_fail",
     "-rw-r--r--   1 o g 5 Mar 03 10:15 Data.bin\r\n-rw-r--r--   1 o g 6 Mar 03 10:15 data.BIN\r\n",
     false, ""},
    {"size_not_a_number_fails", "-rw-r--r--   1 owner group 12x40 Mar 03 10:15 bad\r\n", false, ""},
    {"line_without_size_fails", "03-04-24  10:15AM\r\n", false, ""},
};

class Listing : public testing::TestWithParam<ListingCase>
{
};

TEST_P(Listing, KeepsOrSkipsLinesOrFailsWhole)
{
    const ListingCase &c = GetParam();
    const auto files = FtpListingParser(kToday).ParseDirectoryListing(QString::fromLatin1(c.text));
    // Stops on a mismatch, so the list is not read below when there is none.
    ASSERT_EQ(files.has_value(), c.ok);
    if (!c.ok)
        return;
    QStringList names;
    for (const clsFTPFile &f : *files)
        names << f.FileName();
    // An empty folder gives an empty list, which joins to an empty text; that is success, not
    // failure.
    EXPECT_EQ(names.join('|'), QString::fromLatin1(c.names));
}

INSTANTIATE_TEST_SUITE_P(Listings, Listing, testing::ValuesIn(kListings),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ListingDatePosition, NeedsDigitsAroundTheMonth)
{
    // Positions count from 1, so 20 is the M of Mar, and 0 means no date was found.
    EXPECT_EQ(FtpListingParser::GetDateStartPosition("-rw-r--r-- 1 o g 5 Mar 03 10:15 a"), 20);
    // The owner "jan" is not a date: no digit nine places on.
    EXPECT_EQ(FtpListingParser::GetDateStartPosition("-rw-r--r-- 1 jan group 5 Apr 03 10:15 a"),
              26);
    EXPECT_EQ(FtpListingParser::GetDateStartPosition("03-04-24  10:15AM  10 mar notes"), 0);
    // The month is followed by a day and a time, but no digit stands before it, so it does not
    // count as a date.
    EXPECT_EQ(FtpListingParser::GetDateStartPosition(" may 03 10:15 at the start"), 0);
}

} // namespace
