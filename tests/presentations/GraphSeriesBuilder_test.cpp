/*
 * Checks what a graph draws from the database: the points of its series, the value axis, the time
 * axis and the titles. Each test imports generated station rows of one data kind, makes a layout
 * as a click in the tree would, and has the builder fill a plan from both. The import has to come
 * before the fill, which finds its data in the database. Times are day numbers, so an hour is 1/24
 * and differences are multiplied by 24 to read as hours.
 */
#include "presentations/GraphElementTree.h"
#include "presentations/GraphSeriesBuilder.h"
#include "presentations/GraphSeriesLayout.h"
#include "tests/presentations/GraphDbFixture.h"

#include "core/TSysInfo.h"
#include "platform/db/Query.h"

#include <cmath>

namespace {

// A layout as the tree gives it after a click on element (0: the new window's).
GraphSeriesLayout layoutOf(int type, int element = 0)
{
    GraphElementTree tree;
    tree.Build(type, {});
    GraphSeriesLayout layout;
    layout.Build(type, tree);
    // Element 0 skips the loop, as 0 would match the root and the group node. The answer of
    // Released is not used, so a click that enters the group would stay unfinished; the elements
    // passed here lie outside it.
    for (int i = 0; element && i < GraphElementTree::kSlots; ++i) {
        if (tree.ElementAt(i) == element) {
            tree.Press(i);
            layout.Released(type, tree, i);
        }
    }
    return layout;
}

// The result points into the plan, so the plan must outlive it. Null when the plan has no such
// series.
const GraphSeriesPlan::Series *seriesOf(const GraphSeriesPlan &plan, int element)
{
    for (const auto &series : plan.series) {
        if (series.element == element)
            return &series;
    }
    return nullptr;
}

class GraphSeries : public GraphDb
{
protected:
    void SetUp() override
    {
        // The builder is made from the base's module, catalogue and units, so the base goes first.
        GraphDb::SetUp();
        builder = std::make_unique<GraphSeriesBuilder>(module, *catalogue, units);
    }

    GraphSeriesPlan fill(const GraphSeriesLayout &layout, int type, double fileTime, int hoursStep,
                         int station = A)
    {
        GraphFillRequest request;
        request.presentationType = type;
        request.station = station;
        request.fileTime = fileTime;
        // One day, which limits the observations. Forecast rows go by the file time instead: the
        // three-hourly plan below runs to seven days in spite of this end.
        request.minDtg = day;
        request.maxDtg = day + 1;
        request.hoursStep = hoursStep;
        return builder->Fill(layout, request);
    }

