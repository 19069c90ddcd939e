/*
 * Drives the grass drying window through its controls and checks the texts, times, results and
 * chart that come back. The fixture writes a station file, fills a forecast database and sets the
 * clock, then points the globals Stations and SysInfo at them, so all of this has to stand before
 * a window is made. Cases find widgets by object name, step the arrows, click "Bereken" and read
 * the window's accessors. Until that first click nothing is computed; after it, another tab or run
 * computes at once. Two parameterised suites repeat a case for empty forecast values and for
 * number locales.
 */
#include "applications/GrassDrying.h"
#include "applications/StationRuns.h"
#include "applications/TfrmToepGras.h"
#include "core/DateTimeHelpers.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/widgets/TUpDown.h"
#include "mainwindow/ApplicationFactories.h"
#include "mainwindow/TPresentationOpeners.h"
#include "mainwindow/TfrmMain.h"
#include "platform/db/Query.h"
#include "platform/report/PrintTarget.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"
#include "tests/applications/AppWindowSupport.h"
#include "tests/applications/GrassDb.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractBarSeries>
#include <QAction>
#include <QApplication>
#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The one station the station file names. 6380 has rows in the database alone and still gets a tab
// of its own.
constexpr int kStation = 6260;

// Object names of the nine time edits: mowing first, then four for tedding and four for
// windrowing. Schud1 to Schud4 correspond to indexes 0 to 3 of TeddingTimes(), Wiers1 to Wiers4
// likewise to WindrowingTimes().
const char *const kTimeEdits[] = {
    "frmToepGrasZaaiEdit",   "frmToepGrasSchud1Edit", "frmToepGrasSchud2Edit",
    "frmToepGrasSchud3Edit", "frmToepGrasSchud4Edit", "frmToepGrasWiers1Edit",
    "frmToepGrasWiers2Edit", "frmToepGrasWiers3Edit", "frmToepGrasWiers4Edit"};

