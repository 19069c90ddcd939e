/*
 * Drives the quick print window against a real forecast database: runs are imported, the window is
 * opened on them, and its lists, memo and printed PDF are compared with expected Dutch texts. The
 * fixture prepares stations, units and a PDF folder first, because the window is handed pointers
 * to them when it is made. Tests import before opening, except where they check what an empty
 * database or a later import does. Printing goes through the application-wide print target, which
 * SetUp points at a temporary folder for each test.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "platform/report/PrintTarget.h"
#include "presentations/TfrmDirtyPrint.h"
#include "presentations/components/DropDownCombo.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/presentations/PresentationData.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The quick print window on a database with 3-hourly and daily forecasts of two stations.
class QuickPrintWindow : public PresentationData
{
protected:
    void SetUp() override
    {
        // The base has to run first: the module and stations it prepares are used by the lines
        // below.
        PresentationData::SetUp();
        makeStations({{3, "Drenthe"}, {7, "Noord-Holland"}});
        m_display = ProgramSettings::Defaults(m_sysInfo);
        m_display.WindSpeedUnit = 1;
        m_display.GustUnit = 1;
        m_elements = std::make_unique<TElementsInfo>(*m_module, m_display);
        ASSERT_TRUE(m_pdf.isValid());
        PrintTarget::application().printToPdf(m_pdf.path());
    }

    // Writes one run as two data sets, 5 steps of 3 hours and 4 steps of 24 hours, both starting
    // three hours after the issue time. A 12:00 run thus has three-hourly values from 15:00 on.
    void importRun(double issue, const QList<int> &stations)
    {
        const auto first = AddHours(issue, 3);
        for (const auto &[kind, stem, count, hours] :
             {std::tuple{DataKind::MidForecasts, QStringLiteral("0112aa"), 5, 3},
              std::tuple{DataKind::LongForecasts, QStringLiteral("0112ab"), 4, 24}}) {
            const auto item = ProviderDataSet::stationData(
                kind, stem, issue, StationDataWriter::series(stations, first, count, hours));
            ASSERT_TRUE(m_module->ImportStationData(put(item), inbox(), kind).ok());
        }
    }

    std::unique_ptr<TfrmDirtyPrint> open()
    {
        // The caller owns the window. Held in a test's local variable, it is gone before the
        // fixture members whose addresses it was given.
        auto w = std::make_unique<TfrmDirtyPrint>(
            nullptr, DirtyPrintSources{m_module.get(), nullptr, m_elements.get(), &m_display,
                                       m_stations.get()});
        w->show();
        return w;
    }

    static QStringList items(const QComboBox *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }

    static QStringList memoLines(const TfrmDirtyPrint &w)
    {
        return w.mmDirtyPrint->toPlainText().split('\n');
    }

    ProgramSettings m_display;
    // Declared after m_display, so it is destroyed before the settings it was built with.
    std::unique_ptr<TElementsInfo> m_elements;
    QTemporaryDir m_pdf;
};

TEST_F(QuickPrintWindow, OpensOnTheNewestRunAndTheFirstPlace)
{
    // The older run goes in first and the newer one names station 7 before 3, so neither list can
    // pass by merely keeping the order of import.
    importRun(AddHours(kNow, -6), {3});
    importRun(kNow, {7, 3});
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Weersverwachtingen afdrukken"));
    EXPECT_EQ(w->size(), QSize(789, 696));
    EXPECT_EQ(w->frmDirtyPrintL1->text(), QStringLiteral("Verwachting gemaakt op:"));
    EXPECT_EQ(w->frmDirtyPrintL2->text(), QStringLiteral("Regio:"));
    EXPECT_EQ(w->btnPrintDirtyPrint->text(), QStringLiteral("Afdrukken"));
    EXPECT_EQ(w->btnCancelDirtyPrint->text(), QStringLiteral("Sluiten"));
    EXPECT_TRUE(w->mmDirtyPrint->isReadOnly());
    EXPECT_EQ(w->mmDirtyPrint->font().pixelSize(), 13);
    // The text lines up its columns with blanks, which works only in a font of fixed pitch.
    EXPECT_TRUE(w->mmDirtyPrint->font().fixedPitch());

    EXPECT_EQ(items(w->frmDirtyPrintFiletimeList),
              QStringList({"zondag 10 mrt 2024 12:00", "zondag 10 mrt 2024 06:00"}));
    EXPECT_EQ(items(w->frmDirtyPrintRegionList), QStringList({"Drenthe", "Noord-Holland"}));
    const QStringList lines = memoLines(*w);
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[1], "3-uurlijkse verwachting voor Drenthe");
    EXPECT_TRUE(lines.contains("Dagelijkse verwachting voor Drenthe"));
    EXPECT_EQ(lines.last(), QString(89, '-'));
    testsupport::keepScreenshot(w.get(), "trv-quick-print");

    // Another place, then another run: its places and its text.
    w->frmDirtyPrintRegionList->showPopup();
    w->frmDirtyPrintRegionList->view()->setCurrentIndex(
        w->frmDirtyPrintRegionList->model()->index(1, 0));
    // Return in the popup picks the entry as a user would; setting the index from code would not
    // send the combo box's activated signal.
    QTest::keyClick(w->frmDirtyPrintRegionList->view(), Qt::Key_Return);
    EXPECT_EQ(memoLines(*w)[1], "3-uurlijkse verwachting voor Noord-Holland");

    w->frmDirtyPrintFiletimeList->showPopup();
    w->frmDirtyPrintFiletimeList->view()->setCurrentIndex(
        w->frmDirtyPrintFiletimeList->model()->index(1, 0));
    QTest::keyClick(w->frmDirtyPrintFiletimeList->view(), Qt::Key_Return);
    // The older run was imported for station 3 alone, so Noord-Holland, chosen just before, has to
    // leave the list.
    EXPECT_EQ(items(w->frmDirtyPrintRegionList), QStringList({"Drenthe"}));
    // The label and time take 12 + 24 characters; 31 blanks then put the source at column 67,
    // counted from zero.
    EXPECT_EQ(memoLines(*w)[2],
              "Aangemaakt: zondag 10 mrt 2024 06:00" + QString(31, ' ') + "Bron: Corvell");
}

TEST_F(QuickPrintWindow, TheRunListIsReadAnewWhenItOpens)
{
    importRun(AddHours(kNow, -6), {3});
    auto w = open();
    EXPECT_EQ(w->frmDirtyPrintFiletimeList->count(), 1);
    // This run arrives while the window is open, so the list can know it only by reading the
    // database again as it drops down.
    importRun(kNow, {3});
    w->frmDirtyPrintFiletimeList->showPopup();
    EXPECT_EQ(items(w->frmDirtyPrintFiletimeList),
              QStringList({"zondag 10 mrt 2024 12:00", "zondag 10 mrt 2024 06:00"}));
    w->frmDirtyPrintFiletimeList->hidePopup();
}

TEST_F(QuickPrintWindow, NoRunsLeaveTheListsAndTheMemoEmpty)
{
    auto w = open();
    EXPECT_EQ(w->frmDirtyPrintFiletimeList->count(), 0);
    EXPECT_EQ(w->frmDirtyPrintRegionList->count(), 0);
    EXPECT_TRUE(w->mmDirtyPrint->toPlainText().isEmpty());
}

TEST_F(QuickPrintWindow, PrintsTheMemoOnOnePortraitPage)
{
    importRun(kNow, {3});
    auto w = open();
    w->btnPrintDirtyPrint->click();
    ASSERT_EQ(QDir(m_pdf.path()).entryList({"*.pdf"}, QDir::Files).size(), 1);
    const testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    EXPECT_EQ(pdf.pageCount(), 1);
    // A4 is about 595 by 842 points, so a width of 595 means portrait.
    EXPECT_TRUE(pdf.pageSize().startsWith("595")) << pdf.pageSize().toStdString();
    // Every line of the memo, in order, with its blanks as pdftotext lays them out.
    QStringList printed;
    for (const QString &line : pdf.pageText(1).split('\n')) {
        // Both sides drop empty lines and shrink runs of blanks to one, since text taken from a
        // PDF does not keep exact spacing. Order and words still have to match.
        if (!line.trimmed().isEmpty())
            printed << line.simplified();
    }
    QStringList memo;
    for (const QString &line : memoLines(*w)) {
        if (!line.trimmed().isEmpty())
            memo << line.simplified();
    }
    EXPECT_EQ(printed, memo);
}

TEST_F(QuickPrintWindow, APrintThatCannotStartSaysSo)
{
    importRun(kNow, {3});
    auto w = open();
    // A printer that cannot be opened: its file would go into a folder that is a file.
    const QString blocker = m_pdf.path() + "/blocker";
    ASSERT_TRUE(testsupport::writeFile(blocker, "x"));
    PrintTarget::application().printToPdf(blocker);
    QString seen;
    // The handler is set before the click, because a modal box holds up the code that opened it
    // until somebody closes it.
    testsupport::whenModal<QMessageBox>([&seen](QMessageBox *box) {
        seen = box->windowTitle() + ":" + box->text();
        box->accept();
    });
    w->btnPrintDirtyPrint->click();
    // Printing goes back to the usable folder once the failed attempt is over.
    PrintTarget::application().printToPdf(m_pdf.path());
    EXPECT_EQ(seen, "Fout:Afdrukken is mislukt: de printer kon niet worden geopend.");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(QuickPrintWindow, SluitenCloses)
{
    auto w = open();
    w->btnCancelDirtyPrint->click();
    EXPECT_FALSE(w->isVisible());
    // Closing by this button counts as cancelling the dialog, not as accepting it.
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

} // namespace
