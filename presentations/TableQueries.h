#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TSysInfo;

namespace db {
class Query;
}

// The statements of the table presentation per type (2, 3, 4 forecasts; 17, 20, 21
// observations): its forecast times, its tabs and the rows of one tab, with what the type's
// first column and period are.
class TableQueries
{
public:
    struct Statement
    {
        QStringList lines;
        // By position, from 0.
        QList<QVariant> params;
    };

    struct FirstColumn
    {
        QString title;
        QString field;
        QString format;
    };

    struct Period
    {
        double minDtg = 0;
        double maxDtg = 0;
    };

    static bool IsForecast(int type) { return type == 2 || type == 3 || type == 4; }
    // FcstSrt, FcstMid, FcstLng, ObsRo, ObsLo, ObsRk; empty for any other type.
    static QString TableOf(int type);
    // The forecast times, newest first; empty for the observation types.
    static QString FileTimeSql(int type);
    // Stations (type 20: dates) of the forecast time or the period.
    static Statement TabQuery(int type, double fileTime, const Period &period);
    // A tab's rows: the station's (type 20: the date's) of the forecast time or the period.
    static Statement RowQuery(int type, int station, double dtg, double fileTime,
                              const Period &period);
    static FirstColumn FirstColumnOf(int type);
    // Type 17: the day up to the newest whole UTC hour; 20 and 21: the 30 days up to the
    // newest observation. newest is the newest observation time (local).
    static Period ObservationPeriod(int type, double newest, const TSysInfo *sysInfo);
    // The widest text the first column shows, for the print widths; empty when it shows none.
    static QString DateSample(int type);

    // Replaces the statement, prepares it, binds the parameters and opens it.
    static bool Open(db::Query &query, const Statement &statement);
};