    // Recent enough for the importers' retention.
    const double day = std::floor(TSysInfo::SystemNow()) - 3;
    std::unique_ptr<GraphSeriesBuilder> builder;
};

TEST_F(GraphSeries, TemperaturesGiveTheirRangeWidenedByTheMarginInHalfDegrees)
{
    import(DataKind::ShortForecasts, day, {A}, day, 24, 1, [](Record &r, int i) {
        set(r, 7, 10.0);
    set(r, 8, 3.0 + (i == 20 ? 0 : 4));
    set(r, 48, i == 5 ? 17.5 : 9.0);
});
const GraphSeriesPlan plan = fill(layoutOf(5), 5, day, 1);
ASSERT_TRUE(plan.hasData);
// Row 20 takes element 8 down to 3.0 and row 5 takes 48 up to 17.5; half a degree on each side
// gives 2.5 and 18.0. The two extremes lie in different series, so the range has to span them all.
EXPECT_DOUBLE_EQ(plan.lowest, 2.5);
EXPECT_DOUBLE_EQ(plan.highest, 18.0);
EXPECT_DOUBLE_EQ(plan.increment, 0.5);
// The first step stays off the axis: one hour in.
EXPECT_NEAR((plan.t0 - day) * 24, 1, 1e-6);
EXPECT_NEAR((plan.t1 - day) * 24, 23, 1e-6);
EXPECT_EQ(plan.pattern, "hh:nn'\r'dd/mm");
EXPECT_EQ(plan.timeTitle, "Tijd");
ASSERT_NE(seriesOf(plan, 7), nullptr);
EXPECT_EQ(seriesOf(plan, 7)->name, "frmGraphSeries_p0_El7");
EXPECT_EQ(seriesOf(plan, 7)->title, "lucht (°C) ");
// The row at hour 0 remains a point of the series although the axis starts at hour 1.
EXPECT_EQ(seriesOf(plan, 7)->points.size(), 24);
EXPECT_LT(seriesOf(plan, 7)->points.front().t, seriesOf(plan, 7)->points.back().t);
} // namespace

struct RangeCase
{
    const char *name;
    int type;
    int element;
    double low, high;       // stored
    double lowest, highest; // axis
    // When set, highest is a lower bound for the top of the axis and not its exact value.
    bool atLeast;
};

// Humidity stored as 60 to 80 still gets 0 to 100 and cloud cover of 2 to 5 gets 0 to 8, so these
// axes do not shrink to the values. For precipitation, a maximum of 0.4 or 1.2 still needs a top
// of 5 or more.
const RangeCase rangeCases[] = {
    {"humidity_always_spans_0_to_100", 5, 9, 60, 80, 0, 100, false},
    {"precipitation_per_6_hours_spans_0_to_at_least_5", 18, 14, 0, 1.2, 0, 5, true},
    {"precipitation_per_3_hours_from_0", 6, 138, 0.2, 0.4, 0, 5, true},
    {"cloud_cover_in_octas_0_to_8", 5, 4, 2, 5, 0, 8, false},
};

class GraphRanges : public GraphSeries, public testing::WithParamInterface<RangeCase>
{
};

TEST_P(GraphRanges, FollowTheCatalogueLimits)
{
    const RangeCase &c = GetParam();
    // The rows must be of the kind that the window's type reads, or the plan would have no data.
    const int kind = c.type == 5   ? DataKind::ShortForecasts
                     : c.type == 6 ? DataKind::MidForecasts
                                   : DataKind::ObsRo;
    const int step = c.type == 6 ? 3 : 1;
    import(kind, day, {A}, day + (c.type == 18 ? 1.0 / 24 : 0), 8, step,
           [&](Record &r, int i) { set(r, c.element, i == 3 ? c.high : c.low);
});
// Row 3 alone holds the high value and the other seven hold the low one.
const GraphSeriesPlan plan = fill(layoutOf(c.type, c.element), c.type, day, step);
ASSERT_TRUE(plan.hasData);
EXPECT_DOUBLE_EQ(plan.lowest, c.lowest);
if (c.atLeast)
    EXPECT_GE(plan.highest, c.highest);
else
    EXPECT_DOUBLE_EQ(plan.highest, c.highest);
}

INSTANTIATE_TEST_SUITE_P(Elements, GraphRanges, testing::ValuesIn(rangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GraphSeries, ThreeHourlyForecastStartsOneStepIn)
{
    import(DataKind::MidForecasts, day, {A}, day, 57, 3);
    // 57 rows three hours apart end at 56 * 3 = 168 hours, which is the seven days expected for
    // t1.
    const GraphSeriesPlan plan = fill(layoutOf(6), 6, day, 3);
    ASSERT_TRUE(plan.hasData);
    EXPECT_NEAR((plan.t0 - day) * 24, 3, 1e-6);
    EXPECT_NEAR(plan.t1 - day, 7, 1e-6);
    EXPECT_NEAR(plan.step * 24, 3, 1e-9);
    EXPECT_EQ(plan.margin, 0);
}

TEST_F(GraphSeries, DailyBarsAreCentredOnTheirDaysWithHalfADayEachSide)
{
    import(DataKind::LongForecasts, day, {A}, day + 0.5, 5, 24);
    const GraphSeriesPlan plan = fill(layoutOf(7), 7, day, 24);
    ASSERT_TRUE(plan.hasData);
    // Five rows at noon run from day + 0.5 to day + 4.5, and here the first one stays on the axis.
    // The margin of 0.5 on either side makes that five whole days.
    EXPECT_NEAR(plan.t0, day + 0.5, 1e-6);
    EXPECT_NEAR(plan.t1, day + 4.5, 1e-6);
    EXPECT_DOUBLE_EQ(plan.step, 1.0);
    EXPECT_DOUBLE_EQ(plan.margin, 0.5);
    EXPECT_EQ(plan.pattern, "dd/mm");
    EXPECT_EQ(plan.timeTitle, "Datum");
    for (const auto &series : plan.series)
        EXPECT_EQ(series.kind, 3) << series.element;
}

TEST_F(GraphSeries, ObservationsAtAStepKeepTheUtcHoursOnIt)
{
    import(DataKind::ObsRo, day, {A}, day + 1.0 / 24, 24, 1);
    // Winter: UTC is local less one hour.
    ASSERT_TRUE(module.NimbarDatabase.execute("update ObsRo set El152 = -1").ok());

    // At a step of one hour no row has to be left out, so the statement does without DeltaHours; a
    // larger step adds it as the fourth parameter.
    const QStringList hourly = GraphSeriesBuilder::DataSql(18, 1);
    EXPECT_FALSE(hourly.join("").contains("DeltaHours"));
    const QStringList stepped = GraphSeriesBuilder::DataSql(18, 3);
    EXPECT_TRUE(stepped.join("").contains(":DeltaHours"));
    db::Query query(module.NimbarDatabase);
    query.setSql(hourly.join("\n"));
    EXPECT_EQ(query.paramCount(), 3);
    query.setSql(stepped.join("\n"));
    EXPECT_EQ(query.paramCount(), 4);
    EXPECT_EQ(query.paramName(3).remove(':'), "DeltaHours");

    const GraphSeriesPlan plan = fill(layoutOf(18), 18, 0, 3);
    ASSERT_TRUE(plan.hasData);
    QList<int> hours;
    // Fractions such as 4/24 are not exact, so the hour is rounded. A time just short of midnight
    // rounds to 24, which the remainder turns into 0.
    for (const auto &point : seriesOf(plan, 7)->points)
        hours << int(std::lround((point.t - std::floor(point.t)) * 24)) % 24;
    // The rows stand at local hours 1 to 24. Less one hour, the multiples of three in UTC are 0, 3
    // up to 21, which are 1, 4 up to 22 in local time.
    EXPECT_EQ(hours, QList<int>({1, 4, 7, 10, 13, 16, 19, 22}));
    EXPECT_EQ(fill(layoutOf(18), 18, 0, 1).series.front().points.size(), 24);
}

TEST_F(GraphSeries, WindSpeedInTheUsersUnitWithItsDirectionsAsTextsAlongTheTop)
{
    // Set after SetUp has made the builder, which must still use it.
    units.WindSpeedUnit = 2; // km/uur
    import(DataKind::ShortForecasts, day, {A}, day, 4, 1, [](Record &r, int i) {
        set(r, 69, 50); // tenths of m/s
    set(r, 5, i == 2 ? 999 : 348);
});
const GraphSeriesPlan plan = fill(layoutOf(5, 69), 5, day, 1);
ASSERT_TRUE(plan.hasData);
const auto *speed = seriesOf(plan, 69);
const auto *direction = seriesOf(plan, 5);
ASSERT_TRUE(speed &&direction);
EXPECT_EQ(speed->kind, 0);
EXPECT_FALSE(speed->texts);
// 50 tenths are 5 m/s, and 5 * 3.6 = 18 km/uur.
EXPECT_NEAR(speed->points.front().value, 18.0, 1e-6);
EXPECT_EQ(speed->title, "snelheid (km/uur) ");
EXPECT_TRUE(direction->texts);
ASSERT_EQ(direction->labels.size(), 4);
// 348 degrees lies just below 348.75, where N begins on a rose of sixteen points; 999 stands for a
// variable wind.
EXPECT_EQ(direction->labels[0].second, "NNW");
EXPECT_EQ(direction->labels[2].second, "VAR");
// The speed alone sets the axis, in km/uur.
EXPECT_NEAR(plan.highest, 19.0, 1e-5);
EXPECT_EQ(builder->SeriesTitle(5), "richting");
}

TEST_F(GraphSeries, NoRowsOrAnUnknownElementGiveNoData)
{
    import(DataKind::ShortForecasts, day, {A}, day, 4, 1);
    // Station B has no rows, and nothing was imported under the file time day + 1.
    EXPECT_FALSE(fill(layoutOf(5), 5, day, 1, B).hasData);
    EXPECT_FALSE(fill(layoutOf(5), 5, day + 1, 1).hasData);

    GraphSeriesLayout unknown = layoutOf(5, 9);
    // The layout holds the single entry of element 9, so overwriting it with a number the
    // catalogue lacks leaves nothing to draw.
    unknown.Record().Entries[0].Element = 999;
    const GraphSeriesPlan plan = fill(unknown, 5, day, 1);
    EXPECT_FALSE(plan.hasData);
    EXPECT_TRUE(plan.series.empty());
}

} // namespace
