/*
 * Drives the soil temperature window, in its course kind and its sum kind, on a database that the
 * tests fill themselves, and checks the fields, the chart, the messages and the printed page. A
 * test first stores its rows, then makes the window and calls Activated, since that is when the
 * first computation takes place; later edits of depth, threshold or start date wait for the
 * "Bereken" button. The results are read back through the widgets' and series' object names, so
 * renaming one of those breaks the lookups here. The fixture lends its own station list and fixed
 * clock to the globals Stations and SysInfo for as long as a test runs.
 */
#include "applications/TfrmToepBodem.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/widgets/TUpDown.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TfrmMain.h"
#include "platform/db/Database.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"
#include "tests/applications/AppWindowSupport.h"
#include "tests/applications/SoilDb.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/presentations/components/DrawnChartTexts.h"
#include "tests/support/DamagedDatabase.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Gives null when the chart has no vertical axis, or when the first one is not a value axis:
// value(0) then yields a null pointer or the cast fails.
QValueAxis *leftAxis(TimeChart *chart)
{
    return qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Vertical).value(0));
}

// The left axis's labels as drawn, after the chart has laid itself out; each must read as a
// number with one decimal ("##0.0").
QStringList drawnValueLabels(TimeChart *chart)
{
    // The second round takes up work that handling the first round's events may have queued, so
    // the labels are read after the layout has settled.
    QApplication::processEvents();
    QApplication::processEvents();
    return drawnchart::leftAxisLabels(*chart);
}

// The pattern lets any one character stand before the last digit, and the comparison then demands
// the default locale's decimal sign. So "8.5" passes under an English locale and "8,5" does not;
// "123" fits the pattern with 2 as its middle character, but fails the comparison.
bool oneDecimal(const QString &label)
{
    const QString point = QLocale().decimalPoint();
    static const QRegularExpression shape(QStringLiteral("^-?\\d+(.)\\d$"));
    const QRegularExpressionMatch match = shape.match(label);
    return match.hasMatch() && match.captured(1) == point;
}

// Finds a bar set by object name, first among the chart's own child objects and then through its
// series, for sets that have another parent. An unknown name gives an empty list, the same as a
// set without bars, so check the size before indexing.
QList<double> barValues(TimeChart *chart, const QString &name)
{
    for (QBarSet *set : chart->findChildren<QBarSet *>()) {
        if (set->objectName() == name) {
            QList<double> values;
            for (int i = 0; i < set->count(); ++i)
                values << set->at(i);
            return values;
        }
    }
    for (QAbstractSeries *series : chart->chart()->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets()) {
                if (set->objectName() == name) {
                    QList<double> values;
                    for (int i = 0; i < set->count(); ++i)
                        values << set->at(i);
                    return values;
                }
            }
        }
    }
    return {};
}

// Null both for a name that no series has and for a series that is not a line. The first series
// with the name decides.
QLineSeries *lineOf(TimeChart *chart, const QString &name)
{
    for (QAbstractSeries *series : chart->chart()->series()) {
        if (series->objectName() == name)
            return qobject_cast<QLineSeries *>(series);
    }
    return nullptr;
}

