/*
 * Gives each test a database of its own, created on disk and opened before the test body runs, and
 * removed with its folder afterwards. Derived fixtures add rows with insert and call the module
 * directly.
 */
#pragma once

#include "core/DateTimeHelpers.h"
#include "core/TNimbarDbModule.h"
#include "platform/db/Query.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

// A weather database made in a temporary folder, with the built-in element rows, and a way to
// put rows into its tables.
class WeatherDb : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(module.CreateDatabase(dir.path()).ok());
        module.OpenDatabase(dir.path(), "NimbdCur");
        ASSERT_TRUE(module.NimbarDatabase.isConnected());
    }

    // Table and column names go into the statement as text, the values through numbered marks, one
    // for each column. An assertion that fails here ends only this function, not the calling test.
    void insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        db::Query query(module.NimbarDatabase);
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << "?";
        query.setSql("insert into " + table + " (" + columns.join(", ") + ") values (" +
                     marks.join(", ") + ")");
        for (int i = 0; i < values.size(); ++i)
            ASSERT_TRUE(query.setParam(i, values[i]).ok()) << query.lastError().toStdString();
        ASSERT_TRUE(query.exec().ok()) << query.lastError().toStdString();
    }
    void execute(const QString &sql)
    {
        ASSERT_TRUE(module.NimbarDatabase.execute(sql).ok()) << sql.toStdString();
    }

    static double at(int year, int month, int day, int hour, int minute, int second = 0)
    {
        return *EncodeDateTime(year, month, day, hour, minute, second, 0);
    }

    QTemporaryDir dir;
    // Declared after dir, whose path it needs; it is also destroyed first, before the folder is
    // deleted.
    TNimbarDbModule module{dir.path(), QString(), "NimbdCur"};
};
