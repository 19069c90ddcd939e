/*
 * Runs the ensemble window inside the whole installed program: the menu opens it, the frame's
 * print command prints it, and a second one is opened beside the first. SetUp starts the program,
 * imports one ensemble run into the current database and then the curve names into the shared one,
 * so that both are there before a menu action is triggered. The tests then read the window's
 * legend, its title and the PDF.
 */
#include "core/Errorhandling.h"
#include "core/TNbDbShareMod.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "platform/registry/Registry.h"
#include "platform/report/PrintTarget.h"
#include "presentations/TfrmEpsPresentation.h"
#include "presentations/components/TimeChart.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/EnsembleWriter.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An installed TRV whose current data hold one ensemble run of two bands and three lines, with
// their names in the shared EpsInfo.
class EpsFromTheMenu : public InstalledTrv
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1100, 760)));
        ASSERT_NE(main->NbDbModShare, nullptr);
        QApplication::processEvents();

        // Rounds the clock down to a quarter of a day: 14:24 is 0.6, times 4 is 2.4, cut to 2,
        // which gives 0.5 or 12:00.
        const double issue = std::floor(SysInfo->Now() * 4) / 4;
        QList<EnsembleWriter::Curve> curves;
        const auto add = [&](int curve, double from, double by) {
            EnsembleWriter::Curve c{EnsembleWriter::digitsDtg(issue), 260, 7, curve, 1, {}};
            // A slow rise with a wave on it, rounded to one decimal. For the first curve, value 1
            // is 2 + 0.02 + 0.44 = 2.46, stored as 2.5.
            for (int k = 0; k < EnsembleWriter::kValues; ++k)
                c.values << std::round((from + by * k + 1.5 * std::sin(k * 0.3)) * 10) / 10;
            curves << c;
        };
        // Curves with opposite numbers are the two edges of one band: the outer band starts at 2
        // to 12, the inner at 4.5 to 9, and the three lines start inside both.
        add(-1025, 2, 0.02);
        add(1025, 12, 0.08);
        add(-1010, 4.5, 0.04);
        add(1010, 9, 0.06);
        add(-2, 6.5, 0.05);
        add(-3, 7.5, 0.03);
        add(-4, 6, 0.07);
        const auto item = ProviderDataSet::ensemble(QStringLiteral("0112aa"), issue, curves);
        ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
        ASSERT_TRUE(main->NimbdCurModule->ImportEps(inbox() + item.indexName, inbox()).ok());
        QFile names(inbox() + "wepsinfo.dat");
        ASSERT_TRUE(names.open(QIODevice::WriteOnly));
        names.write(EnsembleWriter::wepsInfo({{1, -1025, "10 - 90 %"},
                                              {1, -1010, "25 - 75 %"},
                                              {1, -2, "Controle"},
                                              {1, -3, "Lid 1"},
                                              {1, -4, "Lid 2"}}));
        // Closing flushes the names to disk; the import opens the file by its path.
        names.close();
        ASSERT_TRUE(main->NbDbModShare->ImportEpsInfo(names.fileName(), '|').ok());
        ASSERT_TRUE(m_pdf.isValid());
        PrintTarget::application().printToPdf(m_pdf.path());
    }
    void TearDown() override
    {
        InstalledTrv::TearDown();
        // The print target outlives this test, while the folder m_pdf goes with the fixture, so
        // printing must not stay pointed at it.
        PrintTarget::application().useEnvironment();
    }

    QList<TfrmEpsPresentation *> epsWindows() const { return windowsOf<TfrmEpsPresentation>(); }

    QTemporaryDir m_pdf;
};

TEST_F(EpsFromTheMenu, OpensFromTheMenuAndPrintsThroughTheFrame)
{
    action("mnuWeersvwGrafiekEps")->trigger();
    QApplication::processEvents();
    const auto windows = epsWindows();
    ASSERT_EQ(windows.size(), 1);
    TfrmEpsPresentation *eps = windows.first();
    EXPECT_EQ(main->ActiveChild(), eps);
    EXPECT_EQ(eps->windowTitle(), QStringLiteral("EPS (1) "));
    EXPECT_TRUE(eps->HasData());
    QStringList legend;
    for (QCheckBox *box : eps->EpsChart()->LegendBoxes())
        legend << box->text();
    // The order is by ascending curve number: -1025, -1010, -4, -3, -2. A band needs a name for
    // its negative edge alone.
    EXPECT_EQ(legend, (QStringList{"10 - 90 %", "25 - 75 %", "Lid 2", "Lid 1", "Controle"}));
    EXPECT_TRUE(action("mnuMainAfdrukken")->isEnabled());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
    testsupport::keepScreenshot(main.get(), "trv-eps-window-in-frame");

    action("mnuMainAfdrukken")->trigger();
    const testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.text().contains("Controle"));

    // A second window beside it: both are numbered.
    action("mnuMainVensterPresentatie")->setChecked(true);
    action("mnuWeersvwGrafiekEps")->trigger();
    ASSERT_EQ(epsWindows().size(), 2);
    QStringList captions{epsWindows()[0]->windowTitle(), epsWindows()[1]->windowTitle()};
    // Sorted because the order in which the windows are listed is not what is tested.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"EPS (1) ", "EPS (2) "}));
}

} // namespace