// By the clock it is 10:25 on 21 June 2001; the run of that night has two days of rows for De
// Bilt and for 6380.
class Gras : public testing::Test
{
protected:
    // The cases expect numbers with a point, whatever the machine's locale.
    const testsupport::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedKingdom)};

    // Runs before each case in a fixed order: station file, station list, globals, forecast rows.
    // A window made by a case finds them complete.
    void SetUp() override
    {
        // The file has to be in the directory before TStations is built from it below.
        ASSERT_TRUE(StationFileWriter::write(db.dir.filePath(TStations::kFileName),
                                             {{kStation, "De Bilt", -511, 5206, 10, 10}}));
        stations.emplace(db.dir.path());
        Stations = &*stations;
        SysInfo = &sysInfo;
        // Sixteen rows three hours apart cover hours 0 to 45 of the run, so the last one is for
        // 21:00 on 22 June.
        db.run(run, kStation, run, 16);
        // 6380 gets more rain (El138) and another dew point (El8) than the defaults De Bilt has,
        // so that the results of the two tabs can be told apart.
        GrassDb::Weather wet;
        wet.el138 = 3.0;
        wet.el8 = 19.0;
        db.run(run, 6380, run, 16, wet);
    }
    // The globals point into this fixture object, which is destroyed after the case. Resetting
    // them keeps a later case from reaching freed members.
    void TearDown() override
    {
        Stations = nullptr;
        SysInfo = nullptr;
    }

    // Makes the window and hands it to the case, which owns it. It uses the fixture's frame and
    // database module, so it has to be gone before the fixture is; a local in the test body is.
    std::unique_ptr<TfrmToepGras> make()
    {
        auto window = std::make_unique<TfrmToepGras>(frame, &db.module);
        // The unique_ptr deletes the window. With the attribute left on, closing the window would
        // delete it a second time.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        // isVisible() is true for a child only while its window is shown, so the visibility checks
        // depend on this.
        window->show();
        return window;
    }
    // Finds a child by type and object name. A missing one is reported by name with EXPECT, since
    // the ASSERT macros cannot be used in a function that returns a value.
    template <typename T> static T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Emits the arrow's signal itself instead of using the mouse, so it also works on an arrow
    // that is disabled. The direction is +1 for up and -1 for down, and each repeat is a separate
    // step with its own limit check.
    static void press(QWidget *window, const char *name, int direction, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            emit child<TUpDown>(window, name)->clicked(direction);
    }
    static void bereken(QWidget *window)
    {
        // click() runs the connected slots before it returns, so a case can read the results on
        // its next line. On a disabled button it does nothing.
        child<QPushButton>(window, "frmToepGrasBerekenBtBn")->click();
    }
    // The dry matter the first station's bars show for amount, mown, tedded and windrowed at
    // 10:00 on 21 June: the model on the run as the window reads it.
    QList<double> modelBars(double amount)
    {
        // Takes the expected values from the GrassDrying functions: rows from the database, spread
        // over the hours, put through the model, then picked as bars from the mowing hour on. A
        // difference from the chart therefore lies in what the window passed in or drew.
        StationRuns runs(&db.module, "FcstMid", nullptr);
        auto query = db.module.CreateQuery();
        std::vector<StationRuns::Row> rows;
        EXPECT_TRUE(runs.ReadRows(*query, kStation, run, GrassDrying::Columns(), &rows).ok());
        const GrassDrying::HourlySeries series = GrassDrying::Spread(rows);
        GrassDrying::Times times;
        // The time is a number made of year, month, day and hour: 2001 06 21 10.
        times.mowing = 2001062110;
        // Equal to the mowing time, as the window has them when no arrow of the field work has
        // been pressed.
        times.tedding.fill(times.mowing);
        times.windrowing.fill(times.mowing);
        QList<double> values;
        for (const GrassDrying::Bar &bar :
             GrassDrying::ChartBars(series, GrassDrying::DryingModel(series, amount, false, times),
                                    GrassDrying::StartHour(series, times.mowing)))
            values << bar.value;
        return values;
    }
    // What the bars of the chart show, as many as model.
    static QList<double> drawnBars(TfrmToepGras &window, const QList<double> &model)
    {
        // The bar set can hold more bars than the model has values, so reading stops at the
        // shorter of the two. Without a bar set the list stays empty and differs from a model that
        // is not.
        QList<double> values;
        if (QBarSet *bars = apptest::barSet(window.Chart(), "frmToepGrasSeries")) {
            for (int i = 0; i < bars->count() && i < model.size(); ++i)
                values << bars->at(i);
        }
        return values;
    }

    // Midnight at the start of 21 June. An index into the results of this run is therefore also
    // the clock hour on that day, and 24 more on the next.
    const double run = GrassDb::at(2001, 6, 21, 0);
    GrassDb db;
    // The clock stands still at 25 minutes past the hour, so the cases can show that the default
    // times are cut down to 10:00 and not rounded up.
    TSysInfo sysInfo{[] { return GrassDb::at(2001, 6, 21, 10, 25); }};
    // Optional because TStations can be built only after SetUp has written the file into the
    // directory of db. Declared after db, it is also destroyed before it.
    std::optional<TStations> stations;
    testsupport::FakeMainFrame frame;
};

