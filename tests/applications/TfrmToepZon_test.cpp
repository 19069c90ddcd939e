/*
 * Tests the sunrise and sunset window from the outside: the tests open it over a generated place
 * table, work its place box and arrow buttons, and read back the date field, Days() and the chart.
 * SetUp puts the place file, the settings and the global clock in place before make() builds the
 * window, so a test that wants another date or start place changes now or settings first. Days()
 * holds times as parts of a day, whereas the chart's bars hold hours. A calculated chart covers 21
 * days from the date shown.
 */
#include "applications/TfrmToepZon.h"
#include "core/DateTimeHelpers.h"
#include "core/MapSettings.h"
#include "core/TCity.h"
#include "core/TSysInfo.h"
#include "core/widgets/TUpDown.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/TimeChart.h"
#include "tests/applications/AppWindowSupport.h"
#include "tests/core/ScopedZone.h"
#include "tests/fixtures/CityFileWriter.h"
#include "tests/fixtures/SampleMaps.h"
#include "tests/presentations/components/DrawnChartTexts.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QComboBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr int kDeBilt = 2;
constexpr int kNoPosition = 3;
constexpr int kNorth = 4;

// The encoded value is dereferenced at once, so the arguments must form an existing date and time.
double date(int y, int m, int d, int hour = 0, int minute = 0)
{
    return *EncodeDateTime(y, m, d, hour, minute, 0, 0);
}

// The generated place table of the Netherlands with De Bilt, a place without a position and
// one far north among its first places.
class Zon : public testing::Test
{
protected:
    // The three places are overwritten by index before the file is written, so the table must hold
    // at least five records. The place without a position and the northern one change only in
    // latitude and keep their generated longitude.
    void SetUp() override
    {
        QList<CityFileWriter::Record> records = SampleMaps::places(SampleMaps::Nl);
        records[kDeBilt].latitude = 5206;
        records[kDeBilt].longitude = -511;
        records[kNoPosition].latitude = 0;
        records[kNorth].latitude = 8000;
        ASSERT_TRUE(CityFileWriter::write(dir.filePath("NlCity.dat"), records));
        places.emplace(dir.path(), QStringLiteral("NlCity.dat"), 1.0f, 1.3333334f);
        ASSERT_EQ(places->Count(), records.size());
        settings.Blocks[MapSettings::Nl].PlaceIndex = kDeBilt;
        SysInfo = &sysInfo;
    }
    // The global points into this fixture, which is destroyed after the test, so it is cleared
    // before it can dangle.
    void TearDown() override { SysInfo = nullptr; }

