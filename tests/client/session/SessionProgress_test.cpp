// The progress display: the segmented bar, the number formats and what the events of the FTP
// object and the zip wrapper show and log.
#include "client/session/SessionProgress.h"
#include "client/session/SessionSequencer.h"
#include "client/session/clsZip.h"
#include "client/transport/clsFTP.h"

#include "tests/client/session/FeedbackHarness.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

using namespace feedbacktest;

namespace {

// The display is built from run and view, so it is declared after them: members are initialised in
// the order of their declaration.
class ProgressDisplay : public testing::Test
{
protected:
    void SetUp() override { progress.initpbar(); }

    sessiontest::SessionRun run;
    RecordingView view;
    SessionProgress progress{run.main, run.session, view};
};

} // namespace

// The values are given to one bar, one after the other; visible is the number of segments that
// show after the last of them.
struct BarRow
{
    const char *name;
    std::vector<double> values;
    int visible;
};

// The number of segments is the value rounded to the nearest whole number, a half going to the
// even one: 50.5 gives 50 and 51.5 gives 52. It is kept between 0 and 101, because the segments
// run from 0 to 100: a value of 100 leaves the last one hidden, and 250 shows it too.
const BarRow barRows[] = {
    {"zero_hides_every_segment", {70, 0}, 0},     {"fifty_shows_0_to_49", {50}, 50},
    {"hundred_shows_0_to_99", {100}, 100},        {"back_from_60_to_40", {60, 40}, 40},
    {"up_from_0_to_20", {80, 0, 20}, 20},         {"a_half_rounds_to_even_down", {50.5}, 50},
    {"a_half_rounds_to_even_up", {51.5}, 52},     {"one_shows_segment_0", {1}, 1},
    {"beyond_the_bar_shows_all", {30, 250}, 101}, {"below_zero_hides_all", {30, -4}, 0},
};

class Bar : public ProgressDisplay, public testing::WithParamInterface<BarRow>
{
};

