/*
 * Checks how ensemble curves become a chart plan: their order, colours, markers, time axis, left
 * axis and legend choices. The fixture tests import generated curves, then call build, which reads
 * them back from the database and makes the plan with the current units. The remaining tests call
 * the axis, colour and ordering functions directly. Units and legend choices live in the fixture,
 * so a test can change them between the import and a build.
 */
#include "presentations/EpsChartModel.h"

#include "core/Standard.h"
#include "tests/presentations/EpsDbFixture.h"

#include <gtest/gtest.h>

namespace {

constexpr float U = EpsAxisLimits::kUnset;

class EpsChart : public EpsDb
{
protected:
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a plan. After a failed read the test therefore goes on with whatever
    // data holds.
    EpsChartPlan build(int station, int element, double fileTime)
    {
        EpsChartData data;
        QString error;
        EXPECT_TRUE(
            EpsChartData::Read(module.NimbarDatabase, fileTime, station, element, data, &error))
            << error.toStdString();
        return BuildEpsChartPlan(data, element, EpsAxisLimits::Of(element, catalogue.get(), units),
                                 units, {}, disp);
    }

    // Legend choices, handed to the plan builder, which adds an entry for a curve it does not find
    // there. They carry over from one build to the next within a test.
    std::vector<DispEpsStruct> disp;
};

TEST_F(EpsChart, BandsComeFirstThenLinesEachWithItsColourAndMarker)
{
    // The curves go in out of order, so the order expected below must come from the plan. A band
    // joins two curves with opposite numbers: -1025 at 4 and 1025 at 18 give one band from 4 to
    // 18.
    importEps(run, {curve(A, 7, -2, flat(12), run), curve(A, 7, -1010, flat(8), run),
                    curve(A, 7, 1010, flat(14), run), curve(A, 7, -3, flat(11), run),
                    curve(A, 7, 1025, flat(18), run), curve(A, 7, -4, flat(10), run),
                    curve(A, 7, -1025, flat(4), run)});
    const EpsChartPlan plan = build(A, 7, run);

    struct Row
    {
        int curve;
        EpsSeries::Kind kind;
        std::uint32_t colour;
        int marker;
        float low;
        float high;
    };
    // Colours have red in the lowest byte, so 0x000080 is dark red. Marker -1 means that the
    // marker is not checked.
    const std::vector<Row> expected{
        {-1025, EpsSeries::Band, 0x808080, -1, 4, 18},
        {-1010, EpsSeries::Band, 0x000080, -1, 8, 14},
        {-4, EpsSeries::Line, 0x008000, EpsMarker::Diamond, 10, 10},
        {-3, EpsSeries::Line, 0x008080, EpsMarker::LeftTriangle, 11, 11},
        {-2, EpsSeries::Line, 0x800000, EpsMarker::RightTriangle, 12, 12},
    };
    const auto legend = plan.Legend();
    ASSERT_EQ(legend.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].curve);
        const EpsSeries &s = *legend[i];
        EXPECT_EQ(s.curveId, expected[i].curve);
        EXPECT_EQ(s.bronId, 1);
        EXPECT_EQ(s.kind, expected[i].kind);
        EXPECT_EQ(s.name, "frmEpsSeries" + QString::number(i));
        EXPECT_EQ(s.title, QString::number(expected[i].curve) + " (1)");
        EXPECT_EQ(s.colour, expected[i].colour);
        if (expected[i].marker >= 0) {
            EXPECT_EQ(s.marker, expected[i].marker);
        }
        // Must stop the test on a wrong size, since point 60 is read below.
        ASSERT_EQ(s.points.size(), 61);
        EXPECT_EQ(s.points[0].value, expected[i].low);
        if (s.kind == EpsSeries::Band) {
            EXPECT_EQ(s.points[60].high, expected[i].high);
        }
        EXPECT_TRUE(s.active);
    }
    // Temperature asks for the zero line, drawn beneath everything over the time axis; the
    // empty series stands before the curves; neither is in the legend.
    ASSERT_EQ(plan.series.size(), 7u);
    EXPECT_EQ(plan.series[0].name, "frmGraphSeries_pZeroLine");
    ASSERT_EQ(plan.series[0].points.size(), 2);
    EXPECT_EQ(plan.series[0].points[1].t, plan.timeLast);
    EXPECT_EQ(plan.series[1].name, "frmEpsSeriesDummy1");
    EXPECT_FALSE(plan.series[0].inLegend || plan.series[1].inLegend);
    // The choices started empty, so there is now one for each legend entry.
    EXPECT_EQ(disp.size(), 5u);
}