// The window on a real weather database; today is 15 June 2001 by the clock.
class Bodem : public testing::Test
{
protected:
    // The cases expect numbers with a point, whatever the machine's locale.
    const testsupport::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedKingdom)};

    // The station file has to be on disk before TStations is built on its directory. A failed
    // write ends the set-up at once, with the globals still untouched, and the test body is not
    // run.
    void SetUp() override
    {
        ASSERT_TRUE(StationFileWriter::write(db.dir.filePath(TStations::kFileName),
                                             {{kStation, "De Bilt", -511, 5206, 10, 10}}));
        stations.emplace(db.dir.path());
        Stations = &*stations;
        SysInfo = &sysInfo;
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, which are destroyed right after this, so
        // they may not keep those addresses into the next test.
        Stations = nullptr;
        SysInfo = nullptr;
    }

    // The window is shown but not activated, so a test can still look at the fields, or change
    // them, before the first computation. It is handed the fixture's frame and database module,
    // and must therefore not outlive the fixture.
    std::unique_ptr<TfrmToepBodem> make(int kind)
    {
        auto window = std::make_unique<TfrmToepBodem>(frame, &db.module, kind);
        // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed
        // twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->resize(1000, 640);
        window->show();
        return window;
    }

    // Two days of three-hourly air temperatures of 8, 6, 7, 12, 15, 13, 10 and 9 degrees, plus
    // shift.
    void fillCourse(double shift = 0)
    {
        const double temperatures[] = {8.0, 6.0, 7.0, 12.0, 15.0, 13.0, 10.0, 9.0};
        // A step of 0.125 day is three hours, and i % 8 starts the list again on the second day.
        // For example i = 9 falls on 22 June at 03:00 and gets 6 degrees plus shift.
        for (int i = 0; i < 16; ++i)
            db.midRange(midRun, kStation, midRun + 0.125 * i, temperatures[i % 8] + shift);
    }
    // Stores the same two temperatures for each day, both ends included: 14 to 19 June makes six
    // rows. They go in as one transaction, committed before the window gets to read them.
    void observations(double from, double to, double tx, double tn)
    {
        EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
        for (double d = from; d <= to; d += 1)
            db.observation(kStation, d, tx, tn);
        EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    }
    // Both ends are included here too. The rows are all filed under the run longRun, whichever
    // days they are for, so they may also lie before that run.
    void longRange(double from, double to, double tx, double tn)
    {
        for (double d = from; d <= to; d += 1)
            db.longRange(longRun, kStation, d, tx, tn);
    }

    static double day(int y, int m, int d) { return SoilDb::day(y, m, d); }

    // The two runs are of 21 June, at 00:00 and at 06:00, six days after the date the clock gives.
    const double midRun = SoilDb::at(2001, 6, 21, 0);
    const double longRun = SoilDb::at(2001, 6, 21, 6);
    // Members are destroyed in reverse order, so stations goes before db, whose directory it was
    // built on. Keep db declared first.
    SoilDb db;
    // A fixed clock makes the default start date the same on whatever day the tests run; the sum
    // window shows it as 15/06/2001.
    TSysInfo sysInfo{[] { return SoilDb::at(2001, 6, 15, 10, 30); }};
    std::optional<TStations> stations;
    testsupport::FakeMainFrame frame;
};

// The first half reads the fields of a window that is shown but not yet activated, the second half
// the chart that activation brings.
TEST_F(Bodem, TheCourseIsComputedAtTheFirstActivation)
{
    fillCourse();
    auto window = make(TfrmToepBodem::kCourse);
    EXPECT_EQ(window->windowTitle(), "Toepassing bodemtemperatuur");
    EXPECT_EQ(window->findChild<QLabel *>("ToepBodemDiepteL")->text(), "Diepte (cm)");
    EXPECT_EQ(window->findChild<QLabel *>("ToepBodemDrempelL")->text(),
              QString::fromUtf8("Drempel (°C)"));
    auto *type = window->findChild<QComboBox *>("ToepBodemTypeBox");
    ASSERT_EQ(type->count(), 7);
    EXPECT_EQ(type->itemText(1), "Leming zand");
    EXPECT_EQ(type->itemText(6), "Veen");
    EXPECT_FALSE(type->isEditable());
    EXPECT_EQ(window->findChild<QComboBox *>("ToepBodemVochtBox")->itemText(2), "Droog");
    EXPECT_EQ(window->findChild<QLineEdit *>("ToepBodemDiepteEdit")->text(), "15.0");
    // The start date belongs to the sums. The course window does create these fields, so they can
    // be found by name, but keeps them hidden.
    EXPECT_FALSE(window->findChild<QLineEdit *>("ToepBodemStartdatumEdit")->isVisible());
    EXPECT_FALSE(window->findChild<TUpDown *>("ToepBodemStartdatumUDDatum")->isVisible());
    auto *check = window->findChild<QCheckBox *>("ToepBodemDrempelCheck");
    EXPECT_FALSE(check->isChecked());
    // The threshold's edit and its buttons follow the check box, which starts unchecked.
    EXPECT_FALSE(window->findChild<QLineEdit *>("ToepBodemDrempelEdit")->isEnabled());
    EXPECT_FALSE(window->findChild<TUpDown *>("ToepBodemDrempelUDTiende")->isEnabled());

    // Nothing until the window is activated.
    EXPECT_FALSE(window->Computed());
    EXPECT_FALSE(window->PageControl()->isVisible());
    EXPECT_FALSE(window->Chart()->isVisible());
    window->Activated();
    EXPECT_TRUE(window->Computed());
    EXPECT_TRUE(window->PageControl()->isVisible());
    TimeChart *chart = window->Chart();
    EXPECT_EQ(chart->objectName(), "frmToepBodemChart");
    // The chart sits inside the page of the station's tab, not beside the tabs; with several
    // stations it moves along to the page chosen.
    EXPECT_EQ(chart->parentWidget(), window->PageControl()->widget(0));
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(window->PageControl()->tabText(0), "De Bilt");
    EXPECT_EQ(window->PageControl()->widget(0)->objectName(), "ToepBodemPc1");

    EXPECT_EQ(chart->SeriesNames(),
              (QStringList{"BodemTemperatuurVerloop", "BodemTemperatuurDrempel"}));
    EXPECT_EQ(chart->SeriesTitle("BodemTemperatuurVerloop"), QString::fromUtf8("Verloop (°C)"));
    EXPECT_EQ(chart->SeriesTitle("BodemTemperatuurDrempel"), QString::fromUtf8("Drempel (°C)"));
    EXPECT_TRUE(chart->SeriesActive("BodemTemperatuurVerloop"));
    // The threshold series is present from the start and merely inactive, so the check box has a
    // line to switch on.
    EXPECT_FALSE(chart->SeriesActive("BodemTemperatuurDrempel"));
    QLineSeries *course = lineOf(chart, "BodemTemperatuurVerloop");
    ASSERT_TRUE(course);
    EXPECT_EQ(course->color(), QColor(Qt::blue));
    EXPECT_EQ(course->markerSize(), 2);
    ASSERT_EQ(course->count(), 16);
    // Wet sand at 15 cm: 11.4 at midnight and 8.5 at 09:00.
    EXPECT_DOUBLE_EQ(course->at(0).y(), 11.4);
    EXPECT_DOUBLE_EQ(course->at(3).y(), 8.5);
    // The margin of 0.1 is worked out in doubles and need not come out exact, hence the tolerance:
    // the lowest value 8.5 gives 8.4.
    EXPECT_NEAR(chart->AxisMinimum(), 8.4, 1e-9) << "the lowest value less 0.1";
    EXPECT_NEAR(chart->AxisMaximum(), 11.6, 1e-9);
    const QStringList labels = drawnValueLabels(chart);
    // Without this the loop below would pass on an empty list, having looked at no label at all.
    ASSERT_GE(labels.size(), 3) << labels.join(' ').toStdString();
    for (const QString &label : labels)
        EXPECT_TRUE(oneDecimal(label)) << label.toStdString();
    EXPECT_EQ(chart->TimeLabels().value(0).text, "00:00\r21/06");
    EXPECT_EQ(chart->chart()->title(), "");
    apptest::shot(window.get(), "toep-bodem-verloop");
}

