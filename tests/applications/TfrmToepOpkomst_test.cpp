/*
 * Drives the window that works out when a sown crop comes up, on a small weather database with a
 * fixed clock, and checks its pie of contributions, title, notice and print. The fixture fills the
 * tables and sets the global station table and clock before a window is made. Cases step the edits
 * by their buttons and then click Bereken, because a changed input leaves the old result standing
 * until that click; a click on a tab brings up that station's own result. At 70 a day the sums can
 * be counted by hand: 1050 is reached on the fifteenth day, the sowing day included. Parameterized
 * cases repeat the fixture for outcomes without a date and for the number locales.
 */
#include "applications/TfrmToepOpkomst.h"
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
#include "tests/applications/SoilDb.h"
#include "tests/fixtures/StationFileWriter.h"
#include "tests/support/FakeMainFrame.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WholeTexts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Texts are taken from index 0 up, so comparing with a list checks the order of the entries too.
// An empty box gives an empty list.
QStringList itemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Today is 21 June 2001 by the clock. De Bilt has observations up to yesterday, a run of five
// days and normals, all of 15.0 and 5.0 (70 a day for Biet); 6380 has only the run.
class Opkomst : public testing::Test
{
protected:
    // The cases expect numbers with a point, whatever the machine's locale.
    const testsupport::ScopedLocale english{QLocale(QLocale::English, QLocale::UnitedKingdom)};

    void SetUp() override
    {
        // The file has to exist before TStations is made from the same directory. Only De Bilt is
        // in it; 6380 is known by its weather rows alone. A failed write ends SetUp here and gtest
        // skips the test body, but TearDown still runs.
        ASSERT_TRUE(StationFileWriter::write(db.dir.filePath(TStations::kFileName),
                                             {{kStation, "De Bilt", -511, 5206, 10, 10}}));
        stations.emplace(db.dir.path());
        Stations = &*stations;
        SysInfo = &sysInfo;
        db.normalYear(kStation, 15.0, 5.0);
        EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
        // Dates are doubles that count days, so adding 1 gives the next day. The bound leaves
        // today out: the observations run from 1 to 20 June.
        for (double d = day(2001, 6, 1); d < today; d += 1)
            db.observation(kStation, d, 15.0, 5.0);
        // Each station gets rows for 21 to 26 June, while the expected forecast share of 350 is
        // five days of 70. In the sums below the normals therefore take over on 26 June.
        for (int station : {kStation, 6380}) {
            for (double d = today; d < today + 6; d += 1)
                db.longRange(run, station, d, 15.0, 5.0);
        }
        EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    }
    void TearDown() override
    {
        // Both globals point at members of the fixture, which owns them. They are cleared here so
        // that nothing reaches them once the fixture is destroyed.
        Stations = nullptr;
        SysInfo = nullptr;
    }

    std::unique_ptr<TfrmToepOpkomst> make()
    {
        // The unique_ptr owns the window, so Qt must not delete it on close as well. It has to be
        // shown, because isVisible() on a child is false as long as its window is hidden.
        auto window = std::make_unique<TfrmToepOpkomst>(frame, &db.module);
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }
    // Sown six days ago: 420 observed, 350 forecast and 280 from the normals.
    void sowAWeekAgoAndCompute(TfrmToepOpkomst *window)
    {
        // Six steps back from 21 June give 15 June. Observed are then 15 to 20 June (6 x 70 =
        // 420), forecast 21 to 25 June (5 x 70 = 350), and the normals fill 26 to 29 June (4 x 70
        // = 280).
        for (int i = 0; i < 6; ++i)
            emit window->findChild<TUpDown *>("ToepOpkomstZaaidatumUDDatum")->clicked(-1);
        window->findChild<QPushButton *>("ToepOpkomstBerekenBtBn")->click();
    }

    static double day(int y, int m, int d) { return SoilDb::day(y, m, d); }