TEST_F(Gras, TheInputsStartAtTheirDefaultsAndNothingIsComputed)
{
    auto window = make();
    EXPECT_EQ(window->windowTitle(), "Toepassing grasdrogen");
    EXPECT_EQ(window->PresentationType(), 38);
    auto *group = child<QGroupBox>(window.get(), "frmToepGrasRadioGroup");
    EXPECT_EQ(group->title(), "Hoeveelheid gras");
    // The buttons come in the order in which they were added to the group, and the indexes used
    // here and in the other cases rely on that order.
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "Kg droge stof per hectare");
    EXPECT_EQ(items[1]->text(), "Centimeters grashoogte");
    EXPECT_EQ(items[2]->text(), "Weinig, normaal of veel");
    EXPECT_TRUE(items[2]->isChecked());
    EXPECT_EQ(child<QLineEdit>(window.get(), "frmToepGrasKgEdit")->text(), "2000.0");
    EXPECT_EQ(child<QLineEdit>(window.get(), "frmToepGrascmEdit")->text(), "10.0");
    auto *combo = child<QComboBox>(window.get(), "frmToepGrasVeelCombo");
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Normaal");
    EXPECT_FALSE(child<QCheckBox>(window.get(), "frmToepGrasNatBox")->isChecked());
    EXPECT_EQ(child<QCheckBox>(window.get(), "frmToepGrasNatBox")->text(), "Gras nat door regen");
    // The third item is chosen, so the amount follows from the combo: "Normaal" counts as 3000 kg.
    // The 2000.0 in the kg edit plays no part.
    EXPECT_EQ(window->Amount(), 3000);

    const double hour = GrassDb::at(2001, 6, 21, 10);
    EXPECT_EQ(window->MowingTime(), hour);
    for (const char *name : kTimeEdits) {
        auto *edit = child<QLineEdit>(window.get(), name);
        EXPECT_EQ(edit->text(), "10:00 21/06") << name;
        // "10:00 21/06" has 11 characters, so the cursor stands behind the last one.
        EXPECT_EQ(edit->cursorPosition(), 11) << name;
        EXPECT_TRUE(edit->isReadOnly()) << name;
    }
    for (double t : window->TeddingTimes())
        EXPECT_EQ(t, hour);
    for (double t : window->WindrowingTimes())
        EXPECT_EQ(t, hour);

    EXPECT_EQ(window->PageControl()->count(), 2);
    EXPECT_EQ(window->PageControl()->tabText(0), "De Bilt");
    EXPECT_EQ(window->PageControl()->widget(1)->objectName(), "ToepGrasPc2");
    // Neither activation nor another tab computes before "Bereken".
    window->Activated();
    window->PageControl()->setCurrentIndex(1);
    EXPECT_FALSE(window->Computed());
    EXPECT_FALSE(window->Chart()->isVisible());
    // An empty vector tells "not computed" apart from a computation that gave no values for some
    // hours.
    EXPECT_TRUE(window->Results().empty());
    apptest::shot(window.get(), "toep-gras-start");
}

