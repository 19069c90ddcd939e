/*
 * Drives the table windows through the main frame's menu actions: opening, printing, changing the
 * table settings, and saving and opening rules. The fixtures start an installed program, and the
 * table fixture also imports forecasts and sets rules before a window opens, so that a window made
 * from the menu finds them. A modal dialog holds up the action that opens it, so a test registers
 * its handler with whenModal first and triggers the action afterwards. Handlers store what they
 * see in locals, which are checked once the action has returned.
 */
#include "core/DataKind.h"
#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNbFolders.h"
#include "core/TNimbarDbModule.h"
#include "core/TSysInfo.h"
#include "mainwindow/TfrmMain.h"
#include "mainwindow/TrvForms.h"
#include "platform/colour/ColorRef.h"
#include "platform/registry/Registry.h"
#include "platform/report/PrintTarget.h"
#include "presentations/TfrmTabelPresentatie.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/TDDBGrid.h"
#include "presentations/components/TfrmDragDrop.h"
#include "setup/TrvSetup.h"
#include "tests/fixtures/ProviderDataSet.h"
#include "tests/fixtures/StationDataWriter.h"
#include "tests/mainwindow/InstalledTrv.h"
#include "tests/support/ContextMenus.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A bold rule: the background when the element lies above the value.
ElementSettingsDef rule(int element, float above, std::uint32_t background)
{
    ElementSettingsDef r;
    r.Rule1ElementSource = element;
    r.Rule1Function = 1;
    r.Rule1IsValue = 1;
    r.Rule1ValueDest = above;
    r.BackColorOn = 1;
    r.BackColor = background;
    r.Bold = 1;
    return r;
}

// An installed TRV whose current data hold a day of hourly forecasts of two stations, imported
// from generated provider files, and rules for the hourly table.
class TableFromTheMenu : public InstalledTrv
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper ends just that helper; the wrapper ends SetUp too,
        // before main is used.
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1400, 900)));
        // As the program's start makes it, after the frame.
        frmTableSettings = new TfrmTableSettings(&IniT->GetPresentationSets(), ElementsInfo,
                                                 dir.path(), main.get());

        // Cut down to the whole hour: at 14:20 the issue is 14:00, and the first of the 24 hourly
        // steps is 15:00.
        const double issue = std::floor(SysInfo->Now() * 24) / 24;
        const auto item = ProviderDataSet::stationData(
            DataKind::ShortForecasts, QStringLiteral("0112aa"), issue,
            StationDataWriter::series({260, 370}, AddHours(issue, 1), 24, 1));
        // The importer is given the index name and the folder, so the files have to be there
        // first.
        ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
        ASSERT_TRUE(
            main->NimbdCurModule
                ->ImportStationData(inbox() + item.indexName, inbox(), DataKind::ShortForecasts)
                .ok());

        // Set 2 belongs to the hourly table. Clearing it makes the two rules below the whole list,
        // whatever the settings came with; the test counts two in the window.
        PresentationSets::RuleList &rules = *IniT->GetPresentationSets().GetRuleList(2);
        rules.Clear();
        rules.PushBack(new ElementSettingsDef(rule(7, 9, colorref::make(255, 200, 120))));
        rules.PushBack(new ElementSettingsDef(rule(9, 80, colorref::make(150, 200, 255))));
        ASSERT_TRUE(m_pdf.isValid());
        // Prints go into a file here, so no print dialog holds up the test.
        PrintTarget::application().printToPdf(m_pdf.path());
    }
    void TearDown() override
    {
        // Emptied before the base takes the frame down, so nothing that runs during the teardown
        // finds the dialog through the global.
        frmTableSettings = nullptr;
        InstalledTrv::TearDown();
        // The print target is shared by the whole process; later tests would otherwise go on
        // printing into this fixture's temporary folder.
        PrintTarget::application().useEnvironment();
    }

    QList<TfrmTabelPresentatie *> tables() const { return windowsOf<TfrmTabelPresentatie>(); }

    QTemporaryDir m_pdf;
};

