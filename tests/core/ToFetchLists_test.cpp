/*
 * Checks how the database module works out which radar, satellite and data stamps are still to be
 * fetched. Each case puts its rows into a fresh database, sets a fixed clock and calls the method
 * for its list. The stamps after the newest stored row come back newest first, up to a maximum
 * count, appended to the caller's list. A last test covers a null list and failing queries.
 */
#include "core/DataKind.h"
#include "core/TSysInfo.h"
#include "tests/core/WeatherDbFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

enum class List { Radar, Satellite, Data };

struct Stored
{
    const char *table;
    double fileTime;
    int versionNo; // VersionNo of the radar tables, Type of Sat; unused for the others
};

// The case table names its fields, and C++ accepts those only in the order declared here, so
// moving a field means moving it in the rows too.
struct FetchCase
{
    const char *name;
    List list;
    int kind; // the radar or data kind, or the satellite Type
    QList<Stored> stored = {};
    double now;
    int maxCount;
    int radarInterval = 15;
    bool addEnd = false;
    double endTime = 0;
    QStringList expected = {};
    // The time of the last stamp listed; left empty when the call must not touch the caller's
    // value.
    std::optional<double> oldest = std::nullopt; // radar only
};

// The result is dereferenced unchecked, so the arguments must make a valid time in March 2024.
double march(int day, int hour, int minute, int second = 0)
{
    return *EncodeDateTime(2024, 3, day, hour, minute, second, 0);
}

class ToFetch : public WeatherDb, public testing::WithParamInterface<FetchCase>
{
};

TEST_P(ToFetch, ListsTheStampsNewerThanTheNewestStored)
{
    const FetchCase &c = GetParam();
    for (const Stored &row : c.stored) {
        // Each family of tables needs its own columns besides FileTime. The station and region are
        // the same for all cases, and Dtg repeats the file time.
        const QString table = QString::fromLatin1(row.table);
        if (table.endsWith("Radar"))
            insert(table, {"FileTime", "VersionNo"}, {row.fileTime, row.versionNo});
        else if (table == "Sat")
            insert(table, {"FileTime", "Type"}, {row.fileTime, row.versionNo});
        else if (table.startsWith("Text"))
            insert(table, {"FileTime", "Regio"}, {row.fileTime, 3});
        else
            insert(table, {"FileTime", "Station", "Dtg"}, {row.fileTime, 6260, row.fileTime});
    }
    const TSysInfo clock([now = c.now] { return now; });
    auto query = module.CreateQuery();
    // The entry already present shows that the methods append and do not clear the list.
    QStringList list{"earlier"};
    const double untouched = -1;
    double oldest = untouched;
    int added = 0;
    switch (c.list) {
    case List::Radar:
        // 100 is the VersionNo whose rows count: a 14:00 row stored under 101 leaves 14:00 on the
        // list. The newest stamp lies at least five minutes back, cut to the interval: 14:07:30
        // gives 14:00, but 14:04:59 goes back to 13:59:59 and so gives 13:45.
        added = module.GetRadarFilesToFetch(query.get(), &list, 100, c.maxCount, c.kind,
                                            std::uint16_t(c.radarInterval), &oldest, &clock);
        break;
    case List::Satellite:
        // At 14:50 the newest hour listed is 13:00, at 14:55 it is 14:00. Only rows of the asked
        // Type count, so an infrared picture of 13:00 does not keep the visible one off the list.
        added = module.GetSatelliteFilesToFetch(query.get(), &list, c.maxCount, c.kind, &clock);
        break;
    case List::Data:
        // The current hour is included, so 14:20 starts at 0514 unless that is stored. With addEnd
        // the hour of endTime comes last and on top of the maximum: a maximum of 2 gives 0514,
        // 0513 and then 0509.
        added = module.GetDataFilesToFetch(query.get(), &list, c.maxCount, c.kind, c.addEnd,
                                           c.endTime, &clock);
        break;
    }
    // The interval of zero and the maximum of zero list nothing, but they must not leave an error
    // either.
    EXPECT_EQ(query->lastError(), "");
    EXPECT_EQ(list, QStringList{"earlier"} + c.expected);
    EXPECT_EQ(added, c.expected.size());
    if (c.list == List::Radar) {
        EXPECT_EQ(oldest, c.oldest.value_or(untouched));
    }
}

