/*
 * Queries one forecast table in three steps: the runs, the stations of a run, and the rows of one
 * station in that run. The run's file time, as ListRuns returned it, is the key for the other two.
 * The two list methods create a query of their own, while ReadRows works on the caller's. Each
 * method empties its output first and returns the first database error it checks for.
 */
#include "applications/StationRuns.h"

#include "applications/ForecastValues.h"
#include "core/FormatDateTime.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "platform/db/Query.h"

StationRuns::StationRuns(TNimbarDbModule *module, const QString &table, const TStations *stations)
    : m_module(module), m_table(table), m_stations(stations)
{
}

db::Result StationRuns::ListRuns(std::vector<Run> *runs) const
{
    runs->clear();
    if (!m_module)
        return {};
    const auto query = m_module->CreateQuery();
    // The table name is put into the text because an SQL parameter cannot stand for a table; it
    // must be a fixed name from the program.
    query->setSql(
        QStringLiteral("Select distinct FileTime from %1 order by FileTime desc;").arg(m_table));
    if (db::Result result = query->open(); !result.ok())
        return result;
    for (query->first(); !query->eof(); query->next()) {
        // The unrounded number is kept beside the text: later queries compare FileTime for
        // equality, and the text stops at minutes.
        const double fileTime = query->value(0).toDouble();
        runs->push_back(
            {fileTime, FormatDateTime(QStringLiteral("dddd d mmm yyyy hh:nn"), fileTime)});
    }
    return {};
}

db::Result StationRuns::ListStations(double fileTime, std::vector<Station> *stations) const
{
    stations->clear();
    if (!m_module)
        return {};
    const auto query = m_module->CreateQuery();
    query->setSql(QStringLiteral("Select distinct Station from %1 where FileTime = :FileTime "
                                 "order by Station asc;")
                      .arg(m_table));
    if (db::Result result = query->setParam(QStringLiteral("FileTime"), fileTime); !result.ok())
        return result;
    if (db::Result result = query->open(); !result.ok())
        return result;
    for (query->first(); !query->eof(); query->next()) {
        const int number = query->value(0).toInt();
        QString name;
        if (m_stations) {
            if (const auto station = m_stations->Lookup(number))
                name = station->Name;
        }
        // Covers a null station table, an unknown number and an empty name alike: station 260 is
        // then called "260".
        if (name.isEmpty())
            name = QString::number(number);
        stations->push_back({number, name});
    }
    return {};
}

db::Result StationRuns::ReadRows(db::Query &query, int station, double fileTime,
                                 const QStringList &columns, std::vector<Row> *rows) const
{
    rows->clear();
    query.setSql(QStringLiteral("Select * from %1 where Station = :Station and FileTime = "
                                ":FileTime order by Dtg asc;")
                     .arg(m_table));
    if (db::Result result = query.prepare(); !result.ok())
        return result;
    query.setParam(QStringLiteral("Station"), station);
    query.setParam(QStringLiteral("FileTime"), fileTime);
    if (db::Result result = query.open(); !result.ok())
        return result;
    // Field positions exist only once the query is open. Looking them up once here spares a search
    // by name per row and fixes the order of Row::values to that of columns.
    std::vector<int> indexes;
    for (const QString &column : columns)
        indexes.push_back(query.fieldIndex(column));
    for (query.first(); !query.eof(); query.next()) {
        Row row;
        row.dtg = query.value(QStringLiteral("Dtg")).toDouble();
        for (const int index : indexes)
            row.values.push_back(ForecastValues::FromField(query.value(index)));
        rows->push_back(std::move(row));
    }
    // Leaves the caller's query free for its next statement.
    query.close();
    return {};
}
