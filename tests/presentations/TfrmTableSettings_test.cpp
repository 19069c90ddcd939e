/*
 * Drives the table settings dialog through its own widgets and checks what reaches the caller's
 * rules, element lists and font. A test first fills the caller's rules, then calls open(), which
 * builds the two element lists and passes them, the rules and the font to Setup; the test then
 * clicks, types and compares. The dialog edits a working copy, read through WorkRules(), and the
 * caller's objects change only on OK. Handlers for modal windows have to be registered before the
 * click or trigger that opens the window, since that call returns only after the window has
 * closed. The last two tests check how the lists are built and how the command around the dialog
 * writes the chosen elements back.
 */
#include "core/Errorhandling.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/widgets/TframeColorPicker.h"
#include "presentations/EditTableSettings.h"
#include "presentations/TableSettingsLists.h"
#include "presentations/TfrmTableSettings.h"
#include "presentations/components/TCvEdit.h"
#include "presentations/components/TfrmDragDrop.h"
#include "tests/core/WeatherDbFixture.h"
#include "tests/support/FileDialogs.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

namespace {

// open() puts these three elements in the chosen list in this order, so the tests rely on
// temperature being row 0, wind row 1 and cloud row 2.
constexpr int kTemperature = 7;
constexpr int kWind = 69;
constexpr int kCloud = 4;

// Builds a rule that compares one element with a constant. Italic is the opposite of bold, so a
// rule has one of the two styles whichever flag is passed; the editor refuses a rule without any
// style. For example, rule(kWind, 1, 10, false) is an italic wind rule with the constant 10.
ElementRule rule(int element, int function, float constant, bool bold = true)
{
    ElementRule r;
    r.Rule1ElementSource = element;
    r.Rule1Function = static_cast<std::int8_t>(function);
    r.Rule1IsValue = 1;
    r.Rule1ValueDest = constant;
    r.Rule2IsValue = 1;
    r.Bold = bold;
    r.Italic = !bold;
    return r;
}

// Joins the serialized rules in list order, so one comparison covers number, order and the
// contents that ToBytes writes. An empty list gives an empty array. A saved rule file is expected
// to hold exactly these bytes.
QByteArray bytesOf(const PresentationSets::RuleList &list)
{
    QByteArray bytes;
    for (int i = 0; i < list.Count(); ++i)
        bytes += list.GetAt(i)->ToBytes();
    return bytes;
}

// The dialog made as the main window makes it, opened for one table type.
class TableSettings : public WeatherDb
{
protected:
    // The base class goes first because the catalogue is built on module, which this fixture
    // inherits.
    void SetUp() override
    {
        WeatherDb::SetUp();
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_TRUE(desktop.isValid());
        catalogue = std::make_unique<TElementsInfo>(module, display);
        dialog = std::make_unique<TfrmTableSettings>(&sets, catalogue.get(), desktop.path());
        // The rule texts follow the user's Dutch notation.
        QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
        // Errors are collected as "caption:message" so that a test can compare them as text. The
        // sink captures this fixture, which is why TearDown has to put the previous one back.
        previousSink = SetErrorSink([this](const QString &caption, const QString &message) {
            errors << caption + ":" + message;
        });
    }
    // Undoes what SetUp changed for the whole process: the error sink, which would otherwise point
    // at a destroyed fixture, and the default locale, which goes to C.
    void TearDown() override
    {
        SetErrorSink(previousSink);
        QLocale::setDefault(QLocale::c());
    }