    static void clickTab(TfrmToepOpkomst *window, int index)
    {
        // A real click in the middle of the tab goes the way of the user's, through the tab bar's
        // own handling, where setting the index would pass it by.
        QTabBar *tabs = window->PageControl()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }
    // The tab shows the notice and nothing of a pie: no slice, no title, none of the
    // contributions' blue or green drawn.
    static void expectNoResultOn(TfrmToepOpkomst *window, int index, const char *notice)
    {
        QWidget *page = window->PageControl()->widget(index);
        // A failing ASSERT leaves only this helper, not the test that called it. It comes first
        // because the later checks mean nothing on another page.
        ASSERT_EQ(window->PageControl()->currentWidget(), page);
        EXPECT_TRUE(window->Notice()->isVisible());
        EXPECT_EQ(window->Notice()->objectName(), "ToepOpkomstMelding");
        // The notice is a child of the page it is shown on, so it has to have moved along with the
        // tab.
        EXPECT_EQ(window->Notice()->parentWidget(), page);
        EXPECT_EQ(window->Notice()->text(), QLatin1String(notice));
        EXPECT_FALSE(window->Chart()->isVisible());
        EXPECT_TRUE(window->TitleLines().isEmpty());
        // Without a result the pie may be absent or present without slices; both pass.
        if (window->Pie())
            EXPECT_EQ(window->Pie()->count(), 0);
        QApplication::processEvents();
        // Pending layout and paint events are handled first, so that the image shows the page as
        // it is now. The pixels catch a pie that is still drawn although its members say it is
        // gone. The red of the normals' slice is not looked for.
        const QImage shown = page->grab().toImage();
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor colour = shown.pixelColor(x, y);
                ASSERT_NE(colour, QColor(0, 0, 255)) << x << "," << y;
                ASSERT_NE(colour, QColor(0, 128, 0)) << x << "," << y;
            }
        }
    }

    // The first day without observations and also the first day of the run, so past weather and
    // forecast join without a gap or an overlap.
    const double today = day(2001, 6, 21);
    const double run = SoilDb::at(2001, 6, 21, 0);
    SoilDb db;
    // The clock stands at 14:05 while the sowing date is expected to equal the whole day, so the
    // window has to drop the time.
    TSysInfo sysInfo{[] { return SoilDb::at(2001, 6, 21, 14, 5); }};
    std::optional<TStations> stations;
    testsupport::FakeMainFrame frame;
};

TEST_F(Opkomst, TheSettingsStartAtTheirFirstEntriesAndToday)
{
    auto window = make();
    EXPECT_EQ(window->windowTitle(), "Opkomst gezaaide gewassen ");
    EXPECT_EQ(itemsOf(window->findChild<QComboBox *>("ToepOpkomstTypeBox")),
              (QStringList{"Zand", "Leming zand", "Klei", "Zavel", "Leem en loss",
                           "Kom- en potklei", "Veen"}));
    EXPECT_EQ(itemsOf(window->findChild<QComboBox *>("ToepOpkomstVochtBox")),
              (QStringList{"Nat", "Vochtig", "Droog"}));
    EXPECT_EQ(itemsOf(window->findChild<QComboBox *>("ToepOpkomstGewasBox")),
              (QStringList{"Biet", "Wortel", "Ui", "Witlof", "Rogge", "Mais", "Tarwe", "Gerst",
                           "Haver"}));
    for (const char *name : {"ToepOpkomstTypeBox", "ToepOpkomstVochtBox", "ToepOpkomstGewasBox"}) {
        EXPECT_EQ(window->findChild<QComboBox *>(name)->currentIndex(), 0) << name;
        EXPECT_FALSE(window->findChild<QComboBox *>(name)->isEditable()) << name;
    }
    EXPECT_EQ(window->findChild<QLineEdit *>("ToepOpkomstDiepteEdit")->text(), "15.0");
    auto *sowing = window->findChild<QLineEdit *>("ToepOpkomstZaaidatumEdit");
    EXPECT_EQ(sowing->text(), "21/06/2001");
    // The cursor stands behind the ten characters of the date.
    EXPECT_EQ(sowing->cursorPosition(), 10);
    EXPECT_EQ(window->SowingDate(), today);
    EXPECT_EQ(window->PageControl()->tabText(0), "De Bilt");
    EXPECT_EQ(window->PageControl()->widget(1)->objectName(), "ToepOpkomstPc2");
    EXPECT_TRUE(testsupport::ShowsEveryItemWhole(window->FiletimeList()));

    // Activation computes nothing.
    window->Activated();
    EXPECT_FALSE(window->Computed());
    EXPECT_FALSE(window->Chart()->isVisible());
    // The pie does not exist until a first result; code that uses Pie() has to reckon with null.
    EXPECT_EQ(window->Pie(), nullptr);
}

