/*
 * Builds the SQL for the table presentation by type and runs it. A caller gets the tabs from
 * TabQuery, then the rows of one tab from RowQuery, and hands either statement to Open. Parameters
 * are bound by position, so the order of each params list must follow the order of the
 * placeholders in its lines. Types outside the six known ones get an empty statement. All
 * functions are static and keep nothing between calls.
 */
#include "presentations/TableQueries.h"

#include "core/DateTimeHelpers.h"
#include "core/TSysInfo.h"
#include "platform/db/Query.h"

QString TableQueries::TableOf(int type)
{
    switch (type) {
    case 2:
        return QStringLiteral("FcstSrt");
    case 3:
        return QStringLiteral("FcstMid");
    case 4:
        return QStringLiteral("FcstLng");
    case 17:
        return QStringLiteral("ObsRo");
    case 20:
        return QStringLiteral("ObsLo");
    case 21:
        return QStringLiteral("ObsRk");
    default:
        return QString();
    }
}

QString TableQueries::FileTimeSql(int type)
{
    // Keeps out the types without forecast times, and also those for which TableOf would give no
    // table name.
    if (!IsForecast(type))
        return QString();
    return QStringLiteral("Select distinct FileTime from ") + TableOf(type) +
           QStringLiteral(" order by FileTime desc;");
}

TableQueries::Statement TableQueries::TabQuery(int type, double fileTime, const Period &period)
{
    const QVariant minDtg = period.minDtg;
    const QVariant maxDtg = period.maxDtg;
    switch (type) {
    case 2:
    case 3:
    case 4:
        return {{QStringLiteral("Select distinct Station from ") + TableOf(type) +
                 QStringLiteral(" where FileTime = :FileTime order by Station asc;")},
                {fileTime}};
    // The El152 and El154 conditions are the same as in RowQuery, so a station gets a tab only if
    // it has rows in the period. Change them in both places together.
    case 17:
        return {{QStringLiteral("Select distinct Station from ObsRo where                        "),
                 QStringLiteral("      El152 IS NOT NULL and El154 > 0 and                     "),
                 QStringLiteral("      dtg >= :MinDtg and dtg <= :MaxDtg order by Station asc; ")},
                {minDtg, maxDtg}};
    // The tabs of this type are times, newest first, where the other types have stations in
    // ascending order.
    case 20:
        return {{QStringLiteral("Select distinct dtg from ObsLo where          "),
                 QStringLiteral("      El152 IS NOT NULL and"),
                 QStringLiteral("      dtg >= :MinDtg and dtg <= :MaxDtg order by dtg desc; ")},
                {minDtg, maxDtg}};
    case 21:
        return {{QStringLiteral("Select distinct Station from ObsRk where                        "),
                 QStringLiteral("      El152 IS NOT NULL and                     "),
                 QStringLiteral("      dtg >= :MinDtg and dtg <= :MaxDtg order by Station asc; ")},
                {minDtg, maxDtg}};
    default:
        return {};
    }
}

// Only some arguments count for each type: forecasts use station and fileTime, types 17 and 21
// station and period, and type 20 only dtg.
TableQueries::Statement TableQueries::RowQuery(int type, int station, double dtg, double fileTime,
                                               const Period &period)
{
    const QVariant minDtg = period.minDtg;
    const QVariant maxDtg = period.maxDtg;
    switch (type) {
    case 2:
    case 3:
    case 4:
        return {{QStringLiteral("Select * from ") + TableOf(type) +
                 QStringLiteral(" where Station = :Station and FileTime = :FileTime order by Dtg "
                                "asc;")},
                {station, fileTime}};
    case 17:
        return {{QStringLiteral("Select * from ObsRo    where Station = :Station       "),
                 QStringLiteral("       and dtg >= :MinDtg and dtg <= :MaxDtg        "),
                 QStringLiteral("       and El152 IS NOT NULL and El154 > 0          "),
                 QStringLiteral("       order by Dtg desc;")},
                {station, minDtg, maxDtg}};
    case 20:
        // Compares for equality, so dtg has to be the exact value that TabQuery returned, not a
        // rounded or converted one.
        return {{QStringLiteral("Select * from ObsLo where Dtg = :Dtg       "),
                 QStringLiteral("       and El152 IS NOT NULL;          ")},
                {dtg}};
    case 21:
        return {{QStringLiteral("Select * from ObsRk    where Station = :Station        "),
                 QStringLiteral("       and dtg >= :MinDtg and dtg <= :MaxDtg        "),
                 QStringLiteral("       and El152 IS NOT NULL                        "),
                 QStringLiteral("       order by Dtg desc;")},
                {station, minDtg, maxDtg}};
    default:
        return {};
    }
}

TableQueries::FirstColumn TableQueries::FirstColumnOf(int type)
{
    // The date formats go with the samples in DateSample: types 4 and 21 show a date without a
    // time in both. A change to one needs the same change in the other.
    switch (type) {
    case 4:
    case 21:
        return {QStringLiteral("Datum"), QStringLiteral("Dtg"), QStringLiteral("ddd d mmm yyyy")};
    case 20:
        return {QStringLiteral("Station"), QStringLiteral("cStation"), QString()};
    default:
        return {QStringLiteral("Tijd"), QStringLiteral("Dtg"),
                QStringLiteral("ddd d mmm yyyy hh:nn")};
    }
}

TableQueries::Period TableQueries::ObservationPeriod(int type, double newest,
                                                     const TSysInfo *sysInfo)
{
    // Times count in days, so 30 is thirty days here and the 1 below is one day.
    if (type != 17)
        return {newest - 30, newest};
    double t = newest;
    if (sysInfo) {
        sysInfo->LocalToUtc(t);
        // The hour is cut in UTC and then turned back to local time. With a zone offset of whole
        // hours, a newest time of 14:20 gives 14:00 yesterday to 14:00 today. If the truncation
        // yields nothing, the uncut time is used.
        t = sysInfo->UtcToLocal(TruncToHourStep(t, 1).value_or(t));
    } else {
        t = TruncToHourStep(t, 1).value_or(t);
    }
    return {t - 1, t};
}

QString TableQueries::DateSample(int type)
{
    switch (type) {
    case 2:
    case 3:
    case 17:
        return QStringLiteral(" wo 29 aug 2000 23:59 ");
    case 4:
    case 21:
        return QStringLiteral(" wo 29 aug 2000 ");
    default:
        return QString();
    }
}

bool TableQueries::Open(db::Query &query, const Statement &statement)
{
    // The query may still hold an earlier statement. It is closed and emptied first, since addSql
    // appends line by line and old text or parameters would mix with the new.
    query.close();
    query.clearSql();
    query.clearParams();
    for (const QString &line : statement.lines)
        query.addSql(line);
    // Preparation comes before binding, as the parameters are set by index on the prepared
    // statement. The first step that fails ends the call with false, and the query is then not
    // opened.
    if (!query.prepare().ok())
        return false;
    for (int i = 0; i < statement.params.size(); ++i) {
        if (!query.setParam(i, statement.params[i]).ok())
            return false;
    }
    return query.open().ok();
}