// One case of the axis test. The name ends up in the test's name as well as in the screenshot's,
// so it must be unique and hold just letters, digits and underscores, as googletest requires.
struct CourseAxisRow
{
    const char *name;
    double shift;
    // In cm, as typed into the depth edit.
    const char *depth;
};

class CourseAxis : public Bodem, public testing::WithParamInterface<CourseAxisRow>
{
};

// The course's value axis follows the graphs' rule: its labels stand on the multiples of their
// step, not on the range's minimum (8.4, 8.9 ...).
TEST_P(CourseAxis, LabelsStandOnMultiplesOfTheirStep)
{
    fillCourse(GetParam().shift);
    auto window = make(TfrmToepBodem::kCourse);
    // Set before the activation, so the first computation already uses this depth and "Bereken" is
    // not needed.
    window->findChild<QLineEdit *>("ToepBodemDiepteEdit")->setText(GetParam().depth);
    window->Activated();
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    const QStringList labels = drawnValueLabels(chart);
    // The faults come back as text, and an empty text means there are none. Comparing that text,
    // rather than a flag, puts the faults themselves in the failure message.
    EXPECT_EQ(drawnchart::valueLabelFaults(labels, chart->AxisMinimum(), chart->AxisMaximum(),
                                           chart->AxisIncrement())
                  .toStdString(),
              "")
        << labels.join(' ').toStdString();
    for (const QString &label : labels)
        EXPECT_TRUE(oneDecimal(label)) << label.toStdString();
    apptest::shot(window.get(), QStringLiteral("toep-bodem-verloop-as-") + GetParam().name);
}

// A shift of -7 brings the air temperatures to between -1 and 8 degrees, and depth 0.0 leaves them
// least damped, so the second row tries the axis around zero.
const CourseAxisRow courseAxisRows[] = {
    {"mild_at_15_cm", 0, "15.0"},
    {"around_freezing_at_the_surface", -7, "0.0"},
};

