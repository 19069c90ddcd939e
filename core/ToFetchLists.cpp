/*
 * Works out which files are still to be fetched by comparing the clock with the newest file time
 * in the database. Radar, Satellite and Data follow the same path: round the current time down to
 * the interval, query the newest stored time, then list stamps backwards until that time or the
 * maximum count is reached. They append to the caller's list and return how many stamps they
 * added, with 0 also standing for bad arguments or a failed query.
 */
#include "core/ToFetchLists.h"

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/WeatherQueries.h"

#include <optional>

namespace ToFetchLists {

namespace {

using WeatherQueries::FirstValue;
using WeatherQueries::OpenStatement;
using WeatherQueries::TableOfKind;

enum class Stamp { DayHour, DayHourMinute, DayHourMinutePoint };

// For the 5th at 14:07 the three kinds give "0514", "051407" and "051407.". Month and year are not
// part of a stamp.
QString stampOf(double t, Stamp kind)
{
    const DateTimeParts p = DecodeDateTime(t);
    switch (kind) {
    case Stamp::DayHour:
        return QString::asprintf("%02d%02d", p.day, p.hour);
    case Stamp::DayHourMinute:
        return QString::asprintf("%02d%02d%02d", p.day, p.hour, p.minute);
    case Stamp::DayHourMinutePoint:
        return QString::asprintf("%02d%02d%02d.", p.day, p.hour, p.minute);
    }
    return QString();
}

// MaxFileTime of the statement, or 1 January 1998 when nothing is stored; nothing when the
// statement failed.
std::optional<double> newestStored(db::Query &query, const QStringList &lines,
                                   const WeatherQueries::Params &params)
{
    if (!OpenStatement(query, lines, params))
        return std::nullopt;
    const QVariant newest = FirstValue(query, "MaxFileTime");
    // MAX over no rows yields null, and the early fallback date then leaves maxCount as the
    // practical limit of the list.
    return newest.isNull() ? *EncodeDate(1998, 1, 1) : newest.toDouble();
}

// Stamps from start back in steps while later than newest, at most maxCount of them; last
// receives the time of the last one added.
int listBack(QStringList &list, double start, double newest, int maxCount, std::int64_t stepMs,
             Stamp kind, double *last)
{
    int added = 0;
    // The newest stored time itself is excluded: from 12:00 in steps of 5 minutes with 11:45
    // stored, the list gets 12:00, 11:55 and 11:50. When nothing is added, last is left untouched,
    // so the caller must set it beforehand or check the count.
    for (double t = start; added < maxCount && CompareDateTime(t, newest) == 1;
         t = AddMilliseconds(t, -stepMs)) {
        list << stampOf(t, kind);
        if (last)
            *last = t;
        ++added;
    }
    return added;
}

} // namespace

int Radar(db::Query *query, QStringList *list, int versionNo, int maxCount, int dataKind,
          int intervalMinutes, double *oldest, double now)
{
    if (!query || !list)
        return 0;
    // The five minutes keep the newest slot off the list until it is that old: at 12:07 with a
    // 5-minute interval, 12:02 rounds down to 12:00.
    const std::optional<double> start = TruncToMinuteStep(AddMinutes(now, -5), intervalMinutes);
    if (!start)
        return 0;
    QStringList lines;
    // The table name is looked up only for a radar kind; another kind leaves the statement empty.
    if (dataKind >= DataKind::RadarNl && dataKind <= DataKind::RadarGb)
        lines << "Select MAX(FileTime) AS MaxFileTime from " + TableOfKind(dataKind) +
                     " where VersionNo = :VersionNo;";
    const std::optional<double> newest = newestStored(*query, lines, {{"VersionNo", versionNo}});
    if (!newest)
        return 0;
    return listBack(*list, *start, *newest, maxCount, intervalMinutes * kMillisecondsPerMinute,
                    Stamp::DayHourMinute, oldest);
}

int Satellite(db::Query *query, QStringList *list, int maxCount, int type, int intervalHours,
              double now)
{
    if (!query || !list)
        return 0;
    // With an hourly interval, 14:30 goes back to 13:35 and starts at 13:00; the 14:00 image is
    // first listed at 14:55.
    const std::optional<double> start = TruncToHourStep(AddMinutes(now, -55), intervalHours);
    if (!start)
        return 0;
    const std::optional<double> newest = newestStored(
        *query, {"Select MAX(FileTime) AS MaxFileTime from Sat ", "where Type = :Type;"},
        {{"Type", type}});
    if (!newest)
        return 0;
    return listBack(*list, *start, *newest, maxCount, intervalHours * kMillisecondsPerHour,
                    Stamp::DayHourMinutePoint, nullptr);
}

int Data(db::Query *query, QStringList *list, int maxCount, int dataKind, int intervalHours,
         bool addEnd, double endTime, double now)
{
    // Kinds outside this list are turned away before a table name is built from them.
    switch (dataKind) {
    case DataKind::ShortTexts:
    case DataKind::LongTexts:
    case DataKind::ShortForecasts:
    case DataKind::MidForecasts:
    case DataKind::LongForecasts:
    case DataKind::ObsRo:
    case DataKind::ObsLo:
    case DataKind::ObsRk:
        break;
    default:
        return 0;
    }
    if (!query || !list)
        return 0;
    const std::optional<double> start = TruncToHourStep(now, intervalHours);
    if (!start)
        return 0;
    const std::optional<double> newest = newestStored(
        *query, {"Select MAX(FileTime) AS MaxFileTime from " + TableOfKind(dataKind) + ";"}, {});
    if (!newest)
        return 0;
    int added = listBack(*list, *start, *newest, maxCount, intervalHours * kMillisecondsPerHour,
                         Stamp::DayHour, nullptr);
    // The end time comes on top of maxCount and is not compared with the stamps already listed, so
    // the result can be maxCount + 1 and a stamp can occur twice. It is added even when nothing
    // newer was due, but not after a failed query.
    if (addEnd) {
        *list << stampOf(*TruncToMinuteStep(endTime, 1), Stamp::DayHour);
        ++added;
    }
    return added;
}

} // namespace ToFetchLists
