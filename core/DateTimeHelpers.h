#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Date-times are day counts since 1899-12-30 held as doubles: the whole part is the date, the
// fraction the time of day. Arithmetic on them goes through whole milliseconds so that repeated
// steps do not drift.

struct DateTimeParts
{
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 6; // 0 Sunday .. 6 Saturday
};

constexpr std::int64_t kMillisecondsPerDay = 86'400'000;
constexpr std::int64_t kMillisecondsPerHour = 3'600'000;
constexpr std::int64_t kMillisecondsPerMinute = 60'000;

// Nothing for an impossible date or time (month 13, 30 February, hour 24, year outside 1..9999).
std::optional<double> EncodeDate(int year, int month, int day);
std::optional<double> EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                                     int millisecond);
// A finite value from 0001-01-01 up to the end of 9999-12-31.
bool IsValidDateTime(double t);
// A value that IsValidDateTime refuses decodes as 1899-12-30 00:00.
DateTimeParts DecodeDateTime(double t);

std::int64_t ToMilliseconds(double t);
double FromMilliseconds(std::int64_t ms);
double AddMilliseconds(double t, std::int64_t ms);
inline double AddMinutes(double t, std::int64_t minutes)
{
    return AddMilliseconds(t, minutes * kMillisecondsPerMinute);
}
inline double AddHours(double t, std::int64_t hours)
{
    return AddMilliseconds(t, hours * kMillisecondsPerHour);
}
inline double AddDays(double t, std::int64_t days)
{
    return AddMilliseconds(t, days * kMillisecondsPerDay);
}

// Julian day numbers by the Fliegel-Van Flandern formulas; the hour digits of the input are
// ignored, the output carries hour 00 (yyyymmdd00). A yyyymmddhh of a year from 2148 on no
// longer fits 32 bits.
int DateToJulianDay(std::int64_t yyyymmddhh);
std::int64_t JulianDayToDate(int julianDay);
std::int64_t DateTimeToYmdh(double t);

// Steps of 0 or less, and hours outside 0..23, are refused.
std::optional<double> TruncToMinuteStep(double t, int minuteStep);
std::optional<double> TruncToHourStep(double t, int hourStep);
std::optional<double> LatestHourOf(double t, int hour);

int CompareDateTime(double a, double b);
int CompareDateTimeParts(double a, double b, bool withSeconds, bool withMilliseconds);

// Adds count names ("%02d%02d%02d" day, hour, minute, or "%02d%02d" day, hour) to the list,
// stepping back from start. False, and nothing added, for a step of 0 or less.
bool MakeTimeStampNames(double start, QStringList *list, int step, int count, bool stepInMinutes,
                        bool roundFirst, bool withMinutes);

// Windows file times: 100-ns intervals since 1601-01-01 UTC. Local time is the operating
// system's for that moment.
double FileTimeToLocalDateTime(std::uint64_t fileTime);
std::uint64_t DateTimeToFileTime(double local);
int CompareFileTimes(std::uint64_t a, std::uint64_t b);

// "h:m" read into hours and minutes: false with -1 for a part out of range; a text without a
// colon gives true and leaves both untouched.
bool ParseTimeText(const QString &text, int *hours, int *minutes);
// The hours and minutes as "%02d", each empty when -1 ("0705").
QString TimeTextFromParts(int hours, int minutes);

// The masked date-time edits: mode 1 "ddmmyyyyhhnn", 2 "hhnn", 3 "ddmmyyyy", 4 "hhnnddmm".
QString MaskEditDateTimeText(double t, int mode);
// The value stepped by the part of the edit under the caret (positions count the edit's
// separators): day, month (31 days), year (365 days), hour or the minute step; in modes 1 and 2
// the result is rounded down to the minute step. A step past 0001-01-01 or 9999-12-31 is not
// made.
double StepMaskEditDateTime(double t, bool up, int minuteStep, int caret, int mode);
// Day, month (31 days) or year (365 days) under the caret; a step that would leave
// minimum..maximum is not made.
double StepMaskEditDate(double t, bool up, double minimum, double maximum, int caret);