INSTANTIATE_TEST_SUITE_P(Courses, CourseAxis, testing::ValuesIn(courseAxisRows),
                         [](const auto &info) { return std::string(info.param.name); });

// The check box works at once: it shows or hides the line and fits the axis again. A new threshold
// value, in contrast, reaches the chart through "Bereken".
TEST_F(Bodem, TheThresholdBoxDrawsTheLineAndWidensTheAxis)
{
    fillCourse();
    auto window = make(TfrmToepBodem::kCourse);
    window->Activated();
    auto *check = window->findChild<QCheckBox *>("ToepBodemDrempelCheck");
    auto *threshold = window->findChild<QLineEdit *>("ToepBodemDrempelEdit");
    check->click();
    EXPECT_TRUE(threshold->isEnabled());
    EXPECT_TRUE(window->findChild<TUpDown *>("ToepBodemDrempelUD")->isEnabled());
    TimeChart *chart = window->Chart();
    EXPECT_TRUE(chart->SeriesActive("BodemTemperatuurDrempel"));
    QLineSeries *line = lineOf(chart, "BodemTemperatuurDrempel");
    // The threshold is drawn as a level line with a point at each of the course's 16 times.
    ASSERT_EQ(line->count(), 16);
    EXPECT_EQ(line->at(5).y(), 15.0);
    EXPECT_EQ(line->color(), QColor(Qt::red));
    EXPECT_FALSE(line->pointsVisible());
    // The threshold of 15.0 lies above the whole course, so it now sets the top of the axis: 15.0
    // plus the margin of 0.1.
    EXPECT_NEAR(chart->AxisMaximum(), 15.1, 1e-9);

    // Stepping waits for "Bereken".
    emit window->findChild<TUpDown *>("ToepBodemDrempelUD")->clicked(-1);
    emit window->findChild<TUpDown *>("ToepBodemDrempelUDTiende")->clicked(-1);
    // Both pairs of buttons work on the same edit: 15.0 less a whole degree is 14.0, less a tenth
    // is 13.9.
    EXPECT_EQ(threshold->text(), "13.9");
    EXPECT_EQ(lineOf(chart, "BodemTemperatuurDrempel")->at(0).y(), 15.0);
    window->findChild<QPushButton *>("ToepBodemBerekenBtBn")->click();
    EXPECT_EQ(lineOf(chart, "BodemTemperatuurDrempel")->at(0).y(), 13.9);
    apptest::shot(window.get(), "toep-bodem-verloop-drempel");

    check->click();
    EXPECT_FALSE(threshold->isEnabled());
    EXPECT_FALSE(chart->SeriesActive("BodemTemperatuurDrempel"));
    // An inactive threshold no longer counts for the range, so the axis returns to what the course
    // alone needs.
    EXPECT_NEAR(chart->AxisMaximum(), 11.6, 1e-9);
}

TEST_F(Bodem, DepthStepsStayWithinTwentyCentimetresAndTakeEffectWithBereken)
{
    fillCourse();
    auto window = make(TfrmToepBodem::kCourse);
    window->Activated();
    auto *depth = window->findChild<QLineEdit *>("ToepBodemDiepteEdit");
    auto *whole = window->findChild<TUpDown *>("ToepBodemDiepteUD");
    auto *tenth = window->findChild<TUpDown *>("ToepBodemDiepteUDTiende");
    for (int i = 0; i < 6; ++i)
        emit whole->clicked(+1);
    // Six whole steps up from 15.0 would make 21.0; the stepping stops at 20.0.
    EXPECT_EQ(depth->text(), "20.0");
    depth->setText("0.3");
    for (int i = 0; i < 5; ++i)
        emit tenth->clicked(-1);
    // Five tenths down from 0.3 would go below the surface, so the stepping stops at 0.0.
    EXPECT_EQ(depth->text(), "0.0");
    // Still the 09:00 value for 15 cm: neither the steps nor the typed text have recomputed
    // anything yet.
    EXPECT_DOUBLE_EQ(lineOf(window->Chart(), "BodemTemperatuurVerloop")->at(3).y(), 8.5);
    window->findChild<QPushButton *>("ToepBodemBerekenBtBn")->click();
    // At the surface the air's own wave: 6.8 at 03:00.
    EXPECT_DOUBLE_EQ(lineOf(window->Chart(), "BodemTemperatuurVerloop")->at(1).y(), 6.8);
}

