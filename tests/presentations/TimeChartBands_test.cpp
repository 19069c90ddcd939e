/*
 * Checks TimeChart through what it hands back: Qt series, marker images, legend check boxes,
 * signals and the vertical axis. The fixture gives each of its tests a new chart whose time and
 * value axes are set before a series is added, so the expected positions follow from those axes.
 * Tests that look at layout or at the visibility of a legend call settle first. The marker shapes
 * need no chart and are read pixel by pixel from an image.
 */
#include "presentations/components/TimeChart.h"

#include "core/DateTimeHelpers.h"

#include <QApplication>
#include <QAreaSeries>
#include <QCheckBox>
#include <QLegend>
#include <QLineSeries>
#include <QSignalSpy>
#include <QValueAxis>

#include <gtest/gtest.h>

namespace {

using Marker = TimeChart::Marker;

// Midnight of a fixed day, the start of the time axis and so the zero from which horizontal
// positions count.
const double kDay = *EncodeDateTime(2026, 3, 2, 0, 0, 0, 0);

QList<TimeChart::Point> steps(double base)
{
    QList<TimeChart::Point> points;
    // Nine points a quarter day apart end exactly at kDay + 2, the end of the fixture's time axis.
    // The values rise by one per point, so steps(3) runs from 3 to 11, within the value axis of 0
    // to 20.
    for (int k = 0; k < 9; ++k)
        points << TimeChart::Point{kDay + k * 0.25, base + k};
    return points;
}

class PlumeChart : public testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(700, 400);
        chart.SetTimeAxis(kDay, kDay + 2, 0.25, 0, "hh:nn'\r'dd/mm", "Tijd");
        chart.SetValueAxis(0, 20, 1);
    }
    // Qt finishes the layout of a widget once it is shown and its events have run. The second pass
    // handles what the first one posted.
    void settle()
    {
        chart.show();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    TimeChart chart;
};

TEST_F(PlumeChart, ABandSpansItsEdgesAtAQuarterOfItsColour)
{
    // Each point is a time, a lower and an upper value. With a time step of 0.25 day the offsets
    // 0, 0.25 and 1 become positions 0, 1 and 4, so the last point lies at (4, 1) on the lower
    // edge and (4, 4) on the upper.
    QList<TimeChart::BandPoint> points{{kDay, 2, 6}, {kDay + 0.25, 3, 8}, {kDay + 1, 1, 4}};
    QAreaSeries *band = chart.AddBand("b", "Band", QColor(0x80, 0, 0), points, 75);
    ASSERT_EQ(band->upperSeries()->count(), 3);
    // Positions count in time steps from the first time.
    EXPECT_EQ(band->upperSeries()->at(2), QPointF(4, 4));
    EXPECT_EQ(band->lowerSeries()->at(1), QPointF(1, 3));
    EXPECT_EQ(band->pen().style(), Qt::NoPen);
    // Transparency is a percentage: 75 leaves a quarter of 255, 63.75, which rounds to an alpha of
    // 64. At 0 the fill is opaque, alpha 255.
    EXPECT_EQ(band->brush().color(), QColor(0x80, 0, 0, 64));
    EXPECT_TRUE(chart.IsBand("b"));

    // The new colour reaches the fill only; BandLineColour must still give the colour passed to
    // AddBand.
    chart.SetSeriesColour("b", QColor(212, 180, 180));
    chart.SetBandTransparency("b", 0);
    EXPECT_EQ(band->brush().color(), QColor(212, 180, 180, 255));
    EXPECT_EQ(chart.BandLineColour("b"), QColor(0x80, 0, 0)) << "the edges keep the band's own";
    EXPECT_EQ(chart.BandTransparency("b"), 0);

    // A band has no value labels to switch.
    chart.ToggleValueLabels("b");
    EXPECT_FALSE(chart.ValueLabelsVisible("b"));
}

// Where a shape is drawn on a 9-pixel marker, and where not.
struct ShapeCase
{
    Marker marker;
    std::vector<QPoint> filled;
    std::vector<QPoint> empty;
};

TEST(MarkerShapes, EachShapeCoversItsOwnPixels)
{
    // Pixels run from 0 to 8 with the centre at 4. The filled points tell the direction of a
    // triangle, such as its single tip at the top and two corners at the bottom, and the empty
    // ones lie outside the shape.
    const std::vector<ShapeCase> cases{
        {Marker::Rectangle, {{4, 4}, {1, 1}, {7, 7}}, {}},
        {Marker::Triangle, {{4, 1}, {1, 8}, {7, 8}}, {{0, 0}, {8, 0}}},
        {Marker::DownTriangle, {{1, 0}, {7, 0}, {4, 7}}, {{0, 8}, {8, 8}}},
        {Marker::LeftTriangle, {{1, 4}, {8, 1}, {8, 7}}, {{0, 0}, {0, 8}}},
        {Marker::RightTriangle, {{0, 1}, {0, 7}, {7, 4}}, {{8, 0}, {8, 8}}},
        {Marker::Diamond, {{4, 4}, {4, 1}, {1, 4}}, {{0, 0}, {8, 0}, {0, 8}, {8, 8}}},
        {Marker::Cross, {{4, 0}, {0, 4}, {4, 8}}, {{0, 0}, {8, 8}}},
        {Marker::DiagonalCross, {{0, 0}, {8, 8}, {8, 0}}, {{4, 0}, {0, 4}}},
        {Marker::Star, {{0, 0}, {4, 0}, {0, 4}, {8, 8}}, {{2, 0}, {0, 2}}},
        {Marker::None, {}, {{4, 4}, {0, 0}}},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(int(c.marker));
        const QImage image = TimeChart::MarkerImage(c.marker, Qt::red, 9);
        // Smoothed edges may be partly transparent, so a covered pixel needs an alpha above 100
        // only, while an uncovered one must be exactly 0.
        for (const QPoint &p : c.filled)
            EXPECT_GT(qAlpha(image.pixel(p)), 100) << p.x() << "," << p.y();
        for (const QPoint &p : c.empty)
            EXPECT_EQ(qAlpha(image.pixel(p)), 0) << p.x() << "," << p.y();
    }
}