    // Type 17's elements: temperature, wind and cloud cover chosen, the others available.
    void open(int type = 17, bool withFont = true)
    {
        // A test may open the dialog twice, and the lists still hold what the previous round left
        // in them.
        available.clear();
        selected.clear();
        const QList<int> chosen = {kTemperature, kWind, kCloud};
        for (int e : chosen)
            selected.append({catalogue->GetCaption(e, true), e});
        // Leaves out numbers of zero or below, elements already chosen and those without a
        // caption, so no element starts on both sides.
        for (int e : PresentationSets::BuiltInElements(type))
            if (e > 0 && !chosen.contains(e) && !catalogue->GetCaption(e, true).isEmpty())
                available.append({catalogue->GetCaption(e, true), e});
        // Setup receives the addresses of the fixture's own lists, rules and font, and OK writes
        // through them. A null font means a dialog without the font box. A failed assertion here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(dialog->Setup("Beschikbare elementen:", "Geselecteerde elementen:", "Fout",
                                  true, true, &available, &selected, false, 0, {}, false, 0, {},
                                  type, &callerRules, withFont ? &font : nullptr));
        // Children of a hidden window report isVisible() as false, so the visibility checks need
        // the dialog on screen.
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
    }

    // Call this before open(), which hands the list to Setup. Each rule is copied to the heap
    // because PushBack takes a pointer and the initializer list does not outlive the call.
    void addCallerRules(std::initializer_list<ElementRule> rules)
    {
        for (const ElementRule &r : rules)
            callerRules.PushBack(new ElementRule(r));
    }

    // Controls on a tab that is not current are hidden, so a test switches here before it clicks
    // in the rule editor.
    void rulesPage() { dialog->pgctrlSettings->setCurrentWidget(dialog->tbshtElementRules); }

    // The rule editor filled through its controls as a user fills it.
    void enterRule(int element, int function, const QString &value)
    {
        QComboBox *source = dialog->cmbxRule1ElementSource;
        // Looks the element up by its number, since its position depends on how the lists were
        // filled. An element that is not offered gives -1 and clears the choice.
        source->setCurrentIndex(source->findData(element));
        dialog->cmbxRule1Function->setCurrentIndex(dialog->cmbxRule1Function->findData(function));
        // The value field is disabled while the rule compares with another element and would then
        // take no keys, so this choice comes before the typing.
        QTest::mouseClick(dialog->rdbtnRule1Value, Qt::LeftButton);
        // The old value is removed first, or the typed digits would be added to it. The text uses
        // the decimal comma: "25,5" is stored as 25.5.
        dialog->cveRule1ValueDest->selectAll();
        QTest::keyClick(dialog->cveRule1ValueDest, Qt::Key_Backspace);
        QTest::keyClicks(dialog->cveRule1ValueDest, value);
    }

    // Clicks a button whose handler shows a message box; the box's caption and text.
    QString clickThroughBox(QAbstractButton *button)
    {
        // Stays empty if the handler does not run, so a missing box shows up as a failed
        // comparison with the expected text.
        QString seen;
        testsupport::whenModal<QMessageBox>([&seen](QMessageBox *box) {
            seen = box->windowTitle() + ":" + box->text();
            box->accept();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return seen;
    }

    // Triggers a command that opens a file dialog and answers it with the given path. The handler
    // is registered first because trigger() does not return while the file dialog is open.
    void chooseFile(QAction *command, const QString &path)
    {
        testsupport::whenModal<QFileDialog>(
            [path](QFileDialog *files) { testsupport::typeFileName(files, path); });
        command->trigger();
    }

    // Serves as the dialog's desktop folder, where the save dialog is expected to start.
    QTemporaryDir desktop;
    ProgramSettings display;
    std::unique_ptr<TElementsInfo> catalogue;
    PresentationSets sets;
    // Declared after the catalogue and the sets, whose addresses it was constructed with, so it is
    // destroyed before them.
    std::unique_ptr<TfrmTableSettings> dialog;
    TwoListItems available;
    TwoListItems selected;
    // The rules as the caller owns them; tests compare them with the dialog's working copy to see
    // whether an edit has been written back.
    PresentationSets::RuleList callerRules;
    QFont font{QStringLiteral("Sans Serif"), 9};
    QStringList errors;
    ErrorSink previousSink;
};

} // namespace