// No rows are stored, so there is no run to compute from, and the label takes the chart's place.
TEST_F(Bodem, WithoutRunsGeenDataAanwezig)
{
    auto window = make(TfrmToepBodem::kCourse);
    window->Activated();
    EXPECT_TRUE(window->NoDataLabel()->isVisible());
    EXPECT_EQ(window->NoDataLabel()->text(), "Geen data aanwezig");
    EXPECT_FALSE(window->Chart()->isVisible());
}

// Each day adds 3.5, which fits the mean of 25 and 12, 18.5, less a threshold of 15. After 14 days
// that makes 14 x 3.5 = 49.
TEST_F(Bodem, SumsOfObservationsCoveringEveryDayAreAllObserved)
{
    db.normalYear(kStation, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 30), 25.0, 12.0);
    // The forecast is warmer than the observations on purpose. Were it used for the days from 21
    // June on, which both cover, the sums would climb faster than 3.5 a day and the checks on the
    // observed bars would fail.
    longRange(day(2001, 6, 21), day(2001, 6, 30), 30.0, 20.0);
    auto window = make(TfrmToepBodem::kSum);
    auto *start = window->findChild<QLineEdit *>("ToepBodemStartdatumEdit");
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->text(), "15/06/2001");
    EXPECT_EQ(start->cursorPosition(), 10);
    EXPECT_EQ(window->StartDate(), day(2001, 6, 15));
    // A sum cannot do without a threshold, so this kind hides the check box and leaves the edit
    // enabled.
    EXPECT_FALSE(window->findChild<QCheckBox *>("ToepBodemDrempelCheck")->isVisible());
    EXPECT_FALSE(window->findChild<QCheckBox *>("ToepBodemDrempelCheck")->isEnabled());
    EXPECT_TRUE(window->findChild<QLineEdit *>("ToepBodemDrempelEdit")->isEnabled());

    window->Activated();
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->SeriesNames(), (QStringList{"frmToepBodemObsSeries", "frmToepBodemFcsSeries",
                                                 "frmToepBodemNormSeries"}));
    EXPECT_EQ(chart->SeriesTitle("frmToepBodemObsSeries"), "Waarneming");
    EXPECT_EQ(chart->SeriesTitle("frmToepBodemFcsSeries"), "Verwachting");
    EXPECT_EQ(chart->SeriesTitle("frmToepBodemNormSeries"), "Normaal");
    const QList<double> observed = barValues(chart, "frmToepBodemObsSeries");
    ASSERT_EQ(observed.size(), 14) << "15 up to 28 June";
    EXPECT_DOUBLE_EQ(observed[0], 3.5);
    EXPECT_DOUBLE_EQ(observed[1], 7.0);
    EXPECT_DOUBLE_EQ(observed[2], 10.5);
    EXPECT_DOUBLE_EQ(observed[13], 49.0);
    for (const double value : barValues(chart, "frmToepBodemFcsSeries"))
        EXPECT_EQ(value, 0.0);
    // The normals were stored with the same temperatures as the observations, so their sums must
    // match bar for bar.
    EXPECT_EQ(barValues(chart, "frmToepBodemNormSeries"), observed);
    // Half a day of room at either end lets the bars of the first and last day, which stand
    // centred on their dates, fit within the axis.
    EXPECT_EQ(chart->TimeAxisFirst(), day(2001, 6, 15) - 0.5);
    EXPECT_EQ(chart->TimeAxisLast(), day(2001, 6, 28) + 0.5);
    EXPECT_EQ(chart->TimeLabels().value(0).text, "15/06");
    EXPECT_EQ(chart->AxisMinimum(), 0.0);
    EXPECT_EQ(chart->AxisMaximum(), 49.5);
    EXPECT_EQ(leftAxis(chart)->titleText(), QString::fromUtf8("Tsom °C"));
    EXPECT_EQ(leftAxis(chart)->gridLinePen().style(), Qt::DotLine);
    const QStringList labels = drawnValueLabels(chart);
    ASSERT_GE(labels.size(), 3) << labels.join(' ').toStdString();
    EXPECT_EQ(labels.front(), QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("0"));
    for (const QString &label : labels)
        EXPECT_TRUE(oneDecimal(label)) << label.toStdString();
    apptest::shot(window.get(), "toep-bodem-som");

    // A click on a series shows its values.
    chart->ToggleValueLabels("frmToepBodemObsSeries");
    EXPECT_TRUE(chart->ValueLabelsVisible("frmToepBodemObsSeries"));
}

