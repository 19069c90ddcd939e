/*
 * Checks the lists of forecast runs and of the stations within a run, read from a real forecast
 * table. Runs are the distinct file times in the table, and a run's stations get their names from
 * a station file written for the test. Results go into a vector of the caller, while database
 * errors come back as the return value.
 */
#include "applications/StationRuns.h"
#include "core/TStations.h"
#include "tests/applications/ForecastDb.h"
#include "tests/fixtures/StationFileWriter.h"

#include <gtest/gtest.h>

namespace {

class Runs : public testing::Test
{
protected:
    void SetUp() override
    {
        // The file has to exist before the station table is built from its directory, which is why
        // stations is an optional filled here.
        ASSERT_TRUE(StationFileWriter::write(db.dir.filePath(TStations::kFileName),
                                             {{6260, "De Bilt", -511, 5206, 10, 10}}));
        stations.emplace(db.dir.path());
    }

    ForecastDb db;
    std::optional<TStations> stations;
};

TEST_F(Runs, AreListedNewestFirstWithTheirDutchNames)
{
    const double older = ForecastDb::at(2001, 6, 20, 6);
    const double newer = ForecastDb::at(2001, 6, 21, 18, 5);
    db.row(older, 6260, older, 1.0, 1.0);
    db.row(newer, 6260, newer, 1.0, 1.0);
    // A second row with the same file time must not add a second run.
    db.row(newer, 6260, newer + 0.125, 1.0, 1.0);

    std::vector<StationRuns::Run> runs;
    ASSERT_TRUE(StationRuns(&db.module, "FcstMid", &*stations).ListRuns(&runs).ok());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].fileTime, newer);
    EXPECT_EQ(runs[0].text, "donderdag 21 jun 2001 18:05");
    EXPECT_EQ(runs[1].text, "woensdag 20 jun 2001 06:00");
}

TEST_F(Runs, StationsAreNamedFromTheTableOrByTheirNumber)
{
    const double run = ForecastDb::at(2001, 6, 21, 6);
    db.row(run, 6380, run, 1.0, 1.0);
    db.row(run, 6260, run, 1.0, 1.0);
    // Belongs to a run one day later, so this station must be absent from the list below.
    db.row(run + 1, 6310, run, 1.0, 1.0);

    std::vector<StationRuns::Station> list;
    ASSERT_TRUE(StationRuns(&db.module, "FcstMid", &*stations).ListStations(run, &list).ok());
    ASSERT_EQ(list.size(), 2u);
    // Ordered by number, although 6380 was inserted first; that station isn't in the file and is
    // named by its number.
    EXPECT_EQ(list[0].number, 6260);
    EXPECT_EQ(list[0].name, "De Bilt");
    EXPECT_EQ(list[1].name, "6380");
}

TEST_F(Runs, WithoutAModuleThereAreNoneAndADatabaseErrorIsReported)
{
    // Starts with an entry, so the check shows that the list is emptied and not left as it was.
    std::vector<StationRuns::Run> runs{{1.0, "x"}};
    EXPECT_TRUE(StationRuns(nullptr, "FcstMid", nullptr).ListRuns(&runs).ok());
    EXPECT_TRUE(runs.empty());

    ASSERT_TRUE(db.module.NimbarDatabase.execute("drop table FcstMid").ok());
    const db::Result result = StationRuns(&db.module, "FcstMid", nullptr).ListRuns(&runs);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains("FcstMid")) << result.error.toStdString();
}

} // namespace