TEST_F(Gras, OnlyTheChosenAmountCanBeChanged)
{
    auto window = make();
    const QList<QRadioButton *> items =
        child<QGroupBox>(window.get(), "frmToepGrasRadioGroup")->findChildren<QRadioButton *>();
    // What Amount() gives for each choice while the edits hold their defaults. The kg edit counts
    // as it stands, a height of 10.0 cm gives 165 x 10.0 - 485 = 1165, and "Normaal" gives 3000.
    const struct
    {
        int item;
        double amount;
    } cases[] = {{0, 2000}, {1, 1165}, {2, 3000}};
    const char *const kg[] = {"frmToepGrasKgEdit", "frmToepGrasKgUDCent", "frmToepGrasKgUD"};
    const char *const cm[] = {"frmToepGrascmEdit", "frmToepGrascmUD", "frmToepGrascmUDTiende"};
    auto *kgEdit = child<QLineEdit>(window.get(), "frmToepGrasKgEdit");
    QColor kgBase[3];
    for (const auto &c : cases) {
        items[c.item]->click();
        for (const char *name : kg)
            EXPECT_EQ(child<QWidget>(window.get(), name)->isEnabled(), c.item == 0) << name;
        for (const char *name : cm)
            EXPECT_EQ(child<QWidget>(window.get(), name)->isEnabled(), c.item == 1) << name;
        EXPECT_EQ(child<QWidget>(window.get(), "frmToepGrasVeelCombo")->isEnabled(), c.item == 2);
        EXPECT_EQ(window->Amount(), c.amount) << c.item;
        // Kept for each choice, because the colour of the kg edit changes with the item and is
        // compared after the loop.
        kgBase[c.item] = kgEdit->palette().color(QPalette::Base);
    }
    // The window colour for the amount in use, the button face for the others.
    EXPECT_EQ(kgBase[0], QApplication::palette(kgEdit).color(QPalette::Base));
    EXPECT_EQ(kgBase[1], QApplication::palette(kgEdit).color(QPalette::Button));
    EXPECT_NE(kgBase[0], kgBase[2]);
    // Back to the first item: the edit has to regain its colour as well as lose it.
    items[0]->click();
    EXPECT_EQ(kgEdit->palette().color(QPalette::Base), kgBase[0]);

    // Sixty steps of 100 from 2000 would reach 8000; the value stops at the upper limit of 7500.
    press(window.get(), "frmToepGrasKgUDCent", +1, 60);
    EXPECT_EQ(kgEdit->text(), "7500.0");
    press(window.get(), "frmToepGrasKgUD", -1);
    EXPECT_EQ(kgEdit->text(), "7499.0");
    // From 7499 the steps reach 599 after 69 presses. The next would give 499, so the value is
    // held at 500 and the remaining presses change nothing.
    press(window.get(), "frmToepGrasKgUDCent", -1, 80);
    EXPECT_EQ(kgEdit->text(), "500.0");
    auto *cmEdit = child<QLineEdit>(window.get(), "frmToepGrascmEdit");
    // The kg item is the one chosen here, yet the height still steps, because press() does not
    // look at whether the arrow is enabled.
    press(window.get(), "frmToepGrascmUDTiende", -1);
    EXPECT_EQ(cmEdit->text(), "9.9");
    // Ten steps down from 9.9 would pass below zero; the height stops at 4.0. Fifty up from there
    // would give 54.0 and stops at 50.0.
    press(window.get(), "frmToepGrascmUD", -1, 10);
    EXPECT_EQ(cmEdit->text(), "4.0");
    press(window.get(), "frmToepGrascmUD", +1, 50);
    EXPECT_EQ(cmEdit->text(), "50.0");
    EXPECT_FALSE(window->Computed());
}

TEST_F(Gras, SteppingTheMowingTimeForwardRaisesTheEarlierTimes)
{
    auto window = make();
    // Thirty hours after 10:00 on the 21st is 16:00 on the 22nd, so the hour arrows carry over
    // into the next day.
    press(window.get(), "frmToepGrasSchud2UDTijd", +1, 30);
    EXPECT_EQ(child<QLineEdit>(window.get(), "frmToepGrasSchud2Edit")->text(), "16:00 22/06");
    // Mowing moves to 10:00 on the 22nd. Field work cannot come before mowing, so the seven
    // tedding and windrowing times still at the 21st are raised to it, while the second tedding at
    // 16:00 is later already and stays.
    press(window.get(), "frmToepGrasZaaiUDDatum", +1);
    EXPECT_EQ(window->MowingTime(), GrassDb::at(2001, 6, 22, 10));
    for (const char *name : kTimeEdits) {
        const QString expected =
            QString(name) == "frmToepGrasSchud2Edit" ? "16:00 22/06" : "10:00 22/06";
        EXPECT_EQ(child<QLineEdit>(window.get(), name)->text(), expected) << name;
    }
    EXPECT_EQ(window->WindrowingTimes()[3], GrassDb::at(2001, 6, 22, 10));
    EXPECT_EQ(window->TeddingTimes()[1], GrassDb::at(2001, 6, 22, 16));

    // Back: the field work stays where it was.
    press(window.get(), "frmToepGrasZaaiUDTijd", -1, 2);
    // Two hours and one day back from 10:00 on the 22nd gives 08:00 on the 21st. An earlier mowing
    // time breaks no order, so nothing has to move along.
    press(window.get(), "frmToepGrasZaaiUDDatum", -1);
    EXPECT_EQ(child<QLineEdit>(window.get(), "frmToepGrasZaaiEdit")->text(), "08:00 21/06");
    EXPECT_EQ(child<QLineEdit>(window.get(), "frmToepGrasSchud1Edit")->text(), "10:00 22/06");
    EXPECT_EQ(window->TeddingTimes()[0], GrassDb::at(2001, 6, 22, 10));
    EXPECT_FALSE(window->Computed());
}