TEST_P(Bar, ShowsExactlyTheFirstSegmentsOfTheRoundedValue)
{
    for (const double value : GetParam().values)
        progress.MyBbarProgress(value);
    EXPECT_EQ(view.VisibleSegments(), GetParam().visible);
    // The last segment is an index, one below the count. It is 0 both for one visible segment and
    // for none, so it cannot tell an empty bar from one that has just started.
    EXPECT_EQ(progress.LastBarSegment(), std::max(0, GetParam().visible - 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, Bar, testing::ValuesIn(barRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(BarPlaces, LaysTheSegmentsEndToEndInsideTheFrame)
{
    const QRect frame(120, 2640, 4650, 360);
    // The first segment lies 30 units inside the frame: left 120 + 30, top 2640 + 30, height 360 -
    // 2 * 30. Each is 45 wide, so the next starts at 195.
    EXPECT_EQ(SessionProgress::SegmentPlace(frame, 0), QRect(150, 2670, 45, 300));
    EXPECT_EQ(SessionProgress::SegmentPlace(frame, 1).left(), 195);
    // QRect::right() is the last coordinate inside the rectangle, hence the - 1: 150 + 101 * 45 -
    // 1 = 4694, which stays left of the frame's own right edge at 120 + 4650 - 1 = 4769.
    EXPECT_EQ(SessionProgress::SegmentPlace(frame, 100).right(),
              SessionProgress::SegmentPlace(frame, 0).left() + 101 * 45 - 1);
    EXPECT_LT(SessionProgress::SegmentPlace(frame, 100).right(), frame.right());
}

struct NumberRow
{
    const char *name;
    QLocale::Language language;
    QLocale::Territory territory;
    const char *amount;  // of 1264435 and 2097152 bytes
    const char *rate;    // of 12.34 kB per second
    const char *bigRate; // of 12345.67
    const char *upload;  // at 52215.25 seconds since midnight
};

// A kB is 1024 bytes: 1264435 / 1024 is 1234.8 and 2097152 / 1024 is 2048.0. The rate is set to
// the right in ten places, so 12.3 gets six blanks before it and 12345.7 three. The upload name
// takes the decimal mark of the format but no grouping.
const NumberRow numberRows[] = {
    {"dutch", QLocale::Dutch, QLocale::Netherlands, "1.234,8 / 2.048,0 kB", "      12,3 kB/sec",
     "   12345,7 kB/sec", "bob@example.nl52215,25.zip"},
    {"english", QLocale::English, QLocale::UnitedKingdom, "1,234.8 / 2,048.0 kB",
     "      12.3 kB/sec", "   12345.7 kB/sec", "bob@example.nl52215.25.zip"},
};

class Numbers : public ProgressDisplay, public testing::WithParamInterface<NumberRow>
{
};

TEST_P(Numbers, FollowTheSystemsNumberFormat)
{
    const NumberRow &row = GetParam();
    // The default locale belongs to the whole process and outlives the test. A test that compares
    // formatted numbers therefore sets its own first.
    QLocale::setDefault(QLocale(row.language, row.territory));
    EXPECT_EQ(SessionProgress::AmountText(1264435, 2097152), row.amount);
    EXPECT_EQ(SessionProgress::RateText(12.34), row.rate);
    EXPECT_EQ(SessionProgress::RateText(12345.67), row.bigRate);
    // A whole rate loses its decimal and the mark, yet keeps the ten places. A rate of zero gives
    // no text at all, which is how the display clears it.
    EXPECT_EQ(SessionProgress::RateText(12.0), "        12 kB/sec");
    EXPECT_EQ(SessionProgress::RateText(0), "");
    EXPECT_EQ(SessionSequencer::UploadName("bob@example.nl", 52215.25), row.upload);
    // Seven significant digits at most, as a single-precision number has them.
    EXPECT_EQ(SessionSequencer::UploadName("u", 86399.99).size(), QString("u86399.99.zip").size());
    // A whole number of seconds is written without a decimal mark.
    EXPECT_EQ(SessionSequencer::UploadName("u", 7), "u7.zip");
}

INSTANTIATE_TEST_SUITE_P(Rows, Numbers, testing::ValuesIn(numberRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgressDisplay, AnFtpOperationShowsItsTextAmountBarAndRateAndClearsThemWhenComplete)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // A directory list has no file name to show, so a fixed text takes its place.
    progress.oFtp_Start(clsFTP::ActionDirectoryList, "");
    EXPECT_EQ(view.fileNo, "Bestandslijst");
    progress.oFtp_Start(clsFTP::ActionFileDownload, "nl1.zip");
    EXPECT_EQ(view.fileNo, "nl1.zip");
    EXPECT_TRUE(view.amountVisible);
    EXPECT_EQ(view.amount, "");

    // The amount comes from the bytes, 5120 / 1024 = 5.0 of 10.0 kB, while the bar follows the
    // percentage in the last argument.
    progress.oFtp_Progress(clsFTP::ActionFileDownload, "nl1.zip", 5120, 10240, 12.34, 50.0f);
    EXPECT_EQ(view.amount, "5.0 / 10.0 kB");
    EXPECT_EQ(view.VisibleSegments(), 50);
    EXPECT_EQ(view.rate, "      12.3 kB/sec");
    // No total: nothing changes. No rate: the rate goes.
    progress.oFtp_Progress(clsFTP::ActionFileDownload, "nl1.zip", 9000, 0, 99, 90.0f);
    EXPECT_EQ(view.amount, "5.0 / 10.0 kB");
    EXPECT_EQ(view.VisibleSegments(), 50);
    progress.oFtp_Progress(clsFTP::ActionFileDownload, "nl1.zip", 6144, 10240, 0, 60.0f);
    EXPECT_EQ(view.rate, "");
    EXPECT_EQ(view.VisibleSegments(), 60);

    // While the session is aborted the window keeps what it shows.
    run.session.AbortSession = true;
    // Progress, a state change and the completion all arrive while the session is aborted. None
    // may touch the window: the bar stays at 60, the amount stays visible and the status stays
    // empty.
    progress.oFtp_Progress(clsFTP::ActionFileDownload, "nl1.zip", 8192, 10240, 5, 80.0f);
    progress.oFtp_StateChanged(1);
    progress.oFtp_Complete(clsFTP::ActionFileDownload, "nl1.zip", true);
    EXPECT_EQ(view.VisibleSegments(), 60);
    EXPECT_TRUE(view.amountVisible);
    EXPECT_EQ(view.status, "");

    // With the flag down again the same kinds of event take effect, which shows that it was the
    // flag that held them back. The completion then clears the name, the amount and the bar.
    run.session.AbortSession = false;
    progress.oFtp_StateChanged(15);
    EXPECT_EQ(view.status, "Bezig met ophalen bestand...");
    progress.oFtp_Complete(clsFTP::ActionFileDownload, "nl1.zip", true);
    EXPECT_EQ(view.fileNo, "");
    EXPECT_FALSE(view.amountVisible);
    EXPECT_EQ(view.VisibleSegments(), 0);
}

// One event, the arguments it brings and the single log line it must leave.
struct LogRow
{
    const char *name;
    enum Event { FtpMessage, ListItem, ZipMessage, ZipError } event;
    const char *text;
    int number;       // the message kind, or the zip result code
    const char *line; // "" when nothing is logged
};

// The kind decides about a 550 reply: as kind 2 it is logged as an error, as kind 1 it is left
// out. For a zip error the line is looked up by its number, so the text "ignored" appears nowhere;
// result 0 has no text and logs nothing.
const LogRow logRows[] = {
    {"a_command", LogRow::FtpMessage, "RETR nl1.zip", 0, "FTP: RETR nl1.zip"},
    {"a_reply", LogRow::FtpMessage, "226 Transfer complete.", 1, "FTP: 226 Transfer complete."},
    {"a_reply_error", LogRow::FtpMessage, "550 No such file.", 2, "[ERROR] FTP: 550 No such file."},
    {"a_550_that_is_no_error_reply", LogRow::FtpMessage, "550 No such file.", 1, ""},
    {"a_listing_line", LogRow::ListItem, "-rw-r--r-- 1 a b 3 Jun 01 2023 x", 0,
     "FTP: -rw-r--r-- 1 a b 3 Jun 01 2023 x"},
    {"a_zip_message", LogRow::ZipMessage, "Skipping", 0, "ZIP: Skipping"},
    {"a_zip_error", LogRow::ZipError, "ignored", 519,
     "[ERROR] ZIP: het opgegeven bestand is geen zip-file"},
    {"a_zip_error_with_blanks", LogRow::ZipError, "", 512,
     "[ERROR] ZIP: de opgegeven grootte voor de splits van deze zipfile is   te klein"},
    {"a_zip_result_without_text", LogRow::ZipError, "", 0, ""},
};

class Logged : public ProgressDisplay, public testing::WithParamInterface<LogRow>
{
};

TEST_P(Logged, AreTheLinesOfTheirKind)
{
    const LogRow &row = GetParam();
    switch (row.event) {
    case LogRow::FtpMessage:
        progress.oFtp_Message(row.text, row.number);
        break;
    case LogRow::ListItem:
        progress.oFtp_DebugDirectoryListItem(row.text);
        break;
    case LogRow::ZipMessage:
        progress.oZip_sMsg(row.text);
        break;
    case LogRow::ZipError:
        progress.oZip_Error(clsZip::ActionUnzip, row.text, row.number);
        break;
    }
    // The whole log is compared, so a second line or a heading beside the expected one would fail
    // as well.
    EXPECT_EQ(run.logLines(), QString(row.line).isEmpty() ? QStringList() : QStringList{row.line});
}

INSTANTIATE_TEST_SUITE_P(Rows, Logged, testing::ValuesIn(logRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProgressDisplay, ZipProgressNamesThePhaseTheArchiveAndMovesTheBar)
{
    // The entry and the archive are shown without their folders, whether these are written with
    // slashes or with backslashes.
    progress.oZip_Progress("Out/log/abc.zip", "Out\\data\\r1.txt", 40, 100, clsZip::ActionZip);
    EXPECT_EQ(view.status, "Inpakken r1.txt");
    EXPECT_EQ(view.fileName, "abc.zip");
    EXPECT_EQ(view.VisibleSegments(), 40);
    // The bar takes the third argument as it is: 75 with a fourth argument of 10 still shows 75
    // segments.
    progress.oZip_Progress("In/Corvell/nl.zip", "nl1.inf", 75, 10, clsZip::ActionUnzip);
    EXPECT_EQ(view.status, "Uitpakken bestanden");
    EXPECT_EQ(view.fileName, "nl.zip");
    EXPECT_EQ(view.VisibleSegments(), 75);
    // Testing an archive shows the same status as unpacking it.
    progress.oZip_Progress("In/x.zip", "", 10, 10, clsZip::ActionTest);
    EXPECT_EQ(view.status, "Uitpakken bestanden");
    EXPECT_EQ(view.fileName, "x.zip");
}