TEST_F(TableSettings, SetupLaysOutBothPagesForTheType)
{
    // The second rule is italic, which is what the style cell in row 1 is checked for further
    // down.
    addCallerRules({rule(kTemperature, 3, 0), rule(kWind, 1, 10, false)});
    open(17);
    for (QAction *a : {dialog->mnuRulesAdd1Hr, dialog->mnuRulesAdd3Hr, dialog->mnuRulesAddDay,
                       dialog->mnuRulesAddOl, dialog->mnuRulesAddOr, dialog->mnuLoadFromFile,
                       dialog->mnuSaveToFile})
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();
    EXPECT_FALSE(dialog->mnuRulesAddOb->isVisible());
    EXPECT_EQ(dialog->mnuRulesAddOb->text(), "Importeer regels tabel waarnemingen");

    const int f = dialog->frmDragDrop->width();
    // The widths follow from that of the element chooser. With a chooser of 400 pixels the dialog
    // is 420 and the rule list 350; if the header text plus 20 comes to 100, the first column gets
    // 350 - 100 - 24 = 226.
    EXPECT_EQ(dialog->width(), f + 20);
    EXPECT_EQ(dialog->grpbxRuleAdd->width(), f);
    EXPECT_EQ(dialog->lstvwElementRules->width(), f - 50);
    EXPECT_EQ(dialog->frmDragDrop->height(), 233);
    EXPECT_TRUE(dialog->grpbxFontSelect->isVisible());
    EXPECT_EQ(dialog->FontTestBox->font(), font);
    EXPECT_EQ(dialog->frmDragDrop->tlstDest->count(), 3);
    // Rules may use the chosen elements first, then the available ones.
    EXPECT_EQ(dialog->cmbxRule2ElementDest->count(), selected.size() + available.size());
    EXPECT_EQ(dialog->cmbxRule1ElementSource->itemData(0).toInt(), kTemperature);
    EXPECT_EQ(dialog->sdtFont->Color(), 0x80000008u);
    // Colours keep red in the low byte, so 255 is pure red.
    EXPECT_EQ(dialog->sdtBack->Color(), 255u);
    EXPECT_TRUE(dialog->sdtBack->GetDown());
    // The change and move-up buttons start disabled. Once the rules page is shown, the first rule
    // is selected and loaded, and changing becomes possible.
    EXPECT_FALSE(dialog->btnRuleChange->isEnabled());
    EXPECT_FALSE(dialog->spbtnRuleMoveUp->isEnabled());

    QHeaderView *header = dialog->lstvwElementRules->horizontalHeader();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_FALSE(header->sectionsClickable());
    const int presentation =
        dialog->lstvwElementRules->fontMetrics().horizontalAdvance(QStringLiteral("Presentatie")) +
        20;
    EXPECT_EQ(dialog->lstvwElementRules->columnWidth(1), presentation);
    EXPECT_EQ(dialog->lstvwElementRules->columnWidth(0), f - 50 - presentation - 24);
    const QModelIndex style = dialog->lstvwElementRules->model()->index(1, 1);
    EXPECT_EQ(style.data().toString(), "I ");
    EXPECT_TRUE(style.data(Qt::FontRole).value<QFont>().italic());
    testsupport::keepScreenshot(dialog.get(), QStringLiteral("TfrmTableSettings_Weerselementen"));

    rulesPage();
    EXPECT_EQ(dialog->SelectedRule(), 0);
    EXPECT_TRUE(dialog->btnRuleChange->isEnabled());
    // The constant 0 is shown with one decimal and a comma.
    EXPECT_EQ(dialog->cveRule1ValueDest->text(), "0,0");
    testsupport::keepScreenshot(dialog.get(), QStringLiteral("TfrmTableSettings_Elementregels"));

    // Without a font there is no font box and the chooser takes its room.
    open(2, false);
    EXPECT_FALSE(dialog->grpbxFontSelect->isVisible());
    // The chooser grows from 233 to 344, so it gains 111 pixels when the font box is gone.
    EXPECT_EQ(dialog->frmDragDrop->height(), 344);
    // The hourly import reads rule list 2, so it would offer type 2 its own rules; the import
    // hidden for type 17 appears instead.
    EXPECT_FALSE(dialog->mnuRulesAdd1Hr->isVisible());
    EXPECT_TRUE(dialog->mnuRulesAddOb->isVisible());
}

