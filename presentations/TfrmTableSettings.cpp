/*
 * Builds and runs a two-tab settings dialog: one tab picks elements and a font, the other edits an
 * ordered list of conditional formatting rules. The constructor makes the widgets once, and Setup
 * must run before each use to load the caller's lists, rules and font into working copies. An
 * editor panel and a rule list mirror each other: selecting a rule loads it into the panel, and
 * add or change builds a rule back from it. Changes to the working rules are followed by a model
 * reset and usually a new selection. The caller's rules and font are written only when OK is
 * pressed.
 */
#include "presentations/TfrmTableSettings.h"

#include "core/Errorhandling.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TframeColorPicker.h"
#include "platform/colour/ColorRef.h"
#include "presentations/ElementRuleImport.h"
#include "presentations/ElementRuleModel.h"
#include "presentations/components/TCvEdit.h"
#include "presentations/components/TfrmDragDrop.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

TfrmTableSettings *frmTableSettings = nullptr;

// Holds a description and a pattern separated by a bar, a form Qt does not accept as a name
// filter. nameFilter turns it into one before it reaches a file dialog.
const QString TfrmTableSettings::kRuleFileFilter = QStringLiteral("Tarvola elementregels |*.rul");

namespace {

// Height in pixels of the strip with the OK and cancel buttons. resizeEvent takes it off the tab
// widget's height, so the two areas never overlap.
constexpr int kBottomPanel = 35;
constexpr std::uint32_t kWindowText = 0x80000008;
constexpr std::uint32_t kWindow = 0x80000005;
constexpr std::uint32_t kButtonFace = 0x8000000F;
// Colour numbers here keep red in the low byte, as a Windows COLORREF does, so 255 is pure red and
// not blue.
constexpr std::uint32_t kRed = 255;

// The dialog's glyphs: a letter in its style, or a letter over a colour bar's place.
QIcon letterGlyph(const QString &letter, bool bold, bool italic, bool underline)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(12);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    p.setFont(font);
    p.setPen(Qt::black);
    // The text rectangle is 14 pixels high in a 16 pixel pixmap, so the letter is centred slightly
    // above the middle and the bottom stays free.
    p.drawText(QRect(0, 0, 16, 14), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

QIcon fillGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // With a one pixel pen, a 9 by 9 rectangle covers one pixel more than its size: x runs from 3
    // to 12 and y from 2 to 11. The diagonal below therefore ends exactly in the corner at (12,
    // 11).
    p.drawRect(QRect(3, 2, 9, 9));
    p.drawLine(3, 2, 12, 11);
    return QIcon(pixmap);
}

QToolButton *speedButton(QWidget *parent, const char *name, const QIcon &glyph, QRect at)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(glyph);
    button->setGeometry(at);
    return button;
}

QComboBox *dropDown(QWidget *parent, const QString &name, QRect at)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(at);
    return combo;
}

// Returns nothing when no entry is chosen, so a caller can tell "not chosen" from an entry whose
// number is 0.
std::optional<int> chosenNumber(const QComboBox *combo)
{
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData().toInt();
}

// Searches by the number stored with each entry, not by its position. A number that is not in the
// list leaves the current choice as it is.
void chooseNumber(QComboBox *combo, int number)
{
    const int i = combo->findData(number);
    if (i >= 0)
        combo->setCurrentIndex(i);
}

// Fills the combo with the first list followed by the second, storing each item's object as the
// entry's data. That data is what chosenNumber and chooseNumber work with.
void fillElements(QComboBox *combo, const TwoListItems &first, const TwoListItems &second)
{
    combo->clear();
    for (const TwoListItems *items : {&first, &second})
        for (const TwoListItem &item : *items)
            combo->addItem(item.text, item.object);
    // Qt selects the first entry by itself when items are added to an empty combo. Resetting to -1
    // makes the user choose deliberately, and chosenNumber returns nothing until then.
    combo->setCurrentIndex(-1);
}

// Enables one of a condition's two inputs, colouring the value edit to match.
void enableInputs(bool value, TCvEdit *edit, QComboBox *dest)
{
    SetControlsEnabled(edit, value, false);
    edit->NoFocusColor = value ? kWindow : kButtonFace;
    edit->RedrawBorder();
    SetControlsEnabled(dest, !value, false);
}

} // namespace

