/*
 * Builds the SELECT statements for the weather tables, runs them on the caller's query and turns
 * the first row into plain values. The query functions pass through OpenStatement, which binds the
 * values, and mostly read the answer with FirstValue. Names that arrive as text cannot be bound,
 * so the anonymous helpers first match them against WeatherSchema and return the program's own
 * spelling, or an empty string that makes the caller refuse. The caller's query is reused for each
 * statement, so a result must be read before the next one is opened.
 */
#include "core/WeatherQueries.h"

#include "core/DataKind.h"
#include "core/TSysInfo.h"
#include "core/WeatherSchema.h"
#include "platform/db/Query.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcWeatherQueries, "tarvola.queries")

namespace WeatherQueries {

namespace {

using WeatherSchema::WeatherTable;

// 18 and 19 are observations of ObsRo too.
int observationKind(int dataKind)
{
    return dataKind == 18 || dataKind == 19 ? DataKind::ObsRo : dataKind;
}

// The station table named, in the database's own spelling; empty for any other name.
QString stationTable(const QString &name)
{
    // Returning the schema's name instead of the caller's text means that only known names reach a
    // statement: " obsro " matches without regard to case or outer blanks and comes back as the
    // schema spells it.
    for (WeatherTable table : {WeatherTable::FcstSrt, WeatherTable::FcstMid, WeatherTable::FcstLng,
                               WeatherTable::ObsRo, WeatherTable::ObsLo, WeatherTable::ObsRk}) {
        const QString own = WeatherSchema::Definition(table).tableName();
        if (name.trimmed().compare(own, Qt::CaseInsensitive) == 0)
            return own;
    }
    return QString();
}

QString aggregateName(const QString &name)
{
    // Only these two functions pass, in capitals: " max " gives "MAX", while "AVG" gives an empty
    // string, which GetStationDtg refuses.
    const QString upper = name.trimmed().toUpper();
    return upper == QLatin1String("MIN") || upper == QLatin1String("MAX") ? upper : QString();
}

// "MAX (El69)" and the like, rebuilt from its parts; empty unless the element has a column.
QString elementExpression(const QString &expression)
{
    // Anchored at both ends, so nothing may precede or follow the aggregate. At most five digits
    // are accepted, which keeps the number within the range of int.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(MIN|MAX)\\s*\\(\\s*El(\\d{1,5})\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(expression);
    if (!match.hasMatch())
        return QString();
    // Going through a number drops leading zeros and odd spacing: "max( El069 )" yields 69, which
    // is a station element, and becomes "MAX (El69)". "MAX (El70)" fits the pattern but has no
    // column, so the result is empty.
    const int element = match.captured(2).toInt();
    for (const WeatherSchema::StationElement &column : WeatherSchema::StationElements()) {
        if (column.element == element)
            return match.captured(1).toUpper() + QStringLiteral(" (El%1)").arg(element);
    }
    return QString();
}

// Always returns false, so that a caller can log the rejected text and leave in one statement. The
// query is not touched, so the reason is found in the log and not in the query.
bool refused(const char *what, const QString &text)
{
    qCWarning(lcWeatherQueries) << "refused" << what << text;
    return false;
}

} // namespace

bool OpenStatement(db::Query &query, const QStringList &lines, const Params &params)
{
    // The order matters: the old result is closed before its text is replaced, and the parameters
    // are bound to the new text before it is opened. The first parameter that fails ends the work
    // without opening anything.
    query.close();
    query.setSql(lines.join(QLatin1Char('\n')));
    for (const auto &[name, value] : params) {
        if (!query.setParam(name, value).ok())
            return false;
    }
    return query.open().ok();
}

QVariant FirstValue(const db::Query &query, const QString &column)
{
    // Reads row 0 directly, so the caller need not position the query first. The column must be
    // spelled like the alias in the statement, for example "MaxDtg".
    return query.recordCount() > 0 ? query.valueAt(0, query.fieldIndex(column)) : QVariant();
}

QString TableOfKind(int dataKind)
{
    switch (dataKind) {
    case DataKind::ShortTexts:
        return QStringLiteral("TextSrt");
    case DataKind::LongTexts:
        return QStringLiteral("TextLng");
    case DataKind::ShortForecasts:
        return QStringLiteral("FcstSrt");
    case DataKind::MidForecasts:
        return QStringLiteral("FcstMid");
    case DataKind::LongForecasts:
        return QStringLiteral("FcstLng");
    case DataKind::ObsRo:
        return QStringLiteral("ObsRo");
    case DataKind::ObsLo:
        return QStringLiteral("ObsLo");
    case DataKind::ObsRk:
        return QStringLiteral("ObsRk");
    case DataKind::RadarNl:
        return QStringLiteral("NlRadar");
    case DataKind::RadarDl:
        return QStringLiteral("DlRadar");
    case DataKind::RadarGb:
        return QStringLiteral("GbRadar");
    default:
        // These range tests need the satellite kinds, and likewise the chart kinds, to be numbered
        // without foreign kinds in between; a new kind inside a range silently gets that table.
        if (dataKind >= DataKind::SatHolland1 && dataKind <= DataKind::SatEuropeVisible)
            return QStringLiteral("Sat");
        if (dataKind >= DataKind::ChartPressure && dataKind <= DataKind::ChartMaxTemperature)
            return QStringLiteral("Charts");
        return QString();
    }
}

double NowOf(const TSysInfo *sysInfo)
{
    if (!sysInfo)
        sysInfo = SysInfo;
    return sysInfo ? sysInfo->Now() : TSysInfo::SystemNow();
}

int CountNewRadarImages(db::Query *query, double since, int versionNo, int dataKind)
{
    if (!query)
        return 0;
    QStringList lines;
    // Any other kind leaves the statement empty, so opening fails and the count is 0. The
    // comparison is strict: a picture stamped exactly since is not counted, only later ones are.
    if (dataKind >= DataKind::RadarNl && dataKind <= DataKind::RadarGb)
        lines = QStringList{"Select count(*) AS NrImages from " + TableOfKind(dataKind),
                            "  where FileTime  > :LastRadarTime and VersionNo = :VersionNo;"};
    if (!OpenStatement(*query, lines, {{"LastRadarTime", since}, {"VersionNo", versionNo}}))
        return 0;
    return FirstValue(*query, "NrImages").toInt();
}

double GetLastObservationTime(db::Query *query, int dataKind, const TSysInfo *sysInfo)
{
    // Without a query the answer is the current time, whereas a failed statement gives 0, so
    // callers see two different fallbacks.
    if (!query)
        return NowOf(sysInfo);
    QString line;
    switch (observationKind(dataKind)) {
    case DataKind::ObsRo:
        line = "Select MAX(dtg) AS MaxDtg from ObsRo where el152 IS NOT NULL and el154 > 0 ";
        break;
    case DataKind::ObsLo:
        line = "Select MAX(dtg) AS MaxDtg from ObsLo where el152 IS NOT NULL";
        break;
    case DataKind::ObsRk:
        line = "Select MAX(dtg) AS MaxDtg from ObsRk where el152 IS NOT NULL";
        break;
    }
    if (!OpenStatement(*query, line.isEmpty() ? QStringList() : QStringList{line}, {}))
        return 0;
    return FirstValue(*query, "MaxDtg").toDouble();
}

bool GetObservationRange(db::Query *query, double &minimum, double &maximum, int dataKind)
{
    if (!query)
        return false;
    QStringList lowest;
    QStringList highest;
    switch (observationKind(dataKind)) {
    case DataKind::ObsRo:
        lowest = QStringList{"Select MIN(dtg) AS MinDtg from ObsRo where  ",
                             "    dtg >= :MinDtg                         ",
                             "    and el152 IS NOT NULL and el154 > 0   "};
        highest = QStringList{"Select MAX(dtg) AS MaxDtg from ObsRo where  ",
                              "    dtg <= :MaxDtg                         ",
                              "    and el152 IS NOT NULL and el154 > 0   "};
        break;
    case DataKind::ObsLo:
        lowest = QStringList{"Select MIN(dtg) AS MinDtg from ObsLo where  ",
                             "    dtg >= :MinDtg                         ",
                             "    and el152 IS NOT NULL   "};
        highest = QStringList{"Select MAX(dtg) AS MaxDtg from ObsLo where  ",
                              "    dtg >= :MaxDtg                         ",
                              "    and el152 IS NOT NULL   "};
        break;
    case DataKind::ObsRk:
        lowest = QStringList{"Select MIN(dtg) AS MinDtg from ObsRk where  ",
                             "    dtg >= :MinDtg                         ",
                             "    and el152 IS NOT NULL   "};
        highest = QStringList{"Select MAX(dtg) AS MaxDtg from ObsRk where   ",
                              "    dtg >= :MaxDtg                         ",
                              "    and el152 IS NOT NULL  "};
        break;
    }
    if (!OpenStatement(*query, lowest, {{"MinDtg", minimum}}))
        return false;
    // minimum is the lower bound on entry and the result on exit. It has to be read here because
    // the next OpenStatement closes this result.
    minimum = FirstValue(*query, "MinDtg").toDouble();
    if (!OpenStatement(*query, highest, {{"MaxDtg", maximum}}))
        return false;
    maximum = FirstValue(*query, "MaxDtg").toDouble();
    return true;
}

bool GetElementRow(db::Query *query, int element, ElementRow &row)
{
    if (!query)
        return false;
    // The number is bound as a 16-bit value to match the Smallint column Element.
    if (!OpenStatement(*query, {"Select * from Elements where Element = :Element"},
                       {{"Element", QVariant::fromValue(qint16(element))}}))
        return false;
    // An element without a row is a success, not a failure. The reset keeps values of a previously
    // read element from staying in the caller's row.
    if (query->recordCount() == 0) {
        row = ElementRow{};
        return true;
    }
    // value() reads from the current row, so the query is placed on the first one before the
    // fields are copied.
    query->first();
    row.Name = query->value("Name").toString();
    row.ShortName = query->value("ShortName").toString();
    row.Unit = query->value("Unit").toString();
    row.MinValue = query->value("MinValue").toFloat();
    row.MaxValue = query->value("MaxValue").toFloat();
    row.Margin = query->value("Margin").toFloat();
    row.Steps = query->value("Steps").toFloat();
    row.MinOnAx = query->value("MinOnAx").toBool();
    row.MaxOnAx = query->value("MaxOnAx").toBool();
    return true;
}

bool GetStationDtg(db::Query *query, const QString &aggregate, const QString &table, int station,
                   double fileTime, double &dtg)
{
    if (!query)
        return false;
    // Function and table become part of the statement's text, so both are checked before it is put
    // together; station and time are bound as parameters.
    const QString function = aggregateName(aggregate);
    if (function.isEmpty())
        return refused("aggregate", aggregate);
    const QString from = stationTable(table);
    if (from.isEmpty())
        return refused("table", table);
    if (!OpenStatement(*query,
                       {"Select " + function + "(Dtg) AS ReturnDtg from " + from +
                        " where Station = :Station and FileTime = :FileTime"},
                       {{"Station", station}, {"FileTime", fileTime}}))
        return false;
    const QVariant found = FirstValue(*query, "ReturnDtg");
    // No matching row shows up as a null aggregate. Returning false here leaves dtg unchanged and
    // keeps "nothing found" apart from a real time of 0.
    if (found.isNull())
        return false;
    dtg = found.toDouble();
    return true;
}

bool GetStationValue(db::Query *query, const QString &expression, const QString &table, int station,
                     double fileTime, float &value, bool byIssue, double minDtg, double maxDtg)
{
    if (!query)
        return false;
    const QString select = elementExpression(expression);
    if (select.isEmpty())
        return refused("expression", expression);
    const QString from = stationTable(table);
    if (from.isEmpty())
        return refused("table", table);
    // With byIssue, "max(El45)" on "obsro" becomes "Select MAX (El45) AS ReturnValue from ObsRo"
    // limited to the station and FileTime, and minDtg and maxDtg are ignored. Otherwise fileTime
    // is ignored and both ends of the dtg range are included.
    const QString line = "Select " + select + " AS ReturnValue from " + from +
                         " where Station = :Station " +
                         (byIssue ? QStringLiteral(" and FileTime = :FileTime ")
                                  : QStringLiteral(" and dtg >= :MinDtg and dtg <= :MaxDtg "));
    // Must make the same choice as the condition above, so that the names bound are exactly those
    // in the statement.
    const Params params =
        byIssue ? Params{{"Station", station}, {"FileTime", fileTime}}
                : Params{{"Station", station}, {"MinDtg", minDtg}, {"MaxDtg", maxDtg}};
    if (!OpenStatement(*query, {line}, params))
        return false;
    const QVariant found = FirstValue(*query, "ReturnValue");
    // A null means no row or only empty values in the column; value stays as it was, so a true
    // result with 0 is a real measurement.
    if (found.isNull())
        return false;
    value = found.toFloat();
    return true;
}

} // namespace WeatherQueries
