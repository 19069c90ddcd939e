/*
 * Converts day-count doubles to and from calendar dates, Julian day numbers, yyyymmddhh numbers,
 * file times and edit texts, and rounds, steps and compares them. Most operations turn the double
 * into whole milliseconds with ToMilliseconds, do integer arithmetic there and return through
 * FromMilliseconds. The calendar itself rests on julianDay and julianToDate, with a fixed offset
 * between Julian days and day counts. Functions that can refuse their arguments return an empty
 * optional or false, while the stepping functions hand back the unchanged value. No state is kept
 * between calls; only the file time conversions depend on the system's time zone.
 */
#include "core/DateTimeHelpers.h"

#include "core/FormatDateTime.h"
#include "core/Standard.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

constexpr int kJulianDayOfZero = 2415019; // 1899-12-30
constexpr std::int64_t kUnixEpochDays = 25569;
constexpr std::uint64_t kFileTimeOfUnixEpoch = 116'444'736'000'000'000ULL;

// C++ division truncates toward zero, which would put moments before 1899-12-30 in the wrong day,
// hour or minute. Here -1 ms divided by a day gives -1, not 0. Callers pass a positive b.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must already be in 1..12, as it indexes the table; EncodeDate tests it before calling.
int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

std::int64_t julianDay(std::int64_t y, std::int64_t m, std::int64_t d)
{
    // -1 for January and February, otherwise 0, so that both count with the year before and the
    // leap day falls at the year's end. This relies on truncating division: -11 / 12 for March
    // must give 0, so floorDiv would be wrong here.
    const std::int64_t a = (m - 14) / 12;
    return (1461 * (y + 4800 + a)) / 4 + (367 * (m - 2 - 12 * a)) / 12 -
           (3 * ((y + 4900 + a) / 100)) / 4 + d - 32075;
}

// The inverse of julianDay: n counts centuries, i years within the century and j months from
// March. 2415019 gives n = 67, i = 99, j = 10 and so 1899-12-30.
void julianToDate(std::int64_t jd, int *year, int *month, int *day)
{
    std::int64_t l = jd + 68569;
    const std::int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const std::int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const std::int64_t j = 80 * l / 2447;
    *day = static_cast<int>(l - 2447 * j / 80);
    // 1 for January and February (j of 11 or 12), which moves them into the next calendar year.
    l = j / 11;
    *month = static_cast<int>(j + 2 - 12 * l);
    *year = static_cast<int>(100 * (n - 49) + i + l);
}

std::int64_t minuteOfHour(std::int64_t ms)
{
    // The remainder is negative before 1899-12-30, so it is shifted into 0..59: minute -1 becomes
    // 59.
    return (floorDiv(ms, kMillisecondsPerMinute) % 60 + 60) % 60;
}

std::int64_t wholeMinutes(std::int64_t ms)
{
    return floorDiv(ms, kMillisecondsPerMinute) * kMillisecondsPerMinute;
}

std::int64_t wholeHours(std::int64_t ms)
{
    return floorDiv(ms, kMillisecondsPerHour) * kMillisecondsPerHour;
}

int hourOfDay(std::int64_t ms)
{
    // Taking off the floored day first leaves 0 up to just under a day, so the result is 0..23 for
    // negative ms too.
    return static_cast<int>(floorDiv(ms - floorDiv(ms, kMillisecondsPerDay) * kMillisecondsPerDay,
                                     kMillisecondsPerHour));
}

int sign(std::int64_t v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

std::int64_t unixMilliseconds(std::uint64_t fileTime)
{
    // Both sides become signed before the subtraction; unsigned, a moment before 1970 would wrap
    // to a huge number. 10'000 intervals of 100 ns make one millisecond.
    return (static_cast<std::int64_t>(fileTime) - static_cast<std::int64_t>(kFileTimeOfUnixEpoch)) /
           10'000;
}

} // namespace

