/*
 * Checks the module's lookups of counts, times, ranges, element rows and station values against
 * rows put in by the tests. The fixtures build on one another: the database is opened, then a
 * query is made from the module, then forecast rows of two issues are added. Results come through
 * return values and out arguments, with lastError telling a refused kind from an empty result. In
 * the station lookups a call that finds nothing leaves the caller's value as it was.
 */
#include "core/DataKind.h"
#include "core/TSysInfo.h"
#include "tests/core/WeatherDbFixture.h"

#include <gtest/gtest.h>

namespace {

class Queries : public WeatherDb
{
protected:
    void SetUp() override
    {
        // The base opens the database first, so the query is made on an open one.
        WeatherDb::SetUp();
        query = module.CreateQuery();
    }

    // An observation row; a null El152 or El154 is an empty column.
    void observation(const QString &table, double dtg, const QVariant &el152,
                     const QVariant &el154 = QVariant())
    {
        insert(table, {"FileTime", "Station", "Dtg", "El152", "El154"},
               {dtg, 6260, dtg, el152, el154});
    }

    // Destroyed before the module, since members of the derived class go first.
    std::unique_ptr<db::Query> query;
};

TEST_F(Queries, CountNewRadarImagesAfterTheTimeOfOneSeries)
{
    for (const auto &[minute, version] : {std::pair{0, 100}, {15, 100}, {30, 100}, {30, 101}})
        insert("NlRadar", {"FileTime", "VersionNo"}, {at(2024, 3, 5, 14, minute), version});
    insert("DlRadar", {"FileTime", "VersionNo"}, {at(2024, 3, 5, 14, 45), 100});

    const double since = at(2024, 3, 5, 14, 0);
    // The comparison is strict: the 14:00 row itself is not new, which leaves 14:15 and 14:30.
    // Version 101 and the other tables are counted apart.
    EXPECT_EQ(module.CountNewRadarImages(query.get(), since, 100, DataKind::RadarNl), 2);
    EXPECT_EQ(module.CountNewRadarImages(query.get(), since, 101, DataKind::RadarNl), 1);
    EXPECT_EQ(module.CountNewRadarImages(query.get(), since, 100, DataKind::RadarDl), 1);
    EXPECT_EQ(module.CountNewRadarImages(query.get(), since, 100, DataKind::RadarGb), 0);
    EXPECT_EQ(module.CountNewRadarImages(nullptr, since, 100, DataKind::RadarNl), 0);
    EXPECT_EQ(query->lastError(), "");
    // A kind without a radar table counts 0 as well; only lastError tells it from an empty result.
    EXPECT_EQ(module.CountNewRadarImages(query.get(), since, 100, DataKind::ObsRo), 0);
    EXPECT_NE(query->lastError(), "");
}

TEST_F(Queries, LastObservationTimeSkipsRowsWithoutTheirMarkers)
{
    // In ObsRo a row counts with -1 in El152 and 1 in El154, so of these four only 10:00 does,
    // though the others are later. ObsLo does without El154: its 09:00 row has none and still
    // counts.
    observation("ObsRo", at(2024, 3, 5, 10, 0), -1, 1);
    observation("ObsRo", at(2024, 3, 5, 11, 0), -1, 0);
    observation("ObsRo", at(2024, 3, 5, 12, 0), QVariant(), 1);
    observation("ObsRo", at(2024, 3, 5, 13, 0), -1);
    observation("ObsLo", at(2024, 3, 5, 9, 0), -1);
    observation("ObsLo", at(2024, 3, 5, 10, 0), QVariant());

    for (int kind : {17, 18, 19})
        EXPECT_EQ(module.GetLastObservationTime(query.get(), kind), at(2024, 3, 5, 10, 0)) << kind;
    EXPECT_EQ(module.GetLastObservationTime(query.get(), DataKind::ObsLo), at(2024, 3, 5, 9, 0));
    EXPECT_EQ(module.GetLastObservationTime(query.get(), DataKind::ObsRk), 0.0);
    EXPECT_EQ(query->lastError(), "");

    // Without a query the answer is the clock's time, not the 0.0 of an empty table.
    const TSysInfo clock([] { return 45356.5; });
    EXPECT_EQ(module.GetLastObservationTime(nullptr, DataKind::ObsRo, &clock), 45356.5);

    EXPECT_EQ(module.GetLastObservationTime(query.get(), DataKind::ShortForecasts), 0.0);
    EXPECT_NE(query->lastError(), "");
}

struct ObservationRangeCase
{
    const char *name;
    int kind;
    double minimum; // hours after the first row, or 0 for the zero date
    double maximum;
    double expectedMinimum; // hours after the first row, or -1 for the zero date
    double expectedMaximum;
};

class ObservationRanges : public Queries, public testing::WithParamInterface<ObservationRangeCase>
{
};

// Rows at 0, 1, 2 and 3 hours after the first, with one not valid in between.
TEST_P(ObservationRanges, NarrowTheBoundsToValidRows)
{
    const double first = at(2024, 3, 5, 6, 0);
    // Works in whole minutes, so 0.5 becomes 06:30; a negative number gives the zero date.
    const auto hour = [first](double h) { return h < 0 ? 0.0 : AddMinutes(first, qint64(h * 60)); };
    // The three tables get the same rows, so a difference in the result comes from the kind alone.
    for (const QString table : {"ObsRo", "ObsLo", "ObsRk"}) {
        for (int h : {0, 1, 3})
            observation(table, AddHours(first, h), -1, 1);
        observation(table, AddHours(first, 2), QVariant(), 1);
    }
    const ObservationRangeCase &c = GetParam();
    // Here 0 means the zero date, whereas hour() would take it for the first row at 06:00.
    double minimum = c.minimum == 0 ? 0.0 : hour(c.minimum);
    double maximum = c.maximum == 0 ? 0.0 : hour(c.maximum);
    ASSERT_TRUE(module.GetObservationRange(query.get(), minimum, maximum, c.kind));
    EXPECT_EQ(minimum, hour(c.expectedMinimum));
    EXPECT_EQ(maximum, hour(c.expectedMaximum));
}

// For ObsRo, bounds of 0.5 and 2.5 both become 1: that is the first valid row from 06:30 on and,
// as the row at 2 does not count, also the last one up to 08:30. With a zero maximum ObsRo finds
// nothing and gives the zero date, while the other two find the row at 3.
const ObservationRangeCase observationRangeCases[] = {
    // ObsLo and ObsRk look for their newest row from the maximum on, ObsRo up to it.
    {"obsrk_zero_bounds", DataKind::ObsRk, 0, 0, 0, 3},
    {"obsro_zero_bounds", DataKind::ObsRo, 0, 0, 0, -1},
    {"obsro_kind_18", 18, 0, 0, 0, -1},
    {"obsro_within", DataKind::ObsRo, 0.5, 2.5, 1, 1},
    {"obsro_maximum_beyond", DataKind::ObsRo, 1, 10, 1, 3},
    {"obslo_minimum_from", DataKind::ObsLo, 1, 0, 1, 3},
    {"obslo_maximum_from", DataKind::ObsLo, 0, 3, 0, 3},
    {"obsrk_nothing_after", DataKind::ObsRk, 4, 4, -1, -1},
};
INSTANTIATE_TEST_SUITE_P(Rows, ObservationRanges, testing::ValuesIn(observationRangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Queries, ObservationRangeOfAnotherKindChangesNothing)
{
    double minimum = 1;
    double maximum = 2;
    EXPECT_FALSE(module.GetObservationRange(nullptr, minimum, maximum, DataKind::ObsRo));
    EXPECT_FALSE(
        module.GetObservationRange(query.get(), minimum, maximum, DataKind::ShortForecasts));
    EXPECT_NE(query->lastError(), "");
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(maximum, 2);
}

TEST_F(Queries, ElementRowOfTheTable)
{
    WeatherQueries::ElementRow row;
    ASSERT_TRUE(module.GetElementRow(query.get(), 43, row));
    EXPECT_EQ(row.Name, "Verzadigings deficiet");
    EXPECT_EQ(row.ShortName, "verz. deficiet");
    EXPECT_EQ(row.Unit, "hPa");
    EXPECT_EQ(row.MinValue, 0.0f);
    EXPECT_EQ(row.MaxValue, 32766.0f);
    EXPECT_EQ(row.Margin, 1.0f);
    EXPECT_EQ(row.Steps, 1.0f);
    EXPECT_TRUE(row.MinOnAx);
    EXPECT_FALSE(row.MaxOnAx);

    ASSERT_TRUE(module.GetElementRow(query.get(), 14, row));
    EXPECT_EQ(row.Steps, 0.1f);

    // No row: empty texts, zeros and false flags, whatever the row held.
    ASSERT_TRUE(module.GetElementRow(query.get(), 3, row));
    // Before this call row still held element 14, so the blanks show that it is cleared. A missing
    // element returns true; without a query the call returns false and leaves the row alone.
    EXPECT_EQ(row.Name, "");
    EXPECT_EQ(row.Unit, "");
    EXPECT_EQ(row.Steps, 0.0f);
    EXPECT_FALSE(row.MinOnAx);

    row.Name = "kept";
    EXPECT_FALSE(module.GetElementRow(nullptr, 43, row));
    EXPECT_EQ(row.Name, "kept");
}

class StationQueries : public Queries
{
protected:
    void SetUp() override
    {
        Queries::SetUp();
        // Hours 6, 9 and 12 get 60, 90 and 120 in El69 and 3, 4.5 and 6 in El7.
        for (int h : {6, 9, 12})
            insert("FcstSrt", {"FileTime", "Station", "Dtg", "El69", "El7"},
                   {issue, 6260, at(2024, 3, 5, h, 0), 10 * h, 0.5 * h});
        // Station 6270 has both the earliest time and the highest value, so a lookup that ignored
        // the station would give 03:00 or 999.
        insert("FcstSrt", {"FileTime", "Station", "Dtg", "El69"},
               {issue, 6270, at(2024, 3, 5, 3, 0), 999});
        insert("FcstSrt", {"FileTime", "Station", "Dtg", "El69"},
               {later, 6260, at(2024, 3, 5, 18, 0), 500});
    }

    const double issue = at(2024, 3, 5, 0, 0);
    const double later = at(2024, 3, 5, 6, 0);
};

TEST_F(StationQueries, FirstAndLastValidTimeOfAnIssue)
{
    double dtg = -1;
    ASSERT_TRUE(module.GetStationDtg(query.get(), "MIN", "FcstSrt", 6260, issue, dtg));
    EXPECT_EQ(dtg, at(2024, 3, 5, 6, 0));
    // Case does not matter for the aggregate or the table name.
    ASSERT_TRUE(module.GetStationDtg(query.get(), "max", "fcstsrt", 6260, issue, dtg));
    EXPECT_EQ(dtg, at(2024, 3, 5, 12, 0));

    dtg = -1;
    // No row has this issue; the next two calls fail on a table without rows and on a missing
    // query.
    EXPECT_FALSE(module.GetStationDtg(query.get(), "MAX", "FcstSrt", 6260, issue + 1, dtg));
    EXPECT_FALSE(module.GetStationDtg(query.get(), "MAX", "ObsRo", 6260, issue, dtg));
    EXPECT_FALSE(module.GetStationDtg(nullptr, "MAX", "FcstSrt", 6260, issue, dtg));
    EXPECT_EQ(dtg, -1);
}

TEST_F(StationQueries, ValueOfAnIssueOrOfAPeriod)
{
    float value = -1;
    // With true the rows of one issue count and the two times are unused; with false the period
    // counts and the issue is unused.
    ASSERT_TRUE(module.GetStationValue(query.get(), "MAX (El69)", "FcstSrt", 6260, issue, value,
                                       true, 0, 0));
    EXPECT_EQ(value, 120.0f);
    ASSERT_TRUE(module.GetStationValue(query.get(), "MIN (El7)", "FcstSrt", 6260, issue, value,
                                       true, 0, 0));
    EXPECT_EQ(value, 3.0f);
    // Over valid times, whatever the issue.
    ASSERT_TRUE(module.GetStationValue(query.get(), "MAX (El69)", "FcstSrt", 6260, 0, value, false,
                                       at(2024, 3, 5, 9, 0), at(2024, 3, 5, 18, 0)));
    // The 500 belongs to the later issue and lies at 18:00 exactly, so the upper bound is
    // included.
    EXPECT_EQ(value, 500.0f);
    // The spelling without a space is accepted too. The 60 of 06:00 falls before the period, so 90
    // is the lowest.
    ASSERT_TRUE(module.GetStationValue(query.get(), "min(el69)", "FcstSrt", 6260, 0, value, false,
                                       at(2024, 3, 5, 7, 0), at(2024, 3, 5, 12, 0)));
    EXPECT_EQ(value, 90.0f);

    value = -1;
    // An empty column and no rows give nothing.
    EXPECT_FALSE(module.GetStationValue(query.get(), "MAX (El7)", "FcstSrt", 6260, later, value,
                                        true, 0, 0));
    EXPECT_FALSE(module.GetStationValue(query.get(), "MAX (El69)", "FcstSrt", 6999, issue, value,
                                        true, 0, 0));
    EXPECT_EQ(value, -1.0f);
}

struct RefusedCase
{
    const char *name;
    bool value;        // GetStationValue, else GetStationDtg
    const char *words; // the aggregate or the expression
    const char *table;
};

class RefusedNames : public StationQueries, public testing::WithParamInterface<RefusedCase>
{
};

// Only the program's own words reach a statement: anything else is refused and runs nothing.
TEST_P(RefusedNames, AreNeitherRunNorAnswered)
{
    const QString words = QString::fromLatin1(GetParam().words);
    const QString table = QString::fromLatin1(GetParam().table);
    double dtg = -1;
    float value = -1;
    // The variable of the method not called keeps its -1, so both can be checked below.
    if (GetParam().value) {
        EXPECT_FALSE(
            module.GetStationValue(query.get(), words, table, 6260, issue, value, true, 0, 0));
    } else {
        EXPECT_FALSE(module.GetStationDtg(query.get(), words, table, 6260, issue, dtg));
    }
    EXPECT_EQ(dtg, -1);
    EXPECT_EQ(value, -1.0f);
    // A lookup that itself fails counts as a missing table.
    EXPECT_TRUE(module.NimbarDatabase.hasTable("FcstSrt").value_or(false));
}

// Each row changes just one argument, the words or the table, and keeps the other in a form that
// the station tests accept, so a refusal can be put down to that argument. MAX (El6), for
// instance, has an accepted form and fails on its element.
const RefusedCase refusedCases[] = {
    {"dtg_aggregate_avg", false, "AVG", "FcstSrt"},
    {"dtg_aggregate_with_more", false, "MAX(Dtg) AS ReturnDtg from FcstSrt; drop table FcstSrt; --",
     "FcstSrt"},
    {"dtg_table_not_a_station_table", false, "MAX", "Elements"},
    {"dtg_table_with_more", false, "MAX", "FcstSrt; drop table FcstSrt"},
    {"value_expression_avg", true, "AVG (El69)", "FcstSrt"},
    {"value_element_without_column", true, "MAX (El6)", "FcstSrt"},
    {"value_expression_with_more", true, "MAX (El69) + (select count(*) from Elements)", "FcstSrt"},
    {"value_bare_column", true, "El69", "FcstSrt"},
    {"value_table_with_more", true, "MAX (El69)", "FcstSrt where 1 = 1 or Station"},
    {"value_table_empty", true, "MAX (El69)", ""},
};
INSTANTIATE_TEST_SUITE_P(Rows, RefusedNames, testing::ValuesIn(refusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
