/*
 * Moves items between two lists by button, double click or drag, and undoes a move that leaves a
 * list under its minimum. A move follows a fixed order: SaveLists takes a snapshot, the items
 * move, and CheckCounts either accepts the result or shows the messages and restores both lists. A
 * drag spreads the same order over ListStartDrag, ListDragDrop and ListEndDrag. The caller's lists
 * are read in Setup and written only in GetLists; in between, the list widgets hold the working
 * state.
 */
#include "presentations/components/TfrmDragDrop.h"

#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TwoListWidgets.h"
#include "presentations/components/DragDropLayout.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QToolButton>

#include <algorithm>

namespace {

// A list box whose drags and drops go to the frame, so the frame's rules place the items.
class DragList : public QListWidget
{
public:
    DragList(TfrmDragDrop *frame, QWidget *parent) : QListWidget(parent), m_frame(frame)
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
    }

protected:
    // exec returns only when the drag is over, so the snapshot is taken before the drop and the
    // counts are checked after it. The check also runs after a cancelled drag. Because the base
    // class is not called, its own removal of moved rows does not take place.
    void startDrag(Qt::DropActions) override
    {
        m_frame->ListStartDrag(this);
        const QModelIndexList indexes = selectedIndexes();
        auto *drag = new QDrag(this);
        drag->setMimeData(model()->mimeData(indexes));
        SetDragCursors(*drag, static_cast<int>(indexes.size()));
        drag->exec(Qt::MoveAction);
        m_frame->ListEndDrag(this);
    }