std::optional<double> EncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(year, month))
        return std::nullopt;
    // 1900-01-01 is Julian day 2415021 and so becomes 2.0.
    return static_cast<double>(julianDay(year, month, day) - kJulianDayOfZero);
}

std::optional<double> EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond)
{
    const auto date = EncodeDate(year, month, day);
    if (!date || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        return std::nullopt;
    const std::int64_t ms = static_cast<std::int64_t>(*date) * kMillisecondsPerDay +
                            hour * kMillisecondsPerHour + minute * kMillisecondsPerMinute +
                            second * 1000 + millisecond;
    return FromMilliseconds(ms);
}

bool IsValidDateTime(double t)
{
    // The bounds are 0001-01-01 and 10000-01-01, the upper one excluded so that every time of day
    // on 9999-12-31 still passes.
    return std::isfinite(t) && t >= -693593.0 && t < 2958466.0;
}

DateTimeParts DecodeDateTime(double t)
{
    const std::int64_t ms = IsValidDateTime(t) ? ToMilliseconds(t) : 0;
    // Flooring keeps the time of day counting forward before day zero: -0.25 is day -1 with 18
    // hours left, 1899-12-29 18:00.
    const std::int64_t days = floorDiv(ms, kMillisecondsPerDay);
    std::int64_t rest = ms - days * kMillisecondsPerDay;
    DateTimeParts parts;
    julianToDate(days + kJulianDayOfZero, &parts.year, &parts.month, &parts.day);
    // Day 0 gives 2415020 % 7 = 6, a Saturday.
    parts.dayOfWeek = static_cast<int>(((days + kJulianDayOfZero + 1) % 7 + 7) % 7);
    parts.hour = static_cast<int>(rest / kMillisecondsPerHour);
    rest %= kMillisecondsPerHour;
    parts.minute = static_cast<int>(rest / kMillisecondsPerMinute);
    rest %= kMillisecondsPerMinute;
    parts.second = static_cast<int>(rest / 1000);
    parts.millisecond = static_cast<int>(rest % 1000);
    return parts;
}

std::int64_t ToMilliseconds(double t)
{
    if (!std::isfinite(t))
        return 0;
    // The clamp keeps the product near 8.64e16 at most, well inside 64 bits; llround has no
    // defined result for a value that does not fit. Rounding, not truncating, recovers the
    // millisecond a double holds only approximately.
    return std::llround(std::clamp(t, -1e9, 1e9) * static_cast<double>(kMillisecondsPerDay));
}

double FromMilliseconds(std::int64_t ms)
{
    // Days and rest are converted separately because each fits a double exactly, which a large
    // millisecond count may not.
    const std::int64_t days = floorDiv(ms, kMillisecondsPerDay);
    return static_cast<double>(days) +
           static_cast<double>(ms - days * kMillisecondsPerDay) / kMillisecondsPerDay;
}

double AddMilliseconds(double t, std::int64_t ms)
{
    return FromMilliseconds(ToMilliseconds(t) + ms);
}

int DateToJulianDay(std::int64_t yyyymmddhh)
{
    // Drops the hour digits; 1900010100 becomes 19000101 and then 1900, 1, 1. Unlike EncodeDate,
    // nothing is checked here.
    const std::int64_t date = yyyymmddhh / 100;
    return static_cast<int>(julianDay(date / 10000, date / 100 % 100, date % 100));
}

std::int64_t JulianDayToDate(int jd)
{
    int y, m, d;
    julianToDate(jd, &y, &m, &d);
    return std::int64_t{y} * 1000000 + m * 10000 + d * 100;
}

std::int64_t DateTimeToYmdh(double t)
{
    // Minutes are cut off, not rounded, and a refused value gives 1899123000.
    const DateTimeParts p = DecodeDateTime(t);
    return std::int64_t{p.year} * 1000000 + p.month * 10000 + p.day * 100 + p.hour;
}

std::optional<double> TruncToMinuteStep(double t, int minuteStep)
{
    if (minuteStep <= 0)
        return std::nullopt;
    const std::int64_t ms = wholeMinutes(ToMilliseconds(t));
    // Steps count from the start of the hour: 07:50 with step 15 goes back 50 % 15 = 5 minutes to
    // 07:45. A step of 60 or more gives the whole hour.
    return FromMilliseconds(ms - (minuteOfHour(ms) % minuteStep) * kMillisecondsPerMinute);
}

std::optional<double> TruncToHourStep(double t, int hourStep)
{
    if (hourStep <= 0)
        return std::nullopt;
    const std::int64_t ms = wholeHours(ToMilliseconds(t));
    // Steps count from midnight: 17:40 with step 6 goes back 17 % 6 = 5 hours from 17:00 to 12:00.
    return FromMilliseconds(ms - (hourOfDay(ms) % hourStep) * kMillisecondsPerHour);
}

std::optional<double> LatestHourOf(double t, int hour)
{
    if (hour < 0 || hour > 23)
        return std::nullopt;
    const std::int64_t ms = wholeHours(ToMilliseconds(t));
    // Goes back 0 to 23 hours, never forward: at 05:30 with hour 18 it is (5 - 18 + 24) % 24 = 11
    // hours, 18:00 the day before.
    return FromMilliseconds(ms - ((hourOfDay(ms) - hour + 24) % 24) * kMillisecondsPerHour);
}

int CompareDateTime(double a, double b)
{
    return sign(ToMilliseconds(a) - ToMilliseconds(b));
}

int CompareDateTimeParts(double a, double b, bool withSeconds, bool withMilliseconds)
{
    // withMilliseconds counts only together with withSeconds. Finer parts are cut off, so by
    // minute 10:00:01 equals 10:00:59 but 10:00:59 differs from 10:01:00.
    std::int64_t unit = kMillisecondsPerMinute;
    if (withSeconds)
        unit = withMilliseconds ? 1 : 1000;
    return sign(floorDiv(ToMilliseconds(a), unit) - floorDiv(ToMilliseconds(b), unit));
}

bool MakeTimeStampNames(double start, QStringList *list, int step, int count, bool stepInMinutes,
                        bool roundFirst, bool withMinutes)
{
    if (step <= 0 || !list)
        return false;
    double t = start;
    // Dereferencing is allowed because step was found positive above, the one condition on which
    // both functions return nothing.
    if (roundFirst)
        t = *(stepInMinutes ? TruncToMinuteStep(t, step) : TruncToHourStep(t, step));
    std::int64_t ms = ToMilliseconds(t);
    const std::int64_t stepMs =
        step * (stepInMinutes ? kMillisecondsPerMinute : kMillisecondsPerHour);
    for (int i = 0; i < count; ++i) {
        const DateTimeParts p = DecodeDateTime(FromMilliseconds(ms));
        if (withMinutes)
            list->append(QString::asprintf("%02d%02d%02d", p.day, p.hour, p.minute));
        else
            list->append(QString::asprintf("%02d%02d", p.day, p.hour));
        // Subtracting whole milliseconds keeps long lists exact. Rounded from 07:50 on the 3rd
        // with step 15, the names run 030745, 030730, and so on.
        ms -= stepMs;
    }
    return true;
}

double FileTimeToLocalDateTime(std::uint64_t fileTime)
{
    const std::int64_t ms = unixMilliseconds(fileTime);
    const std::time_t seconds = static_cast<std::time_t>(floorDiv(ms, 1000));
    std::tm local{};
    // Stays 0, giving UTC, when localtime_r fails; tm_gmtoff is in seconds east of UTC.
    long offset = 0;
    if (localtime_r(&seconds, &local))
        offset = local.tm_gmtoff;
    return FromMilliseconds(ms + offset * 1000 + kUnixEpochDays * kMillisecondsPerDay);
}

std::uint64_t DateTimeToFileTime(double local)
{
    const DateTimeParts p = DecodeDateTime(local);
    std::tm tm{};
    tm.tm_year = p.year - 1900;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    // A negative value lets mktime decide whether daylight saving applies at that local time.
    tm.tm_isdst = -1;
    const std::int64_t seconds = static_cast<std::int64_t>(std::mktime(&tm));
    // std::tm has no milliseconds, so they are added back here.
    const std::int64_t ms = seconds * 1000 + p.millisecond;
    return static_cast<std::uint64_t>(ms * 10'000 +
                                      static_cast<std::int64_t>(kFileTimeOfUnixEpoch));
}

int CompareFileTimes(std::uint64_t a, std::uint64_t b)
{
    // Two files whose times differ only in seconds within the same minute count as equal.
    return CompareDateTimeParts(FileTimeToLocalDateTime(a), FileTimeToLocalDateTime(b), false,
                                false);
}

bool ParseTimeText(const QString &text, int *hours, int *minutes)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    *hours = TextToInt(text.left(colon).trimmed());
    *minutes = TextToInt(text.mid(colon + 1).trimmed());
    // Each part is judged on its own: "25:30" returns false with hours -1 and minutes 30.
    bool ok = true;
    if (*hours < 0 || *hours > 23) {
        *hours = -1;
        ok = false;
    }
    if (*minutes < 0 || *minutes > 59) {
        *minutes = -1;
        ok = false;
    }
    return ok;
}