// Observations run up to 19 June and the forecast up to 24 June, so 25 to 28 June stay uncovered.
// The message must come first, and the chart must still follow with the days that could be filled.
TEST_F(Bodem, DaysLeftUncoveredShowTheMessageThenTheFilledDays)
{
    db.normalYear(kStation, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 19), 25.0, 12.0);
    longRange(day(2001, 6, 19), day(2001, 6, 24), 25.0, 12.0);
    auto window = make(TfrmToepBodem::kSum);
    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // Has to be arranged before Activated, because the modal box holds that call up until it is
    // closed. The handler notes what the box shows and accepts it, after which the computation
    // goes on.
    testsupport::whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->windowTitle() + ": " + box->text();
        icon = box->icon();
        buttons = int(box->buttons().size());
        box->accept();
    });
    window->Activated();
    EXPECT_EQ(shown, "Info: De regionale waarnemingen zijn niet volledig bijgewerkt");
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(buttons, 1);
    TimeChart *chart = window->Chart();
    ASSERT_TRUE(chart->isVisible());
    const QList<double> observed = barValues(chart, "frmToepBodemObsSeries");
    const QList<double> forecast = barValues(chart, "frmToepBodemFcsSeries");
    ASSERT_EQ(observed.size(), 14);
    EXPECT_DOUBLE_EQ(observed[4], 17.5) << "19 June, the last observation";
    // A day has its sum in one of the two series and zero in the other. The forecast carries on
    // from the observed sum: 17.5 on 19 June becomes 17.5 + 3.5 = 21 on the 20th and 35 on the
    // 24th.
    EXPECT_EQ(observed[5], 0.0);
    EXPECT_DOUBLE_EQ(forecast[5], 21.0);
    EXPECT_DOUBLE_EQ(forecast[9], 35.0);
    EXPECT_EQ(forecast[10], 0.0) << "25 June was not filled";
    // The normals do not depend on the coverage and run through to the last day, 28 June.
    EXPECT_DOUBLE_EQ(barValues(chart, "frmToepBodemNormSeries")[13], 49.0);
    apptest::shot(window.get(), "toep-bodem-som-onvolledig");
}

TEST_F(Bodem, AStartAfterTheRunsWeekShowsGeenDataAanwezig)
{
    db.normalYear(kStation, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 30), 25.0, 12.0);
    longRange(day(2001, 6, 21), day(2001, 6, 30), 25.0, 12.0);
    auto window = make(TfrmToepBodem::kSum);
    window->Activated();
    // Shows that these rows do give a chart for the default start date, so that the empty window
    // further on can be put down to the new date alone.
    ASSERT_TRUE(window->Chart()->isVisible());
    // A month and a day on: 16 July, after 28 June.
    emit window->findChild<TUpDown *>("ToepBodemStartdatumUDTijd")->clicked(+1);
    emit window->findChild<TUpDown *>("ToepBodemStartdatumUDDatum")->clicked(+1);
    EXPECT_EQ(window->StartDate(), day(2001, 7, 17));
    EXPECT_EQ(window->findChild<QLineEdit *>("ToepBodemStartdatumEdit")->text(), "17/07/2001");
    // The steps change the date and its text; the window turns empty when "Bereken" computes with
    // them.
    window->findChild<QPushButton *>("ToepBodemBerekenBtBn")->click();
    EXPECT_TRUE(window->NoDataLabel()->isVisible());
    EXPECT_FALSE(window->PageControl()->isVisible());
    EXPECT_FALSE(window->Chart()->isVisible());
}

