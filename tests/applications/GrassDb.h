#pragma once

#include "tests/applications/ForecastDb.h"

#include <QStringList>

// A weather database with a way to put FcstMid rows of the grass-drying columns into it.
class GrassDb : public ForecastDb
{
public:
    // One row's weather; a null value is an empty field.
    struct Weather
    {
        QVariant el7 = 20.0;  // temperature
        QVariant el8 = 10.0;  // dew point
        QVariant el138 = 0.0; // rain, mm in three hours
        QVariant el69 = 30;   // wind, tenths of m/s
        QVariant el4 = 4;     // cloud, octas
        QVariant el57 = 200;  // radiation, J/cm2 in the hour
    };

    void mid(double fileTime, int station, double dtg, const Weather &w)
    {
        db::Query query(module.NimbarDatabase);
        query.setSql("insert into FcstMid (FileTime, Station, Dtg, El7, El8, El138, El69, El4, "
                     "El57) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QVariantList values{fileTime, station, dtg,   w.el7, w.el8,
                                  w.el138,  w.el69,  w.el4, w.el57};
        for (int i = 0; i < values.size(); ++i)
            query.setParam(i, values[i]);
        const db::Result result = query.exec();
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }

    // count rows three hours apart from first.
    void run(double fileTime, int station, double first, int count, const Weather &w)
    {
        EXPECT_TRUE(module.NimbarDatabase.beginWrite().ok());
        for (int i = 0; i < count; ++i)
            mid(fileTime, station, AddHours(first, 3 * i), w);
        EXPECT_TRUE(module.NimbarDatabase.commitWrite().ok());
    }
    void run(double fileTime, int station, double first, int count)
    {
        run(fileTime, station, first, count, Weather{});
    }
};