TEST_F(TableFromTheMenu, OpensColouredPrintsAndTakesTheFramesSettings)
{
    // Two windows of one kind, so that the settings change further down can be seen to reach more
    // than the active one.
    action("mnuWeersvwTabelUur")->trigger();
    action("mnuWeersvwTabelUur")->trigger();
    ASSERT_EQ(tables().size(), 2);
    TfrmTabelPresentatie *table = tables().last();
    EXPECT_EQ(main->ActiveChild(), table);
    EXPECT_EQ(table->PrintTitle(), "Uurlijkse verwachting");
    EXPECT_EQ(table->frmTabelPresentatiePageControl->count(), 2);
    EXPECT_TRUE(table->Grid()->isVisible());
    EXPECT_EQ(table->RuleList().Count(), 2);
    EXPECT_TRUE(action("mnuMainAfdrukken")->isEnabled());
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    testsupport::keepScreenshot(main.get(), "trv-table-window-in-frame");

    // The frame's print reaches the window's print.
    action("mnuMainAfdrukken")->trigger();
    const testsupport::PdfFile printed(PrintTarget::application().lastPdf());
    ASSERT_TRUE(printed.exists());
    EXPECT_TRUE(printed.title().startsWith("Uurlijkse verwachting: ("))
        << printed.title().toStdString();

    // The frame's table settings: the first element left out reaches both windows.
    const int count = table->ElementCount();
    // Read before the dialog changes the list: with the first element gone, this one has to head
    // it.
    const int second = table->TableElementList()[1];
    QString caption;
    // Registered ahead of the trigger, which does not return until OK closes the dialog.
    testsupport::whenModal<TfrmTableSettings>([&caption](TfrmTableSettings *d) {
        caption = d->windowTitle();
        // Exclude works on the selection in the list of chosen elements, so the row is selected
        // first.
        d->frmDragDrop->tlstDest->item(0)->setSelected(true);
        d->frmDragDrop->spbtnExcludeClick();
        d->btnOk->click();
    });
    action("mnuMainInstTabelUur")->trigger();
    EXPECT_EQ(caption, "Instellingen tabelpresentaties (Tabel (uurlijks)) ");
    for (TfrmTabelPresentatie *window : tables()) {
        EXPECT_EQ(window->ElementCount(), count - 1);
        EXPECT_EQ(window->TableElementList()[0], second);
    }
    // The stored set changes along with the open windows.
    EXPECT_EQ(IniT->GetPresentationSets().GetTableSet(2)->Elements[0], second);
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
}

// On X, Qt's print dialog offers a print into a file named after the job: the window's caption
// with its colon and its runs of blanks.
TEST_F(TableFromTheMenu, ThePrintDialogOffersAFileNameWithoutColonsOrRunsOfBlanks)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "Qt's print dialog names the file after the job on X only";
    const double hour = std::floor(SysInfo->Now() * 24) / 24;
    // Six hourly observations, from five hours back up to the current whole hour.
    const auto item =
        ProviderDataSet::stationData(DataKind::ObsRo, QStringLiteral("0113ob"), hour,
                                     StationDataWriter::series({220}, AddHours(hour, -5), 6, 1));
    ASSERT_TRUE(ProviderDataSet::write(item, inbox()));
    ASSERT_TRUE(
        main->NimbdCurModule->ImportStationData(inbox() + item.indexName, inbox(), DataKind::ObsRo)
            .ok());
    action("mnuWrwrUurTabel")->trigger();
    ASSERT_EQ(tables().size(), 1);
    // The tab pads the station number with two blanks on each side. They pass into the caption,
    // and the file name has to lose them.
    ASSERT_EQ(tables().front()->frmTabelPresentatiePageControl->tabText(0), "  220  ");

    // Replaces the fixture's PDF target, with which no preview or print dialog would open.
    PrintTarget::application().printToPrinters();
    QString offered;
    QString previewTitle;
    testsupport::whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        previewTitle = preview->windowTitle();
        // The print dialog opens on top of the preview, so its handler is registered inside the
        // preview's, before the Print button is triggered.
        testsupport::whenModal<QPrintDialog>([&](QPrintDialog *dialog) {
            // Found by the object name that Qt's own dialog gives the field. If it is not there,
            // offered stays empty and the comparison below fails.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename")))
                offered = name->text();
            // Turned down, so nothing is printed; the name offered is all the test needs.
            dialog->reject();
        });
        // Looked up in Qt's own translation context, so the button is found in whatever language
        // is loaded.
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction *button : preview->findChildren<QAction *>()) {
            if (button->text() == print) {
                button->trigger();
                break;
            }
        }
        // Closes the preview, without which the trigger below would not return.
        preview->reject();
    });
    action("mnuMainAfdrukken")->trigger();
    EXPECT_EQ(previewTitle, "Uurlijkse waarnemingen:   220  ");
    // After the colon the caption has three blanks, one of its own and two of the tab. The colon
    // goes, that run becomes a single blank, and the two blanks at the end are dropped before the
    // extension.
    EXPECT_EQ(QFileInfo(offered).fileName(), "Uurlijkse waarnemingen 220.pdf")
        << offered.toStdString();
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
}