TEST_F(Gras, BerekenDrawsTheDryMatterEveryThirdHour)
{
    auto window = make();
    bereken(window.get());
    ASSERT_TRUE(window->Computed());
    TimeChart *chart = window->Chart();
    EXPECT_EQ(chart->objectName(), "frmToepGrasChart");
    ASSERT_TRUE(chart->isVisible());
    EXPECT_FALSE(window->NoDataLabel()->isVisible());
    EXPECT_EQ(chart->parentWidget(), window->PageControl()->widget(0));
    EXPECT_EQ(chart->SeriesNames(), QStringList{"frmToepGrasSeries"});
    // The nine default times are equal: no marks.
    EXPECT_TRUE(chart->TopTexts().isEmpty());
    EXPECT_DOUBLE_EQ(chart->TimeAxisFirst(), GrassDb::at(2001, 6, 21, 10));
    // Hour 45 of the run, the last of its sixteen rows: 24 + 21.
    EXPECT_DOUBLE_EQ(chart->TimeAxisLast(), GrassDb::at(2001, 6, 22, 21));
    EXPECT_EQ(chart->AxisMinimum(), 0);
    EXPECT_EQ(chart->AxisMaximum(), 100);
    auto *left = qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->titleText(), "Drogestof (%)");
    QStringList labels;
    for (const TimeChart::Label &label : chart->TimeLabels())
        labels << label.text;
    ASSERT_FALSE(labels.isEmpty());
    // The carriage return separates the hour from the date below it within one label.
    EXPECT_EQ(labels.front(), "10:00\r21/06");

    QBarSet *bars = apptest::barSet(chart, "frmToepGrasSeries");
    ASSERT_TRUE(bars);
    // Hours 10 to 45 of the run: bars at 10:00, 13:00 ... 22 June 19:00.
    ASSERT_GE(bars->count(), 12);
    // A copy, so that the values of the first tab are still there to compare with after the window
    // has computed the second.
    const std::vector<double> results = window->Results();
    // Bar i stands for hour 10 + 3 x i of the run: bar 0 for hour 10 and bar 11 for hour 43, which
    // is 19:00 on the 22nd. Bar 12 would need hour 46, past the last row at 45, so from there on
    // the bars are 0.
    for (int i = 0; i < bars->count(); ++i) {
        if (i >= 12) {
            EXPECT_EQ(bars->at(i), 0) << i;
            continue;
        }
        EXPECT_DOUBLE_EQ(bars->at(i), results[std::size_t(10 + 3 * i)]) << i;
        EXPECT_GT(bars->at(i), 0) << i;
        EXPECT_LE(bars->at(i), 80) << i;
    }
    EXPECT_EQ(bars->color(), QColor(0, 0, 255));
    apptest::shot(window.get(), "toep-gras");

    // A click shows the values and hides them again.
    emit bars->clicked(0);
    EXPECT_TRUE(chart->ValueLabelsVisible("frmToepGrasSeries"));
    emit bars->clicked(0);
    EXPECT_FALSE(chart->ValueLabelsVisible("frmToepGrasSeries"));

    // From now on another tab computes at once; 6380 is wet and dries more slowly.
    window->PageControl()->setCurrentIndex(1);
    // There is one chart for both tabs, and it moves to the page that is chosen. The pointer taken
    // earlier stays valid.
    EXPECT_EQ(chart->parentWidget(), window->PageControl()->widget(1));
    // Hour 40 is 16:00 on the 22nd, long enough after mowing for the wetter weather to show.
    EXPECT_LT(window->Results()[40], results[40]);
}

