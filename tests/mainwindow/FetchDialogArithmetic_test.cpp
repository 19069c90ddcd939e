/*
 * Checks the date arithmetic of the fetch dialog: radar periods and their image counts, the fetch
 * interval as a time of day, and the stepping of an observation period. Moments are doubles
 * counted in days, so results are compared as formatted text or whole numbers, which small
 * rounding differences do not upset.
 */
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "mainwindow/FetchDialogArithmetic.h"
#include "tests/mainwindow/December2026.h"

#include <gtest/gtest.h>

namespace {

// In this format "nn" is the minutes, as "mm" is the month.
QString text(double t)
{
    return FormatDateTime(QStringLiteral("yyyymmddhhnn"), t);
}

struct CountCase
{
    const char *name;
    double begin;
    double end;
    int interval;
    int count;
};

class ImageCount : public testing::TestWithParam<CountCase>
{
};

} // namespace

TEST_P(ImageCount, CountsBothEndsInWholeMinutes)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(RadarImageCount(c.begin, c.end, c.interval), c.count);
}

// A part of an interval counts as a whole one, and the begin adds one image: 50 minutes at 15 is 4
// steps, so 5 images. A begin after the end still gives 1.
INSTANTIATE_TEST_SUITE_P(
    FetchArithmetic, ImageCount,
    testing::Values(CountCase{"an_hour_at_15", at(15, 9, 30), at(15, 10, 30), 15, 5},
                    CountCase{"fifty_minutes_at_15", at(15, 9, 40), at(15, 10, 30), 15, 5},
                    CountCase{"begin_equals_end", at(15, 10, 30), at(15, 10, 30), 15, 1},
                    CountCase{"begin_after_end", at(15, 10, 45), at(15, 10, 30), 15, 1},
                    CountCase{"a_day_at_5", at(14, 10, 30), at(15, 10, 30), 5, 289},
                    CountCase{"seconds_after_the_begin", at(15, 10, 0, 30), at(15, 10, 15), 15, 2}),
    [](const testing::TestParamInfo<CountCase> &info) { return std::string(info.param.name); });

TEST(FetchArithmetic, RadarPeriodEndsOnTheIntervalAndBeginsCountImagesBack)
{
    const double now = at(15, 10, 37, 25);
    EXPECT_EQ(text(RadarPeriodEnd(now, 15)), "202612151030");
    EXPECT_EQ(text(RadarPeriodEnd(now, 5)), "202612151035");
    EXPECT_EQ(text(RadarPeriodEnd(now, 60)), "202612151000");
    const double end = RadarPeriodEnd(now, 15);
    EXPECT_EQ(text(RadarPeriodBegin(end, 1, 15)), "202612151030");
    // Five images span four intervals, so the begin lies 60 minutes back; RadarImageCount turns
    // 09:30 to 10:30 into 5 again.
    EXPECT_EQ(text(RadarPeriodBegin(end, 5, 15)), "202612150930");
    // A stored count of 0 or less is one image: the begin is the end.
    EXPECT_EQ(text(RadarPeriodBegin(end, 0, 15)), "202612151030");
    EXPECT_EQ(text(RadarPeriodBegin(end, -2, 15)), "202612151030");

    // Steps of 5 minutes summed as day fractions must not gain an image.
    double summed = at(15, 10, 0);
    for (int i = 0; i < 12; ++i)
        summed += 5.0 / 1440.0;
    // 60 / 5 + 1 is 13; a rounding excess taken for a part interval would make it 14.
    EXPECT_EQ(RadarImageCount(at(15, 10, 0), summed, 5), 13);
}

TEST(FetchArithmetic, FetchIntervalIsATimeOfDayWithMidnightForOnceADay)
{
    const double today = at(15, 10, 37);
    EXPECT_EQ(text(FetchEveryTime(today, 90)), "202612150130");
    EXPECT_EQ(text(FetchEveryTime(today, 1440)), "202612150000");
    EXPECT_EQ(text(FetchEveryTime(today, 15)), "202612150015");
    EXPECT_EQ(FetchEveryMinutes(FetchEveryTime(today, 90)), 90);
    // Midnight reads back as 1440, not 0, and the date plays no part.
    EXPECT_EQ(FetchEveryMinutes(at(15, 0, 0)), 1440);
    EXPECT_EQ(FetchEveryMinutes(at(16, 23, 59)), 1439);
}

TEST(FetchArithmetic, ObservationPeriodKeepsItsLengthBelow31Days)
{
    const auto day = [](const ObservationPeriod &p) {
        return FormatDateTime(QStringLiteral("yyyymmdd"), p.begin) + "-" +
               FormatDateTime(QStringLiteral("yyyymmdd"), p.end);
    };
    // Each step starts from the previous result, so their order matters. The flags choose the
    // begin or the end, forward or back, and 31 days or one. The other date follows when the
    // chosen one's step leaves fewer than 31 days: 2 to 11 December is 9, so the end moves to the
    // 12th.
    ObservationPeriod p{at(1, 0, 0), at(11, 0, 0)};
    p = StepObservationPeriod(p, true, true, false);
    EXPECT_EQ(day(p), "20261202-20261212");
    p = StepObservationPeriod(p, false, false, false);
    EXPECT_EQ(day(p), "20261201-20261211");
    p = StepObservationPeriod(p, true, false, true);
    EXPECT_EQ(day(p), "20261031-20261211"); // 41 days: the begin moves alone
    p = StepObservationPeriod(p, true, true, false);
    EXPECT_EQ(day(p), "20261101-20261211");
    p = StepObservationPeriod(p, false, false, false);
    EXPECT_EQ(day(p), "20261101-20261210");
    // A month forward leaves 8 days, so the end takes the step as well.
    p = StepObservationPeriod(p, true, true, true);
    EXPECT_EQ(day(p), "20261202-20270110");
    p = StepObservationPeriod(p, false, true, false);
    EXPECT_EQ(day(p), "20261202-20270111");
}
