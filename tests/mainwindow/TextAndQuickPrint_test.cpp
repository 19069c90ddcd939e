/*
 * Drives the installed application through its own menu actions and checks the windows, printed
 * PDFs and title numbers that result. The three fixtures build on InstalledTrv, whose startTrv()
 * must succeed before main, folders or an action is used. Only the presentation tests import
 * forecasts first; the fit and numbering tests skip that step and let a timer accept the dialogs
 * that appear. A dialog opened by a command blocks its trigger(), so the answer is arranged
 * beforehand and the outcome is read after the call returns.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvForms.h"
#include "platform/registry/Registry.h"
#include "platform/report/PrintTarget.h"
#include "presentations/TfrmDirtyPrint.h"
#include "presentations/TfrmTekstPresentatie.h"
#include "presentations/components/DropDownCombo.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontDialog>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// An installed TRV whose current data hold forecast texts of three regions and the 3-hourly and
// daily forecasts of one station, imported from generated provider files.
class PresentationsFromTheMenu : public InstalledTrv
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside startTrv() leaves only that function, so the wrapper is needed
        // to stop SetUp here too; the lines below dereference main.
        ASSERT_NO_FATAL_FAILURE(startTrv());

        // Times count in days, so this rounds down to a whole hour: a day fraction of 0.60 is 14.4
        // hours, floored to 14 and stored as 14/24. The texts and the station data share this one
        // issue time.
        const double issue = std::floor(SysInfo->Now() * 24) / 24;
        TNimbarDbModule &module = *main->NimbdCurModule;
        // The regions go in out of numerical order, while the print test expects region 2 on page
        // 1, so the order of import must not decide what is shown first.
        for (int region : {4, 2, 9}) {
            const auto item = ProviderDataSet::text(DataKind::ShortTexts, region, issue);
            ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
            ASSERT_TRUE(
                module.ImportText(inbox() + item.indexName, inbox(), DataKind::ShortTexts).ok());
        }
        // Each tuple holds the kind, the number of steps and the hours between them: five steps of
        // 3 hours, then four of 24. Both series start three hours after the issue time.
        for (const auto &[kind, count, hours] : {std::tuple{DataKind::MidForecasts, 5, 3},
                                                 std::tuple{DataKind::LongForecasts, 4, 24}}) {
            const auto item = ProviderDataSet::stationData(
                kind, QStringLiteral("0112aa"), issue,
                StationDataWriter::series({260}, AddHours(issue, 3), count, hours));
            ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
            ASSERT_TRUE(module.ImportStationData(inbox() + item.indexName, inbox(), kind).ok());
        }
        ASSERT_TRUE(m_pdf.isValid());
        // The print target is shared by the whole application, so it is pointed at this test's own
        // directory before a test body can print.
        PrintTarget::application().printToPdf(m_pdf.path());
        PrintTarget::application().presetOptions(PrintOptions{});
    }

    QList<TfrmTekstPresentatie *> textWindows() const { return windowsOf<TfrmTekstPresentatie>(); }

    // The directory is removed when the fixture is destroyed, so a printed PDF stays readable for
    // the whole test body.
    QTemporaryDir m_pdf;
};

TEST_F(PresentationsFromTheMenu, TextWindowOpensFromTheMenuAndPrintsThroughTheFrame)
{
    action("mnuWeersverwKtTekst")->trigger();
    const auto windows = textWindows();
    ASSERT_EQ(windows.size(), 1);
    TfrmTekstPresentatie *text = windows.first();
    EXPECT_EQ(main->ActiveChild(), text);
    EXPECT_EQ(text->windowTitle(), QStringLiteral("Korte termijn verwachting -tekst- (1) "));
    EXPECT_EQ(text->PrintTitle(), QStringLiteral("3-Uurlijkse verwachting"));
    // The window fills the visible child area, its sub-window's frame included.
    EXPECT_EQ(text->parentWidget()->size(), QSize(main->ChildAreaWidth(), main->ChildAreaHeight()));
    EXPECT_EQ(text->frmTekstPresentatiePageControl->count(), 3);
    EXPECT_TRUE(text->frmTekstPresentatiePageControl->isVisible());
    // Triggering a disabled action does nothing, so this must hold for the print below to produce
    // the PDF that is then examined.
    EXPECT_TRUE(action("mnuMainAfdrukken")->isEnabled());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
    testsupport::keepScreenshot(main.get(), "trv-text-window-in-frame");

    action("mnuMainAfdrukken")->trigger();
    const testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    ASSERT_TRUE(pdf.exists());
    // The print title checked above returns as the start of the document title; what follows the
    // opening bracket is left unchecked.
    EXPECT_TRUE(pdf.title().startsWith("3-Uurlijkse verwachting: (")) << pdf.title().toStdString();
    EXPECT_TRUE(pdf.pageText(1).contains("Weersverwachting korte termijn, regio 2"));
}

TEST_F(PresentationsFromTheMenu, TheFramesTextFontCommandSetsEveryTextWindowAndTheStore)
{
    // With this item checked a presentation command opens a window of its own, so the two commands
    // below must leave two text windows.
    action("mnuMainVensterPresentatie")->setChecked(true);
    action("mnuWeersverwKtTekst")->trigger();
    action("mnuWeersverwLtTekst")->trigger();
    ASSERT_EQ(textWindows().size(), 2);
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(15);
    // The handler is registered before the trigger because the font dialog blocks inside it. It
    // captures a local by reference, which is sound as the trigger returns within this scope.
    testsupport::whenModal<QFontDialog>([&](QFontDialog *dialog) {
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    action("mnuMainInstWeersverwachting")->trigger();
    EXPECT_EQ(IniT->GetPresentationSets().ForecastTextFont.Size, 15);
    for (TfrmTekstPresentatie *w : textWindows()) {
        EXPECT_EQ(w->TextFont().pointSize(), 15);
        // The lists are checked apart from TextFont(), since a window could record the new size
        // without passing it on to the widgets that draw the text.
        for (QListWidget *list : w->findChildren<QListWidget *>())
            EXPECT_EQ(list->font().pointSize(), 15);
    }
}

TEST_F(PresentationsFromTheMenu, QuickPrintOpensModallyOnTheCurrentData)
{
    QStringList runs;
    QString memo;
    QPoint offCentre;
    // Everything of interest is copied out while the dialog is open, because the last check on it
    // expects the dialog to be gone once the command returns.
    testsupport::whenModal<TfrmDirtyPrint>([&](TfrmDirtyPrint *w) {
        offCentre = w->frameGeometry().center() - main->frameGeometry().center();
        for (int i = 0; i < w->frmDirtyPrintFiletimeList->count(); ++i)
            runs << w->frmDirtyPrintFiletimeList->itemText(i);
        memo = w->mmDirtyPrint->toPlainText();
        testsupport::keepScreenshot(w, "trv-quick-print-from-menu");
        w->btnPrintDirtyPrint->click();
        // Printing leaves the dialog open, so it takes this second click to end the modal loop and
        // let the trigger below return.
        w->btnCancelDirtyPrint->click();
    });
    action("mnuMainSnelAfdrukken")->trigger();
    EXPECT_EQ(runs.size(), 1);
    // The Manhattan length adds both distances: an offset of 2 by 2 pixels passes, one of 3 by 2
    // makes 5 and fails.
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();
    EXPECT_TRUE(memo.contains("Bron: Corvell"));
    EXPECT_TRUE(main->findChildren<TfrmDirtyPrint *>().isEmpty());
    const testsupport::PdfFile pdf(PrintTarget::application().lastPdf());
    EXPECT_EQ(pdf.pageCount(), 1);
    EXPECT_TRUE(pdf.pageText(1).contains("Bron: Corvell"));
}

// Answers every modal dialog that a window opens on its way up (periods, places) with OK.
class AcceptModalDialogs
{
public:
    AcceptModalDialogs()
    {
        // With no modal widget open the cast yields null and the tick does nothing. Modal widgets
        // that are not dialogs are left alone.
        QObject::connect(&m_poll, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        // The timer also fires inside a dialog's own event loop, which is what frees a blocked
        // trigger(). Dialogs that follow one another are accepted on successive ticks.
        m_poll.start(20);
    }

private:
    QTimer m_poll;
};

struct FrameSize
{
    // Becomes part of the test name and of the screenshot's file name, so it keeps to letters,
    // digits and underscores and must be unique.
    const char *name;
    QSize size;
};

// googletest finds this by argument-dependent lookup, hence its place in the same namespace as the
// type, and prints the name instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const FrameSize &c)
{
    return os << c.name;
}

class ChildAreaFit : public InstalledTrv, public testing::WithParamInterface<FrameSize>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startTrv()); }
};

// One command of each window kind, and the calculators.
const char *const kWindowCommands[] = {
    "mnuMainNieuw",         "mnuWeersverwKtTekst",    "mnuWeersvwTabel3Uur",
    "mnuWrwrRegioTabel",    "mnuWeersvwGrafiekUur",   "mnuWeersvwGrafiekEps",
    "mnuMainSatInfrarood",  "mnuMainWrkrtLuchtdruk",  "mnuWrwrKaart",
    "mnuMainNeerslagNl",    "mnuMainNeerslagDl",      "mnuMainNeerslagGb",
    "mnuMainVentileren",    "mnuMainBespuiten",       "mnuMainLuchtvochtigheid",
    "mnuBodemtempVerloop",  "mnuMainOpkomstgewassen", "mnuMainGrasdrogen",
    "mnuZonoponderGrafiek",
};

TEST_P(ChildAreaFit, EveryWindowFromTheMenuLiesInsideTheVisibleChildArea)
{
    const TrvForms forms(*main, *folders);
    // A maximised window would not keep the requested size, so the state is reset first. The
    // events are then processed so that the viewport is measured after the layout has settled.
    main->setWindowState(Qt::WindowNoState);
    main->resize(GetParam().size);
    QCoreApplication::processEvents();
    const AcceptModalDialogs answer;
    QMdiArea *area = main->MdiArea();
    const QRect visible(QPoint(0, 0), area->viewport()->size());
    EXPECT_EQ(QSize(main->ChildAreaWidth(), main->ChildAreaHeight()), visible.size());

    for (const char *command : kWindowCommands) {
        SCOPED_TRACE(command);
        // Each presentation a window of its own, the earlier ones staying open; "Nieuw" only
        // while that is off.
        const bool each = QLatin1String(command) != QLatin1String("mnuMainNieuw");
        // The item is toggled only when its state differs from what the command needs: off for the
        // first command, then on once and left so for the rest.
        if (action("mnuMainVensterPresentatie")->isChecked() != each)
            action("mnuMainVensterPresentatie")->trigger();
        const qsizetype before = area->subWindowList().size();
        action(command)->trigger();
        QCoreApplication::processEvents();
        // Fatal, because the next line takes the last sub-window for the new one; without a new
        // window it would test an earlier one again.
        ASSERT_EQ(area->subWindowList().size(), before + 1) << m_boxes.join("; ").toStdString();
        QMdiSubWindow *sub = area->subWindowList(QMdiArea::CreationOrder).last();
        // Touching the edge counts as inside: in an area of 800x600 a window of 800x600 at 0,0
        // passes and one of 801x600 fails.
        EXPECT_TRUE(visible.contains(sub->geometry()))
            << sub->geometry().x() << "," << sub->geometry().y() << " " << sub->geometry().width()
            << "x" << sub->geometry().height() << " in " << visible.width() << "x"
            << visible.height();
        // Sub-window positions shift when the area scrolls, so the geometry check means something
        // only while both bars stand at zero.
        EXPECT_EQ(area->horizontalScrollBar()->value(), 0);
        EXPECT_EQ(area->verticalScrollBar()->value(), 0);
        testsupport::keepScreenshot(
            main.get(), QStringLiteral("trv-fit-%1-%2")
                            .arg(QLatin1String(GetParam().name), QLatin1String(command)));
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, ChildAreaFit,
                         testing::Values(FrameSize{"sxga", QSize(1280, 1024)},
                                         FrameSize{"full_hd", QSize(1920, 1080)}),
                         [](const testing::TestParamInfo<FrameSize> &info) {
                             return std::string(info.param.name);
                         });

class WindowNumbers : public InstalledTrv, public testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTrv());
        // Built after startTrv() because it takes main and folders, and released in TearDown()
        // before the base class does its own. If the start failed it stays null, which reset()
        // accepts.
        forms = std::make_unique<TrvForms>(*main, *folders);
    }
    void TearDown() override
    {
        forms.reset();
        InstalledTrv::TearDown();
    }

    // Opens a window from the menu, the others staying open, and answers its way up.
    QMdiSubWindow *openFromTheMenu()
    {
        if (!action("mnuMainVensterPresentatie")->isChecked())
            action("mnuMainVensterPresentatie")->trigger();
        // Lives until the function returns, so it covers dialogs opened by the trigger as well as
        // those that appear while events are processed.
        const AcceptModalDialogs answer;
        const QList<QMdiSubWindow *> before = main->MdiArea()->subWindowList();
        action(GetParam())->trigger();
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow *> after =
            main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        // A fatal assertion cannot be used in a function that returns a value, so failure is
        // passed on as null and the callers assert on that.
        EXPECT_EQ(after.size(), before.size() + 1) << m_boxes.join("; ").toStdString();
        return after.size() == before.size() + 1 ? after.last() : nullptr;
    }

    // The window number that the sub-window's title bar shows; 0 for none.
    static int numberIn(const QMdiSubWindow *sub)
    {
        // The trailing space is part of the pattern: "Korte termijn verwachting -tekst- (1) "
        // gives 1, while a title ending right after the bracket gives 0.
        static const QRegularExpression number(QStringLiteral(" \\((\\d+)\\) "));
        const QRegularExpressionMatch match = number.match(sub->windowTitle());
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    std::unique_ptr<TrvForms> forms;
};

// Two open windows of one kind are told apart by the number their bars show, also the one the
// user minimised; a close renumbers nothing, and the next window of the kind numbers the open
// ones anew.
TEST_P(WindowNumbers, TwoOpenWindowsOfAKindShowDifferentNumbers)
{
    QMdiSubWindow *first = openFromTheMenu();
    ASSERT_NE(first, nullptr);
    first->showMinimized();
    QCoreApplication::processEvents();
    QMdiSubWindow *second = openFromTheMenu();
    ASSERT_NE(second, nullptr);
    // Comparing sets lets either window have either number. Equal numbers collapse, so 1 and 1
    // give {1} and fail, as does a window without a number.
    EXPECT_EQ((QSet<int>{numberIn(first), numberIn(second)}), (QSet<int>{1, 2}))
        << first->windowTitle().toStdString() << " | " << second->windowTitle().toStdString();

    // Read only now, since opening the second window may have changed the number of the first.
    const int kept = numberIn(first);
    second->close();
    // Outside a running event loop processEvents() alone leaves deferred deletes waiting, so they
    // are sent explicitly. The pointer to the second window is not used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(numberIn(first), kept) << first->windowTitle().toStdString();

    QMdiSubWindow *third = openFromTheMenu();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ((QSet<int>{numberIn(first), numberIn(third)}), (QSet<int>{1, 2}))
        << first->windowTitle().toStdString() << " | " << third->windowTitle().toStdString();
    testsupport::keepScreenshot(main.get(),
                                QStringLiteral("trv-numbers-%1").arg(QLatin1String(GetParam())));
}

// Every command whose window may be open twice.
INSTANTIATE_TEST_SUITE_P(
    Commands, WindowNumbers,
    testing::Values("mnuWeersverwKtTekst", "mnuWeersvwTabelUur", "mnuWrwrRegioTabel",
                    "mnuWeersvwGrafiekUur", "mnuWeersvwGrafiekEps", "mnuMainSatInfrarood",
                    "mnuMainWrkrtLuchtdruk", "mnuWrwrKaart", "mnuMainNeerslagNl",
                    "mnuMainNeerslagDl", "mnuMainNeerslagGb", "mnuZonoponderKaart",
                    "mnuMainVentileren", "mnuMainBespuiten", "mnuMainLuchtvochtigheid",
                    "mnuBodemtempVerloop", "mnuMainOpkomstgewassen", "mnuMainGrasdrogen",
                    "mnuZonoponderGrafiek"),
    [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