// The normals on a damaged page, as a bad block leaves them, where no import writes: the only
// box is the database's own, in Dutch and naming FixTRVdb, and the window shows empty, not
// its fields without the chart.
TEST_F(Bodem, DamagedNormalsShowTheDatabasesBoxAloneAndAnEmptyWindow)
{
    // Normals for seven stations instead of one make the table larger, and with it the part of the
    // file that can be spoiled.
    for (const int station : {6210, 6235, 6240, kStation, 6270, 6280, 6290})
        db.normalYear(station, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 30), 25.0, 12.0);
    longRange(day(2001, 6, 21), day(2001, 6, 30), 25.0, 12.0);
    // The page is spoiled in the file itself, so the connection is closed first; pages it still
    // held in memory could hide the damage.
    db.module.NimbarDatabase.disconnect();
    const QString file = QFileInfo(db::Database::filePath(db.dir.path())).absoluteFilePath();
    QString error;
    ASSERT_TRUE(damageddb::spoilPageInside(file, "Normalen", &error)) << error.toStdString();
    QStringList sunk;
    // Errors now land in sunk instead of reaching the user. The sink refers to a local variable,
    // so the previous one must be put back before this test ends.
    const ErrorSink previous =
        SetErrorSink([&sunk](const QString &, const QString &message) { sunk << message; });
    std::unique_ptr<TfrmToepBodem> window;
    QStringList shown;
    {
        // Closes message boxes that would otherwise hold the test up, and keeps their texts. These
        // are copied out before the closer goes; the window is declared outside the block so that
        // it can still be examined afterwards.
        testsupport::MessageBoxCloser boxes;
        window = make(TfrmToepBodem::kSum);
        window->Activated();
        shown = boxes.texts;
    }
    SetErrorSink(previous);

    EXPECT_EQ(sunk, QStringList{LastErrorMessage(TNimbarDbModule::kDamagedText, file)});
    // No second box: in particular the message about incomplete observations must not follow the
    // database's own.
    EXPECT_EQ(shown, QStringList());
    EXPECT_TRUE(window->NoDataLabel()->isVisible());
    EXPECT_FALSE(window->PageControl()->isVisible());
    EXPECT_FALSE(window->Chart()->isVisible());
}

// The mean of 10 and 5 is 7.5, which stays under the threshold, so no day adds anything. With all
// sums at zero there is no height to scale to, and the axis takes a fixed range instead.
TEST_F(Bodem, SumsThatStayZeroGiveTheAxisMinusOneToOne)
{
    db.normalYear(kStation, 10.0, 5.0);
    observations(day(2001, 6, 14), day(2001, 6, 30), 10.0, 5.0);
    longRange(day(2001, 6, 21), day(2001, 6, 30), 10.0, 5.0);
    auto window = make(TfrmToepBodem::kSum);
    window->Activated();
    EXPECT_EQ(window->Chart()->AxisMinimum(), -1.0);
    EXPECT_EQ(window->Chart()->AxisMaximum(), 1.0);
}

TEST_F(Bodem, TheChartPreviewPrintsTheSums)
{
    db.normalYear(kStation, 25.0, 12.0);
    observations(day(2001, 6, 14), day(2001, 6, 30), 25.0, 12.0);
    longRange(day(2001, 6, 21), day(2001, 6, 30), 25.0, 12.0);
    // Made before anything is printed, so that the output becomes a PDF that the test can open and
    // read.
    const apptest::PdfPrints prints;
    auto window = make(TfrmToepBodem::kSum);
    window->Activated();
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Tsom °C"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Datum")) << text.toStdString();
    EXPECT_TRUE(text.contains("Waarneming")) << text.toStdString();

    const QString first = PrintTarget::application().lastPdf();
    window->Print();
    // Print is the second way to the printer. A different path for the last PDF proves that it
    // printed anew, and did not leave the preview's file as the latest.
    EXPECT_NE(PrintTarget::application().lastPdf(), first);
}

// The latest run holds kStation and 6380, the one a day earlier 6380 alone. The number of points
// in the course, 16 or 1, thus tells which station was computed.
TEST_F(Bodem, ARunChosenOrATabRecomputesOnceComputed)
{
    fillCourse();
    db.midRange(midRun, 6380, midRun, 20.0);
    db.midRange(midRun - 1, 6380, midRun - 1, 20.0);
    auto window = make(TfrmToepBodem::kCourse);
    // Before the first activation a tab does not compute.
    window->PageControl()->setCurrentIndex(1);
    EXPECT_FALSE(window->Chart()->isVisible());
    // Choosing a run does not compute before the first activation either. The signal is sent by
    // hand because QComboBox emits activated for a user's choice, not for setCurrentIndex.
    emit window->FiletimeList()->activated(0);
    EXPECT_FALSE(window->PageControl()->isVisible());
    window->Activated();
    // The tab chosen before the activation is kept, so the first computation is for that station
    // and not for the first tab.
    EXPECT_EQ(window->Course().times.size(), 1u) << "6380 on the tab shown";
    window->PageControl()->setCurrentIndex(0);
    EXPECT_EQ(window->Course().times.size(), 16u);
    EXPECT_EQ(window->Chart()->parentWidget(), window->PageControl()->widget(0));

    window->FiletimeList()->setCurrentIndex(1);
    emit window->FiletimeList()->activated(1);
    ASSERT_EQ(window->PageControl()->count(), 1);
    // The station file names kStation alone, so the tab for 6380 shows the number.
    EXPECT_EQ(window->PageControl()->tabText(0), "6380");
    EXPECT_EQ(window->Course().times, std::vector<double>{midRun - 1});
    EXPECT_TRUE(window->Chart()->isVisible());
}

