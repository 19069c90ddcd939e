// The picture films as the frame's menu opens them on an installed TRV's current data: the
// films play, the frame's commands reach them, and the shut-down spares a window that draws.
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/FormatDateTime.h"
#include "core/MapSettings.h"
#include "core/TInit.h"
#include "core/TJpgController.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "platform/registry/Registry.h"
#include "platform/report/PrintTarget.h"
#include "presentations/TfrmJpgPresentatie.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FilmsFromTheMenu : public InstalledTrv
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1280, 900)));

        // Three hourly satellite pictures up to the last full hour, and today's run of the
        // six-hourly rain charts, from 06:00 on.
        const double hour = std::floor(SysInfo->Now() * 24) / 24;
        m_today = std::floor(hour);
        for (int i = 0; i < 3; ++i) {
            const auto picture =
                ProviderDataSet::satellite(DataKind::SatEuropeInfrared, AddHours(hour, i - 2));
            ASSERT_TRUE(ProviderDataSet::write(picture, inbox()));
            ASSERT_TRUE(main->NimbdCurModule
                            ->ImportSatellite(inbox() + picture.indexName, inbox(),
                                              DataKind::SatEuropeInfrared)
                            .ok());
            ASSERT_NO_FATAL_FAILURE(importChart(13, AddHours(m_today, 6 * (i + 1))));
        }
        m_newest = hour;
    }

    // A chart of today's run.
    void importChart(int type, double validTime)
    {
        const DateTimeParts today = DecodeDateTime(m_today);
        const int run = today.year * 10000 + today.month * 100 + today.day;
        const auto chart = ProviderDataSet::chart(type, validTime, run);
        ASSERT_TRUE(ProviderDataSet::write(chart, inbox()));
        ASSERT_TRUE(
            main->NimbdCurModule->ImportChart(inbox() + chart.indexName, inbox(), type).ok());
    }

    TfrmJpgPresentatie *film() { return qobject_cast<TfrmJpgPresentatie *>(main->ActiveChild()); }

    static void wait(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    double m_newest = 0;
    double m_today = 0;
};