TEST_F(Gras, AnotherRunComputesAtOnceAfterBereken)
{
    // The run of the evening before, rainy, for De Bilt only.
    const double older = GrassDb::at(2001, 6, 20, 12);
    // This run starts twelve hours before the one from SetUp and has no rows for 6380.
    GrassDb::Weather rain;
    rain.el138 = 2.0;
    db.run(older, kStation, older, 16, rain);
    auto window = make();
    // The newest run comes first in the list, so index 0 is the run of midnight and index 1 the
    // older one.
    ASSERT_EQ(window->FiletimeList()->count(), 2);
    // Before "Bereken" choosing a run computes nothing.
    window->FiletimeList()->setCurrentIndex(1);
    // Change is emitted by hand after the index is set, in place of a user picking the run.
    emit window->FiletimeList()->Change();
    EXPECT_TRUE(window->Results().empty());
    window->FiletimeList()->setCurrentIndex(0);
    emit window->FiletimeList()->Change();
    bereken(window.get());
    // Copied before the run is changed, since Results() then gives the values of the other run.
    const std::vector<double> dry = window->Results();

    window->FiletimeList()->setCurrentIndex(1);
    emit window->FiletimeList()->Change();
    // The older run has De Bilt alone, so the tab of 6380 goes.
    EXPECT_EQ(window->PageControl()->count(), 1);
    EXPECT_TRUE(window->Chart()->isVisible());
    EXPECT_EQ(window->Chart()->parentWidget(), window->PageControl()->widget(0));
    // Mown at 10:00 on the 21st: hour 22 of that run.
    EXPECT_EQ(window->Results()[21], GrassDrying::kNoValue);
    // Hour 22 of the run of noon and hour 10 of the run of midnight are the same moment, 10:00 on
    // the 21st, so the two weathers are compared at equal time.
    EXPECT_LT(window->Results()[22], dry[10]);
}

TEST_F(Gras, LaterFieldWorkIsMarkedAtItsTime)
{
    auto window = make();
    press(window.get(), "frmToepGrasSchud1UDTijd", +1, 3);
    // The first tedding is now at 13:00 on the 21st and the first windrowing at 10:00 on the 22nd.
    // The other six still equal the mowing time and get no mark.
    press(window.get(), "frmToepGrasWiers1UDDatum", +1);
    bereken(window.get());
    apptest::shot(window.get(), "toep-gras-marks");
    QStringList texts;
    for (const TimeChart::Label &label : window->Chart()->TopTexts())
        texts << label.text;
    // Sorted because the case is about which marks there are, not about the order in which the
    // chart lists them.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"S1", "W1"}));
    // The children of the chart include other graphics items too; the cast picks out the texts.
    for (QGraphicsItem *item : window->Chart()->chart()->childItems()) {
        if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
            EXPECT_EQ(text->brush().color(), QColor(255, 0, 0)) << text->text().toStdString();
        }
    }
}

TEST_F(Gras, NoForecastAtOrAfterTheMowingTimeShowsGeenData)
{
    auto window = make();
    // Mowing at 10:00 on the 23rd is hour 58 of a run that ends at hour 45, so no hour is left to
    // compute.
    press(window.get(), "frmToepGrasZaaiUDDatum", +1, 2);
    bereken(window.get());
    EXPECT_TRUE(window->NoDataLabel()->isVisible());
    EXPECT_EQ(window->NoDataLabel()->text(), "Geen data aanwezig");
    EXPECT_FALSE(window->Chart()->isVisible());
    // Back within the run it draws again.
    press(window.get(), "frmToepGrasZaaiUDDatum", -1, 2);
    // The field work was raised to the 23rd along with the mowing time and does not come back with
    // it. Times past the end of the run do not stop the drawing.
    bereken(window.get());
    EXPECT_FALSE(window->NoDataLabel()->isVisible());
    EXPECT_TRUE(window->Chart()->isVisible());
}