    std::unique_ptr<TfrmToepZon> make()
    {
        auto window = std::make_unique<TfrmToepZon>(frame, &*places, &settings);
        // The unique_ptr owns the window; if closing deleted it too, it would be freed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }
    // Clicks the upper (+1) or the lower (-1) half of the arrows.
    static void press(QWidget *window, const char *name, int direction, int times = 1)
    {
        auto *arrows = window->findChild<TUpDown *>(QLatin1String(name));
        // Aims at the middle of the width and two pixels inside the top or bottom edge: at a
        // height of 20 the lower click lands on y = 17, where 19 is the last row.
        const QPoint half(arrows->width() / 2, direction > 0 ? 2 : arrows->height() - 3);
        for (int i = 0; i < times; ++i)
            QTest::mouseClick(arrows, Qt::LeftButton, {}, half);
    }
    static QString startText(QWidget *window)
    {
        return window->findChild<QLineEdit *>("ToepZonStartdatumEdit")->text();
    }

    // Declared first, so the time zone is set before the other members are built and restored
    // after they are gone.
    const ScopedZone zone{"Europe/Amsterdam"};
    double now = date(2001, 6, 21, 14, 5);
    // Reads now at each call, so assigning now moves the clock without replacing sysInfo.
    TSysInfo sysInfo{[this] { return now; }};
    QTemporaryDir dir;
    std::optional<TCity> places;
    MapSettings settings;
    testsupport::FakeMainFrame frame;
};

TEST_F(Zon, OpensOnTheMapsPlaceAndToday)
{
    auto window = make();
    EXPECT_EQ(window->windowTitle(), "Toepassing zon op/onder");
    EXPECT_EQ(window->PresentationType(), 34);
    auto *box = window->findChild<QComboBox *>("frmToepZonRegioBox");
    ASSERT_TRUE(box);
    ASSERT_EQ(box->count(), places->Count());
    QString name;
    ASSERT_TRUE(places->GetName(kDeBilt, name));
    EXPECT_EQ(box->itemText(kDeBilt), name);
    EXPECT_EQ(box->currentIndex(), kDeBilt);
    EXPECT_EQ(window->findChild<QLabel *>("frmToepZonRegioL")->text(), "Plaats");
    EXPECT_EQ(window->findChild<QLabel *>("ToepZonStartdatumL")->text(), "Datum");
    EXPECT_EQ(startText(window.get()), "21/06/2001");
    // The date has ten characters, so position 10 puts the cursor behind the last one.
    EXPECT_EQ(window->findChild<QLineEdit *>("ToepZonStartdatumEdit")->cursorPosition(), 10);

    TimeChart *chart = window->Chart();
    EXPECT_EQ(chart->objectName(), "frmToepZonChart");
    ASSERT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->SeriesNames(),
              (QStringList{"frmToepOchtendSeries", "frmToepOverdagSeries", "frmToepAvondSeries"}));
    EXPECT_EQ(chart->SeriesTitle("frmToepOchtendSeries"), "Zon onder");
    EXPECT_EQ(chart->SeriesTitle("frmToepOverdagSeries"), "Zon op");
    QStringList legend;
    // Hidden markers are skipped: the evening bars share the blue of the morning bars, so two
    // captions serve three series.
    for (QLegendMarker *marker : chart->chart()->legend()->markers()) {
        if (marker->isVisible())
            legend << marker->label();
    }
    EXPECT_EQ(legend, (QStringList{"Zon onder", "Zon op"}));

    QBarSet *morning = apptest::barSet(chart, "frmToepOchtendSeries");
    QBarSet *day = apptest::barSet(chart, "frmToepOverdagSeries");
    QBarSet *evening = apptest::barSet(chart, "frmToepAvondSeries");
    ASSERT_TRUE(morning && day && evening);
    ASSERT_EQ(morning->count(), 21);
    EXPECT_EQ(morning->color(), QColor(0, 0, 255));
    EXPECT_EQ(day->color(), QColor(255, 255, 0));
    EXPECT_EQ(evening->color(), QColor(0, 0, 255));
    // Hours on the chart: 05:19 to 22:03 on the first day.
    EXPECT_NEAR(morning->at(0), 24 * 0.221528, 1e-5);
    // The three parts add up to one day: 05:19 plus 0.697222 (16:44) gives 22:03, and 0.081250
    // (01:57) fills the rest until midnight.
    EXPECT_NEAR(day->at(0), 24 * 0.697222, 1e-5);
    EXPECT_NEAR(evening->at(0), 24 * 0.081250, 1e-5);
    EXPECT_EQ(chart->AxisMinimum(), 0);
    EXPECT_EQ(chart->AxisMaximum(), 24);
    // Lets pending layout and paint events run first, because the labels are read from what the
    // chart has drawn.
    QApplication::processEvents();
    // The left axis reads as the time of day, every two hours.
    EXPECT_EQ(drawnchart::leftAxisLabels(*chart),
              (QStringList{"00:00", "02:00", "04:00", "06:00", "08:00", "10:00", "12:00", "14:00",
                           "16:00", "18:00", "20:00", "22:00", "24:00"}));
    const QList<TimeChart::Label> labels = chart->TimeLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.front().text, "21/06");
    testsupport::keepScreenshot(window.get(), "toep-zon");
}

TEST_F(Zon, APlaceWithoutPositionKeepsTheChart)
{
    auto window = make();
    // Kept from De Bilt, to show that choosing a place without a position leaves the calculated
    // days as they were.
    const double first = window->Days().front().morning;
    window->findChild<QComboBox *>("frmToepZonRegioBox")->setCurrentIndex(kNoPosition);
    ASSERT_EQ(window->Days().size(), 21u);
    EXPECT_EQ(window->Days().front().morning, first);
    EXPECT_TRUE(window->Chart()->isVisible());

    // Far north the sun does not set: the morning bar runs to the offset, no day bar.
    window->findChild<QComboBox *>("frmToepZonRegioBox")->setCurrentIndex(kNorth);
    // Two hours as a part of a day, which is how far Amsterdam's summer time is ahead of UTC.
    EXPECT_DOUBLE_EQ(window->Days().front().morning, 2.0 / 24);
    EXPECT_EQ(window->Days().front().daytime, 0);
}

