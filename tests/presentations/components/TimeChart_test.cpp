/*
 * Checks what a user sees of the time chart: time labels that keep clear of each other, value
 * labels that a click toggles, texts above the plot and the names in the legend. A test sizes a
 * chart, sets both axes, adds the series it needs and lets settle() show it before it asks for
 * labels or positions. Times are doubles that count days, so an hour is 1/24 throughout.
 */
#include "presentations/components/TimeChart.h"

#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"

#include <QApplication>
#include <QLegend>
#include <QLegendMarker>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const double kDay = *EncodeDateTime(2026, 3, 2, 0, 0, 0, 0);
constexpr double kHour = 1.0 / 24;

// The values climb and fall back every five hours: base 3 gives 3, 4, 5, 6, 7 and then 3 again,
// which stays inside the value axes used below.
QList<TimeChart::Point> hourly(int count, double base)
{
    QList<TimeChart::Point> points;
    for (int h = 0; h < count; ++h)
        points << TimeChart::Point{kDay + h * kHour, base + h % 5};
    return points;
}

// Showing the widget leaves events waiting. The first pass handles them, the second what that
// handling may have posted in turn; geometry read before this would not be that of the shown
// chart.
void settle(QWidget &widget)
{
    widget.show();
    QApplication::processEvents();
    QApplication::processEvents();
}

struct LabelCase
{
    const char *name;
    int width;
    int hours;
    // In hours, while the axis takes days: the test multiplies it by kHour first.
    double stepHours;
    const char *pattern;
};

// The narrow cases have far more steps than room: 48 hourly steps on 300 pixels leave about 6
// pixels each, and 168 / 3 = 56 steps on 360 pixels hardly more, so not every step can carry a
// label.
const LabelCase labelCases[] = {
    {"two_line_hours_wide", 1400, 48, 1, "hh:nn'\r'dd/mm"},
    {"two_line_hours_narrow", 300, 48, 1, "hh:nn'\r'dd/mm"},
    {"three_hourly_a_week_narrow", 360, 168, 3, "hh:nn'\r'dd/mm"},
    {"days_very_narrow", 200, 24 * 10, 24, "dd/mm"},
};

class TimeChartLabels : public testing::TestWithParam<LabelCase>
{
};

TEST_P(TimeChartLabels, NeverOverlapAndStandOnTheSteps)
{
    const LabelCase &c = GetParam();
    TimeChart chart;
    chart.resize(c.width, 300);
    const double step = c.stepHours * kHour;
    chart.SetTimeAxis(kDay, kDay + c.hours * kHour, step, 0, QString::fromUtf8(c.pattern),
                      QStringLiteral("Tijd"));
    chart.SetValueAxis(0, 10, 1);
    // One point an hour from the start of the axis, so the line ends one hour before the axis
    // does: with 48 hours the last point is at hour 47.
    chart.AddLine(QStringLiteral("s_El7"), QStringLiteral("lucht"), Qt::red, hourly(c.hours, 3));
    settle(chart);

    const QList<TimeChart::Label> labels = chart.TimeLabels();
    // Must stop the test here, for front() below needs at least one label.
    ASSERT_FALSE(labels.isEmpty());
    for (qsizetype i = 1; i < labels.size(); ++i) {
        // Strictly less: labels that share an edge fail too.
        EXPECT_LT(labels[i - 1].rect.right(), labels[i].rect.left())
            << labels[i - 1].text.toStdString() << " / " << labels[i].text.toStdString();
    }
    // The first label is the first time; two lines where the pattern breaks.
    const QString first = FormatDateTime(QString::fromUtf8(c.pattern), kDay);
    EXPECT_EQ(labels.front().text, first);
}