TEST_F(Opkomst, BerekenDrawsTheContributionsAndTheDayOfEmergence)
{
    auto window = make();
    sowAWeekAgoAndCompute(window.get());
    EXPECT_EQ(window->SowingDate(), day(2001, 6, 15));
    EXPECT_TRUE(window->Computed());
    TimeChart *chart = window->Chart();
    EXPECT_EQ(chart->objectName(), "frmToepOpkomstChart");
    ASSERT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->parentWidget(), window->PageControl()->widget(0));
    QPieSeries *pie = window->Pie();
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->objectName(), "TemperatuurSommen");
    ASSERT_EQ(pie->count(), 3);
    const QList<QPieSlice *> slices = pie->slices();
    // The slices come in the order normals, observations, forecast, the same as the legend's.
    // Together they make 280 + 420 + 350 = 1050.
    EXPECT_EQ(slices[0]->value(), 280.0);
    EXPECT_EQ(slices[1]->value(), 420.0);
    EXPECT_EQ(slices[2]->value(), 350.0);
    EXPECT_EQ(slices[0]->color(), QColor(255, 0, 0));
    EXPECT_EQ(slices[1]->color(), QColor(0, 0, 255));
    EXPECT_EQ(slices[2]->color(), QColor(0, 128, 0));
    // Shares of 1050 rounded to whole percents: 280 is 26.7, 420 is 40.0 and 350 is 33.3. Here the
    // rounded shares still add up to 100.
    EXPECT_EQ(slices[0]->label(), "27 %");
    EXPECT_EQ(slices[1]->label(), "40 %");
    EXPECT_EQ(slices[2]->label(), "33 %");
    EXPECT_TRUE(slices[1]->isLabelVisible());
    EXPECT_EQ(window->LegendLabels(),
              (QStringList{"Bijdrage van de klimatologie", "Bijdrage van het verleden weer",
                           "Bijdrage van het verwachte weer"}));
    EXPECT_EQ(window->TitleLines(),
              (QStringList{"Opkomst van het gewas is op ", "vrijdag 29 juni 2001"}));
    EXPECT_TRUE(chart->chart()->title().contains("vrijdag 29 juni 2001"));
    // The title is half as large again as the tabs' font, with the fraction cut off: 9 points
    // would give 13, not 13.5.
    EXPECT_EQ(chart->chart()->titleFont().pointSize(),
              int(1.5 * window->PageControl()->font().pointSizeF()));
    apptest::shot(window.get(), "toep-opkomst");

    // A click on the pie hides its shares and shows them again.
    emit pie->clicked(slices[0]);
    // Slice 0 was clicked and slice 1 is looked at: the click works on the labels of the other
    // slices as well.
    EXPECT_FALSE(slices[1]->isLabelVisible());
    emit pie->clicked(slices[0]);
    EXPECT_TRUE(slices[1]->isLabelVisible());
}

TEST_F(Opkomst, SteppingTakesEffectWithBereken)
{
    auto window = make();
    sowAWeekAgoAndCompute(window.get());
    auto *depth = window->findChild<QLineEdit *>("ToepOpkomstDiepteEdit");
    // Five steps would do to get from 15.0 to 20.0. The two extra ones show that the depth stops
    // at 20.0.
    for (int i = 0; i < 7; ++i)
        emit window->findChild<TUpDown *>("ToepOpkomstDiepteUD")->clicked(+1);
    EXPECT_EQ(depth->text(), "20.0");
    emit window->findChild<TUpDown *>("ToepOpkomstDiepteUDTienden")->clicked(-1);
    EXPECT_EQ(depth->text(), "19.9");
    // The depth goes back to its first value, so that only the sowing date differs from the first
    // computation.
    depth->setText("15.0");
    // A month later: sown after the run, normals from the sowing day.
    emit window->findChild<TUpDown *>("ToepOpkomstZaaidatumUDTijd")->clicked(+1);
    // The step is 31 days: 15 June becomes 16 July, not 15 July.
    EXPECT_EQ(window->SowingDate(), day(2001, 7, 16));
    EXPECT_EQ(window->findChild<QLineEdit *>("ToepOpkomstZaaidatumEdit")->text(), "16/07/2001");
    // The date has moved but the result is still the one for 15 June, until the click on Bereken.
    EXPECT_EQ(window->Emergence().emergenceDay, day(2001, 6, 29));
    window->findChild<QPushButton *>("ToepOpkomstBerekenBtBn")->click();
    // All 15 days now come from the normals: 16 July is the first and 30 July the fifteenth, and
    // 15 x 70 = 1050 lands in the first slice alone.
    EXPECT_EQ(window->Emergence().emergenceDay, day(2001, 7, 30));
    EXPECT_EQ(window->Pie()->slices()[0]->value(), 1050.0);
    EXPECT_EQ(window->TitleLines().value(1), "maandag 30 juli 2001");
}