TfrmTableSettings::TfrmTableSettings(PresentationSets *sets, const TElementsInfo *catalogue,
                                     const QString &desktopFolder, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_sets(sets), m_catalogue(catalogue), m_desktopFolder(desktopFolder)
{
    setObjectName(QStringLiteral("frmTableSettings"));
    // The dialog is still hidden, so Qt holds the resize event back until just before it is shown.
    // resizeEvent uses the tab widget, the panel and the buttons, and by then the constructor has
    // made them.
    resize(500, 457);

    pgctrlSettings = new QTabWidget(this);
    pgctrlSettings->setObjectName(QStringLiteral("pgctrlSettings"));
    // The two pages are made without a parent because addTab gives them to the tab widget, which
    // then owns them.
    tbshtElements = new QWidget;
    tbshtElements->setObjectName(QStringLiteral("tbshtElements"));
    tbshtElementRules = new QWidget;
    tbshtElementRules->setObjectName(QStringLiteral("tbshtElementRules"));
    pgctrlSettings->addTab(tbshtElements, QStringLiteral("Weerselementen"));
    pgctrlSettings->addTab(tbshtElementRules, QStringLiteral("Elementregels"));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnOk = new QPushButton(QStringLiteral("Ok"), pnlBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Annuleren"), pnlBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TfrmTableSettings::btnOkClick);
    // Cancel goes straight to reject, bypassing btnOkClick, so the caller's rules and font stay as
    // they were.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    buildElementsPage();
    buildRulesPage();
    pgctrlSettings->setCurrentWidget(tbshtElements);
    // Connected only after both pages are built, because adding the first tab already emits
    // currentChanged and the handler needs the rule list. A rule that is already selected stays
    // selected when the user switches tabs.
    connect(pgctrlSettings, &QTabWidget::currentChanged, this, [this] {
        if (pgctrlSettings->currentWidget() == tbshtElementRules && SelectedRule() < 0)
            SelectRule(0);
    });
}

// Returns the open or the save dialog, making it at the first request and reusing it afterwards.
// Title, filter and folder are left to the callers, which set them before each run.
QFileDialog *TfrmTableSettings::RuleFileDialog(bool open)
{
    // Made at the first use: a file dialog's model reads and watches the folder it starts in,
    // at start-up the program's working folder, for as long as the dialog lives.
    QFileDialog *&dialog = open ? dlgOpen : frmMainSaveDialog;
    // The variable is a reference to the member pointer, so the assignment below fills the member
    // itself and the next call finds the dialog there.
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(open ? QStringLiteral("dlgOpen")
                                   : QStringLiteral("frmMainSaveDialog"));
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        if (open) {
            dialog->setFileMode(QFileDialog::ExistingFile);
        } else {
            // The system's save dialog asks nothing before it replaces a file.
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
        }
    }
    return dialog;
}

void TfrmTableSettings::buildElementsPage()
{
    frmDragDrop = new TfrmDragDrop(this, tbshtElements);
    frmDragDrop->move(5, 0);

    grpbxFontSelect = new QGroupBox(tbshtElements);
    grpbxFontSelect->setObjectName(QStringLiteral("grpbxFontSelect"));
    grpbxFontSelect->setGeometry(5, 238, 483, 147);
    btbtnSelectFont = new QPushButton(QStringLiteral("Wijzig lettertype"), grpbxFontSelect);
    btbtnSelectFont->setObjectName(QStringLiteral("btbtnSelectFont"));
    btbtnSelectFont->setGeometry(16, 20, 130, 27);
    FontTestBox = new QLabel(QStringLiteral("Wijzig lettertype"), grpbxFontSelect);
    FontTestBox->setObjectName(QStringLiteral("FontTestBox"));
    FontTestBox->setGeometry(16, 56, 451, 76);
    FontTestBox->setAlignment(Qt::AlignCenter);
    FontTestBox->setFrameShape(QFrame::Box);
    // Without this the label would not paint its background, and the white set in the palette
    // below would not show.
    FontTestBox->setAutoFillBackground(true);
    QPalette white = FontTestBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    FontTestBox->setPalette(white);
    FontDialog = new QFontDialog(this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    FontDialog->setOption(QFontDialog::DontUseNativeDialog);
    connect(btbtnSelectFont, &QPushButton::clicked, this, &TfrmTableSettings::btbtnSelectFontClick);
}

// Builds the widgets of one rule condition and hands them back through the pointer references. It
// is called once for each condition, with "1" or "2" as the number that goes into the object
// names. The radio buttons and their inputs sit on two lines: the value at the top, the element 24
// pixels lower.
void TfrmTableSettings::buildCondition(QWidget *parent, int top, QComboBox *&source,
                                       QComboBox *&function, QRadioButton *&isValue,
                                       QRadioButton *&isElement, TCvEdit *&value, QComboBox *&dest,
                                       const char *number)
{
    const QString n = QLatin1String(number);
    source = dropDown(parent, "cmbxRule" + n + "ElementSource", QRect(10, top, 170, 24));
    function = dropDown(parent, "cmbxRule" + n + "Function", QRect(186, top, 56, 24));
    const QStringList captions = {">", ">=", "<", "<=", "="};
    // Each operator carries its code as data, one higher than its position: ">=" is at index 1 and
    // has code 2. Rules store the code, so changing the order of the captions would change the
    // meaning of rules already stored.
    for (int code = 1; code <= 5; ++code)
        function->addItem(captions[code - 1], code);
    // Adding the first item has already selected it, so the choice is cleared to leave the
    // operator unset.
    function->setCurrentIndex(-1);
    isValue = new QRadioButton(QStringLiteral("Waarde"), parent);
    isValue->setObjectName("rdbtnRule" + n + "Value");
    isValue->setGeometry(250, top - 2, 80, 20);
    isElement = new QRadioButton(QStringLiteral("Element"), parent);
    isElement->setObjectName("rdbtnRule" + n + "Element");
    isElement->setGeometry(250, top + 22, 80, 20);
    value = new TCvEdit(parent);
    value->setObjectName("cveRule" + n + "ValueDest");
    value->setGeometry(334, top - 2, 60, 22);
    value->SetDigits(5);
    value->SetPrecision(1);
    value->BeepOnError = false;
    value->BoundsEnabled = false;
    dest = dropDown(parent, "cmbxRule" + n + "ElementDest", QRect(334, top + 22, 130, 24));
    // One of the two always holds, whatever else the panel holds.
    auto *choice = new QButtonGroup(parent);
    choice->addButton(isValue);
    choice->addButton(isElement);
    isValue->setChecked(true);
    // The clicked signal comes from the user's action and not from setChecked, so code that sets
    // these buttons must call RefreshEditor itself, as LoadRule does at its end.
    connect(isValue, &QRadioButton::clicked, this, &TfrmTableSettings::RefreshEditor);
    connect(isElement, &QRadioButton::clicked, this, &TfrmTableSettings::RefreshEditor);
}

void TfrmTableSettings::buildRulesPage()
{
    grpbxRuleAdd = new QGroupBox(tbshtElementRules);
    grpbxRuleAdd->setObjectName(QStringLiteral("grpbxRuleAdd"));
    grpbxRuleAdd->setGeometry(5, 0, 466, 235);
    buildCondition(grpbxRuleAdd, 20, cmbxRule1ElementSource, cmbxRule1Function, rdbtnRule1Value,
                   rdbtnRule1Element, cveRule1ValueDest, cmbxRule1ElementDest, "1");
    chkbxCombinedRule = new QCheckBox(QStringLiteral("Gecombineerde regel"), grpbxRuleAdd);
    chkbxCombinedRule->setObjectName(QStringLiteral("chkbxCombinedRule"));
    chkbxCombinedRule->setGeometry(10, 70, 200, 20);
    // The second condition has its own panel, so showing or hiding that one widget covers all of
    // its inputs.
    pnlCombinedRule = new QWidget(grpbxRuleAdd);
    pnlCombinedRule->setObjectName(QStringLiteral("pnlCombinedRule"));
    pnlCombinedRule->setGeometry(0, 92, 466, 52);
    buildCondition(pnlCombinedRule, 4, cmbxRule2ElementSource, cmbxRule2Function, rdbtnRule2Value,
                   rdbtnRule2Element, cveRule2ValueDest, cmbxRule2ElementDest, "2");
    chkbxCombinedRule->setChecked(false);
    pnlCombinedRule->hide();
    connect(chkbxCombinedRule, &QCheckBox::clicked, this, &TfrmTableSettings::RefreshEditor);

    spbtnBold = speedButton(grpbxRuleAdd, "spbtnBold", letterGlyph("B", true, false, false),
                            QRect(10, 154, 26, 26));
    spbtnItalic = speedButton(grpbxRuleAdd, "spbtnItalic", letterGlyph("I", false, true, false),
                              QRect(38, 154, 26, 26));
    spbtnUnderline = speedButton(grpbxRuleAdd, "spbtnUnderline",
                                 letterGlyph("U", false, false, true), QRect(66, 154, 26, 26));
    for (QToolButton *style : {spbtnBold, spbtnItalic, spbtnUnderline}) {
        style->setCheckable(true);
        connect(style, &QToolButton::clicked, this, &TfrmTableSettings::spbtnClick);
    }
    sdtFont = new TframeColorPicker(grpbxRuleAdd);
    sdtFont->setObjectName(QStringLiteral("sdtFont"));
    sdtFont->move(104, 154);
    sdtFont->spbtnSelect->setIcon(letterGlyph("A", true, false, false));
    sdtFont->SetHint(QStringLiteral("Tekstkleur"));
    sdtBack = new TframeColorPicker(grpbxRuleAdd);
    sdtBack->setObjectName(QStringLiteral("sdtBack"));
    sdtBack->move(148, 154);
    sdtBack->spbtnSelect->setIcon(fillGlyph());
    sdtBack->SetHint(QStringLiteral("Opvulkleur"));
    sdtFont->SetColor(kWindowText);
    sdtFont->SetGroupIndex(100);
    sdtBack->SetColor(kRed);
    sdtBack->SetGroupIndex(101);
    // Both switching a picker on or off and choosing another colour lead to spbtnClick, which
    // redraws the sample. That method uses pnlExample, which is made just below, so no colour
    // change may be reported between these connections and its creation.
    for (TframeColorPicker *picker : {sdtFont, sdtBack}) {
        connect(picker->spbtnSelect, &QToolButton::clicked, this, &TfrmTableSettings::spbtnClick);
        connect(picker, &TframeColorPicker::OnColorChanged, this, &TfrmTableSettings::spbtnClick);
    }
    pnlExample = new QLabel(QStringLiteral("Presentatie"), grpbxRuleAdd);
    pnlExample->setObjectName(QStringLiteral("pnlExample"));
    pnlExample->setGeometry(200, 152, 150, 30);
    pnlExample->setAlignment(Qt::AlignCenter);
    pnlExample->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlExample->setAutoFillBackground(true);

    btnRuleAdd = new QPushButton(QStringLiteral("Toevoegen"), grpbxRuleAdd);
    btnRuleAdd->setObjectName(QStringLiteral("btnRuleAdd"));
    btnRuleAdd->setGeometry(10, 196, 100, 27);
    btnRuleChange = new QPushButton(QStringLiteral("Wijzigen"), grpbxRuleAdd);
    btnRuleChange->setObjectName(QStringLiteral("btnRuleChange"));
    btnRuleChange->setGeometry(118, 196, 100, 27);
    btnRuleRemove = new QPushButton(QStringLiteral("Verwijderen"), grpbxRuleAdd);
    btnRuleRemove->setObjectName(QStringLiteral("btnRuleRemove"));
    btnRuleRemove->setGeometry(226, 196, 100, 27);
    connect(btnRuleAdd, &QPushButton::clicked, this, &TfrmTableSettings::btnRuleAddClick);
    connect(btnRuleChange, &QPushButton::clicked, this, &TfrmTableSettings::btnRuleChangeClick);
    connect(btnRuleRemove, &QPushButton::clicked, this, &TfrmTableSettings::mnuRulesRemoveClick);

    // The model is made on the working list and not on the caller's. Code that adds, replaces,
    // removes or moves rules in that list must call the model's Reset afterwards, or the view can
    // show rows that no longer match.
    m_model = new ElementRuleModel(m_workRules, m_catalogue, this);
    lstvwElementRules = new QTableView(tbshtElementRules);
    lstvwElementRules->setObjectName(QStringLiteral("lstvwElementRules"));
    lstvwElementRules->setGeometry(6, 240, 400, 151);
    lstvwElementRules->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is passed as the delegate's
    // parent to have it deleted along with the list.
    lstvwElementRules->setItemDelegate(new ElementRuleSampleDelegate(lstvwElementRules));
    lstvwElementRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstvwElementRules->setSelectionMode(QAbstractItemView::SingleSelection);
    lstvwElementRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvwElementRules->setShowGrid(false);
    lstvwElementRules->setWordWrap(false);
    lstvwElementRules->verticalHeader()->hide();
    lstvwElementRules->verticalHeader()->setDefaultSectionSize(
        lstvwElementRules->fontMetrics().height() + 4);
    // The dialog fixes the column widths; the header takes no clicks.
    lstvwElementRules->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lstvwElementRules->horizontalHeader()->setSectionsClickable(false);
    lstvwElementRules->horizontalHeader()->setSectionsMovable(false);
    lstvwElementRules->horizontalHeader()->setHighlightSections(false);
    // This policy makes the list emit customContextMenuRequested, which opens the popup menu
    // connected at the end of this method.
    lstvwElementRules->setContextMenuPolicy(Qt::CustomContextMenu);
    ListFont = lstvwElementRules->font();
    m_model->SetListFont(ListFont);
    // The selection model exists only once setModel has been called, and another setModel call
    // would replace it and lose this connection. SelectRule silences the signal and calls the same
    // handler directly.
    connect(lstvwElementRules->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] {
                // Clearing the selection also arrives here, with -1, and leaves the editor's
                // contents untouched.
                const int i = SelectedRule();
                if (i >= 0)
                    lstvwElementRulesSelectItem(i);
            });

    // The positions given to the two move buttons are provisional. Setup places them beside the
    // list once its width is known.
    spbtnRuleMoveUp = speedButton(tbshtElementRules, "spbtnRuleMoveUp",
                                  style()->standardIcon(QStyle::SP_ArrowUp), QRect(0, 0, 22, 22));
    spbtnRuleMoveDown =
        speedButton(tbshtElementRules, "spbtnRuleMoveDown",
                    style()->standardIcon(QStyle::SP_ArrowDown), QRect(0, 0, 22, 22));
    connect(spbtnRuleMoveUp, &QToolButton::clicked, this, &TfrmTableSettings::mnuRulesMoveUpClick);
    connect(spbtnRuleMoveDown, &QToolButton::clicked, this,
            &TfrmTableSettings::mnuRulesMoveDownClick);

    pupMnuRules = new QMenu(this);
    pupMnuRules->setObjectName(QStringLiteral("pupMnuRules"));
    // Makes one import command for a table type. The type is captured by value because the inner
    // handler runs long after this method has returned. The numbers are the keys that
    // mnuRulesAddClick passes to GetRuleList, and Setup uses the same ones to hide a command.
    const auto importItem = [this](const char *name, const char *caption, int type) {
        QAction *action = pupMnuRules->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, type] { mnuRulesAddClick(type); });
        return action;
    };
    mnuRulesAdd1Hr = importItem("mnuRulesAdd1Hr", "Importeer regels tabel uurlijks", 2);
    mnuRulesAdd3Hr = importItem("mnuRulesAdd3Hr", "Importeer regels tabel 3-uurlijks", 3);
    mnuRulesAddDay = importItem("mnuRulesAddDay", "Importeer regels tabel dagelijks", 4);
    mnuRulesAddOb = importItem("mnuRulesAddOb", "Importeer regels tabel waarnemingen", 17);
    mnuRulesAddOl =
        importItem("mnuRulesAddOl", "Importeer regels tabel waarnemingen landelijk", 20);
    mnuRulesAddOr =
        importItem("mnuRulesAddOr", "Importeer regels tabel waarnemingen regionaal", 21);
    pupMnuRules->addSeparator()->setObjectName(QStringLiteral("N1"));
    mnuLoadFromFile = pupMnuRules->addAction(QStringLiteral("Open regels van disk..."));
    mnuLoadFromFile->setObjectName(QStringLiteral("mnuLoadFromFile"));
    mnuSaveToFile = pupMnuRules->addAction(QStringLiteral("Bewaar regels op disk..."));
    mnuSaveToFile->setObjectName(QStringLiteral("mnuSaveToFile"));
    connect(mnuLoadFromFile, &QAction::triggered, this, &TfrmTableSettings::mnuLoadFromFileClick);
    connect(mnuSaveToFile, &QAction::triggered, this, &TfrmTableSettings::mnuSaveToFileClick);
    connect(lstvwElementRules, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // For a scrolling view the signal gives the point in viewport coordinates, so the viewport
        // and not the list itself must map it to the screen. Otherwise the menu would be off by
        // the height of the header.
        pupMnuRules->popup(lstvwElementRules->viewport()->mapToGlobal(at));
    });
}

