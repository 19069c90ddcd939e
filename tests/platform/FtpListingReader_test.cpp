/*
 * Checks the parser that turns the text of an FTP LIST reply into entries. One table holds lines
 * that must be read, with the name, size, type and time expected of each; a second holds lines
 * that must be reported as unreadable. Both feed single lines to readLine, while the last tests
 * pass whole replies to read, which splits them, collects the entries and keeps the lines it could
 * not read. Dates are read against a fixed today, so results do not depend on the day of the run.
 */
#include "platform/ftp/FtpListingReader.h"

#include <gtest/gtest.h>

namespace {

using ftplisting::LineKind;

// Lines that give a time instead of a year take their year from this date: Mar 03 10:15 is before
// 10 March 2024 and is read as 2024, while Nov 28 23:59 would lie ahead and is read as 2023.
const ftplisting::Today kToday{2024, 3, 10};

// A size the line does not give.
constexpr long long kUnknown = -1;

// The expected values are the finished ones: a year filled in from kToday, hours on the 24-hour
// clock, and 0:00 where the line gives only a date.
struct ListingCase
{
    const char *label;
    const char *line;
    const char *name;
    long long size;
    bool directory;
    int year, month, day, hour, minute;
};

// Shows the listing line itself, which says more about a failure than the label.
void PrintTo(const ListingCase &c, std::ostream *os)
{
    *os << c.line;
}

class ListingLine : public testing::TestWithParam<ListingCase>
{
};

// Lines as servers of many kinds send them (the forms the listing parsers of public FTP
// projects are tested with).
const ListingCase kListingLines[] = {
    {"UnixTimeTwoDigitDay", "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin",
     "data.bin", 10240, false, 2024, 3, 3, 10, 15},
    {"UnixTimeOneDigitDay", "-rw-r--r--   1 500      500            21 Mar  8 14:14 JB3-TES1.gz",
     "JB3-TES1.gz", 21, false, 2024, 3, 8, 14, 14},
    {"UnixTimeLastYear", "-rw-r--r--   1 ftp      ftp        1234567 Nov 28 23:59 Wk0108aa.zip",
     "Wk0108aa.zip", 1234567, false, 2023, 11, 28, 23, 59},
    {"UnixYear", "drwxr-xr-x   2 owner    group         4096 Jan 12  2023 archive", "archive", 4096,
     true, 2023, 1, 12, 0, 0},
    {"UnixNoGroup", "-rw-r--r--   1 ftpuser  164 Feb  1  2022 note.txt", "note.txt", 164, false,
     2022, 2, 1, 0, 0},
    {"UnixGroupRunsIntoSize", "-rw-r--r--   1 webadmin staffmembers1234567 Feb 23  2021 big.dat",
     "big.dat", 1234567, false, 2021, 2, 23, 0, 0},
    {"UnixSizeOver4GiB", "-rw-rw-r--   1 1001     1001     4294967296 Jan  1  2020 huge.iso",
     "huge.iso", 4294967296LL, false, 2020, 1, 1, 0, 0},
    {"UnixDevice", "crw-r--r--   1 root     root       1,   3 Jan 10 07:22 null", "null", 0, false,
     2024, 1, 10, 7, 22},
    {"UnixBlanksInName",
     "-rw-r--r--   1 owner    group          512 Mar 01 09:00 my  file name.txt",
     "my  file name.txt", 512, false, 2024, 3, 1, 9, 0},
    {"UnixLinkArrow", "lrwxrwxrwx   1 root     root           11 May  4 17:56 lock -> ../run/lock",
     "lock", 11, false, 2023, 5, 4, 17, 56},
    {"UnixArrowInPlainName", "-rw-r--r--   1 owner    group            7 Dec 24  2019 a -> b",
     "a -> b", 7, false, 2019, 12, 24, 0, 0},
    {"UnixManyLinks", "drwxr-sr-x  12 ftp      ftpadmin      4096 Aug 31  2009 pub", "pub", 4096,
     true, 2009, 8, 31, 0, 0},
    {"UnixMonthCase", "-rw-r--r--   1 owner    group           99 JUN 30  2015 upper.txt",
     "upper.txt", 99, false, 2015, 6, 30, 0, 0},
    {"DosTwoDigitYear12Hour", "01-16-02  11:14AM       <DIR>          epsgroup", "epsgroup", 0,
     true, 2002, 1, 16, 11, 14},
    {"DosFourDigitYearPm", "12-05-2023  03:07PM              1048576 Wk0108aa.zip", "Wk0108aa.zip",
     1048576, false, 2023, 12, 5, 15, 7},
    {"DosMidnightAm", "07-04-99  12:01AM                  123 old.txt", "old.txt", 123, false, 1999,
     7, 4, 0, 1},
    {"Dos24Hour", "2024-02-29  23:14                 777 leap.dat", "leap.dat", 777, false, 2024, 2,
     29, 23, 14},
    {"DosOver4GiB", "03-01-2024  10:00        5368709120 backup name.bak", "backup name.bak",
     5368709120LL, false, 2024, 3, 1, 10, 0},
    {"DosDirBlankName", "10-10-10  10:10PM       <DIR>          Program Files", "Program Files", 0,
     true, 2010, 10, 10, 22, 10},
    {"UnixIsoDate", "-rw-r-----   1 neeme neeme   346 2005-04-08 11:22 services.vsp",
     "services.vsp", 346, false, 2005, 4, 8, 11, 22},
    {"UnixIsoDateNoGroup", "drwxr-xr-x   3 ftp      4096 2023-12-31 00:05 eps", "eps", 4096, true,
     2023, 12, 31, 0, 5},
    {"UnixGroupOfSevenWords",
     "-rw-r--r--   1 owner Domain Users of the Grower Office   2048 Mar 02 08:30 Tk0208aa.zip",
     "Tk0208aa.zip", 2048, false, 2024, 3, 2, 8, 30},
    {"UnixGroupOfSevenWordsIsoDate",
     "-rw-r--r--   1 owner Domain Users of the Grower Office   99 2024-03-02 08:30 a b.txt",
     "a b.txt", 99, false, 2024, 3, 2, 8, 30},
    // Sizes the listing cannot give: the download takes what the transfer brings.
    {"UnixNegativeSize", "-rw-r--r--   1 ftp      ftp      -1294967296 Mar 01  2024 big.iso",
     "big.iso", kUnknown, false, 2024, 3, 1, 0, 0},
    {"UnixGroupRunsIntoNegativeSize",
     "-rw-r--r--   1 webadmin staffmembers-1294967296 Feb 23  2021 big.dat", "big.dat", kUnknown,
     false, 2021, 2, 23, 0, 0},
    {"UnixLetterInSize", "-rw-r--r--   1 owner    group        1O24O Mar 03 10:15 bad.bin",
     "bad.bin", kUnknown, false, 2024, 3, 3, 10, 15},
    {"DosNegativeSize", "03-01-2024  10:00       -1073741824 big.bak", "big.bak", kUnknown, false,
     2024, 3, 1, 10, 0},
};

// DOS dates with the year last put the month first: 01-16-02 11:14AM is 16 January 2002. 03:07PM
// is hour 15, and 12:01AM is 0:01. Where a group name runs into the size, the trailing digits are
// the size, so staffmembers1234567 gives 1234567. An arrow ends the name on a link line, which
// begins with l; for a plain file "a -> b" is the whole name.
TEST_P(ListingLine, ReadsNameSizeTypeAndTime)
{
    const ListingCase &c = GetParam();
    const ftplisting::Line read = ftplisting::readLine(c.line, kToday);
    ASSERT_EQ(read.kind, LineKind::Entry);
    const ftplisting::Entry &e = read.entry;
    EXPECT_EQ(e.name, QString::fromUtf8(c.name));
    EXPECT_EQ(e.rawName, QByteArray(c.name));
    // The table's marker turns into an empty optional, so a size the line cannot give is not
    // confused with 0, which DOS folders and the device line expect.
    EXPECT_EQ(e.size, c.size == kUnknown ? std::nullopt : std::optional<std::int64_t>(c.size));
    EXPECT_EQ(e.directory, c.directory);
    EXPECT_EQ(e.year, c.year);
    EXPECT_EQ(e.month, c.month);
    EXPECT_EQ(e.day, c.day);
    EXPECT_EQ(e.hour, c.hour);
    EXPECT_EQ(e.minute, c.minute);
}

INSTANTIATE_TEST_SUITE_P(Servers, ListingLine, testing::ValuesIn(kListingLines),
                         [](const auto &info) { return std::string(info.param.label); });

struct BadLineCase
{
    const char *label;
    const char *line;
};

class UnreadableLine : public testing::TestWithParam<BadLineCase>
{
};

// Some lines have the right shape and a value out of range, such as Feb 32, hour 25 or month 13.
// Others lack a part: the name, the date, or the time behind an ISO date.
const BadLineCase kBadLines[] = {
    {"NoName", "-rw-r--r--   1 owner    group          100 Mar 03  2023 "},
    {"NoDate", "-rw-r--r--   1 owner    group          100 data.bin"},
    {"BadMonthDay", "-rw-r--r--   1 owner    group          100 Feb 32  2023 x"},
    {"DosBadTime", "01-16-02  25:14       <DIR>          x"},
    {"DosNoName", "01-16-02  11:14AM       <DIR>"},
    {"IsoMonth13", "-rw-r--r--   1 owner    group          100 2024-13-02 08:30 x"},
    {"IsoWithoutTime", "-rw-r--r--   1 owner    group          100 2024-03-02 x"},
    {"Prose", "Welcome to the server"},
};

TEST_P(UnreadableLine, IsReportedNotGuessed)
{
    EXPECT_EQ(ftplisting::readLine(GetParam().line, kToday).kind, LineKind::Unreadable);
}

INSTANTIATE_TEST_SUITE_P(Servers, UnreadableLine, testing::ValuesIn(kBadLines),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Listing, AnUnreadableLineLeavesTheRestStanding)
{
    // The total line and the blank one count neither as entries nor as unreadable, so five lines
    // give two entries and one report. Unix and DOS forms may be mixed in one reply.
    const QByteArray reply = "total 12\r\n"
                             "-rw-r--r--   1 owner    group        10240 Mar 03 10:15 data.bin\r\n"
                             "-rw-r--r--   1 owner    group          100 bad.bin\r\n"
                             "\r\n"
                             "01-16-02  11:14AM       <DIR>          epsgroup\r\n";
    const ftplisting::Listing listing = ftplisting::read(reply, kToday);
    // ASSERT, not EXPECT: the indexing below would run past the end of a shorter list.
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].name, "data.bin");
    EXPECT_EQ(listing.entries[1].name, "epsgroup");
    ASSERT_EQ(listing.unreadable.size(), 1u);
    // Kept without its line ending.
    EXPECT_EQ(listing.unreadable[0], "-rw-r--r--   1 owner    group          100 bad.bin");
}

TEST(Listing, NamesAreUtf8WhenValidElseWindows1252)
{
    // The same name in two encodings: é is c3 a9 in UTF-8 and the single byte e9 in Windows-1252,
    // which is not valid UTF-8 before a dot. The dot also ends the hex escape in the literal.
    const QByteArray reply = "-rw-r--r--   1 o g 1 Mar 03  2023 caf\xc3\xa9.txt\r\n"
                             "-rw-r--r--   1 o g 1 Mar 03  2023 caf\xe9.txt\r\n";
    const ftplisting::Listing listing = ftplisting::read(reply, kToday);
    ASSERT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.entries[0].name, QString::fromUtf8("caf\xc3\xa9.txt"));
    EXPECT_EQ(listing.entries[1].name, QString::fromUtf8("caf\xc3\xa9.txt"));
    // Both lines give the same name, so only rawName still tells the two files apart.
    EXPECT_EQ(listing.entries[1].rawName, QByteArray("caf\xe9.txt"));
}

} // namespace