TEST_F(Opkomst, ATabWithoutAResultShowsNoOtherStationsResult)
{
    auto window = make();
    sowAWeekAgoAndCompute(window.get());
    // 6380 has no normals: the sum is never reached.
    clickTab(window.get(), 1);
    // The change of tab is enough to get the outcome for the other station; Bereken is not clicked
    // again.
    EXPECT_EQ(window->StationIndex(), 1);
    EXPECT_FALSE(window->Emergence().reached);
    expectNoResultOn(window.get(), 1, "Opkomstdatum nog niet te geven");
    // De Bilt's own result comes back on its tab.
    clickTab(window.get(), 0);
    EXPECT_TRUE(window->Chart()->isVisible());
    EXPECT_FALSE(window->Notice()->isVisible());
    EXPECT_EQ(window->TitleLines().value(1), "vrijdag 29 juni 2001");
}

// 6380 has observations of the last 16 days: sown 16 days ago it comes up on them; sown today
// it has five days of the run and no normals, or a run that lacks a value.
struct NoResult
{
    // Becomes part of the test's name and of the screenshot's, so it has to be unique and made of
    // letters, digits and underscores.
    const char *name;
    // True empties one forecast value of 6380 before the window is made.
    bool emptyForecastValue;
    const char *notice;
};

class LaterSowing : public Opkomst, public testing::WithParamInterface<NoResult>
{
};

TEST_P(LaterSowing, WithoutAResultClearsTheChartAndSaysSo)
{
    const NoResult &c = GetParam();
    // The rows are added on top of the fixture's and before the window is made, so its first
    // reading already finds them.
    EXPECT_TRUE(db.module.NimbarDatabase.beginWrite().ok());
    for (double d = today - 16; d < today; d += 1)
        db.observation(6380, d, 15.0, 5.0);
    EXPECT_TRUE(db.module.NimbarDatabase.commitWrite().ok());
    if (c.emptyForecastValue) {
        db::Query empty(db.module.NimbarDatabase);
        empty.setSql("update FcstLng set El46 = NULL where Station = 6380 and Dtg = ?");
        // The emptied day is 22 June, the second of the run. The statement names station 6380, so
        // De Bilt keeps its whole forecast.
        empty.setParam(0, today + 1);
        ASSERT_TRUE(empty.exec().ok()) << empty.lastError().toStdString();
    }
    auto window = make();
    clickTab(window.get(), 1);
    // Sixteen steps back give 5 June. Fifteen observed days reach the sum on 19 June, before the
    // run starts, so the emptied value does not matter yet.
    for (int i = 0; i < 16; ++i)
        emit window->findChild<TUpDown *>("ToepOpkomstZaaidatumUDDatum")->clicked(-1);
    window->findChild<QPushButton *>("ToepOpkomstBerekenBtBn")->click();
    ASSERT_TRUE(window->Emergence().reached);
    EXPECT_EQ(window->TitleLines().value(1), "dinsdag 19 juni 2001");
    EXPECT_TRUE(window->Chart()->isVisible());

    // A result is on screen at this point. Going back to today and computing again has to remove
    // it, which a window without an earlier result could not show.
    for (int i = 0; i < 16; ++i)
        emit window->findChild<TUpDown *>("ToepOpkomstZaaidatumUDDatum")->clicked(+1);
    EXPECT_EQ(window->findChild<QLineEdit *>("ToepOpkomstZaaidatumEdit")->text(), "21/06/2001");
    window->findChild<QPushButton *>("ToepOpkomstBerekenBtBn")->click();
    EXPECT_FALSE(window->Emergence().reached);
    expectNoResultOn(window.get(), 1, c.notice);
    apptest::shot(window.get(), QStringLiteral("toep-opkomst-zonder-uitkomst-%1").arg(c.name));

    // The other station's tab shows its own result, and this tab its notice again.
    clickTab(window.get(), 0);
    // De Bilt sown today does reach the sum: 350 from the run and ten days of normals, 700, make
    // 1050.
    EXPECT_TRUE(window->Emergence().reached);
    EXPECT_TRUE(window->Chart()->isVisible());
    EXPECT_EQ(window->Chart()->parentWidget(), window->PageControl()->widget(0));
    EXPECT_FALSE(window->Notice()->isVisible());
    clickTab(window.get(), 1);
    expectNoResultOn(window.get(), 1, c.notice);
}

