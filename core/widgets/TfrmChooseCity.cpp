/*
 * Lets the user pick one place from a list by typing, by clicking or with the keys. FillList comes
 * before each showing: it copies the names and keeps the caller's OK flag, which must live until
 * the dialog closes. From then on the edit, the highlighted row and m_chosen are kept in step,
 * whichever of them the user works with. OK sets the flag, and the caller reads the result from
 * ChosenIndex.
 */
#include "core/widgets/TfrmChooseCity.h"

#include "core/PlaceNameTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

TfrmChooseCity *frmChooseCity = nullptr;

// Relies on names in ascending order, since it stops at the first one whose beginning is not below
// the typed text. With Assen, Breda, Delft and "br" typed, "as" is below "br", then "br" is equal:
// position 1, shown "Br". Empty text matches the first name at once and shows nothing.
PlaceMatch MatchTypedPlace(const QStringList &names, const QString &typed)
{
    PlaceMatch match;
    if (names.isEmpty())
        return match;
    const QString lowTyped = typed.toLower();
    qsizetype n = 0;
    for (int i = 0; i < names.size(); ++i) {
        // A name shorter than the typed text is compared over its own length, so "bredaxx" still
        // finds Breda and the surplus letters are dropped.
        n = std::min(typed.size(), names.at(i).size());
        match.position = i;
        if (QStringView(lowTyped).left(n).compare(names.at(i).left(n).toLower()) <= 0)
            break;
    }
    // When no name stopped the loop, position and n are those of the last name: "zz" typed against
    // a list ending in Delft gives "De".
    match.shown = names.at(match.position).left(n);
    return match;
}

TfrmChooseCity::TfrmChooseCity(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmChooseCity"));
    setWindowTitle(QStringLiteral("Kies plaatsnaam"));
    setFixedSize(234, 182);

    frmChooseCityL1 = new QLabel(QStringLiteral("Kies plaatsnaam:"), this);
    frmChooseCityL1->setObjectName(QStringLiteral("frmChooseCityL1"));
    frmChooseCityL1->setGeometry(8, 6, 217, 16);
    frmChooseCityEdit = new QLineEdit(this);
    frmChooseCityEdit->setObjectName(QStringLiteral("frmChooseCityEdit"));
    frmChooseCityEdit->setGeometry(8, 24, 217, 22);
    frmChooseCityListBox = new QListWidget(this);
    frmChooseCityListBox->setObjectName(QStringLiteral("frmChooseCityListBox"));
    frmChooseCityListBox->setGeometry(8, 48, 217, 97);
    frmChooseCityListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    frmChooseCityBbtnOk = new QPushButton(QStringLiteral("Ok"), this);
    frmChooseCityBbtnOk->setObjectName(QStringLiteral("frmChooseCityBbtnOk"));
    frmChooseCityBbtnOk->setGeometry(8, 150, 90, 27);
    frmChooseCityBbtnOk->setDefault(true);
    frmChooseCityBbtnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    frmChooseCityBbtnAnnuleren->setObjectName(QStringLiteral("frmChooseCityBbtnAnnuleren"));
    frmChooseCityBbtnAnnuleren->setGeometry(135, 150, 90, 27);

    // Typing only: the text this dialog writes back does not come round again.
    connect(frmChooseCityEdit, &QLineEdit::textEdited, this, &TfrmChooseCity::frmChooseCityChange);
    connect(frmChooseCityListBox, &QListWidget::itemClicked, this,
            &TfrmChooseCity::frmChooseCityListClick);
    // The arrow keys, Home, End and the page keys move the highlight without a click; the
    // place highlighted is the one taken.
    connect(frmChooseCityListBox, &QListWidget::currentRowChanged, this,
            &TfrmChooseCity::frmChooseCityListRowChanged);
    connect(frmChooseCityBbtnOk, &QPushButton::clicked, this,
            &TfrmChooseCity::frmChooseCityBbtnOkClick);
    connect(frmChooseCityBbtnAnnuleren, &QPushButton::clicked, this,
            &TfrmChooseCity::frmChooseCityBbtnAnnulerenClick);
}

bool TfrmChooseCity::FillList(const PlaceNameTable *table, std::int32_t index, bool *okFlag)
{
    m_table = table;
    if (!table)
        return false;
    m_names.clear();
    frmChooseCityListBox->clear();
    QString name;
    // The first index without a name ends the list, so a row in the list box equals the index in
    // the table and m_chosen serves for both.
    for (std::int32_t i = 0; table->GetName(i, name); ++i)
        m_names << name;
    frmChooseCityListBox->addItems(m_names);
    if (index < 0 || index >= m_names.size())
        index = 0;
    m_firstActivation = true;
    m_okFlag = okFlag;
    frmChooseCityListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    m_chosen = index;
    if (!m_names.isEmpty())
        frmChooseCityListBox->setCurrentRow(index);
    // For an empty table value() yields an empty string, which clears the edit.
    frmChooseCityEdit->setText(m_names.value(index));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return okFlag != nullptr;
}

void TfrmChooseCity::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmChooseCity::FormActivate()
{
    // Only the first showing after a fill selects the text, so that typing replaces the proposed
    // name; a later show event leaves the user's caret alone.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    frmChooseCityEdit->setFocus();
    frmChooseCityEdit->selectAll();
}

void TfrmChooseCity::frmChooseCityChange()
{
    const PlaceMatch match = MatchTypedPlace(m_names, frmChooseCityEdit->text());
    if (match.position != m_chosen) {
        m_chosen = match.position;
        frmChooseCityListBox->setCurrentRow(match.position);
    }
    if (m_names.isEmpty())
        return;
    // The typed letters take on the spelling of the name found, "br" becoming "Br", and the caret
    // goes behind them for the next letter.
    frmChooseCityEdit->setText(match.shown);
    frmChooseCityEdit->setCursorPosition(static_cast<int>(match.shown.size()));
}

// Needed beside the row handler: after typing "Br" Breda is already the current row, so a click on
// it changes no row, yet must still put the full name in the edit.
void TfrmChooseCity::frmChooseCityListClick()
{
    const int row = frmChooseCityListBox->currentRow();
    if (row < 0)
        return;
    m_chosen = row;
    frmChooseCityEdit->setText(m_names.value(row));
}

void TfrmChooseCity::frmChooseCityListRowChanged(int row)
{
    // The dialog's own moves (a fill, typing) have set the chosen index already.
    if (row < 0 || row == m_chosen)
        return;
    m_chosen = row;
    frmChooseCityEdit->setText(m_names.value(row));
}

void TfrmChooseCity::frmChooseCityBbtnOkClick()
{
    // Set here and cleared nowhere in the dialog, so the caller resets its flag before asking.
    if (m_okFlag)
        *m_okFlag = true;
    accept();
}

void TfrmChooseCity::frmChooseCityBbtnAnnulerenClick()
{
    reject();
}
