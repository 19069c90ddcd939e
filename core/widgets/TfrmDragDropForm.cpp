/*
 * Moves items between two lists by buttons, double clicks and drags, and hands the outcome to the
 * caller on OK. Each operation runs in the same order: back up both lists, move the items, then
 * check the minimum rules and put the backup back if one is broken. For a drag these steps are
 * spread over the callbacks that DragDropList calls at its start, drop and end. Fill must come
 * before each use, and the pointers it receives must stay valid until the dialog closes.
 */
#include "core/widgets/TfrmDragDropForm.h"

#include "core/widgets/StandardWidgets.h"

#include "core/widgets/TwoListWidgets.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <functional>

TfrmDragDropForm *frmDragDropForm = nullptr;

namespace {

// A list box whose drags and drops go to the form: Qt's own item moves are left out, so the
// form's rules decide where the items go.
class DragDropList : public QListWidget
{
public:
    // The events call these three without testing them, and an empty std::function throws, so they
    // must be set before the first drag; the form's constructor does that.
    std::function<void()> started;
    std::function<void(QListWidget *source, int row)> dropped;
    std::function<void()> ended;

    explicit DragDropList(QWidget *parent) : QListWidget(parent)
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
    }

protected:
    // Replaces the view's own version, which would delete the selected rows itself after a
    // completed move. The order matters: started takes the backup while the lists are untouched,
    // exec blocks until the drag is over and the target's dropEvent runs inside it, and ended then
    // checks the result.
    void startDrag(Qt::DropActions) override
    {
        started();
        const QModelIndexList indexes = selectedIndexes();
        auto *drag = new QDrag(this);
        drag->setMimeData(model()->mimeData(indexes));
        SetDragCursors(*drag, int(indexes.size()));
        drag->exec(Qt::MoveAction);
        ended();
    }

    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Only a drag that began in a list widget of this program is let in; for one from another
        // program source() is null and the cast fails.
        if (qobject_cast<QListWidget *>(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (qobject_cast<QListWidget *>(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dropEvent(QDropEvent *event) override
    {
        auto *source = qobject_cast<QListWidget *>(event->source());
        if (!source) {
            event->ignore();
            return;
        }
        // Below the last item there is no valid index, and count() then makes the drop an append.
        const QModelIndex at = indexAt(event->position().toPoint());
        dropped(source, at.isValid() ? at.row() : count());
        // The items have been moved by now, and startDrag ignores the action reported here, so no
        // row is removed a second time.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

// A row outside the list, as in an emptied one, leaves nothing selected and the focus where it
// was.
void selectRow(QListWidget *list, int row)
{
    list->clearSelection();
    if (row < 0 || row >= list->count())
        return;
    list->setFocus();
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QToolButton *speedButton(QWidget *parent, const char *name, const char *text, int top)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(text));
    button->setGeometry(8, top, 40, 25);
    return button;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(0, 0, 180, 16);
    return l;
}

} // namespace

TfrmDragDropForm::TfrmDragDropForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDragDropForm"));
    setWindowTitle(QStringLiteral("frmDragDropForm"));
    setFixedSize(492, 279);

    grpbxDragDropLists = new QGroupBox(this);
    grpbxDragDropLists->setObjectName(QStringLiteral("grpbxDragDropLists"));
    grpbxDragDropLists->setGeometry(8, 4, 476, 224);

    PanelSrc = new QWidget(grpbxDragDropLists);
    PanelSrc->setObjectName(QStringLiteral("PanelSrc"));
    PanelSrc->setGeometry(16, 16, 180, 200);
    frmDragDropSrcLabel = label(PanelSrc, "frmDragDropSrcLabel", "Beschikbare Elementen:");
    auto *src = new DragDropList(PanelSrc);
    frmDragDropSrcList = src;
    frmDragDropSrcList->setObjectName(QStringLiteral("frmDragDropSrcList"));
    frmDragDropSrcList->setGeometry(0, 20, 180, 177);

    PanelBut = new QWidget(grpbxDragDropLists);
    PanelBut->setObjectName(QStringLiteral("PanelBut"));
    PanelBut->setGeometry(210, 40, 56, 150);
    frmDragDropIncludeBtn = speedButton(PanelBut, "frmDragDropIncludeBtn", ">", 0);
    frmDragDropInAllBtn = speedButton(PanelBut, "frmDragDropInAllBtn", ">>", 32);
    frmDragDropExAllBtn = speedButton(PanelBut, "frmDragDropExAllBtn", "<<", 64);
    frmDragDropExcludeBtn = speedButton(PanelBut, "frmDragDropExcludeBtn", "<", 96);
    // The right-hand list starts empty, so there is nothing to take back; after Fill,
    // UpdateButtons decides.
    frmDragDropExAllBtn->setEnabled(false);
    frmDragDropExcludeBtn->setEnabled(false);

    PanelDst = new QWidget(grpbxDragDropLists);
    PanelDst->setObjectName(QStringLiteral("PanelDst"));
    PanelDst->setGeometry(280, 16, 180, 200);
    frmDragDropDstLabel = label(PanelDst, "frmDragDropDstLabel", "Geselecteerde elementen:");
    auto *dst = new DragDropList(PanelDst);
    frmDragDropDstList = dst;
    frmDragDropDstList->setObjectName(QStringLiteral("frmDragDropDstList"));
    frmDragDropDstList->setGeometry(0, 20, 180, 177);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 234, 492, 45);
    frmDragDropOKBtn = new QPushButton(QStringLiteral("Ok"), Panel1);
    frmDragDropOKBtn->setObjectName(QStringLiteral("frmDragDropOKBtn"));
    frmDragDropOKBtn->setGeometry(16, 8, 90, 27);
    frmDragDropOKBtn->setDefault(true);
    frmDragDropAnnulerenBtn = new QPushButton(QStringLiteral("Annuleren"), Panel1);
    frmDragDropAnnulerenBtn->setObjectName(QStringLiteral("frmDragDropAnnulerenBtn"));
    frmDragDropAnnulerenBtn->setGeometry(386, 8, 90, 27);

    // Both lists get the same handlers, so either can be the source or the target. The list bound
    // into dropped is the one that receives the items, the one bound into ended is where the drag
    // began.
    for (DragDropList *list : {src, dst}) {
        list->started = [this] { ListStartDrag(); };
        list->dropped = [this, list](QListWidget *source, int row) {
            ListDragDrop(source, list, row);
        };
        list->ended = [this, list] { ListEndDrag(list); };
    }

    connect(frmDragDropIncludeBtn, &QToolButton::clicked, this,
            &TfrmDragDropForm::frmDragDropIncludeBtnClick);
    connect(frmDragDropExcludeBtn, &QToolButton::clicked, this,
            &TfrmDragDropForm::frmDragDropExcludeBtnClick);
    connect(frmDragDropInAllBtn, &QToolButton::clicked, this,
            &TfrmDragDropForm::frmDragDropInAllBtnClick);
    connect(frmDragDropExAllBtn, &QToolButton::clicked, this, &TfrmDragDropForm::ExcAllBtnClick);
    // A double click acts as the button does: it moves the whole selection, not just the item that
    // was hit.
    connect(frmDragDropSrcList, &QListWidget::itemDoubleClicked, this,
            &TfrmDragDropForm::frmDragDropIncludeBtnClick);
    connect(frmDragDropDstList, &QListWidget::itemDoubleClicked, this,
            &TfrmDragDropForm::frmDragDropExcludeBtnClick);
    connect(frmDragDropOKBtn, &QPushButton::clicked, this,
            &TfrmDragDropForm::frmDragDropOKBtnClick);
    connect(frmDragDropAnnulerenBtn, &QPushButton::clicked, this,
            &TfrmDragDropForm::frmDragDropAnnulerenBtnClick);
}

bool TfrmDragDropForm::Fill(const TwoListItems &available, const TwoListItems &selected,
                            QStringList *sourceResult, QStringList *selectedResult, bool *okFlag,
                            const TwoListMinimum &sourceMinimum,
                            const TwoListMinimum &selectedMinimum)
{
    SetListItems(frmDragDropSrcList, available);
    SetListItems(frmDragDropDstList, selected);
    // Only the pointers are kept; the lists behind them are written when OK is pressed and not
    // before.
    m_sourceResult = sourceResult;
    m_selectedResult = selectedResult;
    m_okFlag = okFlag;
    m_sourceMinimum = sourceMinimum;
    m_selectedMinimum = selectedMinimum;
    // The form is reused, so a backup from an earlier use must not count for the new lists.
    m_backedUp = false;
    UpdateButtons();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return okFlag != nullptr;
}

TwoListItems TfrmDragDropForm::Items(const QListWidget *list) const
{
    return ListItems(list);
}

void TfrmDragDropForm::Backup()
{
    // Without a rule no check can fail and Restore is never reached, so the copying is spared.
    if (!m_sourceMinimum.on && !m_selectedMinimum.on)
        return;
    m_sourceBackup = Items(frmDragDropSrcList);
    m_selectedBackup = Items(frmDragDropDstList);
    m_backedUp = true;
}

// Puts back whatever Backup stored last, so the same operation must have called Backup first;
// otherwise the lists would return to an older state or become empty.
void TfrmDragDropForm::Restore()
{
    SetListItems(frmDragDropSrcList, m_sourceBackup);
    SetListItems(frmDragDropDstList, m_selectedBackup);
}

// Undoes the whole operation when either list has become too short. With a minimum of 2 on the
// right and two items there, moving one back leaves 1: the message appears, both lists are
// refilled from the backup and the right one has two items again. A count equal to the minimum
// passes, and a rule without a message undoes the move silently.
void TfrmDragDropForm::CheckMinimums(QListWidget *list, int row)
{
    bool broken = false;
    const auto check = [&broken](const TwoListMinimum &rule, const QListWidget *l) {
        if (!rule.on || l->count() >= rule.minimum)
            return;
        broken = true;
        if (!rule.message.isEmpty())
            ShowMessageBox(rule.message, QStringLiteral("Fout"), false, 2);
    };
    // Both rules are tested before anything is restored, so each broken one gets its message while
    // the lists still show the rejected state.
    check(m_sourceMinimum, frmDragDropSrcList);
    check(m_selectedMinimum, frmDragDropDstList);
    if (!broken)
        return;
    Restore();
    selectRow(list, row);
    // The refill may have given items back to an emptied list, whose buttons were switched off
    // just before.
    UpdateButtons();
}

void TfrmDragDropForm::UpdateButtons()
{
    const bool available = frmDragDropSrcList->count() > 0;
    const bool selected = frmDragDropDstList->count() > 0;
    frmDragDropIncludeBtn->setEnabled(available);
    frmDragDropInAllBtn->setEnabled(available);
    frmDragDropExcludeBtn->setEnabled(selected);
    frmDragDropExAllBtn->setEnabled(selected);
}

void TfrmDragDropForm::MoveSelected(QListWidget *from, QListWidget *to)
{
    Backup();
    // Read before the move, which takes these items out of the list; the first is needed to
    // reselect a row if the move is undone.
    const QList<int> rows = SelectedRows(from);
    // The move returns the row to select next in the list the items came from.
    selectRow(from, MoveSelectedListItems(from, to));
    UpdateButtons();
    CheckMinimums(from, rows.isEmpty() ? 0 : rows.first());
}

void TfrmDragDropForm::MoveAll(QListWidget *from, QListWidget *to)
{
    Backup();
    MoveAllListItems(from, to);
    UpdateButtons();
    // Row 0 is selected again only if the move was undone.
    CheckMinimums(from, 0);
}

void TfrmDragDropForm::frmDragDropIncludeBtnClick()
{
    MoveSelected(frmDragDropSrcList, frmDragDropDstList);
}

void TfrmDragDropForm::frmDragDropExcludeBtnClick()
{
    MoveSelected(frmDragDropDstList, frmDragDropSrcList);
}

void TfrmDragDropForm::frmDragDropInAllBtnClick()
{
    MoveAll(frmDragDropSrcList, frmDragDropDstList);
}

void TfrmDragDropForm::ExcAllBtnClick()
{
    MoveAll(frmDragDropDstList, frmDragDropSrcList);
}

void TfrmDragDropForm::ListStartDrag()
{
    Backup();
}

// Runs inside the drag, so it only moves the items; the minimum check, which may open a message
// box, waits for ListEndDrag. Source and target are the same list when items are dropped where
// they came from.
void TfrmDragDropForm::ListDragDrop(QListWidget *source, QListWidget *target, int row)
{
    DropSelectedListItems(source, target, row);
    UpdateButtons();
}

// Called after an abandoned drag as well; the lists then still equal the backup, so a restore
// would bring back the same items.
void TfrmDragDropForm::ListEndDrag(QListWidget *source)
{
    if (source)
        CheckMinimums(source, 0);
    UpdateButtons();
}

void TfrmDragDropForm::frmDragDropOKBtnClick()
{
    if (m_okFlag)
        *m_okFlag = true;
    // Replaces the caller's old contents with the item texts in list order; a caller that does not
    // want one of the lists passes null for it.
    const auto copy = [](const QListWidget *list, QStringList *result) {
        if (!result)
            return;
        result->clear();
        for (int i = 0; i < list->count(); ++i)
            result->append(list->item(i)->text());
    };
    copy(frmDragDropSrcList, m_sourceResult);
    copy(frmDragDropDstList, m_selectedResult);
    accept();
}

void TfrmDragDropForm::frmDragDropAnnulerenBtnClick()
{
    // Leaves the flag and the result lists as they were, so the caller clears its flag beforehand
    // to tell this from OK.
    reject();
}