TEST_F(EpsChart, MissingPartnersAndNullValues)
{
    // Steps 3 and 60 are missing, which leaves 59 of the 61 points.
    Values gappy = flat(5);
    gappy[3] = std::nullopt;
    gappy[60] = std::nullopt;
    Values partner = flat(9);
    partner[10] = std::nullopt;
    importEps(run, {curve(A, 7, -1025, flat(1), run), curve(A, 7, -1010, flat(2), run),
                    curve(A, 7, 1010, partner, run), curve(A, 7, -3, gappy, run),
                    curve(A, 7, -2, Values(61, std::nullopt), run)});
    const EpsChartPlan plan = build(A, 7, run);

    // -1025 has no partner: no series, but row 0 and grey are gone.
    const auto legend = plan.Legend();
    ASSERT_EQ(legend.size(), 3u);
    EXPECT_EQ(legend[0]->name, "frmEpsSeries1");
    EXPECT_EQ(legend[0]->colour, 0x000080u);
    // A missing upper value leaves the band's point in place with high at 0; the next step has its
    // 9 again.
    EXPECT_EQ(legend[0]->points[10].high, 0.0f);
    EXPECT_EQ(legend[0]->points[11].high, 9.0f);

    EXPECT_EQ(legend[1]->name, "frmEpsSeries2");
    // Markers are counted over the lines alone, so the first line gets the diamond, while names
    // and colours also count the bands.
    EXPECT_EQ(legend[1]->marker, EpsMarker::Diamond);
    ASSERT_EQ(legend[1]->points.size(), 59);
    // A missing step is dropped, not filled: point 3 is step 4, one day after the run at six hours
    // a step.
    EXPECT_DOUBLE_EQ(legend[1]->points[3].t, run + 4 * 0.25);

    EXPECT_EQ(legend[2]->curveId, -2);
    // A curve without a single value still becomes a series, so it keeps its place in the legend.
    EXPECT_TRUE(legend[2]->points.isEmpty());
    EXPECT_TRUE(legend[2]->inLegend);
}

TEST_F(EpsChart, TimeAxisRunsFromTheEarliestModelRunToTheLastStepWithAValue)
{
    // The last value is at step 40, ten days after the model run. With the later run starting at
    // run + 0.5, the axis must end at run + 10.5, not at the end of the 61 steps.
    Values shortLine = flat(3);
    for (int k = 41; k < 61; ++k)
        shortLine[k] = std::nullopt;
    importEps(run, {curve(A, 7, -2, shortLine, run + 0.5), curve(A, 7, -3, shortLine, run)});
    const EpsChartPlan plan = build(A, 7, run);
    EXPECT_DOUBLE_EQ(plan.timeFirst, run);
    EXPECT_DOUBLE_EQ(plan.timeLast, run + 0.5 + 40 * 0.25);
}

TEST_F(EpsChart, UnitsConvertValuesAndFixTheScale)
{
    importEps(run, {curve(A, 4, -2, flat(6), run), curve(A, 69, -2, rising(0.5, 0.5), run),
                    curve(A, 146, -2, flat(10), run)});
    // Cloud unit 3 turns eighths into percent: 6 / 8 gives 75. For both wind elements, speed unit
    // 3 gives Beaufort, although the gust unit stays at 1.
    units.CloudUnit = 3;
    units.WindSpeedUnit = 3;

    const EpsChartPlan cloud = build(A, 4, run);
    EXPECT_EQ(cloud.Legend()[0]->points[0].value, 75.0f);
    EXPECT_EQ(cloud.left.Minimum, 0.0f);
    EXPECT_EQ(cloud.left.Maximum, 100.0f);
    EXPECT_EQ(cloud.left.Increment, 5.0f);

    for (int element : {69, 146}) {
        SCOPED_TRACE(element);
        const EpsChartPlan wind = build(A, element, run);
        EXPECT_EQ(wind.left.Minimum, 0.0f);
        EXPECT_EQ(wind.left.Maximum, 12.0f);
        EXPECT_EQ(wind.left.Increment, 1.0f);
        for (const auto &point : wind.Legend()[0]->points)
            EXPECT_EQ(point.value, std::round(point.value)) << "Beaufort numbers are whole";
    }
    EXPECT_EQ(build(A, 146, run).Legend()[0]->points[0].value, 5.0f); // 10 m/s

    // The same stored data gives 6 again, so the conversion happens when the plan is built, not on
    // import.
    units.CloudUnit = 2;
    EXPECT_EQ(build(A, 4, run).Legend()[0]->points[0].value, 6.0f);
}