    void dragEnterEvent(QDragEnterEvent *event) override { acceptListSource(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { acceptListSource(event); }

    void dropEvent(QDropEvent *event) override
    {
        // The source object is null for a drag from another application, and a source that is no
        // list widget fails the cast; both are refused.
        auto *source = qobject_cast<QListWidget *>(event->source());
        if (!source) {
            event->ignore();
            return;
        }
        // The drop position is relative to the viewport, which is what indexAt in ListDragDrop
        // expects.
        m_frame->ListDragDrop(this, source, event->position().toPoint());
        // The frame has moved the items; Qt must not remove them from the source as well.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }

private:
    static void acceptListSource(QDropEvent *event)
    {
        if (qobject_cast<QListWidget *>(event->source()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    TfrmDragDrop *m_frame;
};

QToolButton *speedButton(QWidget *parent, const char *name, const char *text, int top)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(text));
    button->setGeometry(1, top, 24, 24);
    return button;
}

QLabel *label(QWidget *parent, const char *name, const char *text, QRect at)
{
    auto *l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

} // namespace

// Owner and parent may differ: the frame sits in the parent, or in the owner when no parent is
// given, while Setup resizes the owner.
TfrmDragDrop::TfrmDragDrop(QWidget *owner, QWidget *parent)
    : QFrame(parent ? parent : owner), OwnerControl(owner)
{
    setObjectName(QStringLiteral("frmDragDrop"));
    resize(481, 231);
    grpbx = new QGroupBox(this);
    grpbx->setObjectName(QStringLiteral("grpbx"));
    grpbx->setGeometry(0, -1, 483, 233);
    lblSource = label(grpbx, "lblSource", "Beschikbare Elementen:", QRect(10, 18, 177, 16));
    lblDest = label(grpbx, "lblDest", "Geselecteerde elementen:", QRect(293, 18, 135, 16));
    tlstSource = new DragList(this, grpbx);
    tlstSource->setObjectName(QStringLiteral("tlstSource"));
    tlstSource->setGeometry(10, 42, 180, 177);
    tlstDest = new DragList(this, grpbx);
    tlstDest->setObjectName(QStringLiteral("tlstDest"));
    tlstDest->setGeometry(291, 42, 180, 177);
    PanelBut = new QWidget(grpbx);
    PanelBut->setObjectName(QStringLiteral("PanelBut"));
    PanelBut->setGeometry(219, 41, 26, 143);
    spbtnInclude = speedButton(PanelBut, "spbtnInclude", ">", 4);
    spbtnIncludeAll = speedButton(PanelBut, "spbtnIncludeAll", ">>", 33);
    spbtnExcludeAll = speedButton(PanelBut, "spbtnExcludeAll", "<<", 87);
    spbtnExclude = speedButton(PanelBut, "spbtnExclude", "<", 115);
    spbtnExcludeAll->setEnabled(false);
    spbtnExclude->setEnabled(false);

    connect(spbtnInclude, &QToolButton::clicked, this, &TfrmDragDrop::spbtnIncludeClick);
    connect(spbtnExclude, &QToolButton::clicked, this, &TfrmDragDrop::spbtnExcludeClick);
    connect(spbtnIncludeAll, &QToolButton::clicked, this, &TfrmDragDrop::spbtnIncludeAllClick);
    connect(spbtnExcludeAll, &QToolButton::clicked, this, &TfrmDragDrop::spbtnExcludeAllClick);
    connect(tlstSource, &QListWidget::itemDoubleClicked, this, &TfrmDragDrop::spbtnIncludeClick);
    connect(tlstDest, &QListWidget::itemDoubleClicked, this, &TfrmDragDrop::spbtnExcludeClick);
}

// The two item lists are kept by pointer, so they must outlive the frame's use of them up to the
// last GetLists. On a missing list the captions, limits and messages have already been taken over,
// and GetLists then does nothing.
bool TfrmDragDrop::Setup(const QString &sourceCaption, const QString &destCaption,
                         const QString &messageCaption, bool showIncludeAll, bool showExcludeAll,
                         TwoListItems *available, TwoListItems *selected, bool checkSource,
                         int minSource, const QString &messageSource, bool checkDest, int minDest,
                         const QString &messageDest, int wishedWidth, int wishedHeight)
{
    spbtnIncludeAll->setVisible(showIncludeAll);
    spbtnExcludeAll->setVisible(showExcludeAll);
    tlstSource->clear();
    tlstDest->clear();
    lblSource->setText(sourceCaption);
    lblDest->setText(destCaption);
    AvailableItems = available;
    SelectedItems = selected;
    CheckSource = checkSource;
    MinSource = minSource;
    MessageSource = messageSource;
    CheckDest = checkDest;
    MinDest = minDest;
    MessageDest = messageDest;
    MessageCaption = messageCaption;
    if (!available || !selected)
        return false;

    const QFontMetrics sourceFont(tlstSource->font());
    const QFontMetrics destFont(tlstDest->font());
    // The captions are measured along with the items, in the fonts of the lists, and the wider of
    // the two is the starting value.
    int widest = std::max(sourceFont.horizontalAdvance(sourceCaption),
                          destFont.horizontalAdvance(destCaption));
    for (const TwoListItem &item : *available) {
        widest = std::max(widest, sourceFont.horizontalAdvance(item.text));
        tlstSource->addItem(item.text);
        // The object travels with its row as user data, which keeps the text as the visible part.
        tlstSource->item(tlstSource->count() - 1)->setData(Qt::UserRole, item.object);
    }
    for (const TwoListItem &item : *selected) {
        widest = std::max(widest, destFont.horizontalAdvance(item.text));
        tlstDest->addItem(item.text);
        tlstDest->item(tlstDest->count() - 1)->setData(Qt::UserRole, item.object);
    }
    widest += 40;
    UpdateButtons();

    // Without an owner the fixed geometry from the constructor stays as it is.
    if (OwnerControl) {
        const DragDropLayout l = DragDropLayout::Compute(widest, wishedWidth, wishedHeight,
                                                         PanelBut->size(), tlstSource->y());
        OwnerControl->resize(l.ownerClientWidth, OwnerControl->height());
        resize(l.frameWidth, l.frameHeight);
        grpbx->setGeometry(grpbx->x(), grpbx->y(), l.frameWidth, l.frameHeight);
        tlstSource->setGeometry(l.source);
        // The captions were measured into the list width, so they fit above their lists.
        lblSource->setGeometry(l.source.left(), lblSource->y(), l.source.width(),
                               lblSource->height());
        PanelBut->setGeometry(l.panel);
        tlstDest->setGeometry(l.dest);
        lblDest->setGeometry(l.dest.left(), lblDest->y(), l.dest.width(), lblDest->height());
    }
    return true;
}

// The widgets hold copies of the texts, so the caller's lists can be emptied before they are
// refilled. With a list missing, neither is touched.
void TfrmDragDrop::GetLists()
{
    if (!AvailableItems || !SelectedItems)
        return;
    AvailableItems->clear();
    SelectedItems->clear();
    for (int i = 0; i < tlstSource->count(); ++i)
        AvailableItems->append({tlstSource->item(i)->text(), {}});
    for (int i = 0; i < tlstDest->count(); ++i)
        SelectedItems->append({tlstDest->item(i)->text(), {}});
}

TwoListItems TfrmDragDrop::Items(const QListWidget *list) const
{
    return ListItems(list);
}

// The snapshot serves only the undo in CheckCounts, so it is skipped when no minimum is checked.
// RestoreLists and CheckCounts use the same condition, which keeps an old or empty snapshot from
// being put back.
void TfrmDragDrop::SaveLists()
{
    if (!CheckSource && !CheckDest)
        return;
    SavedSource = Items(tlstSource);
    SavedDest = Items(tlstDest);
}

void TfrmDragDrop::RestoreLists()
{
    if (!CheckSource && !CheckDest)
        return;
    SetListItems(tlstSource, SavedSource);
    SetListItems(tlstDest, SavedDest);
}

// Runs after a move; list is where the items came from and i the row to select again after an
// undo. With a source minimum of 1, moving the last available item leaves 0, which is below 1, so
// both lists go back to the snapshot.
void TfrmDragDrop::CheckCounts(QListWidget *list, int i)
{
    if (!CheckSource && !CheckDest)
        return;
    bool failed = false;
    // Both limits are tested before anything is restored, so each failing one shows its own
    // message. An empty message still undoes the move, but silently.
    const auto check = [&](bool on, const QListWidget *l, int minimum, const QString &message) {
        if (!on || l->count() >= minimum)
            return;
        failed = true;
        if (!message.isEmpty())
            ShowMessageBox(message, MessageCaption, false, 2);
    };
    check(CheckSource, tlstSource, MinSource, MessageSource);
    check(CheckDest, tlstDest, MinDest, MessageDest);
    if (!failed)
        return;
    RestoreLists();
    SelectIndex(list, i);
}

// The first selected row is remembered before the move, since the selection leaves with the items.
// With rows 2 and 3 of five moved, three rows remain and row 2 is selected, the item that followed
// them.
void TfrmDragDrop::MoveSelected(QListWidget *from, QListWidget *to)
{
    SaveLists();
    const QList<int> rows = SelectedRows(from);
    const int i = rows.isEmpty() ? -1 : rows.first();
    MoveSelectedListItems(from, to);
    SelectIndex(from, i);
    CheckCounts(from, i);
}

void TfrmDragDrop::MoveAll(QListWidget *from, QListWidget *to)
{
    // The snapshot must come before the move, or an undo would restore the moved state. Row 0 is
    // the selection to use if the items come back.
    SaveLists();
    MoveAllListItems(from, to);
    SelectIndex(from, 0);
    CheckCounts(from, 0);
}

// Selects a row after a move: -1, for no earlier selection, becomes row 0, and a row past the end
// becomes the last one. An empty list gets just the focus.
void TfrmDragDrop::SelectIndex(QListWidget *list, int i)
{
    list->setFocus();
    if (list->count() > 0) {
        const int row = i == -1 ? 0 : std::min(i, list->count() - 1);
        list->item(row)->setSelected(true);
        // NoUpdate moves the current row without altering the selection; the line before has
        // already selected the row.
        list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    }
    UpdateButtons();
}

// The buttons follow the number of items in each list, not whether something is selected.
void TfrmDragDrop::UpdateButtons()
{
    const bool available = tlstSource->count() > 0;
    const bool selected = tlstDest->count() > 0;
    spbtnInclude->setEnabled(available);
    spbtnIncludeAll->setEnabled(available);
    spbtnExclude->setEnabled(selected);
    spbtnExcludeAll->setEnabled(selected);
}

void TfrmDragDrop::spbtnIncludeClick()
{
    MoveSelected(tlstSource, tlstDest);
}

void TfrmDragDrop::spbtnExcludeClick()
{
    MoveSelected(tlstDest, tlstSource);
}

void TfrmDragDrop::spbtnIncludeAllClick()
{
    MoveAll(tlstSource, tlstDest);
}

void TfrmDragDrop::spbtnExcludeAllClick()
{
    MoveAll(tlstDest, tlstSource);
}

Qt::CursorShape TfrmDragDrop::DragCursor(int selectedCount)
{
    switch (DragCursorFor(selectedCount)) {
    case DragCursorKind::NoDrop:
        return Qt::ForbiddenCursor;
    case DragCursorKind::Single:
        return Qt::DragMoveCursor;
    case DragCursorKind::Multi:
        break;
    }
    return Qt::DragCopyCursor;
}

void TfrmDragDrop::ListStartDrag(QListWidget *)
{
    SaveLists();
}

// The minimums are not checked here but in ListEndDrag, once the drag has ended. A point below the
// last row gives no index and means the end of the list.
void TfrmDragDrop::ListDragDrop(QListWidget *target, QListWidget *source, QPoint at)
{
    const QModelIndex index = target->indexAt(at);
    // The row under the point once the moving items have left: the same slot of the list.
    const int row = index.isValid() ? index.row() : target->count();
    DropSelectedListItems(source, target, row);
    UpdateButtons();
}

// A null source skips the check and only brings the buttons up to date.
void TfrmDragDrop::ListEndDrag(QListWidget *source)
{
    if (source)
        CheckCounts(source, 0);
    UpdateButtons();
}