TEST_F(Bodem, TheMainWindowOpensBothKinds)
{
    // Takes the fixture's objects out of the globals, so that the main window does not start out
    // working on them.
    Stations = nullptr;
    SysInfo = nullptr;
    TfrmMain main;
    apptest::showWithApplications(main);
    main.Openers().Open(Opener::Bodem, "mnuBodemtempVerloop");
    main.Openers().Open(Opener::Bodem, "mnuBodemtempSom");
    QStringList captions;
    QList<int> kinds;
    for (TChildWindow *child : main.Children()) {
        captions << child->windowTitle();
        kinds << child->PresentationType();
    }
    // Both lists are sorted so that the order in which the main window keeps its children does not
    // matter.
    captions.sort();
    std::sort(kinds.begin(), kinds.end());
    // The main window numbers each by its own kind's caption.
    EXPECT_EQ(captions, (QStringList{"Toepassing bodemtemperatuursom (1) ",
                                     "Toepassing bodemtemperatuurverloop (2) "}));
    EXPECT_EQ(kinds, (QList<int>{31, 32}));
}

using BodemNumbers = apptest::UnderNumberLocale<Bodem>;

// The texts are written with a comma here, and systemSign and otherSign turn them into the sign of
// the locale under test or the opposite one. Reading must accept both signs, while the window
// itself writes the system's.
TEST_P(BodemNumbers, DepthAndThresholdAreWrittenAndReadInTheSystemsDecimalSign)
{
    using apptest::otherSign;
    using apptest::systemSign;
    fillCourse();
    auto window = make(TfrmToepBodem::kCourse);
    window->Activated();
    auto *depth = window->findChild<QLineEdit *>("ToepBodemDiepteEdit");
    auto *threshold = window->findChild<QLineEdit *>("ToepBodemDrempelEdit");
    auto *bereken = window->findChild<QPushButton *>("ToepBodemBerekenBtBn");
    EXPECT_EQ(depth->text(), systemSign("15,0"));
    EXPECT_EQ(threshold->text(), systemSign("15,0"));
    // A function rather than a list, so that the points can be fetched afresh after each
    // computation.
    const std::function<QList<QPointF>()> course = [&window] {
        return lineOf(window->Chart(), "BodemTemperatuurVerloop")->points();
    };

    // 12.5 cm by the buttons alone, then typed: the same course either way.
    apptest::pressSpin(window->findChild<TUpDown *>("ToepBodemDiepteUD"), -1, 3);
    // Three whole steps down from 15 make 12, and five tenths up then make 12.5.
    EXPECT_EQ(depth->text(), systemSign("12,0"));
    apptest::pressSpin(window->findChild<TUpDown *>("ToepBodemDiepteUDTiende"), +1, 5);
    EXPECT_EQ(depth->text(), systemSign("12,5"));
    apptest::expectTypedAsStepped(depth, bereken, "12", "12,5", course);

    window->findChild<QCheckBox *>("ToepBodemDrempelCheck")->click();
    // Typed with the other sign, 16.5 must still be read as a number: the step makes it 16.6 and
    // rewrites the text with the system's sign.
    apptest::typeInto(threshold, otherSign("16,5"));
    apptest::pressSpin(window->findChild<TUpDown *>("ToepBodemDrempelUDTiende"), +1);
    EXPECT_EQ(threshold->text(), systemSign("16,6"));
    apptest::clickWithoutMessage(bereken);
    EXPECT_DOUBLE_EQ(lineOf(window->Chart(), "BodemTemperatuurDrempel")->at(0).y(), 16.6);
    apptest::shot(window.get(), QStringLiteral("toep-bodem-getallen-") + GetParam().name);

    // A text that is no number is refused with a word; the course stays as it was.
    const QList<QPointF> before = course();
    apptest::typeInto(depth, otherSign("1,2,5"));
    // Two signs in one text make it no number. The message names the field by its label and quotes
    // the text exactly as typed.
    EXPECT_EQ(apptest::messageAfterClick(bereken),
              "Fout: Diepte (cm): \"" + otherSign("1,2,5") + "\" is geen getal");
    EXPECT_EQ(course(), before);
}

INSTANTIATE_TEST_SUITE_P(Locales, BodemNumbers, testing::ValuesIn(apptest::kNumberLocales),
                         apptest::numberLocaleName);

} // namespace