// One value of De Bilt's 15:00 row left empty: the drying stops where the hours lack it.
struct EmptyValue
{
    // Becomes part of the test's name and of the screenshot's, so it may hold letters, digits and
    // underscores but no spaces.
    const char *name;
    // Column of FcstMid that is set to NULL.
    const char *column;
    const char *notice;
};

class EmptyForecastValue : public Gras, public testing::WithParamInterface<EmptyValue>
{
};

TEST_P(EmptyForecastValue, SaysFromWhichHourAndWhyNoDryingIsComputed)
{
    const EmptyValue &c = GetParam();
    db::Query empty(db.module.NimbarDatabase);
    // A column name cannot be a bound parameter, so it is put into the text of the statement; the
    // station and the time are bound.
    empty.setSql(QStringLiteral("update FcstMid set %1 = NULL where Station = ? and Dtg = ?")
                     .arg(QLatin1String(c.column)));
    empty.setParam(0, kStation);
    // Rows are three hours apart, so hours 13, 14 and 15 depend on this one. That is why the
    // notice says 13:00 while the gap is at 15:00.
    empty.setParam(1, GrassDb::at(2001, 6, 21, 15));
    ASSERT_TRUE(empty.exec().ok()) << empty.lastError().toStdString();

    // Made after the update, so that the window reads the row with its gap.
    auto window = make();
    bereken(window.get());
    QWidget *page = window->PageControl()->widget(0);
    QLabel *notice = window->Notice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->objectName(), "frmToepGrasMelding");
    EXPECT_EQ(notice->text(), QLatin1String(c.notice));
    EXPECT_EQ(notice->parentWidget(), page);
    // Above the bars of the hours before, the mowing hour's alone.
    ASSERT_TRUE(window->Chart()->isVisible());
    // Both are children of the same page, so their geometries share one coordinate system and can
    // be compared.
    EXPECT_LE(notice->geometry().bottom(), window->Chart()->geometry().top());
    QBarSet *bars = apptest::barSet(window->Chart(), "frmToepGrasSeries");
    ASSERT_TRUE(bars);
    EXPECT_GT(bars->at(0), 0);
    // The second bar is for 13:00, the first hour without a value, so from index 1 on there is
    // nothing to draw.
    for (int i = 1; i < bars->count(); ++i)
        EXPECT_EQ(bars->at(i), 0) << i;
    EXPECT_FALSE(window->NoDataLabel()->isVisible());
    apptest::shot(window.get(), QStringLiteral("toep-gras-gat-%1").arg(c.name));

    // 6380's run is whole: its tab has no notice.
    QTabBar *tabs = window->PageControl()->tabBar();
    // Clicks with the mouse on the tab itself, which goes through the tab bar as a user would.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(window->Chart()->parentWidget(), window->PageControl()->widget(1));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QLatin1String(c.notice));
}