QString TimeTextFromParts(int hours, int minutes)
{
    const auto part = [](int v) {
        // Two spaces hold the place of a missing part, so 7 and -1 give "07  " and the minutes
        // keep their position.
        return v == -1 ? QStringLiteral("  ") : QString::asprintf("%02d", v);
    };
    return part(hours) + part(minutes);
}

QString MaskEditDateTimeText(double t, int mode)
{
    switch (mode) {
    case 2:
        return FormatDateTime(QStringLiteral("hhnn"), t);
    case 3:
        return FormatDateTime(QStringLiteral("ddmmyyyy"), t);
    case 4:
        return FormatDateTime(QStringLiteral("hhnnddmm"), t);
    default:
        return FormatDateTime(QStringLiteral("ddmmyyyyhhnn"), t);
    }
}

double StepMaskEditDateTime(double t, bool up, int minuteStep, int caret, int mode)
{
    std::int64_t step = 0;
    if (mode == 4) {
        step = caret <= 4 ? kMillisecondsPerHour : kMillisecondsPerDay;
    } else {
        // The edit of mode 2 holds only the time, so its caret is moved to where the time stands
        // in the full edit: caret 1 becomes 11, the hour, and caret 3 becomes 13, the minutes.
        const int position = caret + (mode == 2 ? 10 : 0);
        if (position <= 3)
            step = kMillisecondsPerDay;
        else if (position <= 6)
            step = 31 * kMillisecondsPerDay;
        else if (position <= 9)
            step = 365 * kMillisecondsPerDay;
        else if (position <= 12 || minuteStep >= 60)
            step = kMillisecondsPerHour;
        else
            step = std::max(minuteStep, 0) * kMillisecondsPerMinute;
    }
    double result = AddMilliseconds(t, up ? step : -step);
    // At 10:07 a step up of 10 minutes gives 10:17, rounded down to 10:10. With a minute step of 0
    // or less the rounding returns nothing and the result stays as it was.
    if (mode == 1 || mode == 2)
        result = TruncToMinuteStep(result, minuteStep).value_or(result);
    // Before year 1 and past 9999 the date type and the edit's four year digits end.
    return IsValidDateTime(result) ? result : t;
}

double StepMaskEditDate(double t, bool up, double minimum, double maximum, int caret)
{
    std::int64_t days = 365;
    if (caret <= 3)
        days = 1;
    else if (caret <= 6)
        days = 31;
    // Months and years are fixed day counts, so a month up from 31 January lands in early March.
    const double result = AddDays(t, up ? days : -days);
    // Both limits may be reached; the comparison is by whole milliseconds.
    if (CompareDateTime(result, minimum) < 0 || CompareDateTime(result, maximum) > 0)
        return t;
    return result;
}
