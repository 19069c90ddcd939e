#pragma once

#include "tests/applications/ForecastDb.h"

#include <QStringList>

// De Bilt, the station whose rows the soil tests write.
inline constexpr int kStation = 6260;

// The weather database of the soil applications: daily maximum and minimum rows of the
// regional observations, a long-range run and the normals (dated in 2000), and hourly air
// temperatures of a mid-range run.
class SoilDb : public ForecastDb
{
public:
    static double day(int year, int month, int dayOfMonth)
    {
        return at(year, month, dayOfMonth, 0);
    }

    // A null value is an empty field.
    void observation(int station, double dtg, const QVariant &tx, const QVariant &tn)
    {
        // The observation range counts rows with a value of element 152.
        insert("ObsRk", {"FileTime", "Station", "Dtg", "El45", "El46", "El152"},
               {dtg, station, dtg, tx, tn, 1});
    }
    void longRange(double fileTime, int station, double dtg, const QVariant &tx, const QVariant &tn)
    {
        insert("FcstLng", {"FileTime", "Station", "Dtg", "El45", "El46"},
               {fileTime, station, dtg, tx, tn});
    }
    void normal(int station, double dtg2000, const QVariant &tx, const QVariant &tn)
    {
        insert("Normalen", {"Station", "Dtg", "El45", "El46"}, {station, dtg2000, tx, tn});
    }
    // Every day of 2000, 29 February too.
    void normalYear(int station, double tx, double tn)
    {
        EXPECT_TRUE(module.NimbarDatabase.beginWrite().ok());
        for (double d = day(2000, 1, 1); d <= day(2000, 12, 31); d += 1)
            normal(station, d, tx, tn);
        EXPECT_TRUE(module.NimbarDatabase.commitWrite().ok());
    }
    void midRange(double fileTime, int station, double dtg, const QVariant &el7)
    {
        insert("FcstMid", {"FileTime", "Station", "Dtg", "El7"}, {fileTime, station, dtg, el7});
    }

    void insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        db::Query query(module.NimbarDatabase);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        query.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, columns.join(", "), marks.join(", ")));
        for (int i = 0; i < values.size(); ++i)
            query.setParam(i, values[i]);
        const db::Result result = query.exec();
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }
};
