#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class TSysInfo;

namespace db {
class Query;
}

// The read-only queries that the presentations and the element catalogue ask of the weather
// database, each on a query of the caller's. A query that fails leaves the outputs as they
// were and keeps the reason in the query's lastError(); a data kind without a table leaves the
// statement empty, which the query refuses in the same way. Statements name only the
// database's own tables and columns; every value is bound as a parameter.
namespace WeatherQueries {

struct ElementRow
{
    QString Name;
    QString ShortName;
    QString Unit;
    float MinValue = 0;
    float MaxValue = 0;
    float Margin = 0;
    float Steps = 0;
    bool MinOnAx = false;
    bool MaxOnAx = false;
};

using Params = QList<QPair<QString, QVariant>>;

// Replaces the query's statement by the lines, binds the parameters and opens it; false when
// that fails. No lines leave the statement empty.
bool OpenStatement(db::Query &query, const QStringList &lines, const Params &params);
// The column of the first row; null when the query returned no row or the column is empty.
QVariant FirstValue(const db::Query &query, const QString &column);

// The table that holds the rows of a data kind (Sat and Charts for the picture types); empty
// for a kind without one.
QString TableOfKind(int dataKind);

// The local date-time by the given clock, else by SysInfo, else by the system's clock.
double NowOf(const TSysInfo *sysInfo);

// Pictures of the radar kind 24, 25 or 26 after since with the VersionNo.
int CountNewRadarImages(db::Query *query, double since, int versionNo, int dataKind);
// The newest valid time of the observation kind 17 to 21 (18 and 19 count as 17); the zero
// date when there is none, and now by the clock when there is no query.
double GetLastObservationTime(db::Query *query, int dataKind, const TSysInfo *sysInfo);
// The oldest valid time from minimum on and the newest one up to maximum (for ObsLo and ObsRk
// from maximum on); each the zero date when there is none. False when there is no query or
// a statement failed.
bool GetObservationRange(db::Query *query, double &minimum, double &maximum, int dataKind);
// The table row of the element, or empty texts, zeros and false flags when it has none. False
// (row untouched) when there is no query or it failed.
bool GetElementRow(db::Query *query, int element, ElementRow &row);

// aggregate "MIN" or "MAX" over Dtg of one issue of a station. table is a station table
// (FcstSrt, FcstMid, FcstLng, ObsRo, ObsLo, ObsRk); any other table or aggregate is refused.
bool GetStationDtg(db::Query *query, const QString &aggregate, const QString &table, int station,
                   double fileTime, double &dtg);
// expression "MAX (El<n>)" or "MIN (El<n>)" of an element column of the station table, over
// one issue (byIssue) or over the valid times minDtg to maxDtg; any other expression is
// refused.
bool GetStationValue(db::Query *query, const QString &expression, const QString &table, int station,
                     double fileTime, float &value, bool byIssue, double minDtg, double maxDtg);

} // namespace WeatherQueries