INSTANTIATE_TEST_SUITE_P(
    Opkomst, LaterSowing,
    testing::Values(NoResult{"sum_not_reached", false, "Opkomstdatum nog niet te geven"},
                    NoResult{"value_missing", true,
                             "Opkomstdatum niet te geven: data niet aanwezig"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Opkomst, TheChartPreviewPrintsTheDayOfEmergence)
{
    const apptest::PdfPrints prints;
    auto window = make();
    sowAWeekAgoAndCompute(window.get());
    const testsupport::PdfFile pdf = prints.of(window->PopupPrint());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains("Opkomst van het gewas is op")) << text.toStdString();
    EXPECT_TRUE(text.contains("29 juni 2001")) << text.toStdString();
    EXPECT_TRUE(text.contains("Bijdrage van het verleden weer")) << text.toStdString();
}

TEST_F(Opkomst, TheMainWindowNumbersItsWindows)
{
    // The main window frees the globals it finds, and these two point at members of the fixture.
    Stations = nullptr;
    SysInfo = nullptr;
    TfrmMain main;
    apptest::showWithApplications(main);
    // The same opener is used twice because the number in the caption only tells windows apart
    // when there are two.
    main.Openers().Open(Opener::Opkomst, "mnuMainOpkomstgewassen");
    main.Openers().Open(Opener::Opkomst, "mnuMainOpkomstgewassen");
    EXPECT_EQ(apptest::sortedCaptions(main),
              (QStringList{"Toepassing opkomst gezaaide gewassen (1) ",
                           "Toepassing opkomst gezaaide gewassen (2) "}));
}

using OpkomstNumbers = apptest::UnderNumberLocale<Opkomst>;

TEST_P(OpkomstNumbers, TheSowingDepthIsWrittenAndReadInTheSystemsDecimalSign)
{
    using apptest::otherSign;
    using apptest::systemSign;
    auto window = make();
    auto *depth = window->findChild<QLineEdit *>("ToepOpkomstDiepteEdit");
    auto *bereken = window->findChild<QPushButton *>("ToepOpkomstBerekenBtBn");
    EXPECT_EQ(depth->text(), systemSign("15,0"));
    sowAWeekAgoAndCompute(window.get());
    // The pie is asked for anew on each call, so one function serves before and after a
    // computation.
    const std::function<QList<double>()> contributions = [&window] {
        QList<double> values;
        for (const QPieSlice *slice : window->Pie()->slices())
            values << slice->value();
        return values;
    };

    // Maize, whose 6 degrees the days' wave crosses near the surface: half a centimetre there
    // shows in its sums.
    auto *crop = window->findChild<QComboBox *>("ToepOpkomstGewasBox");
    crop->setFocus();
    // Five steps down from Biet, the first entry, pass Wortel, Ui, Witlof and Rogge and end on
    // Mais.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(crop, Qt::Key_Down);
    ASSERT_EQ(crop->currentText(), "Mais");
    // 0.5 cm by the buttons alone, then typed: the same contributions either way.
    apptest::pressSpin(window->findChild<TUpDown *>("ToepOpkomstDiepteUD"), -1, 15);
    // Fifteen whole steps take 15.0 down to exactly 0.0; five steps of a tenth then make 0.5.
    EXPECT_EQ(depth->text(), systemSign("0,0"));
    apptest::pressSpin(window->findChild<TUpDown *>("ToepOpkomstDiepteUDTienden"), +1, 5);
    EXPECT_EQ(depth->text(), systemSign("0,5"));
    const QList<double> stepped =
        apptest::expectTypedAsStepped(depth, bereken, "0", "0,5", contributions);
    apptest::shot(window.get(), QStringLiteral("toep-opkomst-getallen-") + GetParam().name);

    // A text that is no number is refused with a word.
    apptest::typeInto(depth, otherSign("1,2,"));
    // Two signs in one text make it unreadable as a number. The message names the field and quotes
    // the text as it was typed.
    EXPECT_EQ(apptest::messageAfterClick(bereken),
              "Fout: Zaaidiepte (cm): \"" + otherSign("1,2,") + "\" is geen getal");
    // The refusal comes before anything is replaced: the pie still holds the sums for 0.5 cm.
    EXPECT_EQ(contributions(), stepped);
}

INSTANTIATE_TEST_SUITE_P(Locales, OpkomstNumbers, testing::ValuesIn(apptest::kNumberLocales),
                         apptest::numberLocaleName);

} // namespace