// Prepares the dialog for one use; the caller shows it afterwards. The result is that of the
// element page's own Setup, and the rest is prepared whatever it is. The rules and font pointers
// may be null, but otherwise must stay valid until the dialog has closed, because btnOkClick
// writes through them.
bool TfrmTableSettings::Setup(const QString &sourceCaption, const QString &destCaption,
                              const QString &messageCaption, bool showIncludeAll,
                              bool showExcludeAll, TwoListItems *available, TwoListItems *selected,
                              bool checkSource, int minSource, const QString &messageSource,
                              bool checkDest, int minDest, const QString &messageDest,
                              int tableType, PresentationSets::RuleList *rules, QFont *font)
{
    CallerFont = font;
    int wishedHeight = 344;
    if (font) {
        // The font is copied so that choosing another one in the dialog does not touch the
        // caller's before OK.
        m_dialogFont = *font;
        FontDialog->setCurrentFont(*font);
        grpbxFontSelect->show();
        FontTestBox->setFont(*font);
        // The element lists start at the top of the page and the font group at y 238, so a height
        // of 233 leaves 5 pixels between them. Without a font that group is hidden and the lists
        // may use 344.
        wishedHeight = 233;
    } else {
        grpbxFontSelect->hide();
    }

    const std::array<std::pair<int, QAction *>, 6> imports = {{{2, mnuRulesAdd1Hr},
                                                               {3, mnuRulesAdd3Hr},
                                                               {4, mnuRulesAddDay},
                                                               {17, mnuRulesAddOb},
                                                               {20, mnuRulesAddOl},
                                                               {21, mnuRulesAddOr}}};
    // Hides the import command for the table being edited, since its stored rules are the dialog's
    // own subject. With table type 17, for example, mnuRulesAddOb disappears and the other five
    // stay.
    for (const auto &[type, action] : imports)
        action->setVisible(type != tableType);

    // This has to come before the layout below, which takes its width from the page as it stands
    // after this call.
    const bool result =
        frmDragDrop->Setup(sourceCaption, destCaption, messageCaption, showIncludeAll,
                           showExcludeAll, available, selected, checkSource, minSource,
                           messageSource, checkDest, minDest, messageDest, 475, wishedHeight);

    // Everything else follows the width of the element lists. At 475 the dialog becomes 495 wide
    // and the rule list 425; the list's right edge is then at 430, since right() is left plus
    // width minus 1, and the move buttons start at 439.
    const int f = frmDragDrop->width();
    resize(f + 20, height());
    grpbxFontSelect->resize(f, grpbxFontSelect->height());
    grpbxRuleAdd->resize(f, grpbxRuleAdd->height());
    pnlCombinedRule->resize(f, pnlCombinedRule->height());
    lstvwElementRules->resize(f - 50, lstvwElementRules->height());
    const int buttonsLeft = lstvwElementRules->geometry().right() + 9;
    spbtnRuleMoveUp->move(buttonsLeft, lstvwElementRules->y());
    spbtnRuleMoveDown->move(buttonsLeft, lstvwElementRules->y() + 26);

    CallerRules = rules;
    // The rules are copied, so adding, changing and removing work on the dialog's own list, and
    // cancelling needs no undo.
    if (rules) {
        m_workRules.Clear();
        m_workRules.CopyFrom(rules);
    }

    const int presentation =
        lstvwElementRules->fontMetrics().horizontalAdvance(QStringLiteral("Presentatie")) + 20;
    // The sample column gets the width of its caption plus a margin, and the description column
    // takes what remains, less 24 pixels. The list must already have its final width here.
    lstvwElementRules->setColumnWidth(1, presentation);
    lstvwElementRules->setColumnWidth(0, lstvwElementRules->width() - presentation - 24);
    m_model->Reset();

    // Stands in for a null list, so both references below can be bound without a further test. It
    // is static because it never changes.
    static const TwoListItems none;
    const TwoListItems &offeredFirst = selected ? *selected : none;
    const TwoListItems &offeredThen = available ? *available : none;
    for (QComboBox *combo : {cmbxRule1ElementSource, cmbxRule1ElementDest, cmbxRule2ElementSource,
                             cmbxRule2ElementDest})
        fillElements(combo, offeredFirst, offeredThen);

    sdtFont->SetColor(kWindowText);
    sdtBack->SetColor(kRed);
    sdtBack->SetDown(true);
    RefreshEditor();
    // Moving, changing and removing need a selected rule. lstvwElementRulesSelectItem turns these
    // buttons on when one is picked.
    enableRuleCommands(false);
    return result;
}