// What the window system shows of a widget: a grab of the widget itself would paint it afresh
// and hide a picture that never reached the screen.
QImage onScreen(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return widget->screen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

struct ChartRow
{
    const char *name;
    const char *action;
    int type;
    // How the caption writes the chart's date.
    const char *dateFormat;
};

class ChartFilmAtOpen : public FilmsFromTheMenu, public testing::WithParamInterface<ChartRow>
{
};

// A chart film does not play: what it shows when it opens is what the user gets, the first chart
// of the run, today's, drawn on the screen as a step to the oldest draws it.
TEST_P(ChartFilmAtOpen, ShowsTodaysChartAsAStepToTheOldest)
{
    const ChartRow &row = GetParam();
    // The air pressure at noon of today and the two days ahead.
    for (int day = 0; day < 3 && row.type != 13; ++day)
        ASSERT_NO_FATAL_FAILURE(importChart(row.type, AddHours(m_today, 12 + 24 * day)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    action(row.action)->trigger();
    TfrmJpgPresentatie *chart = film();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->PresentationType(), row.type);
    ASSERT_EQ(chart->Controller()->Count(), 3);
    QWidget *picture = chart->JpgPresentatieScrollArea->viewport();
    QWidget *sub = chart->parentWidget();
    wait(300);
    const QImage opened = onScreen(picture);
    const QString openedTitle = sub->windowTitle();
    testsupport::keepScreenshot(onScreen(main.get()),
                                QStringLiteral("trv-chart-film-at-open-%1").arg(row.type));

    action("mnuMainOudstebeeld")->trigger();
    wait(300);
    const QImage oldest = onScreen(picture);
    ASSERT_FALSE(oldest.isNull());
    EXPECT_NE(oldest.pixel(oldest.rect().center()), 0xFFC0C0C0u) << "the empty grey";
    EXPECT_TRUE(opened == oldest) << "the chart at the opening differs from the oldest";
    EXPECT_EQ(openedTitle.toStdString(), sub->windowTitle().toStdString());
    EXPECT_TRUE(openedTitle.contains(FormatDateTime(row.dateFormat, m_today)))
        << openedTitle.toStdString();

    action("mnuMainNieuwstebeeld")->trigger();
    EXPECT_NE(sub->windowTitle().toStdString(), openedTitle.toStdString());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

const ChartRow chartRows[] = {
    {"air_pressure", "mnuMainWrkrtLuchtdruk", 12, "dddd d mmm yyyy"},
    {"rain_six_hourly", "mnuMainWrkrtRR06", 13, "ddd d mmm"},
};

INSTANTIATE_TEST_SUITE_P(Charts, ChartFilmAtOpen, testing::ValuesIn(chartRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilmsFromTheMenu, SatelliteAndChartFilmsPlayWithTheFramesCommands)
{
    action("mnuMainSatInfrarood")->trigger();
    TfrmJpgPresentatie *satellite = film();
    ASSERT_NE(satellite, nullptr);
    EXPECT_EQ(satellite->PresentationType(), 10);
    EXPECT_TRUE(satellite->MinuteTickOn());
    ASSERT_EQ(satellite->Controller()->Count(), 3);
    EXPECT_TRUE(satellite->JpgPresentatieTimer->isActive());
    EXPECT_TRUE(satellite->windowTitle().startsWith("Europa infrarood (1)  ("))
        << satellite->windowTitle().toStdString();
    EXPECT_EQ(satellite->parentWidget()->windowTitle(), satellite->windowTitle());
    // Playing: the frame offers stop, not play and the steps; zoom is on.
    EXPECT_TRUE(action("mnuMainStoppen")->isEnabled());
    EXPECT_FALSE(action("mnuMainAfspelen")->isEnabled());
    EXPECT_FALSE(action("mnuMainNieuwstebeeld")->isEnabled());
    EXPECT_TRUE(action("mnuMainInzoomen")->isEnabled());
    EXPECT_TRUE(action("mnuMainAfdrukken")->isEnabled());

    action("mnuMainStoppen")->trigger();
    EXPECT_FALSE(satellite->JpgPresentatieTimer->isActive());
    action("mnuMainNieuwstebeeld")->trigger();
    EXPECT_EQ(satellite->Controller()->Index, 0);
    EXPECT_TRUE(
        satellite->windowTitle().contains(FormatDateTime("hh:nn dddd d mmm yyyy", m_newest)))
        << satellite->windowTitle().toStdString();
    // The map settings' new speed reaches the film through the frame.
    IniT->GetMapSettings(TInit::Current)->SatFilmSpeed = 91;
    main->ApplyMapSettings();
    EXPECT_EQ(satellite->FilmInterval(), 200);
    action("mnuMainAfspelen")->trigger();
    wait(300);
    testsupport::keepScreenshot(main.get(), "trv-satellite-film");

    // A chart film, in its own window or in the satellite film's place, waits for play.
    QPointer<TfrmJpgPresentatie> replaced(satellite);
    action("mnuMainWrkrtRR06")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(bool(replaced), main->NewWindowEach());
    TfrmJpgPresentatie *chart = film();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->PresentationType(), 13);
    ASSERT_EQ(chart->Controller()->Count(), 3);
    EXPECT_FALSE(chart->JpgPresentatieTimer->isActive());
    EXPECT_TRUE(chart->windowTitle().startsWith("Neerslagkaarten -6 uurlijks- (1)  ("));
    EXPECT_TRUE(chart->windowTitle().contains(" - gemaakt op: "))
        << chart->windowTitle().toStdString();
    EXPECT_TRUE(action("mnuMainAfspelen")->isEnabled());
    action("mnuMainInzoomen")->trigger();
    EXPECT_EQ(chart->JpgPresentatiePaintBox->Width(), 864);
    action("mnuMainVolledigUitzoomen")->trigger();
    EXPECT_EQ(chart->JpgPresentatiePaintBox->Width(), 720);
    wait(100);
    testsupport::keepScreenshot(main.get(), "trv-chart-film");
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}

// On X, Qt's print dialog offers a print into a file named after the caption, colons and all.
TEST_F(FilmsFromTheMenu, ThePrintDialogOffersAFileNameWithoutColonsOrRunsOfBlanks)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Qt's print dialog names the file after the job on X only";
    action("mnuMainSatInfrarood")->trigger();
    ASSERT_NE(film(), nullptr);
    action("mnuMainStoppen")->trigger();
    action("mnuMainNieuwstebeeld")->trigger();
    const QString caption = film()->windowTitle();

    PrintTarget::application().printToPrinters();
    QString offered;
    testsupport::whenModal<QPrintDialog>([&](QPrintDialog *dialog) {
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
            offered = name->text();
        dialog->reject();
    });
    action("mnuMainAfdrukken")->trigger();
    PrintTarget::application().useEnvironment();
    EXPECT_TRUE(caption.startsWith("Europa infrarood (1)  (")) << caption.toStdString();
    EXPECT_EQ(QFileInfo(offered).fileName(),
              "Europa infrarood (1) (" + FormatDateTime("hh", m_newest) + "." +
                  FormatDateTime("nn dddd d mmm yyyy", m_newest) + ").pdf")
        << offered.toStdString();
}

TEST_F(FilmsFromTheMenu, ShutDownLeavesAWindowThatDrawsAlone)
{
    action("mnuMainSatInfrarood")->trigger();
    TfrmJpgPresentatie *satellite = film();
    ASSERT_NE(satellite, nullptr);
    action("mnuMainStoppen")->trigger();
    QPointer<TfrmJpgPresentatie> window(satellite);
    bool drawing = false;
    QTimer::singleShot(0, [&] {
        drawing = satellite->BusyDrawing();
        main->CloseIdleChildren();
    });
    action("mnuMainVolgendebeeld")->trigger();
    ASSERT_TRUE(drawing);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window);

    // Idle, it goes with the next shut-down.
    main->CloseIdleChildren();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(action("mnuMainInzoomen")->isEnabled());
}

} // namespace