// TRV as its start makes it: the frame, then the forms beside it.
class FormsAtStart : public InstalledTrv
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startTrv(QSize(1400, 900)));
        m_forms = std::make_unique<TrvForms>(*main, *folders);
    }
    void TearDown() override
    {
        // The forms were made from the frame, so they go before the base destroys it.
        m_forms.reset();
        InstalledTrv::TearDown();
    }

    // Every file dialog, and every file-system model (a file dialog's reads the folder it
    // shows and watches it), that the program holds.
    static QStringList fileDialogsAndModels()
    {
        QStringList found;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<QFileDialog *>(widget))
                found << "dialog " + widget->objectName();
        }
        // A model is no widget, so allWidgets does not list it. Models are sought below the
        // application object and below each top-level widget instead.
        QList<QObject *> roots{QCoreApplication::instance()};
        for (QWidget *top : QApplication::topLevelWidgets())
            roots << top;
        for (QObject *root : roots) {
            for (QFileSystemModel *model : root->findChildren<QFileSystemModel *>())
                found << "model of " + (model->parent() ? model->parent()->objectName() : "none");
        }
        // A dialog with a parent window is itself top-level, so its model can be found twice, once
        // under the dialog and once under the parent.
        found.removeDuplicates();
        return found;
    }

    std::unique_ptr<TrvForms> m_forms;
};

// An item of the rule list's menu, picked by a right click on the list.
void pickRuleCommand(TfrmTableSettings *dialog, QAction *item)
{
    testsupport::pickFromContextMenu(dialog->lstvwElementRules->viewport(), dialog->pupMnuRules,
                                     item);
}

// A file dialog's model reads the head of every file in its folder at every change of it: the
// start makes none, and the table settings make theirs when the user first saves or opens rules.
TEST_F(FormsAtStart, MakeNoFileDialogUntilTheRulesAreFirstSavedOrOpened)
{
    ASSERT_NE(frmTableSettings, nullptr);
    // Compared as one text, so that a failure names the dialogs and models found.
    EXPECT_EQ(fileDialogsAndModels().join("; ").toStdString(), "");

    PresentationSets::RuleList &rules = *IniT->GetPresentationSets().GetRuleList(2);
    rules.Clear();
    rules.PushBack(new ElementSettingsDef(rule(7, 9, colorref::make(255, 0, 0))));
    rules.PushBack(new ElementSettingsDef(rule(9, 80, colorref::make(0, 0, 255))));
    const QString path = QDir(folders->DesktopFolder()).filePath("uur.rul");
    QString saveTitle, openTitle;
    // -1 marks a count that was not taken, so a handler that did not run cannot pass for an empty
    // list.
    int rulesAfterRemove = -1, rulesRead = -1;
    QStringList madeBySave;
    testsupport::whenModal<TfrmTableSettings>([&](TfrmTableSettings *d) {
        QTabBar *tabs = d->pgctrlSettings->tabBar();
        // The rules are on the second tab, which must be in front before its list takes a right
        // click.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        testsupport::whenModal<QFileDialog>([&](QFileDialog *files) {
            saveTitle = files->windowTitle();
            testsupport::typeFileName(files, path);
        });
        pickRuleCommand(d, d->mnuSaveToFile);
        // Taken between saving and opening: the save dialog exists by now and the open dialog must
        // not.
        madeBySave = fileDialogsAndModels();

        // Takes one rule out of the working list, so that reading the file back makes a visible
        // difference.
        QTest::mouseClick(d->btnRuleRemove, Qt::LeftButton);
        rulesAfterRemove = d->WorkRules().Count();
        testsupport::whenModal<QFileDialog>([&](QFileDialog *files) {
            openTitle = files->windowTitle();
            testsupport::typeFileName(files, path);
        });
        pickRuleCommand(d, d->mnuLoadFromFile);
        rulesRead = d->WorkRules().Count();
        // Closes the settings dialog, so that the trigger below returns.
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    action("mnuMainInstTabelUur")->trigger();

    EXPECT_EQ(saveTitle, "Bewaar regels op disk...");
    EXPECT_TRUE(madeBySave.contains("dialog frmMainSaveDialog"))
        << madeBySave.join("; ").toStdString();
    EXPECT_FALSE(madeBySave.contains("dialog dlgOpen")) << madeBySave.join("; ").toStdString();
    // Two rules of 52 bytes each, with nothing before or after them: 104 bytes.
    EXPECT_EQ(QFileInfo(path).size(), 2 * 52);
    EXPECT_EQ(rulesAfterRemove, 1);
    EXPECT_EQ(openTitle, "Open regels van disk...");
    // Opening replaces the working rules. Added to the one left after the removal, the two from
    // the file would make 3.
    EXPECT_EQ(rulesRead, 2);
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("; ").toStdString();
}

} // namespace