TEST_F(TableSettings, TheSelectedRuleShowsItsOwnStyleSample)
{
    // Row 0 gets a background of its own, so the test can tell the rule's colour from the
    // highlight of a selected row.
    ElementRule yellow = rule(kTemperature, 3, 0);
    yellow.BackColorOn = 1;
    yellow.BackColor = 0x0000FFFF; // yellow
    yellow.FontColorOn = 1;
    yellow.FontColor = 0x000000FF; // red
    addCallerRules({yellow, rule(kWind, 1, 10, false)});
    open(17);
    rulesPage();
    QTableView *list = dialog->lstvwElementRules;
    // Lets pending layout and paint events run before the row's rectangle is read, so that the
    // click lands in the row.
    QApplication::processEvents();
    const QRect rowOne = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowOne.center());
    ASSERT_EQ(dialog->SelectedRule(), 0);

    const QRect sample = list->visualRect(list->model()->index(0, 1));
    const QImage image = list->viewport()->grab().toImage();
    // Three pixels in from the top right corner keeps the probe inside the cell and off its edge.
    const QPoint corner = sample.topRight() + QPoint(-3, 3);
    // The grabbed image is measured in device pixels and the rectangle in logical ones. At a ratio
    // of 2 the point (97, 3) is pixel (194, 6).
    EXPECT_EQ(QColor(image.pixel(corner * image.devicePixelRatio())), QColor(255, 255, 0));
    testsupport::keepScreenshot(dialog.get(), QStringLiteral("TfrmTableSettings_SelectedRule"));
}

TEST_F(TableSettings, ImportsKeepOnlyRulesOnOfferedElementsReplacingOnlyWhenOneIsKept)
{
    addCallerRules({rule(kCloud, 5, 8)});
    // Precipitation probability (23) is no element of an hourly observation table.
    sets.GetRuleList(3)->PushBack(new ElementRule(rule(23, 1, 50)));
    // The first of these rules uses an element that is not offered; the other two use offered
    // ones, so an import should keep two of the three.
    for (const ElementRule &r : {rule(23, 1, 50), rule(kTemperature, 3, 0), rule(kWind, 1, 10)})
        sets.GetRuleList(2)->PushBack(new ElementRule(r));
    open(17);

    // The only rule in list 3 is on element 23, so nothing can be kept and the cloud rule has to
    // survive.
    dialog->mnuRulesAdd3Hr->trigger();
    EXPECT_EQ(bytesOf(dialog->WorkRules()), bytesOf(callerRules));
    EXPECT_EQ(dialog->SelectedRule(), 0);

    dialog->mnuRulesAdd1Hr->trigger();
    // Two and not three: the imported rules replace the cloud rule instead of following it.
    ASSERT_EQ(dialog->WorkRules().Count(), 2);
    EXPECT_EQ(dialog->WorkRules().GetAt(0)->Rule1ElementSource, kTemperature);
    EXPECT_EQ(dialog->WorkRules().GetAt(1)->Rule1ElementSource, kWind);
}

