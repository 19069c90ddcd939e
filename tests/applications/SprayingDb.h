#pragma once

#include "tests/applications/ForecastDb.h"

#include <QVariantMap>

// A weather database with a way to put FcstMid rows of the six spraying columns and FcstLng
// rows of the night-frost probability into it.
class SprayingDb : public ForecastDb
{
public:
    // The spraying weather of one row; a null value is an empty field.
    struct Weather
    {
        QVariant el7 = 15.0;  // temperature
        QVariant el8 = 10.0;  // dew point
        QVariant el69 = 30;   // wind, tenths of m/s
        QVariant el4 = 8;     // cloud, octas
        QVariant el138 = 0.0; // amount, mm in three hours
        QVariant el23 = 10;   // probability, %
    };

    void mid(double fileTime, int station, double dtg, const Weather &w)
    {
        insert("FcstMid", {{"FileTime", fileTime},
                           {"Station", station},
                           {"Dtg", dtg},
                           {"El7", w.el7},
                           {"El8", w.el8},
                           {"El69", w.el69},
                           {"El4", w.el4},
                           {"El138", w.el138},
                           {"El23", w.el23}});
    }

    void lng(double fileTime, int station, double dtg, const QVariant &el128)
    {
        insert("FcstLng",
               {{"FileTime", fileTime}, {"Station", station}, {"Dtg", dtg}, {"El128", el128}});
    }

private:
    void insert(const QString &table, const QList<QPair<QString, QVariant>> &fields)
    {
        QStringList names;
        QStringList marks;
        for (const auto &field : fields) {
            names << field.first;
            marks << "?";
        }
        db::Query query(module.NimbarDatabase);
        query.setSql(QString("insert into %1 (%2) values (%3)")
                         .arg(table, names.join(", "), marks.join(", ")));
        for (int i = 0; i < fields.size(); ++i)
            query.setParam(i, fields[i].second);
        const db::Result result = query.exec();
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }
};
