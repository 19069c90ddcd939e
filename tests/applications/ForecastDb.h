#pragma once

#include "core/DateTimeHelpers.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

// A weather database in a temporary folder with a way to put FcstMid rows into it.
class ForecastDb
{
public:
    ForecastDb()
    {
        EXPECT_TRUE(dir.isValid());
        EXPECT_TRUE(module.CreateDatabase(dir.path()).ok());
        module.OpenDatabase(dir.path(), "NimbdCur");
        EXPECT_TRUE(module.NimbarDatabase.isConnected());
    }

    // A null temperature or dew point is an empty field.
    void row(double fileTime, int station, double dtg, const QVariant &el7, const QVariant &el8)
    {
        db::Query query(module.NimbarDatabase);
        query.setSql("insert into FcstMid (FileTime, Station, Dtg, El7, El8) "
                     "values (?, ?, ?, ?, ?)");
        const QVariantList values{fileTime, station, dtg, el7, el8};
        for (int i = 0; i < values.size(); ++i)
            query.setParam(i, values[i]);
        const db::Result result = query.exec();
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
    }

    static double at(int year, int month, int day, int hour, int minute = 0)
    {
        return *EncodeDateTime(year, month, day, hour, minute, 0, 0);
    }

    QTemporaryDir dir;
    TNimbarDbModule module{dir.path(), QString(), "NimbdCur"};
};
