/*
 * Checks the date-time helpers, which hold a moment as a double: whole days counted from
 * 1899-12-30, with the time of day as the fraction. The tests build their moments with at() and
 * compare either plain integers or the text that text() makes, so the rounding and stepping checks
 * lean on FormatDateTime as well. Parameterised tests take their rows from a constant table beside
 * the test body. The file-time and system-format tests first fix the time zone through a scoped
 * object, which has to live until the last check.
 */
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "tests/core/CalendarMoment.h"
#include "tests/core/ScopedZone.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Spelling the moment as text makes a failed check print a readable date instead of a day count,
// and limits the comparison to milliseconds and larger parts.
std::string text(double t)
{
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", t).toStdString();
}

} // namespace

TEST(JulianDays, KnownDayBothWaysAndSundaysLeaveSix)
{
    EXPECT_EQ(DateToJulianDay(2000010100), 2451545);
    // The hour digits play no part in the day number: hour 17 gives the same day as hour 00, and
    // the way back therefore ends in 00.
    EXPECT_EQ(DateToJulianDay(2000010117), 2451545);
    EXPECT_EQ(JulianDayToDate(2451545), 2000010100);
    // The remainder fixes the weekday: 2451545 is Saturday 1 January 2000 and leaves 5, so a
    // Sunday leaves 6.
    for (int sunday : {2008033000, 2008102600, 1996010700, 2024033100})
        EXPECT_EQ(DateToJulianDay(sunday) % 7, 6) << sunday;
}

TEST(JulianDays, EveryDayFrom1900To2100RoundTrips)
{
    double t = at(1900, 1, 1);
    const double end = at(2100, 12, 31);
    // Walks some 73,000 days, leap days and the non-leap years 1900 and 2100 included. The ASSERT
    // checks stop at the first bad day instead of reporting each later one.
    for (; t <= end; t = AddDays(t, 1)) {
        // An int is wide enough in this range, as the largest value is 2100123100, below 2^31.
        const int ymdh = DateTimeToYmdh(t);
        ASSERT_EQ(JulianDayToDate(DateToJulianDay(ymdh)), ymdh);
        // Neighbouring dates must differ by exactly one, which a round trip alone would not show
        // if a day number were skipped.
        ASSERT_EQ(DateToJulianDay(ymdh) + 1, DateToJulianDay(DateTimeToYmdh(AddDays(t, 1))));
    }
}

struct YmdhCase
{
    const char *name;
    double t;
    // Needs 64 bits, because the table runs up to 9999123123.
    std::int64_t ymdh;
};

class YmdhCases : public testing::TestWithParam<YmdhCase>
{
};

// The decimal yyyymmddhh passes 2^31 in the year 2148.
TEST_P(YmdhCases, HoldsEveryYearOfTheDateType)
{
    const YmdhCase &c = GetParam();
    EXPECT_EQ(DateTimeToYmdh(c.t), c.ymdh);
    // Dividing and multiplying by 100 clears the hour, for example 2026121714 becomes 2026121700,
    // since a day number cannot give the hour back.
    EXPECT_EQ(JulianDayToDate(DateToJulianDay(c.ymdh)), c.ymdh / 100 * 100);
    // Both sides count days from 1 January 2000. The floor matters before day zero: 05:00 on 1
    // January of year 1 is -693593 + 5/24, which floor takes to -693593 while a bare cast would
    // give -693592.
    EXPECT_EQ(DateToJulianDay(c.ymdh) - DateToJulianDay(2000010100),
              std::int64_t(std::floor(c.t)) - std::int64_t(at(2000, 1, 1)));
}

// The rows sit on edges: the last and first hours of a year, the hour 01 on the days the European
// clocks change, and both sides of 2^31 = 2147483648, with 2147123123 just below it and 2148010100
// above.
const YmdhCase ymdhCases[] = {
    {"year_one", at(1, 1, 1, 5), 1010105},
    {"today", at(2026, 12, 17, 14, 59), 2026121714},
    {"year_turn", at(2026, 12, 31, 23, 59), 2026123123},
    {"after_year_turn", at(2027, 1, 1, 0, 1), 2027010100},
    {"summer_starts_2026", at(2026, 3, 29, 1), 2026032901},
    {"winter_starts_2026", at(2026, 10, 25, 1), 2026102501},
    {"last_hour_below_2_31", at(2147, 12, 31, 23), 2147123123},
    {"first_hour_of_2148", at(2148, 1, 1, 0), 2148010100},
    {"summer_2148", at(2148, 7, 1, 12), 2148070112},
    {"last_hour_of_9999", at(9999, 12, 31, 23, 59), 9999123123},
};
// The names become part of the test names, so googletest needs them to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Dates, YmdhCases, testing::ValuesIn(ymdhCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct EncodeCase
{
    const char *name;
    int y, mo, d, h, mi, s, ms;
    bool valid;
};

