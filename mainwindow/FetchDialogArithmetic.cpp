/*
 * Calculates the radar period, the automatic-fetch time and the steps of the observation period on
 * date values in which a day is 1.0. For a count of at least 1 and a positive interval,
 * RadarPeriodBegin and RadarImageCount undo each other.
 */
#include "mainwindow/FetchDialogArithmetic.h"

#include "core/DateTimeHelpers.h"

#include <cmath>
#include <cstdint>

namespace {

// Rounds down for negative times too, where C++ division would go towards zero: -1 ms becomes
// -60000 / 60000 = -1, not 0.
std::int64_t wholeMinutes(double t)
{
    const std::int64_t ms = ToMilliseconds(t);
    return (ms >= 0 ? ms : ms - (kMillisecondsPerMinute - 1)) / kMillisecondsPerMinute;
}

// The day and month fields of a "ddmmyyyy" edit.
constexpr int kDayCaret = 0;
constexpr int kMonthCaret = 4;

} // namespace

double RadarPeriodEnd(double now, int intervalMinutes)
{
    return TruncToMinuteStep(now, intervalMinutes).value_or(now);
}

double RadarPeriodBegin(double end, int count, int intervalMinutes)
{
    // A count below 1 (the settings' default is 0) would put the begin after the end.
    const std::int64_t images = count < 1 ? 1 : count;
    return AddMinutes(end, -(images - 1) * intervalMinutes);
}

int RadarImageCount(double begin, double end, int intervalMinutes)
{
    if (CompareDateTime(begin, end) > 0 || intervalMinutes <= 0)
        return 1;
    const std::int64_t span = wholeMinutes(end) - wholeMinutes(begin);
    // Rounds up, so that the images reach back to the begin when the span is no multiple of the
    // interval: 61 minutes at 5 give 1 + 65 / 5 = 14.
    return static_cast<int>(1 + (span + intervalMinutes - 1) / intervalMinutes);
}

double FetchEveryTime(double today, int minutes)
{
    const double date = std::floor(today);
    // The hours wrap at 24 and the minutes are added apart: 90 gives 01:30, 1440 gives 00:00.
    return AddMinutes(date, static_cast<std::int64_t>((minutes / 60) % 24) * 60 + minutes % 60);
}

int FetchEveryMinutes(double time)
{
    const DateTimeParts parts = DecodeDateTime(time);
    const int minutes = parts.hour * 60 + parts.minute;
    return minutes == 0 ? 1440 : minutes;
}

ObservationPeriod StepObservationPeriod(ObservationPeriod period, bool stepBegin, bool up,
                                        bool month)
{
    const int caret = month ? kMonthCaret : kDayCaret;
    double &stepped = stepBegin ? period.begin : period.end;
    double &other = stepBegin ? period.end : period.begin;
    // stepped and other refer into the local copy, so the test below sees the date after its step.
    // A step that takes the begin past the end gives a negative length, which is below 31 too, so
    // the other date follows.
    stepped = StepMaskEditDateTime(stepped, up, 0, caret, 3);
    if (std::trunc(period.end - period.begin) < 31)
        other = StepMaskEditDateTime(other, up, 0, caret, 3);
    return period;
}