TEST_F(Zon, APlaceBeyondTheTableShowsNoChart)
{
    // Indices start at 0, so Count() is the first one without a place. It is set before make()
    // because the window picks its start place on opening.
    settings.Blocks[MapSettings::Nl].PlaceIndex = places->Count();
    auto window = make();
    EXPECT_EQ(window->findChild<QComboBox *>("frmToepZonRegioBox")->currentIndex(), -1);
    EXPECT_TRUE(window->Days().empty());
    EXPECT_FALSE(window->Chart()->isVisible());
    // Choosing one computes.
    window->findChild<QComboBox *>("frmToepZonRegioBox")->setCurrentIndex(kDeBilt);
    EXPECT_EQ(window->Days().size(), 21u);
    EXPECT_TRUE(window->Chart()->isVisible());
}

TEST_F(Zon, TheButtonsStepTheDateWithinItsRange)
{
    auto window = make();
    press(window.get(), "ToepZonStartdatumUDDatum", +1);
    EXPECT_EQ(startText(window.get()), "22/06/2001");
    // These arrows move 31 days and not a calendar month: 22 June becomes 23 July, and two steps
    // back pass 22 June to reach 22 May.
    press(window.get(), "ToepZonStartdatumUDTijd", +1);
    EXPECT_EQ(startText(window.get()), "23/07/2001");
    // The first day is held at 06:00 although the clock says 14:05, so the checks further down
    // floor it before comparing it with a midnight.
    EXPECT_DOUBLE_EQ(window->Days().front().day, date(2001, 7, 23, 6));
    press(window.get(), "ToepZonStartdatumUDTijd", -1, 2);
    EXPECT_EQ(startText(window.get()), "22/05/2001");

    // A step that would leave 1996 to 2099 is dropped whole and not cut off at the limit: 20
    // January 1996 less 31 days falls in 1995, so the date stays 20 January. A step that just fits
    // is taken, as from 30 to 31 December 2099. The limit holds for the start date only, since the
    // chart keeps its 21 days there.
    const struct
    {
        double now;
        const char *button;
        int direction;
        const char *shown;
        double firstDay; // of the chart's 21
    } edges[] = {
        {date(1996, 1, 1, 14, 5), "ToepZonStartdatumUDDatum", -1, "01/01/1996", date(1996, 1, 1)},
        {date(1996, 1, 20, 14, 5), "ToepZonStartdatumUDTijd", -1, "20/01/1996", date(1996, 1, 20)},
        {date(2026, 12, 16, 9, 0), "ToepZonStartdatumUDDatum", +1, "17/12/2026",
         date(2026, 12, 17)},
        {date(2026, 12, 16, 9, 0), "ToepZonStartdatumUDTijd", -1, "15/11/2026", date(2026, 11, 15)},
        {date(2099, 12, 30), "ToepZonStartdatumUDDatum", +1, "31/12/2099", date(2099, 12, 31)},
        {date(2099, 12, 31), "ToepZonStartdatumUDDatum", +1, "31/12/2099", date(2099, 12, 31)},
        {date(2099, 12, 10), "ToepZonStartdatumUDTijd", +1, "10/12/2099", date(2099, 12, 10)},
    };
    for (const auto &edge : edges) {
        now = edge.now;
        auto at = make();
        press(at.get(), edge.button, edge.direction);
        EXPECT_EQ(startText(at.get()), edge.shown) << edge.shown;
        ASSERT_EQ(at->Days().size(), 21u) << edge.shown;
        EXPECT_EQ(std::floor(at->Days().front().day), edge.firstDay) << edge.shown;
    }
}

TEST_F(Zon, TheChartPreviewPrintsTheLegend)
{
    const apptest::PdfPrints prints;
    auto window = make();
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    // The captions are searched in the PDF's text, so they must be printed as text and not as part
    // of a picture.
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains("Zon op")) << text.toStdString();
    EXPECT_TRUE(text.contains("Zon onder")) << text.toStdString();
}

} // namespace