class EncodeCases : public testing::TestWithParam<EncodeCase>
{
};

TEST_P(EncodeCases, ImpossibleDatesAndTimesGiveNothing)
{
    const EncodeCase &c = GetParam();
    // The result is an optional that is empty when a field is out of range. Nothing is carried
    // over, so minute 60 does not turn into the next hour.
    const auto t = EncodeDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
    ASSERT_EQ(t.has_value(), c.valid);
    // The ASSERT has already matched the outcome to the table, and a refused date has no parts
    // left to compare.
    if (!t)
        return;
    const DateTimeParts p = DecodeDateTime(*t);
    EXPECT_EQ(p.year, c.y);
    EXPECT_EQ(p.month, c.mo);
    EXPECT_EQ(p.day, c.d);
    EXPECT_EQ(p.hour, c.h);
    EXPECT_EQ(p.minute, c.mi);
    EXPECT_EQ(p.second, c.s);
    EXPECT_EQ(p.millisecond, c.ms);
}

// The first row puts 23:59:59.999 on a leap day, where a slight rounding up would decode as 1
// March. 1900 has no 29 February because a century year is a leap year only when 400 divides it.
const EncodeCase encodeCases[] = {
    {"leap_day", 2008, 2, 29, 23, 59, 59, 999, true},
    {"zero_day", 1899, 12, 30, 0, 0, 0, 0, true},
    {"no_leap_day", 2007, 2, 29, 0, 0, 0, 0, false},
    {"century_no_leap", 1900, 2, 29, 0, 0, 0, 0, false},
    {"february_30", 2008, 2, 30, 0, 0, 0, 0, false},
    {"month_13", 2008, 13, 1, 0, 0, 0, 0, false},
    {"month_0", 2008, 0, 1, 0, 0, 0, 0, false},
    {"hour_24", 2008, 1, 1, 24, 0, 0, 0, false},
    {"minute_60", 2008, 1, 1, 0, 60, 0, 0, false},
    {"negative_second", 2008, 1, 1, 0, 0, -1, 0, false},
    {"year_0", 0, 1, 1, 0, 0, 0, 0, false},
};
INSTANTIATE_TEST_SUITE_P(Dates, EncodeCases, testing::ValuesIn(encodeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DecodeDateTime, ValuesThatAreNoDateDecodeAsDayZero)
{
    // The last two values lie one day outside the range on either side: 2958465 is 9999-12-31 and
    // -693593 is 0001-01-01. NaN compares false with any bound, so it needs a row of its own.
    for (double bad : {std::nan(""), 1e300, -1e300, 2958466.0, -693594.0}) {
        EXPECT_FALSE(IsValidDateTime(bad)) << bad;
        EXPECT_EQ(text(bad), "1899-12-30 00:00:00.000") << bad;
    }
    // The end of the range includes the whole last day, down to its last millisecond.
    EXPECT_TRUE(IsValidDateTime(at(9999, 12, 31, 23, 59, 59, 999)));
    EXPECT_TRUE(IsValidDateTime(at(1, 1, 1)));
}

TEST(Rounding, StepsBackToTheStep)
{
    // The minute goes down to a multiple of the step and the smaller parts are dropped: 37 with
    // step 15 gives 30. A step of 60 leaves the whole hour, and a time already on the step stays
    // put.
    EXPECT_EQ(text(*TruncToMinuteStep(at(2008, 3, 3, 10, 37, 42, 500), 15)),
              "2008-03-03 10:30:00.000");
    EXPECT_EQ(text(*TruncToMinuteStep(at(2008, 3, 3, 10, 7, 40), 5)), "2008-03-03 10:05:00.000");
    EXPECT_EQ(text(*TruncToMinuteStep(at(2008, 3, 3, 10, 7, 40), 60)), "2008-03-03 10:00:00.000");
    EXPECT_EQ(text(*TruncToMinuteStep(at(2008, 3, 3, 10, 45), 15)), "2008-03-03 10:45:00.000");
    EXPECT_EQ(text(*TruncToHourStep(at(2008, 3, 3, 5, 10), 6)), "2008-03-03 00:00:00.000");
    EXPECT_EQ(text(*TruncToHourStep(at(2008, 3, 3, 23, 59, 59), 6)), "2008-03-03 18:00:00.000");
    // Gives the last time the clock showed that hour. At 05:10 on 1 March it has not yet been
    // 07:00, so the answer is the day before, 29 February in 2008; one second past 07:00 gives the
    // same day.
    EXPECT_EQ(text(*LatestHourOf(at(2008, 3, 1, 5, 10), 7)), "2008-02-29 07:00:00.000");
    EXPECT_EQ(text(*LatestHourOf(at(2008, 3, 1, 7, 0, 1), 7)), "2008-03-01 07:00:00.000");
}

TEST(Rounding, RefusesStepsThatWouldNeverEnd)
{
    const double t = at(2008, 3, 3, 10, 37);
    EXPECT_FALSE(TruncToMinuteStep(t, 0));
    EXPECT_FALSE(TruncToMinuteStep(t, -15));
    EXPECT_FALSE(TruncToHourStep(t, 0));
    // The hour must lie in 0 to 23, so 24 is refused and not read as midnight.
    EXPECT_FALSE(LatestHourOf(t, 24));
    EXPECT_FALSE(LatestHourOf(t, -1));
    QStringList names;
    // A step of zero is reported by the return value, and the list stays empty.
    EXPECT_FALSE(MakeTimeStampNames(t, &names, 0, 3, true, true, true));
    EXPECT_TRUE(names.isEmpty());
}

TEST(Comparisons, ByDateThenTimeDownToTheAskedPart)
{
    const double a = at(2008, 3, 3, 10, 37, 10, 100);
    EXPECT_EQ(CompareDateTime(a, a), 0);
    EXPECT_EQ(CompareDateTime(a, AddMilliseconds(a, 1)), -1);
    EXPECT_EQ(CompareDateTime(at(2008, 3, 4), a), 1);
    const double laterSecond = at(2008, 3, 3, 10, 37, 50, 0);
    // The two flags let the seconds and then the milliseconds count. Without them 10:37:10.100 and
    // 10:37:50 are equal; with seconds the first is earlier.
    EXPECT_EQ(CompareDateTimeParts(a, laterSecond, false, false), 0);
    EXPECT_EQ(CompareDateTimeParts(a, laterSecond, true, false), -1);
    const double laterMs = at(2008, 3, 3, 10, 37, 10, 900);
    EXPECT_EQ(CompareDateTimeParts(laterMs, a, true, false), 0);
    EXPECT_EQ(CompareDateTimeParts(laterMs, a, true, true), 1);
}

TEST(TimeStampNames, MinutesAndHoursWithoutDrift)
{
    QStringList names;
    ASSERT_TRUE(MakeTimeStampNames(at(2008, 3, 3, 10, 37, 20), &names, 15, 3, true, true, true));
    // The start is cut to the step first, 10:37:20 to 10:30, and the names then run backwards.
    // Each holds day, hour and minute, so 031030 is day 3 at 10:30.
    EXPECT_EQ(names, QStringList({"031030", "031015", "031000"}));

    names.clear();
    // Here the step counts hours, and the names hold only day and hour.
    ASSERT_TRUE(MakeTimeStampNames(at(2008, 3, 3, 12), &names, 24, 3, false, false, false));
    EXPECT_EQ(names, QStringList({"0312", "0212", "0112"}));

    // A day and more of five-minute steps ends exactly on the minute it should.
    names.clear();
    // One day has 288 five-minute steps, so index 288 is midnight one day back and the last of the
    // 577 names is midnight two days back.
    ASSERT_TRUE(MakeTimeStampNames(at(2008, 1, 10), &names, 5, 2 * 288 + 1, true, false, true));
    EXPECT_EQ(names[288], "090000");
    EXPECT_EQ(names.last(), "080000");
}

TEST(FileTimes, LocalTimeOfTheMomentAndComparisonToTheMinute)
{
    ScopedZone zone("Europe/Amsterdam");
    // 2008-07-15 12:00:00 UTC as a Windows file time.
    const std::uint64_t summer = 128605968000000000ULL;
    EXPECT_EQ(text(FileTimeToLocalDateTime(summer)), "2008-07-15 14:00:00.000");
    EXPECT_EQ(DateTimeToFileTime(at(2008, 7, 15, 14)), summer);
    // From 15 July back to 15 January 2008 is 182 days, 29 February included. The same UTC noon
    // then reads 13:00, as winter time is one hour ahead of UTC.
    const std::uint64_t winter = summer - 182ULL * 24 * 3600 * 10'000'000;
    EXPECT_EQ(text(FileTimeToLocalDateTime(winter)), "2008-01-15 13:00:00.000");

    const std::uint64_t second = 10'000'000;
    // Both moments fall in the minute 14:00, at 5 and 45 seconds, so they count as equal.
    EXPECT_EQ(CompareFileTimes(summer + 5 * second, summer + 45 * second), 0);
    EXPECT_EQ(CompareFileTimes(summer, summer + 40 * 60 * second), -1);
    EXPECT_EQ(CompareFileTimes(summer + 40 * 60 * second, summer), 1);
}

struct TimeTextCase
{
    const char *name;
    const char *text;
    bool ok;
    const char *shown;
};

class TimeTextCases : public testing::TestWithParam<TimeTextCase>
{
};

TEST_P(TimeTextCases, ReadsHoursAndMinutes)
{
    const TimeTextCase &c = GetParam();
    // Zero is the expected outcome for text without a colon, which reports success but leaves both
    // numbers as they were.
    int hours = 0;
    int minutes = 0;
    EXPECT_EQ(ParseTimeText(QString::fromLatin1(c.text), &hours, &minutes), c.ok);
    // Also checked after a failed parse: a part that is out of range shows as two spaces while the
    // good part survives, so 12:60 gives "12" and two blanks.
    EXPECT_EQ(TimeTextFromParts(hours, minutes), QString::fromLatin1(c.shown));
}

const TimeTextCase timeTextCases[] = {
    {"short_minutes", "12:5", true, "1205"},      {"short_hours", " 7:05", true, "0705"},
    {"hour_24", "24:00", false, "  00"},          {"minute_60", "12:60", false, "12  "},
    {"both_bad", "99:99", false, "    "},         {"empty_parts", " : ", true, "0000"},
    {"no_colon_untouched", "1205", true, "0000"}, {"negative", "-1:30", false, "  30"},
};
INSTANTIATE_TEST_SUITE_P(Texts, TimeTextCases, testing::ValuesIn(timeTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FormatCase
{
    const char *name;
    const char *pattern;
    const char *shown;
};

class FormatCases : public testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatCases, ClassLibraryPatternsWithDutchNames)
{
    const double t = at(2008, 3, 30, 9, 5, 7, 42); // a Sunday
    EXPECT_EQ(FormatDateTime(QString::fromUtf8(GetParam().pattern), t),
              QString::fromUtf8(GetParam().shown));
}

// Minutes are nn, since mm means the month. A single h or d drops the leading zero, text in single
// or double quotes is copied as it stands, and upper-case letters work like lower-case ones.
const FormatCase formatCases[] = {
    {"list_entry", "dddd d mmm yyyy hh:nn", "zondag 30 mrt 2008 09:05"},
    {"status_bar", "ddd d mmm h:nn", "zo 30 mrt 9:05"},
    {"log_stamp", "hh:nn:ss ", "09:05:07 "},
    {"file_name", "yyyymmddhhnn", "200803300905"},
    {"mask_edit", "ddmmyyyyhhnn", "300320080905"},
    {"axis_with_break", "hh:nn'\r'dd/mm", "09:05\r30/03"},
    {"caption_long_month", " (dddd d mmmm yyyy)", " (zondag 30 maart 2008)"},
    {"picture_caption", "hh:nn dddd d mmm yyyy", "09:05 zondag 30 mrt 2008"},
    {"upper_case_tokens", "DD-MM-YY HH", "30-03-08 09"},
    {"milliseconds", "ss.zzz", "07.042"},
    {"quoted_letters", "\"dag\" d", "dag 30"},
};
INSTANTIATE_TEST_SUITE_P(Patterns, FormatCases, testing::ValuesIn(formatCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FormatDateTime, MonthAndDayNamesCarryNoPoint)
{
    EXPECT_EQ(FormatDateTime("ddd d mmm", at(2008, 10, 1)), "wo 1 okt");
    EXPECT_EQ(FormatDateTime("dddd d mmmm", at(2008, 5, 3)), "zaterdag 3 mei");
    EXPECT_EQ(FormatDateTime("ddd mmm", at(2008, 12, 30)), "di dec");
}

struct StepCase
{
    const char *name;
    int mode;
    int caret;
    int minuteStep;
    bool up;
    const char *result;
};

class StepCases : public testing::TestWithParam<StepCase>
{
};

TEST_P(StepCases, ThePartUnderTheCaretSteps)
{
    const StepCase &c = GetParam();
    const double t = at(2008, 3, 3, 10, 37);
    EXPECT_EQ(text(StepMaskEditDateTime(t, c.up, c.minuteStep, c.caret, c.mode)), c.result);
}

// The caret picks the part and the mode decides which part lies where: caret 4 is the minutes in
// mode 2 but the month in mode 3. A month is 31 days and a year 365, so one year down from
// 2008-03-03 lands on 2007-03-04, past the leap day. Modes 1 and 2 bring the minutes onto the
// step, 10:37 to 10:30 for step 15; modes 3 and 4 keep 10:37.
const StepCase stepCases[] = {
    {"day", 1, 0, 15, true, "2008-03-04 10:30:00.000"},
    {"month_31_days", 1, 5, 15, true, "2008-04-03 10:30:00.000"},
    {"year_365_days", 1, 8, 15, false, "2007-03-04 10:30:00.000"},
    {"hour", 1, 11, 15, true, "2008-03-03 11:30:00.000"},
    {"minute_step", 1, 14, 15, true, "2008-03-03 10:45:00.000"},
    {"minute_step_down", 1, 15, 15, false, "2008-03-03 10:15:00.000"},
    {"minute_step_of_an_hour", 1, 14, 60, true, "2008-03-03 11:00:00.000"},
    {"time_only_hour", 2, 1, 15, true, "2008-03-03 11:30:00.000"},
    {"time_only_minutes", 2, 4, 5, true, "2008-03-03 10:40:00.000"},
    {"date_only_month_not_rounded", 3, 4, 15, true, "2008-04-03 10:37:00.000"},
    {"hours_first_hour", 4, 3, 15, true, "2008-03-03 11:37:00.000"},
    {"hours_first_day", 4, 6, 15, false, "2008-03-02 10:37:00.000"},
};
INSTANTIATE_TEST_SUITE_P(Carets, StepCases, testing::ValuesIn(stepCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StepMaskEditDate, StepsThatLeaveTheRangeAreNotMade)
{
    const double low = at(1996, 1, 1);
    const double high = at(2025, 12, 31);
    EXPECT_EQ(text(StepMaskEditDate(at(2025, 12, 30), true, low, high, 1)),
              "2025-12-31 00:00:00.000");
    EXPECT_EQ(text(StepMaskEditDate(at(2025, 12, 31), true, low, high, 1)),
              "2025-12-31 00:00:00.000");
    // A month down would be 31 days back, 1995-12-20, which is below the lower bound. The date
    // then stays as it was and is not moved to the bound, while a step that lands on a bound is
    // accepted.
    EXPECT_EQ(text(StepMaskEditDate(at(1996, 1, 20), false, low, high, 4)),
              "1996-01-20 00:00:00.000");
    EXPECT_EQ(text(StepMaskEditDate(at(2000, 1, 20), false, low, high, 8)),
              "1999-01-20 00:00:00.000");
}

namespace {

struct SystemTimeRow
{
    const char *name;
    QLocale::Language language;
    QLocale::Country country;
    double t;
    const char *longTime;
    const char *dateTime;
};

// The zone abbreviation follows the date of the row, CET in winter and CEST in summer, also for a
// year as far off as 2099.
const SystemTimeRow systemTimeRows[] = {
    {"dutch_winter", QLocale::Dutch, QLocale::Netherlands, at(2024, 3, 10, 12), "12:00:00 CET",
     "10-03-2024 12:00:00 CET"},
    {"dutch_summer", QLocale::Dutch, QLocale::Netherlands, at(2024, 7, 1, 8, 5, 9), "08:05:09 CEST",
     "01-07-2024 08:05:09 CEST"},
    {"dutch_years_turn", QLocale::Dutch, QLocale::Netherlands, at(2026, 12, 31, 23, 59, 59),
     "23:59:59 CET", "31-12-2026 23:59:59 CET"},
    {"english_far_ahead", QLocale::English, QLocale::UnitedStates, at(2099, 3, 9, 22, 0, 1),
     "10:00:01 PM CET", "3/9/99 10:00:01 PM CET"},
};

class SystemTimeTexts : public testing::TestWithParam<SystemTimeRow>
{
};

} // namespace

// A local date-time in the system's long time and short date formats, not a fixed pattern.
TEST_P(SystemTimeTexts, FollowTheSystemsFormats)
{
    const SystemTimeRow &row = GetParam();
    // Zone and locale are named objects because an unnamed one would be destroyed at the end of
    // its own statement, before the texts are made.
    const ScopedZone zone("Europe/Amsterdam");
    const testsupport::ScopedLocale locale(QLocale(row.language, row.country));
    EXPECT_EQ(LongTimeText(row.t).toStdString(), row.longTime);
    EXPECT_EQ(DateTimeText(row.t).toStdString(), row.dateTime);
}

INSTANTIATE_TEST_SUITE_P(Texts, SystemTimeTexts, testing::ValuesIn(systemTimeRows),
                         [](const auto &info) { return std::string(info.param.name); });