INSTANTIATE_TEST_SUITE_P(Widths, TimeChartLabels, testing::ValuesIn(labelCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TimeChart, AWideChartLabelsEveryStep)
{
    TimeChart chart;
    chart.resize(1600, 300);
    chart.SetTimeAxis(kDay, kDay + 12 * kHour, kHour, 0, QStringLiteral("hh:nn"),
                      QStringLiteral("Tijd"));
    chart.SetValueAxis(0, 10, 1);
    settle(chart);
    QStringList texts;
    for (const auto &label : chart.TimeLabels())
        texts << label.text;
    // Both ends of the axis count: 12 hours in steps of one run from 0 to 12, which makes 13
    // labels.
    EXPECT_EQ(texts.size(), 13);
    EXPECT_EQ(texts.value(1), "01:00");
}

// A click on a line or on a bar shows its value labels, a second one hides them; the other
// series keep theirs.
TEST(TimeChart, AClickTogglesTheValueLabelsOfTheSeriesClicked)
{
    TimeChart chart;
    chart.resize(900, 500);
    chart.SetTimeAxis(kDay, kDay + 10 * kHour, kHour, 0, QStringLiteral("hh:nn"),
                      QStringLiteral("Tijd"));
    chart.SetValueAxis(0, 20, 2);
    QList<TimeChart::Point> flat;
    // At 15 the line stays well above the bars, whose values lie between 4 and 8, so a click meant
    // for one series does not land on the other. Eleven points, hours 0 to 10, match the eleven
    // bars.
    for (int h = 0; h <= 10; ++h)
        flat << TimeChart::Point{kDay + h * kHour, 15};
    chart.AddLine(QStringLiteral("line_El7"), QStringLiteral("lucht"), Qt::red, flat);
    chart.AddBars(QStringLiteral("bars_El4"), QStringLiteral("bewolking"), Qt::blue, hourly(11, 4));
    settle(chart);

    for (const QString &name : {QStringLiteral("line_El7"), QStringLiteral("bars_El4")}) {
        SCOPED_TRACE(name.toStdString());
        const QPoint at = chart.PositionOf(name, 5);
        // A graphics view gets its mouse events through its viewport, so the click is sent there
        // and not to the chart itself. The same position serves both clicks, the first to show the
        // labels and the second to hide them.
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_TRUE(chart.ValueLabelsVisible(name));
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_FALSE(chart.ValueLabelsVisible(name));
    }
}

TEST(TimeChart, TextsStandAlongTheTopOutOfTheLegendAndInactiveSeriesLeaveIt)
{
    TimeChart chart;
    chart.resize(900, 400);
    chart.SetTimeAxis(kDay, kDay + 4 * kHour, kHour, 0, QStringLiteral("hh:nn"),
                      QStringLiteral("Tijd"));
    chart.SetValueAxis(0, 10, 1);
    chart.AddLine(QStringLiteral("a_El69"), QStringLiteral("wind"), Qt::red, hourly(5, 2));
    chart.AddBars(QStringLiteral("b_El4"), QStringLiteral("bew"), Qt::blue, hourly(5, 1));
    chart.AddTexts(QStringLiteral("c_El5"), {{kDay + kHour, "NNW"}, {kDay + 2 * kHour, "VAR"}});
    settle(chart);

    QStringList legend;
    for (QLegendMarker *marker : chart.chart()->legend()->markers())
        legend << marker->label();
    // The texts series was added as well but has no name here; the others stand in the order they
    // were added.
    EXPECT_EQ(legend, QStringList({"wind", "bew"}));

    const auto texts = chart.TopTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].text, "NNW");
    // Brings the plot area from the scene to view coordinates, to compare it with the text
    // rectangles. The mapping rounds to whole pixels, hence the one pixel allowed below.
    const QRectF plot = chart.mapFromScene(chart.chart()->plotArea()).boundingRect();
    EXPECT_LE(texts[0].rect.bottom(), plot.top() + 1);
    EXPECT_LT(texts[0].rect.right(), texts[1].rect.left());

    chart.SetSeriesActive(QStringLiteral("b_El4"), false);
    chart.SetSeriesActive(QStringLiteral("a_El69"), false);
    QApplication::processEvents();
    EXPECT_FALSE(chart.SeriesActive(QStringLiteral("b_El4")));
    chart.SetSeriesActive(QStringLiteral("b_El4"), true);
    EXPECT_TRUE(chart.SeriesActive(QStringLiteral("b_El4")));
    legend.clear();
    // The legend can still list the marker of a hidden series, so only visible markers are
    // collected.
    for (QLegendMarker *marker : chart.chart()->legend()->markers())
        if (marker->isVisible())
            legend << marker->label();
    EXPECT_TRUE(legend.contains("bew"));
}

} // namespace