TEST_F(PlumeChart, LinesCarryTheirMarkerAsALightMarker)
{
    QLineSeries *line = chart.AddLine("l", "Lid", QColor(0, 0x80, 0), steps(3));
    chart.SetLineMarker("l", Marker::Diamond, 6);
    EXPECT_EQ(line->lightMarker(), TimeChart::MarkerImage(Marker::Diamond, QColor(0, 0x80, 0), 6));
    EXPECT_EQ(line->markerSize(), 6);
    // The marker is an image with its colour painted in, so a new series colour has to produce a
    // new image of the same shape and size.
    chart.SetSeriesColour("l", Qt::blue);
    EXPECT_EQ(line->lightMarker(), TimeChart::MarkerImage(Marker::Diamond, Qt::blue, 6));
    chart.SetLineMarker("l", Marker::None, 0);
    EXPECT_TRUE(line->lightMarker().isNull());
    EXPECT_FALSE(line->pointsVisible());
}

TEST_F(PlumeChart, TheCheckBoxLegendSwitchesSeriesAndStandsAboveThePlot)
{
    chart.SetCheckLegend(true);
    chart.AddBand("b", "Band", Qt::gray, {{kDay, 1, 2}, {kDay + 1, 1, 3}}, 75);
    // A series without points or name that is taken out of the legend must not get a box,
    // otherwise the indexes into LegendBoxes below would shift.
    chart.AddLine("dummy", QString(), Qt::black, {});
    chart.SetInLegend("dummy", false);
    chart.AddLine("l1", "Lid 1", Qt::green, steps(2));
    chart.AddLine("l2", "Lid 2", Qt::blue, steps(4));
    settle();
    EXPECT_FALSE(chart.chart()->legend()->isVisible());

    QStringList texts;
    for (QCheckBox *box : chart.LegendBoxes())
        texts << box->text();
    EXPECT_EQ(texts, (QStringList{"Band", "Lid 1", "Lid 2"}));
    const QRect legend = chart.CheckLegend()->geometry();
    EXPECT_GE(chart.chart()->plotArea().top(), legend.bottom());

    // The spy counts user clicks on l1 and on the band, two in all. SetSeriesActive must add none,
    // or an owner that reacts to LegendClicked by switching the series would be called back by its
    // own change.
    QSignalSpy clicks(&chart, &TimeChart::LegendClicked);
    chart.LegendBoxes()[1]->click();
    EXPECT_FALSE(chart.SeriesActive("l1"));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toString(), "l1");
    chart.LegendBoxes()[0]->click();
    EXPECT_FALSE(chart.chart()->findChild<QAreaSeries *>("b")->isVisible());

    // Switched by the owner: the box follows.
    chart.SetSeriesActive("l1", true);
    EXPECT_TRUE(chart.LegendBoxes()[1]->isChecked());
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(PlumeChart, WithoutTheCheckBoxLegendTheChartsOwnShows)
{
    chart.AddLine("l1", "Lid 1", Qt::green, steps(2));
    settle();
    EXPECT_TRUE(chart.chart()->legend()->isVisible());
    EXPECT_EQ(chart.CheckLegend(), nullptr);
    EXPECT_TRUE(chart.LegendBoxes().isEmpty());
}

TEST_F(PlumeChart, AClickReportsTheSeriesAndSwitchesLabelsOnlyWhenAsked)
{
    QLineSeries *line = chart.AddLine("l", "Lid", Qt::green, steps(2));
    QSignalSpy clicked(&chart, &TimeChart::SeriesClicked);
    emit line->clicked(QPointF());
    EXPECT_TRUE(chart.ValueLabelsVisible("l"));
    // The first click has switched the labels on. A second that still toggled would switch them
    // off, so their staying on shows that the setting works, while SeriesClicked is sent both
    // times.
    chart.SetClickTogglesLabels(false);
    emit line->clicked(QPointF());
    EXPECT_TRUE(chart.ValueLabelsVisible("l"));
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(PlumeChart, WholeStepsPutTicksOnMultiplesOfTheIncrement)
{
    // Whole steps anchor the ticks at the first multiple of 0.5 from 0.3 upwards, which is 0.5;
    // without them the anchor is the minimum itself, 0.3. The same axis pointer is read after both
    // calls, so SetValueAxis has to adjust the axis in place.
    chart.SetValueAxis(0.3, 17.3, 0.5, true);
    EXPECT_EQ(chart.AxisIncrement(), 0.5);
    const auto *axis = qobject_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).first());
    ASSERT_NE(axis, nullptr);
    EXPECT_DOUBLE_EQ(axis->tickAnchor(), 0.5);
    chart.SetValueAxis(0.3, 17.3, 0.5);
    EXPECT_DOUBLE_EQ(axis->tickAnchor(), 0.3);
}

} // namespace
