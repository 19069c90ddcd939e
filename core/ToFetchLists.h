#pragma once

#include <QStringList>

namespace db {
class Query;
}

// Which pictures and data files are newer than the newest one stored, as the short local time
// stamps from which the fetch code makes file names, newest first. Each list is appended to the
// caller's and gives the number of stamps it added: none without a list, a step of 0 or a
// failed query (whose reason stays in the query). With nothing stored the newest counts as
// 1 January 1998 00:00.
namespace ToFetchLists {

// Day, hour and minute ("%02d%02d%02d") from now - 5 minutes rounded down to the interval,
// for the measured (VersionNo) pictures of the radar kind 24, 25 or 26. oldest receives the
// time of the last stamp added.
int Radar(db::Query *query, QStringList *list, int versionNo, int maxCount, int dataKind,
          int intervalMinutes, double *oldest, double now);
// Day, hour and minute and a point ("%02d%02d%02d.") from now - 55 minutes rounded down to
// the interval, for the satellite Type.
int Satellite(db::Query *query, QStringList *list, int maxCount, int type, int intervalHours,
              double now);
// Day and hour ("%02d%02d") from now rounded down to the interval, for the kind 0 to 4, 17, 20
// or 21; any other kind adds nothing. With addEnd the stamp of endTime follows, also beyond
// the maximum count.
int Data(db::Query *query, QStringList *list, int maxCount, int dataKind, int intervalHours,
         bool addEnd, double endTime, double now);

} // namespace ToFetchLists
