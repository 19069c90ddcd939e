#pragma once

#include "platform/db/Result.h"

#include <QString>
#include <QStringList>

#include <vector>

class TNimbarDbModule;
class TStations;

namespace db {
class Query;
}

// The forecast runs of one forecast table, the stations of a run and the rows of one station
// and run, for the application windows. Empty fields read as missing (32766).
class StationRuns
{
public:
    struct Run
    {
        double fileTime = 0.0;
        // "dddd d mmm yyyy hh:nn"
        QString text;
    };

    struct Station
    {
        int number = 0;
        // From the station table, else the number in decimal.
        QString name;
    };

    struct Row
    {
        double dtg = 0.0;
        // In the order of the columns asked for.
        std::vector<double> values;
    };

    // table is "FcstMid" or "FcstLng"; stations may be null (every station by its number);
    // without a module there are no runs.
    StationRuns(TNimbarDbModule *module, const QString &table, const TStations *stations);

    // Newest first.
    db::Result ListRuns(std::vector<Run> *runs) const;
    db::Result ListStations(double fileTime, std::vector<Station> *stations) const;
    // The rows of a station and run in time order, read through the given query.
    db::Result ReadRows(db::Query &query, int station, double fileTime, const QStringList &columns,
                        std::vector<Row> *rows) const;

private:
    TNimbarDbModule *m_module;
    QString m_table;
    const TStations *m_stations;
};