// With 29 February 22:00 stored and 1 March 01:30 on the clock, the hours run 0101, 0100, 2923 and
// stop there, because 22:00 is already stored. Rows in ObsRo do not count for ObsRk: its own
// newest is 12:00, which leaves 0514 and 0513 to fetch.
const FetchCase fetchCases[] = {
    {.name = "radar_empty_table",
     .list = List::Radar,
     .kind = DataKind::RadarNl,
     .now = march(5, 14, 7, 30),
     .maxCount = 3,
     .expected = {"051400", "051345", "051330"},
     .oldest = march(5, 13, 30)},
    {.name = "radar_five_minutes_back",
     .list = List::Radar,
     .kind = DataKind::RadarNl,
     .now = march(5, 14, 4, 59),
     .maxCount = 1,
     .expected = {"051345"},
     .oldest = march(5, 13, 45)},
    {.name = "radar_newest_stored",
     .list = List::Radar,
     .kind = DataKind::RadarNl,
     .stored = {{"NlRadar", march(5, 13, 45), 100}, {"NlRadar", march(5, 12, 0), 100}},
     .now = march(5, 14, 7),
     .maxCount = 10,
     .expected = {"051400"},
     .oldest = march(5, 14, 0)},
    {.name = "radar_forecast_pictures_not_counted",
     .list = List::Radar,
     .kind = DataKind::RadarNl,
     .stored = {{"NlRadar", march(5, 14, 0), 101}},
     .now = march(5, 14, 7),
     .maxCount = 2,
     .expected = {"051400", "051345"},
     .oldest = march(5, 13, 45)},
    {.name = "radar_germany_own_table_hourly",
     .list = List::Radar,
     .kind = DataKind::RadarDl,
     .stored = {{"NlRadar", march(5, 14, 0), 100}, {"DlRadar", march(5, 11, 0), 100}},
     .now = march(5, 14, 7),
     .maxCount = 5,
     .radarInterval = 60,
     .expected = {"051400", "051300", "051200"},
     .oldest = march(5, 12, 0)},
    {.name = "radar_nothing_new",
     .list = List::Radar,
     .kind = DataKind::RadarGb,
     .stored = {{"GbRadar", march(5, 14, 0), 100}},
     .now = march(5, 14, 7),
     .maxCount = 5},
    {.name = "radar_interval_zero_refused",
     .list = List::Radar,
     .kind = DataKind::RadarNl,
     .now = march(5, 14, 7),
     .maxCount = 5,
     .radarInterval = 0},
    {.name = "radar_maximum_zero",
     .list = List::Radar,
     .kind = DataKind::RadarNl,
     .now = march(5, 14, 7),
     .maxCount = 0},
    {.name = "satellite_empty_table",
     .list = List::Satellite,
     .kind = DataKind::SatEuropeVisible,
     .now = march(5, 14, 50),
     .maxCount = 2,
     .expected = {"051300.", "051200."}},
    {.name = "satellite_by_type",
     .list = List::Satellite,
     .kind = DataKind::SatEuropeVisible,
     .stored = {{"Sat", march(5, 12, 0), DataKind::SatEuropeVisible},
                {"Sat", march(5, 13, 0), DataKind::SatEuropeInfrared}},
     .now = march(5, 14, 55),
     .maxCount = 5,
     .expected = {"051400.", "051300."}},
    {.name = "data_newest_in_current_hour",
     .list = List::Data,
     .kind = DataKind::ShortForecasts,
     .stored = {{"FcstSrt", march(5, 14, 0), 0}},
     .now = march(5, 14, 20),
     .maxCount = 5},
    {.name = "data_newest_in_current_hour_with_end",
     .list = List::Data,
     .kind = DataKind::ShortForecasts,
     .stored = {{"FcstSrt", march(5, 14, 0), 0}},
     .now = march(5, 14, 20),
     .maxCount = 5,
     .addEnd = true,
     .endTime = march(6, 16, 45, 30),
     .expected = {"0616"}},
    {.name = "data_maximum_count",
     .list = List::Data,
     .kind = DataKind::ObsRo,
     .now = march(5, 14, 20),
     .maxCount = 4,
     .expected = {"0514", "0513", "0512", "0511"}},
    {.name = "data_end_beyond_maximum",
     .list = List::Data,
     .kind = DataKind::ObsLo,
     .now = march(5, 14, 20),
     .maxCount = 2,
     .addEnd = true,
     .endTime = march(5, 9, 0),
     .expected = {"0514", "0513", "0509"}},
    {.name = "data_across_midnight_and_month",
     .list = List::Data,
     .kind = DataKind::ShortTexts,
     .stored = {{"TextSrt", *EncodeDateTime(2024, 2, 29, 22, 0, 0, 0), 0}},
     .now = march(1, 1, 30),
     .maxCount = 10,
     .expected = {"0101", "0100", "2923"}},
    {.name = "data_table_of_its_kind",
     .list = List::Data,
     .kind = DataKind::ObsRk,
     .stored = {{"ObsRo", march(5, 14, 0), 0}, {"ObsRk", march(5, 12, 0), 0}},
     .now = march(5, 14, 20),
     .maxCount = 5,
     .expected = {"0514", "0513"}},
    {.name = "data_other_kind_adds_nothing",
     .list = List::Data,
     .kind = DataKind::ChartPressure,
     .now = march(5, 14, 20),
     .maxCount = 5,
     .addEnd = true,
     .endTime = march(5, 9, 0)},
};
INSTANTIATE_TEST_SUITE_P(Rows, ToFetch, testing::ValuesIn(fetchCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WeatherDb, ToFetchListsWithoutListOrWithAFailedQueryAddNothing)
{
    const TSysInfo clock([] { return march(5, 14, 20); });
    auto query = module.CreateQuery();
    double oldest = -1;
    EXPECT_EQ(module.GetRadarFilesToFetch(query.get(), nullptr, 100, 5, 24, 15, &oldest, &clock),
              0);
    EXPECT_EQ(module.GetSatelliteFilesToFetch(query.get(), nullptr, 5, 10, &clock), 0);
    // addEnd is on, but without a list there is nothing to append the end stamp to, so the count
    // stays 0.
    EXPECT_EQ(module.GetDataFilesToFetch(query.get(), nullptr, 5, 2, true, 0, &clock), 0);

    // A missing table is not taken for an empty one: nothing is listed and the query says why.
    execute("drop table ObsRo");
    execute("drop table NlRadar");
    QStringList list;
    // addEnd is on here too, yet the failed lookup holds back the end stamp as well.
    EXPECT_EQ(module.GetDataFilesToFetch(query.get(), &list, 5, DataKind::ObsRo, true, 0, &clock),
              0);
    EXPECT_NE(query->lastError(), "");
    EXPECT_EQ(module.GetRadarFilesToFetch(query.get(), &list, 100, 5, DataKind::RadarNl, 15,
                                          &oldest, &clock),
              0);
    EXPECT_NE(query->lastError(), "");
    EXPECT_EQ(module.GetRadarFilesToFetch(query.get(), &list, 100, 5, 23, 15, &oldest, &clock), 0);
    EXPECT_NE(query->lastError(), "");
    EXPECT_EQ(list, QStringList());
    EXPECT_EQ(oldest, -1);
}

} // namespace