// The list allows one selected row at most, so the first row is the whole answer; -1 means none.
int TfrmTableSettings::SelectedRule() const
{
    const QModelIndexList rows = lstvwElementRules->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Selects a rule, scrolls to it and loads it into the editor. An index outside the list does
// nothing, so callers may pass 0 without checking for an empty list.
void TfrmTableSettings::SelectRule(int i)
{
    if (i < 0 || i >= m_workRules.Count())
        return;
    lstvwElementRules->setFocus();
    const QModelIndex index = m_model->index(i, 0);
    {
        // With the signals blocked the rule is loaded exactly once, by the direct call below, even
        // if the row was already selected and no change would have been reported. The view misses
        // the signals too, so scrolling and repainting are done by hand afterwards.
        const QSignalBlocker quiet(lstvwElementRules->selectionModel());
        lstvwElementRules->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    lstvwElementRules->scrollTo(index);
    lstvwElementRulesSelectItem(i);
    lstvwElementRules->viewport()->update();
}

void TfrmTableSettings::lstvwElementRulesSelectItem(int i)
{
    const ElementRule *rule = m_workRules.GetAt(i);
    if (!rule)
        return;
    enableRuleCommands(true);
    LoadRule(*rule);
}

void TfrmTableSettings::enableRuleCommands(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{spbtnRuleMoveUp, spbtnRuleMoveDown,
                                                       btnRuleRemove, btnRuleChange})
        w->setEnabled(on);
}

// Collects the raw state of the editor without judging it; ElementRuleBuilder::Build decides
// whether it makes a rule. The second condition is read even when its panel is hidden, and the
// combined flag travels along to tell the cases apart.
ElementRuleBuilder::Editor TfrmTableSettings::readEditor() const
{
    const auto condition = [](const QComboBox *source, const QComboBox *function,
                              const QRadioButton *isValue, TCvEdit *value, const QComboBox *dest) {
        ElementRuleBuilder::Condition c;
        c.element = chosenNumber(source);
        c.function = chosenNumber(function);
        c.isValue = isValue->isChecked();
        const double v = value->GetValue();
        // The number is passed on only if the edit reports that one was entered, so an empty input
        // is not taken for a number such as 0.
        if (!value->ValueMissing())
            c.value = v;
        c.elementDest = chosenNumber(dest);
        return c;
    };
    ElementRuleBuilder::Editor e;
    e.rule1 = condition(cmbxRule1ElementSource, cmbxRule1Function, rdbtnRule1Value,
                        cveRule1ValueDest, cmbxRule1ElementDest);
    e.rule2 = condition(cmbxRule2ElementSource, cmbxRule2Function, rdbtnRule2Value,
                        cveRule2ValueDest, cmbxRule2ElementDest);
    e.combined = chkbxCombinedRule->isChecked();
    e.fontColorOn = sdtFont->GetDown();
    e.fontColor = sdtFont->Color();
    e.backColorOn = sdtBack->GetDown();
    e.backColor = sdtBack->Color();
    e.bold = spbtnBold->isChecked();
    e.italic = spbtnItalic->isChecked();
    e.underline = spbtnUnderline->isChecked();
    return e;
}

QWidget *TfrmTableSettings::focusTarget(ElementRuleBuilder::Focus focus) const
{
    using Focus = ElementRuleBuilder::Focus;
    switch (focus) {
    case Focus::Rule1ElementSource:
        return cmbxRule1ElementSource;
    case Focus::Rule1Function:
        return cmbxRule1Function;
    case Focus::Rule1ValueDest:
        return cveRule1ValueDest;
    case Focus::Rule1ElementDest:
        return cmbxRule1ElementDest;
    case Focus::Rule2ElementSource:
        return cmbxRule2ElementSource;
    case Focus::Rule2Function:
        return cmbxRule2Function;
    case Focus::Rule2ValueDest:
        return cveRule2ValueDest;
    case Focus::Rule2ElementDest:
        return cmbxRule2ElementDest;
    case Focus::None:
        break;
    }
    return nullptr;
}

// Fills the rule from the editor and returns true, or shows why that was refused, moves the focus
// to the input concerned and returns false. Callers use the rule only after true.
bool TfrmTableSettings::BuildRule(ElementRule &rule)
{
    const auto refused = ElementRuleBuilder::Build(readEditor(), rule);
    if (!refused)
        return true;
    ShowMessageBox(refused->message, QStringLiteral("Fout"), false, 2);
    if (QWidget *target = focusTarget(refused->focus))
        target->setFocus();
    return false;
}

void TfrmTableSettings::LoadRule(const ElementRule &rule)
{
    // Both buttons of a pair are set because Qt ignores unchecking the checked button of an
    // exclusive group. Going from value to element, the first line has no effect; the second
    // checks the element button, and the group then releases the other.
    rdbtnRule1Value->setChecked(rule.Rule1IsValue == 1);
    rdbtnRule1Element->setChecked(rule.Rule1IsValue == 0);
    rdbtnRule2Value->setChecked(rule.Rule2IsValue == 1);
    rdbtnRule2Element->setChecked(rule.Rule2IsValue == 0);
    cveRule1ValueDest->SetValue(rule.Rule1ValueDest);
    cveRule2ValueDest->SetValue(rule.Rule2ValueDest);
    chooseNumber(cmbxRule1ElementSource, rule.Rule1ElementSource);
    chooseNumber(cmbxRule1Function, rule.Rule1Function);
    chooseNumber(cmbxRule1ElementDest, rule.Rule1ElementDest);
    chooseNumber(cmbxRule2ElementSource, rule.Rule2ElementSource);
    chooseNumber(cmbxRule2Function, rule.Rule2Function);
    chooseNumber(cmbxRule2ElementDest, rule.Rule2ElementDest);
    chkbxCombinedRule->setChecked(rule.CombinedRule == 1);
    sdtFont->SetDown(rule.FontColorOn != 0);
    sdtBack->SetDown(rule.BackColorOn != 0);
    sdtFont->SetColor(rule.FontColor);
    sdtBack->SetColor(rule.BackColor);
    spbtnBold->setChecked(rule.Bold != 0);
    spbtnItalic->setChecked(rule.Italic != 0);
    spbtnUnderline->setChecked(rule.Underline != 0);
    // Must come last: it derives the enabled inputs, the sample and the visibility of the second
    // condition from the values set above.
    RefreshEditor();
}

// Brings the dependent parts of the editor in line with its buttons. It reads only the current
// state, so it can be called at any time and any number of times.
void TfrmTableSettings::RefreshEditor()
{
    enableInputs(rdbtnRule1Value->isChecked(), cveRule1ValueDest, cmbxRule1ElementDest);
    enableInputs(rdbtnRule2Value->isChecked(), cveRule2ValueDest, cmbxRule2ElementDest);
    spbtnClick();
    pnlCombinedRule->setVisible(chkbxCombinedRule->isChecked());
}

// Redraws the sample from the style buttons and colour pickers. It starts from the sample's
// present font, so family and size are kept. A picker that is not pressed counts as "no own
// colour", and the standard text or window colour is used instead.
void TfrmTableSettings::spbtnClick()
{
    QFont font = pnlExample->font();
    font.setBold(spbtnBold->isChecked());
    font.setItalic(spbtnItalic->isChecked());
    font.setUnderline(spbtnUnderline->isChecked());
    pnlExample->setFont(font);
    QPalette p = pnlExample->palette();
    p.setColor(QPalette::WindowText,
               colorref::toQColor(sdtFont->GetDown() ? sdtFont->Color() : kWindowText));
    p.setColor(QPalette::Window,
               colorref::toQColor(sdtBack->GetDown() ? sdtBack->Color() : kWindow));
    pnlExample->setPalette(p);
}

void TfrmTableSettings::btnRuleAddClick()
{
    // The unique pointer deletes the rule if the editor is refused. Once it is accepted, release
    // hands ownership to the working list.
    auto rule = std::make_unique<ElementRule>();
    if (!BuildRule(*rule))
        return;
    m_workRules.PushBack(rule.release());
    m_model->Reset();
    SelectRule(m_workRules.Count() - 1);
}

void TfrmTableSettings::btnRuleChangeClick()
{
    const int i = SelectedRule();
    if (i < 0) {
        SelectRule(0);
        return;
    }
    // Built in a local first, so a refused editor leaves the stored rule unchanged. An accepted
    // one is assigned over the old rule, which keeps its place in the order.
    ElementRule rule;
    if (BuildRule(rule)) {
        *m_workRules.GetAt(i) = rule;
        m_model->Reset();
    }
    SelectRule(i);
}

void TfrmTableSettings::mnuRulesRemoveClick()
{
    const int i = SelectedRule();
    if (i < 0) {
        SelectRule(0);
        return;
    }
    // DeleteAt only takes the rule out of the list and returns it, so it has to be deleted here.
    delete m_workRules.DeleteAt(i);
    m_model->Reset();
    // The selection moves to the rule above: removing index 2 selects 1, and removing index 0
    // selects the new first rule. When the list has become empty there is nothing to select, and
    // only the view is repainted.
    if (m_workRules.Count() > 0)
        SelectRule(std::max(i - 1, 0));
    else
        lstvwElementRules->viewport()->update();
}

void TfrmTableSettings::mnuRulesMoveUpClick()
{
    const int i = SelectedRule();
    // The list refuses a move it cannot make, and then nothing is reset. After a move the same
    // rule sits at i - 1, and selecting that index lets the user click on to move it further.
    if (i < 0 || !m_workRules.MoveUp(i))
        return;
    m_model->Reset();
    SelectRule(i - 1);
}

void TfrmTableSettings::mnuRulesMoveDownClick()
{
    const int i = SelectedRule();
    if (i < 0 || !m_workRules.MoveDown(i))
        return;
    m_model->Reset();
    SelectRule(i + 1);
}

// Setup fills all four element combos with the same entries, so reading one of them gives the
// complete set.
QList<int> TfrmTableSettings::offeredElements() const
{
    QList<int> offered;
    for (int i = 0; i < cmbxRule1ElementSource->count(); ++i)
        offered << cmbxRule1ElementSource->itemData(i).toInt();
    return offered;
}

// Merges another rule list into the working one, passing along the elements on offer and whether
// to replace. If the list is empty afterwards, selecting the first rule does nothing.
void TfrmTableSettings::ImportRules(const PresentationSets::RuleList &source, bool replace)
{
    ElementRuleImport::Import(source, m_workRules, offeredElements(), replace);
    m_model->Reset();
    SelectRule(0);
}

// Without presentation sets, or without a stored list for this type, the working rules stay as
// they are.
void TfrmTableSettings::mnuRulesAddClick(int tableType)
{
    if (!m_sets)
        return;
    if (const PresentationSets::RuleList *stored = m_sets->GetRuleList(tableType))
        ImportRules(*stored, true);
}

namespace {

// "description |pattern" as a Qt name filter.
QString nameFilter(const QString &filter)
{
    // The text before the bar is kept and the pattern is put in brackets: "rules |*.rul" becomes
    // "rules (*.rul)". The space before the bar ends up between the two.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    return filter.left(bar) + QLatin1Char('(') + filter.mid(bar + 1) + QLatin1Char(')');
}

} // namespace

void TfrmTableSettings::mnuLoadFromFileClick()
{
    QFileDialog *files = RuleFileDialog(true);
    files->setWindowTitle(QStringLiteral("Open regels van disk..."));
    files->setNameFilter(nameFilter(kRuleFileFilter));
    files->setDirectory(m_desktopFolder);
    files->selectFile(QString());
    if (files->exec() != QDialog::Accepted || files->selectedFiles().isEmpty())
        return;
    // The file is read into a temporary list, so a failed read leaves the working rules untouched.
    PresentationSets::RuleList read;
    if (PresentationSets::ReadRuleFile(&read, files->selectedFiles().first()))
        ImportRules(read, true);
}

void TfrmTableSettings::mnuSaveToFileClick()
{
    QFileDialog *files = RuleFileDialog(false);
    files->setWindowTitle(QStringLiteral("Bewaar regels op disk..."));
    files->setNameFilter(nameFilter(kRuleFileFilter));
    // Qt adds this to a name typed without an extension, so "winter" is saved as "winter.rul".
    files->setDefaultSuffix(QStringLiteral("rul"));
    files->setDirectory(m_desktopFolder);
    files->selectFile(QString());
    if (files->exec() != QDialog::Accepted || files->selectedFiles().isEmpty())
        return;
    WriteRules(files->selectedFiles().first());
}

// Returns false only if the write failed, in which case the user has already been told. Callers
// therefore need show no message of their own.
bool TfrmTableSettings::WriteRules(const QString &path)
{
    // An empty list writes no file, and that is no failure.
    if (m_workRules.Count() == 0)
        return true;
    if (PresentationSets::WriteRuleFile(&m_workRules, path))
        return true;
    ShowLastError(QStringLiteral("Kan het bestand niet opslaan"), path);
    return false;
}

// Starts from the font last accepted in this dialog, which need not be the caller's. A cancelled
// choice changes neither the kept font nor the preview.
void TfrmTableSettings::btbtnSelectFontClick()
{
    FontDialog->setCurrentFont(m_dialogFont);
    if (FontDialog->exec() != QDialog::Accepted)
        return;
    m_dialogFont = FontDialog->selectedFont();
    FontTestBox->setFont(m_dialogFont);
}

// Hands the results back to the caller before closing: first the element lists, then the rules and
// the font where Setup was given them. The rules are copied, so the caller's list and the working
// list share nothing that this dialog deletes later.
void TfrmTableSettings::btnOkClick()
{
    frmDragDrop->GetLists();
    if (CallerRules) {
        CallerRules->Clear();
        CallerRules->CopyFrom(&m_workRules);
    }
    if (CallerFont)
        *CallerFont = m_dialogFont;
    accept();
}

// The dialog can be shown again with the rules tab still in front. No currentChanged signal comes
// then, and done has cleared the selection, so the first rule is selected here.
void TfrmTableSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (pgctrlSettings->currentWidget() == tbshtElementRules)
        SelectRule(0);
}

void TfrmTableSettings::done(int result)
{
    // Every way out, the close box included, leaves no rule selected.
    lstvwElementRules->clearSelection();
    QDialog::done(result);
}

// There is no layout manager, so the main parts are placed by hand at each resize. At 500 by 457
// the tabs get a height of 422 and the button strip starts there. Cancel runs from 402 to 492,
// which leaves the same 8 pixels at the right as OK has at the left.
void TfrmTableSettings::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    pgctrlSettings->setGeometry(0, 0, width(), height() - kBottomPanel);
    pnlBottom->setGeometry(0, height() - kBottomPanel, width(), kBottomPanel);
    btnOk->setGeometry(8, 4, 90, 27);
    btnCancel->setGeometry(width() - 98, 4, 90, 27);
}