TEST_F(TableSettings, AddChangeRemoveAndMoveKeepTheSelectionWhereTheUserExpectsIt)
{
    addCallerRules({rule(kTemperature, 3, 0), rule(kWind, 1, 10), rule(kCloud, 5, 8)});
    open(17);
    rulesPage();

    enterRule(kTemperature, 1, QStringLiteral("25,5"));
    QTest::mouseClick(dialog->spbtnUnderline, Qt::LeftButton);
    QTest::mouseClick(dialog->btnRuleAdd, Qt::LeftButton);
    ASSERT_EQ(dialog->WorkRules().Count(), 4);
    // A new rule goes to the end of the list and becomes the selected one.
    EXPECT_EQ(dialog->SelectedRule(), 3);
    // 25.5 has an exact binary form, so comparing the floats for equality is sound.
    EXPECT_EQ(dialog->WorkRules().GetAt(3)->Rule1ValueDest, 25.5f);
    EXPECT_EQ(dialog->lstvwElementRules->model()->index(3, 0).data().toString(),
              catalogue->GetCaption(kTemperature, false) + " > 25,5");

    // The last one down and the first one up stay where they are.
    const QByteArray before = bytesOf(dialog->WorkRules());
    // The rule just added is still selected and is the last, so moving it down must do nothing.
    QTest::mouseClick(dialog->spbtnRuleMoveDown, Qt::LeftButton);
    dialog->SelectRule(0);
    QTest::mouseClick(dialog->spbtnRuleMoveUp, Qt::LeftButton);
    EXPECT_EQ(bytesOf(dialog->WorkRules()), before);
    // The selection travels with the rule: temperature goes from row 0 to row 1, and moving it up
    // again restores the original order.
    QTest::mouseClick(dialog->spbtnRuleMoveDown, Qt::LeftButton);
    EXPECT_EQ(dialog->SelectedRule(), 1);
    EXPECT_EQ(dialog->WorkRules().GetAt(1)->Rule1ElementSource, kTemperature);
    QTest::mouseClick(dialog->spbtnRuleMoveUp, Qt::LeftButton);
    EXPECT_EQ(bytesOf(dialog->WorkRules()), before);

    dialog->SelectRule(3);
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    dialog->SelectRule(0);
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    // With the added rule and then the first one gone, wind and cloud remain. The selection stays
    // on row 0, which now holds the next rule.
    EXPECT_EQ(dialog->SelectedRule(), 0);
    EXPECT_EQ(dialog->WorkRules().GetAt(0)->Rule1ElementSource, kWind);
    enterRule(kTemperature, 2, QStringLiteral("1"));
    QTest::mouseClick(dialog->btnRuleAdd, Qt::LeftButton);
    ASSERT_EQ(dialog->WorkRules().Count(), 3);
    // The new rule is row 2 of three. No rule follows it, so the selection falls back to row 1,
    // the new last row.
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    EXPECT_EQ(dialog->SelectedRule(), 1);

    dialog->SelectRule(0);
    // Removes wind and then cloud, the second click relying on the selection having stayed on row
    // 0.
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    EXPECT_EQ(dialog->WorkRules().Count(), 0);
    // An empty list has no selection, shown as -1, yet the buttons below stay enabled.
    EXPECT_EQ(dialog->SelectedRule(), -1);
    EXPECT_TRUE(dialog->btnRuleRemove->isEnabled());
    EXPECT_TRUE(dialog->btnRuleChange->isEnabled());
    EXPECT_TRUE(dialog->spbtnRuleMoveUp->isEnabled());
    // The editor still shows the removed rule.
    EXPECT_EQ(dialog->cmbxRule1ElementSource->currentData().toInt(), kCloud);
}