TEST(EpsLeftAxis, SinglePrecisionRange)
{
    struct Case
    {
        const char *what;
        EpsAxisLimits limits;
        // Lowest and highest plotted value. U and -U stand for a chart without values.
        float lo, hi;
        float bottom, top;
        // Empty when the axis gets no fixed step.
        std::optional<float> increment;
    };
    // The limits are minimum, maximum, margin and step. A margin of 5 turns 43 to 87 into 38 to
    // 92, but 97 + 5 is held at 100. With neither range nor step, the step is a tenth of the axis:
    // 2 to 12 gives 1. The two flags put the ends on the minimum and maximum, whatever is plotted.
    const std::vector<Case> cases{
        {"margin within the element's range", {0, 100, 5, U}, 43, 87, 38, 92, std::nullopt},
        {"top held at the maximum", {0, 100, 5, U}, 43, 97, 38, 100, std::nullopt},
        {"margin and steps alone", {U, U, 0.5f, 0.5f}, 4.1f, 17.3f, 3.6f, 17.8f, 0.5f},
        {"nothing set", {U, U, U, U}, 2, 12, 2, 12, 1.0f},
        {"ends on the axis", {-10, 40, 5, U, true, true}, 3, 7, -10, 40, std::nullopt},
        {"nothing plotted, both ends set", {0, 50, 5, U}, U, -U, 0, 50, std::nullopt},
        {"nothing plotted, no range", {U, U, U, U}, U, -U, 0, 1, 0.1f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing plotted is passed as a lowest value above the highest, the state in which a
        // search for both would start.
        const float lo = c.lo == U ? std::numeric_limits<float>::max() : c.lo;
        const float hi = c.hi == -U ? -std::numeric_limits<float>::max() : c.hi;
        const EpsLeftAxis axis = ComputeEpsLeftAxis(c.limits, lo, hi);
        // Compared exactly, so the sums must be done in single precision: 4.1f - 0.5f has to equal
        // 3.6f.
        EXPECT_EQ(axis.Minimum, c.bottom);
        EXPECT_EQ(axis.Maximum, c.top);
        EXPECT_EQ(axis.Increment, c.increment);
    }
}

TEST_F(EpsChart, LegendChoicesPersistAndNewCurvesStartOn)
{
    importEps(run, {curve(A, 7, -2, flat(1), run), curve(A, 7, -3, flat(2), run)});
    // The length is given because the bytes contain zeros, at which a plain string would end.
    disp = DispEpsStruct::FromBytes(QByteArray("\xfd\xff\xff\xff\x01\x00\x00\x00\x00\x00\x00\x00",
                                               12)); // -3 of source 1, off
    const EpsChartPlan plan = build(A, 7, run);
    EXPECT_FALSE(plan.Legend()[0]->active);
    EXPECT_TRUE(plan.Legend()[1]->active);
    // The stored choice stays first and the new curve is added behind it, although -3 was switched
    // off.
    ASSERT_EQ(disp.size(), 2u);
    EXPECT_EQ(disp[1].CurveId, -2);
    EXPECT_EQ(disp[1].IsVisible, 1);
}

TEST(EpsPrintColours, MaroonBlendsTowardTheChartColour)
{
    // The last argument is the percentage of the second colour: red is 128 * 0.25 + 240 * 0.75 =
    // 212, green and blue are 240 * 0.75 = 180.
    EXPECT_EQ(BlendColors(TColorGen::kColors[1], 0xF0F0F0, 75), 0xB4B4D4u); // (212, 180, 180)
}

TEST(EpsElementOrder, PreferredElementsFirstOthersAfterInTheirOrder)
{
    std::vector<std::pair<int, QString>> entries{{4, "a"}, {7, "b"}, {14, "c"}, {69, "d"}};
    // Element 99 is not among the entries and must be skipped without leaving a gap.
    OrderEpsElements(entries, {7, 99, 14});
    std::vector<int> order;
    for (const auto &e : entries)
        order.push_back(e.first);
    EXPECT_EQ(order, (std::vector<int>{7, 14, 4, 69}));
}

} // namespace
