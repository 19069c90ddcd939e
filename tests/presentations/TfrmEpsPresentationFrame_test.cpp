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
class EpsFromTheMenu : public testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(program());
        const TrvSetup::Report report = TrvSetup(registry, program(), userData()).Run();
        ASSERT_TRUE(report.ok()) << report.failures.join("; ").toStdString();
        folders = std::make_unique<TNbFolders>(registry, userData());
        m_previousSink =
            SetErrorSink([this](const QString &, const QString &message) { m_boxes << message; });
        main = std::make_unique<TfrmMain>();
        main->FormCreate(*folders, program());
        ASSERT_NE(main->NimbdCurModule, nullptr);
        ASSERT_NE(main->NbDbModShare, nullptr);
        main->show();
        main->resize(1100, 760);
        QApplication::processEvents();

        const double issue = std::floor(SysInfo->Now() * 4) / 4;
        QList<EnsembleWriter::Curve> curves;
        const auto add = [&](int curve, double from, double by) {
            EnsembleWriter::Curve c{EnsembleWriter::digitsDtg(issue), 260, 7, curve, 1, {}};
            for (int k = 0; k < EnsembleWriter::kValues; ++k)
                c.values << std::round((from + by * k + 1.5 * std::sin(k * 0.3)) * 10) / 10;
            curves << c;
        };
        add(-1025, 2, 0.02);
        add(1025, 12, 0.08);
        add(-1010, 4.5, 0.04);
        add(1010, 9, 0.06);
        add(-2, 6.5, 0.05);
        add(-3, 7.5, 0.03);
        add(-4, 6, 0.07);
        QDir().mkpath(inbox());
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
        names.close();
        ASSERT_TRUE(main->NbDbModShare->ImportEpsInfo(names.fileName(), '|').ok());
        ASSERT_TRUE(m_pdf.isValid());
        PrintTarget::application().printToPdf(m_pdf.path());
    }
    void TearDown() override
    {
        main.reset();
        SetErrorSink(m_previousSink);
        PrintTarget::application().useEnvironment();
    }

    QString program() const { return dir.filePath("program/"); }
    QString userData() const { return dir.filePath("xdg-data"); }
    QString inbox() const { return dir.filePath("inbox/"); }
    QAction *action(const char *name) { return main->findChild<QAction *>(name); }

    QList<TfrmEpsPresentation *> epsWindows() const
    {
        QList<TfrmEpsPresentation *> windows;
        for (TChildWindow *child : main->Children()) {
            if (auto *eps = qobject_cast<TfrmEpsPresentation *>(child))
                windows << eps;
        }
        return windows;
    }

    QTemporaryDir dir;
    QTemporaryDir m_pdf;
    Registry registry{dir.filePath("registry.ini")};
    std::unique_ptr<TNbFolders> folders;
    std::unique_ptr<TfrmMain> main;
    QStringList m_boxes;
    ErrorSink m_previousSink;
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
    captions.sort();
    EXPECT_EQ(captions, (QStringList{"EPS (1) ", "EPS (2) "}));
}

} // namespace