TEST_F(TableSettings, RefusedRulesNameWhatIsMissingAndAChangeShowsTheStoredRuleAgain)
{
    addCallerRules({rule(kWind, 4, 12)});
    open(17);
    rulesPage();

    dialog->cveRule1ValueDest->clear();
    EXPECT_EQ(clickThroughBox(dialog->btnRuleChange), "Fout:Geen waarde ingevuld");
    // A refused change throws away the edit and loads the stored rule, so the emptied field shows
    // 12 again.
    EXPECT_EQ(dialog->cveRule1ValueDest->text(), "12,0");
    EXPECT_EQ(bytesOf(dialog->WorkRules()), bytesOf(callerRules));

    // Adding keeps what the user entered, focused where it is missing.
    dialog->cmbxRule1Function->setCurrentIndex(-1);
    EXPECT_EQ(clickThroughBox(dialog->btnRuleAdd), "Fout:Geen functie geselecteerd");
    EXPECT_EQ(dialog->focusWidget(), dialog->cmbxRule1Function);
    EXPECT_EQ(dialog->cveRule1ValueDest->text(), "12,0");
    EXPECT_EQ(dialog->WorkRules().Count(), 1);

    // A function is chosen again so that the next refusal comes from the missing element and not
    // from the function.
    dialog->cmbxRule1Function->setCurrentIndex(0);
    QTest::mouseClick(dialog->rdbtnRule1Element, Qt::LeftButton);
    EXPECT_FALSE(dialog->cveRule1ValueDest->isEnabled());
    EXPECT_TRUE(dialog->cmbxRule1ElementDest->isEnabled());
    dialog->cmbxRule1ElementDest->setCurrentIndex(-1);
    EXPECT_EQ(clickThroughBox(dialog->btnRuleAdd), "Fout:Geen element geselecteerd");
    EXPECT_EQ(dialog->focusWidget(), dialog->cmbxRule1ElementDest);

    // Going back to a value makes the first condition complete, its field still holding 12,0. Only
    // the second condition can then cause the refusal.
    QTest::mouseClick(dialog->rdbtnRule1Value, Qt::LeftButton);
    QTest::mouseClick(dialog->chkbxCombinedRule, Qt::LeftButton);
    EXPECT_TRUE(dialog->pnlCombinedRule->isVisible());
    dialog->cmbxRule2ElementSource->setCurrentIndex(-1);
    EXPECT_EQ(clickThroughBox(dialog->btnRuleAdd), "Fout:Geen element geselecteerd");
    EXPECT_EQ(dialog->focusWidget(), dialog->cmbxRule2ElementSource);

    // Without the combined condition its empty element no longer counts, which leaves the missing
    // style as the only reason to refuse.
    QTest::mouseClick(dialog->chkbxCombinedRule, Qt::LeftButton);
    EXPECT_FALSE(dialog->pnlCombinedRule->isVisible());
    dialog->spbtnBold->setChecked(false);
    dialog->spbtnItalic->setChecked(false);
    dialog->sdtBack->SetDown(false);
    EXPECT_EQ(clickThroughBox(dialog->btnRuleAdd), "Fout:Geen presentatietype geselecteerd");

    // The example shows the style being put together.
    dialog->sdtBack->SetColor(0x0000FF00);
    QTest::mouseClick(dialog->sdtBack->spbtnSelect, Qt::LeftButton);
    QTest::mouseClick(dialog->spbtnItalic, Qt::LeftButton);
    EXPECT_TRUE(dialog->pnlExample->font().italic());
    // Green is the middle byte, so 0x0000FF00 becomes (0, 255, 0).
    EXPECT_EQ(dialog->pnlExample->palette().color(QPalette::Window), QColor(0, 255, 0));
}

TEST_F(TableSettings, CancelLeavesTheCallersRulesAndOkWritesRulesListsAndFont)
{
    addCallerRules({rule(kWind, 4, 12)});
    // Taken before the dialog opens, so that it can show whether Cancel left the caller's rules
    // alone.
    const QByteArray stored = bytesOf(callerRules);
    open(17);
    rulesPage();
    enterRule(kTemperature, 1, QStringLiteral("3"));
    QTest::mouseClick(dialog->btnRuleAdd, Qt::LeftButton);
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(bytesOf(callerRules), stored);
    EXPECT_EQ(selected.size(), 3);
    // The items keep their element numbers after Cancel; after OK they do not, as checked at the
    // end of this test.
    EXPECT_TRUE(selected[0].object.isValid());

    // Opened again on the rules page: the caller's rules, the first one selected and loaded.
    open(17);
    EXPECT_EQ(bytesOf(dialog->WorkRules()), stored);
    EXPECT_EQ(dialog->SelectedRule(), 0);
    EXPECT_EQ(dialog->cveRule1ValueDest->text(), "12,0");
    enterRule(kTemperature, 1, QStringLiteral("3"));
    QTest::mouseClick(dialog->btnRuleAdd, Qt::LeftButton);
    QFont chosen(QStringLiteral("Monospace"), 14);
    chosen.setBold(true);
    testsupport::whenModal<QFontDialog>([&chosen](QFontDialog *fonts) {
        fonts->setCurrentFont(chosen);
        fonts->accept();
    });
    // The font button and the element chooser are on the other page, so that page has to be
    // current before the clicks.
    dialog->pgctrlSettings->setCurrentWidget(dialog->tbshtElements);
    QTest::mouseClick(dialog->btbtnSelectFont, Qt::LeftButton);
    EXPECT_EQ(dialog->FontTestBox->font().pointSize(), 14);
    // Row 1 is wind; excluding it should leave temperature and cloud chosen and put wind at the
    // end of the available list.
    dialog->frmDragDrop->tlstDest->item(1)->setSelected(true);
    QTest::mouseClick(dialog->frmDragDrop->spbtnExclude, Qt::LeftButton);
    QTest::mouseClick(dialog->btnOk, Qt::LeftButton);

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The stored wind rule plus the one added after reopening; the rule added before Cancel must
    // not return.
    EXPECT_EQ(callerRules.Count(), 2);
    EXPECT_EQ(bytesOf(callerRules), bytesOf(dialog->WorkRules()));
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_EQ(font, dialog->FontTestBox->font());
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[1].text, catalogue->GetCaption(kCloud, true));
    // OK writes back items that carry only their text, so the element number can no longer be read
    // from them.
    EXPECT_FALSE(selected[1].object.isValid());
    EXPECT_EQ(available.last().text, catalogue->GetCaption(kWind, true));
}