INSTANTIATE_TEST_SUITE_P(
    Gras, EmptyForecastValue,
    testing::Values(
        EmptyValue{"rain", "El138", "Geen berekening vanaf 13:00 21/06: neerslag niet aanwezig"},
        EmptyValue{"temperature", "El7",
                   "Geen berekening vanaf 13:00 21/06: temperatuur niet aanwezig"},
        EmptyValue{"dew_point", "El8", "Geen berekening vanaf 13:00 21/06: dauwpunt niet aanwezig"},
        EmptyValue{"wind", "El69", "Geen berekening vanaf 13:00 21/06: wind niet aanwezig"},
        EmptyValue{"cloud_cover", "El4",
                   "Geen berekening vanaf 13:00 21/06: bewolking niet aanwezig"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Gras, TheChartPreviewPrintsTheDryMatter)
{
    const apptest::PdfPrints prints;
    auto window = make();
    bereken(window.get());
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains("Drogestof (%)")) << text.toStdString();
    EXPECT_TRUE(text.contains("Datum")) << text.toStdString();
}

TEST_F(Gras, TheMainWindowOpensBothCalculators)
{
    // Takes the fixture's globals away first, so that the main window starts without them.
    Stations = nullptr;
    SysInfo = nullptr;
    TfrmMain main;
    apptest::showWithApplications(main);
    main.Openers().Open(Opener::Gras, "mnuMainGrasdrogen");
    main.Openers().Open(Opener::ZonGrafiek, "mnuZonoponderGrafiek");
    // The captions are compared in sorted order, so the order of opening does not matter. Each
    // ends in its number and a space.
    EXPECT_EQ(apptest::sortedCaptions(main),
              (QStringList{"Toepassing grasdrogen (1) ", "Toepassing zon op/onder (1) "}));
}

using GrasNumbers = apptest::UnderNumberLocale<Gras>;

// Expected numbers are written with a comma, and systemSign turns them into the sign of the locale
// under test. The chart is then compared with the model for the same amount, which shows that the
// text was read back as the right number.
TEST_P(GrasNumbers, TheAmountsAreWrittenAndReadInTheSystemsDecimalSign)
{
    using apptest::systemSign;
    auto window = make();
    auto *kgEdit = child<QLineEdit>(window.get(), "frmToepGrasKgEdit");
    auto *cmEdit = child<QLineEdit>(window.get(), "frmToepGrascmEdit");
    EXPECT_EQ(kgEdit->text(), systemSign("2000,0"));
    EXPECT_EQ(cmEdit->text(), systemSign("10,0"));
    const QList<QRadioButton *> items =
        child<QGroupBox>(window.get(), "frmToepGrasRadioGroup")->findChildren<QRadioButton *>();

    QTest::mouseClick(items[0], Qt::LeftButton);
    // One step of 100 up and one of 1 down: 2000 + 100 - 1 = 2099.
    apptest::pressSpin(child<TUpDown>(window.get(), "frmToepGrasKgUDCent"), +1);
    apptest::pressSpin(child<TUpDown>(window.get(), "frmToepGrasKgUD"), -1);
    EXPECT_EQ(kgEdit->text(), systemSign("2099,0"));
    auto *berekenButton = child<QPushButton>(window.get(), "frmToepGrasBerekenBtBn");
    apptest::clickWithoutMessage(berekenButton);
    ASSERT_TRUE(window->Chart()->isVisible());
    const QList<double> kgBars = modelBars(2099.0);
    ASSERT_FALSE(kgBars.isEmpty());
    // Makes sure that the two amounts give different bars. If they did not, the comparison below
    // could not tell whether the changed text was read.
    ASSERT_NE(kgBars, modelBars(2000.0));
    EXPECT_EQ(drawnBars(*window, kgBars), kgBars);

    // 165 x 10.1 - 485 kg from the height.
    QTest::mouseClick(items[1], Qt::LeftButton);
    apptest::pressSpin(child<TUpDown>(window.get(), "frmToepGrascmUDTiende"), +1);
    EXPECT_EQ(cmEdit->text(), systemSign("10,1"));
    apptest::clickWithoutMessage(berekenButton);
    EXPECT_TRUE(window->Chart()->isVisible());
    const QList<double> cmBars = modelBars(1181.5);
    // 1165 belongs to the default of 10.0 cm. A height that lost its tenth in reading would give
    // those bars, so they have to differ from the ones for 10.1.
    ASSERT_NE(cmBars, modelBars(1165.0));
    EXPECT_EQ(drawnBars(*window, cmBars), cmBars);
    apptest::shot(window.get(), QStringLiteral("toep-gras-getallen-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Locales, GrasNumbers, testing::ValuesIn(apptest::kNumberLocales),
                         apptest::numberLocaleName);

} // namespace
