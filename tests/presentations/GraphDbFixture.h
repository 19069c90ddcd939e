/*
 * Gives tests a real database that is filled the way the program fills it: import generates
 * records, writes them as a provider file and hands that to the importer. SetUp must have run
 * first, since it creates and opens the database and builds the catalogue. Shape functions use set
 * to put values into records before they are written.
 */
#pragma once

#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/TNimbarDbModule.h"
#include "tests/fixtures/FetchedImport.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// A weather database made in a temporary folder and filled through the importers with
// generated provider files, and the element catalogue on it.
class GraphDb : public testing::Test
{
protected:
    using Record = StationDataWriter::Record;
    // Values by element, per record.
    using Shape = std::function<void(Record &record, int index)>;

    static constexpr int A = 6260; // in the station file
    static constexpr int B = 6999; // unknown to it

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/data"));
        // The database must be created before it can be opened.
        const db::Result made = module.CreateDatabase(dir.path() + "/data");
        ASSERT_TRUE(made.ok()) << made.error.toStdString();
        module.OpenDatabase(dir.path() + "/data", "NimbdCur");
        ASSERT_TRUE(module.NimbarDatabase.isConnected());
        // Fixed units keep expected values independent of the default settings.
        units.WindSpeedUnit = 1;
        units.GustUnit = 1;
        units.WindDirectionUnit = 1;
        units.CloudUnit = 2;
        catalogue = std::make_unique<TElementsInfo>(module, units);
    }

    // The parts must form a valid date and hour, because the encoded value is taken straight from
    // the result.
    static double at(int year, int month, int day, int hour)
    {
        return *EncodeDateTime(year, month, day, hour, 0, 0, 0);
    }

    // count records per station, stepHours apart from first, through the importer of kind.
    void import(int dataKind, double issue, const QList<int> &stations, double first, int count,
                int stepHours, const Shape &shape = {})
    {
        QList<Record> records = StationDataWriter::series(stations, first, count, stepHours);
        // The index restarts after count records: with two stations and count 3, record 3 gets
        // index 0 again.
        for (int i = 0; i < records.size(); ++i) {
            // The default shape is empty, and calling an empty std::function throws.
            if (shape)
                shape(records[i], i % count);
        }
        // The counter gives 0001aa, 0002aa and so on, so that file names and inboxes of successive
        // imports stay apart.
        const QString stem = QStringLiteral("%1aa").arg(++m_files, 4, 10, QLatin1Char('0'));
        const auto item = ProviderDataSet::stationData(dataKind, stem, issue, records);
        const QString inbox = dir.path() + "/inbox" + QString::number(m_files) + "/";
        QDir().mkpath(inbox);
        ASSERT_TRUE(ProviderDataSet::write(item, inbox));
        const db::Result result = FetchedImport::importItem(module, item, inbox);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
    }

    static void set(Record &record, int element, double value)
    {
        record.values[StationDataWriter::column(element)] = value;
    }

    // The order matters: module takes its path from dir, and destruction runs backwards, so the
    // catalogue goes first and the folder last.
    QTemporaryDir dir;
    TNimbarDbModule module{dir.path() + "/data", QString(), "NimbdCur"};
    ProgramSettings units;
    std::unique_ptr<TElementsInfo> catalogue;

private:
    int m_files = 0;
};