TEST_F(TableSettings, ASavedRuleFileReadsBackTheSameRules)
{
    ElementRule odd = rule(kCloud, 5, 8);
    // The reserved fields get values other than zero so that the round trip shows they are kept
    // and not reset.
    odd.Reserved22 = {7, 9};
    odd.Reserved51 = 3;
    addCallerRules({rule(kWind, 4, 12), odd});
    const QByteArray stored = bytesOf(callerRules);
    open(17);
    rulesPage();

    const QString path = desktop.filePath("regels.rul");
    QString title, directory;
    testsupport::whenModal<QFileDialog>([&](QFileDialog *files) {
        title = files->windowTitle();
        directory = files->directory().absolutePath();
        // The name is typed without an extension while the file is expected as regels.rul, so
        // saving has to add it.
        testsupport::typeFileName(files, desktop.filePath("regels"));
    });
    dialog->mnuSaveToFile->trigger();
    EXPECT_EQ(title, "Bewaar regels op disk...");
    EXPECT_EQ(directory, QDir(desktop.path()).absolutePath());
    // The file is just the rules' bytes one after another, with no header around them.
    EXPECT_EQ(testsupport::readFile(path), stored);

    dialog->SelectRule(0);
    // The list is emptied first, so the rules compared below can only have come from the file.
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    QTest::mouseClick(dialog->btnRuleRemove, Qt::LeftButton);
    EXPECT_EQ(dialog->WorkRules().Count(), 0);
    chooseFile(dialog->mnuLoadFromFile, path);
    EXPECT_EQ(bytesOf(dialog->WorkRules()), stored);
    EXPECT_EQ(dialog->SelectedRule(), 0);

    // An empty file changes nothing and says nothing.
    ASSERT_TRUE(testsupport::writeFile(desktop.filePath("leeg.rul"), {}));
    chooseFile(dialog->mnuLoadFromFile, desktop.filePath("leeg.rul"));
    EXPECT_EQ(bytesOf(dialog->WorkRules()), stored);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(TableSettings, ASaveThatFailsShowsTheBoxAndLeavesTheOlderFile)
{
    addCallerRules({rule(kWind, 4, 12)});
    open(17);
    const QString folder = desktop.filePath("alleen-lezen");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/regels.rul";
    // Filler that differs from the rule to be saved, so an overwritten or truncated file would be
    // noticed.
    const QByteArray older(52, '\x11');
    ASSERT_TRUE(testsupport::writeFile(path, older));
    // Mode 0555 lets anyone list and enter the folder but withholds the right to create or replace
    // files in it.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // QTemporaryDir makes its folder accessible to the owner alone, so another user could not even
    // reach the read-only folder inside it.
    testsupport::openUpTo(folder);

    // Root writes into any folder: the save runs as a user the folder refuses.
    const auto result = testsupport::runUnprivileged([&] {
        // Each outcome has its own number, so the result tells which step failed: 1 if the save
        // succeeded, 2 if the message was different, 3 if the older file changed.
        if (dialog->WriteRules(path))
            return 1;
        if (errors != QStringList{"Fout:" + LastErrorMessage("Kan het bestand niet opslaan", path)})
            return 2;
        return testsupport::readFile(path) == older ? 0 : 3;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // No result means there was no user to run the save as. The folder's mode has already been
    // restored by then, so skipping does not leave it read-only.
    if (!result)
        GTEST_SKIP() << "no unprivileged user to refuse the folder to";
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(testsupport::readFile(path), older);
}

TEST_F(TableSettings, ListsShowAUnitOnlyWhereTheElementFixesIt)
{
    display.WindSpeedUnit = 1; // m/s: a caption with the display unit would show it
    display.CloudUnit = 2;
    PresentationSets::ElementList elements{};
    elements[0] = kTemperature;
    elements[1] = kWind;
    TwoListItems left, right;
    // The count of 2 puts temperature and wind on the right; cloud is not among them and is looked
    // for on the left.
    TableSettingsLists::Build(PresentationSets::BuiltInElements(17), elements, 2, *catalogue, left,
                              right);
    ElementInfo temperature;
    ASSERT_TRUE(catalogue->GetElement(kTemperature, temperature));
    // The expectation below holds only for an element with a fixed unit, so this is checked first.
    ASSERT_TRUE(temperature.UnitFixed);
    ASSERT_EQ(right.size(), 2);
    EXPECT_EQ(right[0].text, temperature.NameText() + " (" + temperature.UnitText() + ")");
    EXPECT_EQ(right[1].text, catalogue->GetCaption(kWind, false));
    const auto cloud = std::find_if(
        left.begin(), left.end(), [](const TwoListItem &i) { return i.object.toInt() == kCloud; });
    // Stops the test before the iterator is used if cloud was not offered.
    ASSERT_NE(cloud, left.end());
    EXPECT_EQ(cloud->text, catalogue->GetCaption(kCloud, false));
}

TEST_F(TableSettings, TheCommandOffersTheTypesElementsAndWritesTheChosenOnesBack)
{
    PresentationSets::ElementList elements{};
    elements[0] = kTemperature;
    elements[1] = kWind;
    elements[2] = kCloud;
    elements[3] = 9999; // unknown to the catalogue
    // Fewer than the array holds, so cloud lies past the count and shows how entries beyond it are
    // treated.
    int count = 2;
    TwoListItems offeredLeft, offeredRight;
    TableSettingsLists::Build(PresentationSets::BuiltInElements(17), elements, count, *catalogue,
                              offeredLeft, offeredRight);
    // Three of the four entries: cloud is offered although it lies past the count, and 9999 is
    // dropped because the catalogue does not know it.
    ASSERT_EQ(offeredRight.size(), 3);
    EXPECT_EQ(offeredRight[2].text, catalogue->GetCaption(kCloud, true));
    // Past the count an element is offered on both sides.
    EXPECT_TRUE(std::any_of(offeredLeft.begin(), offeredLeft.end(),
                            [](const TwoListItem &i) { return i.object.toInt() == kCloud; }));
    EXPECT_FALSE(std::any_of(offeredLeft.begin(), offeredLeft.end(),
                             [](const TwoListItem &i) { return i.object.toInt() == kWind; }));

    QString caption;
    testsupport::whenModal<TfrmTableSettings>([&caption](TfrmTableSettings *d) {
        caption = d->windowTitle();
        // Row 0 is temperature, so wind and cloud are what is left to write back.
        d->frmDragDrop->tlstDest->item(0)->setSelected(true);
        QTest::mouseClick(d->frmDragDrop->spbtnExclude, Qt::LeftButton);
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    ASSERT_TRUE(EditTableSettings(*dialog, *catalogue, "Instellingen tabelpresentaties",
                                  PresentationSets::BuiltInElements(17), elements, count, 17,
                                  &callerRules, &font));
    EXPECT_EQ(caption, "Instellingen tabelpresentaties");
    // One element went out and cloud, formerly past the count, came in, so the count is still 2.
    // The elements move up from index 0 and the entry after them is cleared to 0.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(elements[0], kWind);
    EXPECT_EQ(elements[1], kCloud);
    EXPECT_EQ(elements[2], 0);

    testsupport::whenModal<TfrmTableSettings>([](TfrmTableSettings *d) {
        // A large change before Cancel, so that any write-back would show in the count and in the
        // first element.
        QTest::mouseClick(d->frmDragDrop->spbtnIncludeAll, Qt::LeftButton);
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(EditTableSettings(*dialog, *catalogue, "x", PresentationSets::BuiltInElements(17),
                                   elements, count, 17, &callerRules, &font));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(elements[0], kWind);
}
