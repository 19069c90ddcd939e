/*
 * Moves items between Qt list widgets by way of plain item lists: a move reads the widgets into
 * copies, changes the copies and rebuilds the widgets from them. The rebuild makes new rows, so
 * the selection is gone afterwards; that is why the selected rows are read before anything is
 * written back, and why MoveSelectedListItems hands its caller a row to select again. The rest
 * draws the drag cursors and gives them to a QDrag, chosen by the number of dragged items.
 */
#include "core/widgets/TwoListWidgets.h"

#include <QDrag>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>

// Copies the text and the Qt::UserRole value alone; an icon, flag or other role set on an item
// would not come back when the list is rebuilt from the result.
TwoListItems ListItems(const QListWidget *list)
{
    TwoListItems items;
    for (int i = 0; i < list->count(); ++i)
        items.append({list->item(i)->text(), list->item(i)->data(Qt::UserRole)});
    return items;
}

// clear() deletes the old items, so pointers to them kept elsewhere are dangling afterwards. Each
// new item is appended to the list, and owned by it, through its constructor's parent argument.
void SetListItems(QListWidget *list, const TwoListItems &items)
{
    list->clear();
    for (const TwoListItem &item : items) {
        auto *row = new QListWidgetItem(item.text, list);
        row->setData(Qt::UserRole, item.object);
    }
}

// Goes through the rows by number, so the result is ascending whatever the order in which the user
// selected them.
QList<int> SelectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

int MoveSelectedListItems(QListWidget *from, QListWidget *to)
{
    TwoListItems source = ListItems(from);
    TwoListItems target = ListItems(to);
    const int reselect = MoveSelectedItems(source, SelectedRows(from), target);
    SetListItems(from, source);
    SetListItems(to, target);
    return reselect;
}

void MoveAllListItems(QListWidget *from, QListWidget *to)
{
    TwoListItems source = ListItems(from);
    TwoListItems target = ListItems(to);
    MoveAllItems(source, target);
    SetListItems(from, source);
    SetListItems(to, target);
}

void DropSelectedListItems(QListWidget *source, QListWidget *target, int row)
{
    TwoListItems from = ListItems(source);
    const QList<int> rows = SelectedRows(source);
    // Within one list both arguments must be the same copy. With a copy for each side the removal
    // would happen in one and the insertion in the other, and the last one written back would show
    // the dragged rows twice.
    if (source == target) {
        DropSelectedItems(from, rows, from, row);
        SetListItems(source, from);
        return;
    }
    TwoListItems to = ListItems(target);
    DropSelectedItems(from, rows, to, row);
    SetListItems(source, from);
    SetListItems(target, to);
}

DragCursorKind DragCursorFor(int selectedCount)
{
    if (selectedCount <= 0)
        return DragCursorKind::NoDrop;
    return selectedCount == 1 ? DragCursorKind::Single : DragCursorKind::Multi;
}

namespace {

// A drag takes its cursor's hot spot from the middle of the picture, whatever the picture: the
// arrow's tip, where the user aims, is drawn there.
constexpr int kArrowCursorSize = 64;

void drawArrow(QPainter &painter)
{
    const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 19}, {10, 18}, {7, 12}, {12, 12}};
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPolygon(arrow, 7);
}

void drawPage(QPainter &painter, const QRectF &page)
{
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(page);
}

} // namespace

QPixmap DragCursorPixmap(DragCursorKind kind)
{
    // From its offset of 31 the largest drawing, the three pages, reaches to about 58 across and
    // 61 down, so it fits in 64.
    const int size = kind == DragCursorKind::NoDrop ? 32 : kArrowCursorSize;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arrow's tip, at (1, 1) of the drawing, goes to the middle.
    if (kind != DragCursorKind::NoDrop)
        painter.translate(size / 2 - 1, size / 2 - 1);
    switch (kind) {
    case DragCursorKind::NoDrop:
        // The same sign is drawn twice, 5 wide in black and then 2 wide in white, which leaves a
        // white sign with a black edge that shows on light and dark backgrounds.
        painter.setPen(QPen(Qt::black, 5));
        painter.drawEllipse(QRectF(4, 4, 22, 22));
        painter.drawLine(QPointF(8, 22), QPointF(22, 8));
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(QRectF(4, 4, 22, 22));
        painter.drawLine(QPointF(8, 22), QPointF(22, 8));
        break;
    case DragCursorKind::Single:
        drawArrow(painter);
        drawPage(painter, QRectF(12.5, 18.5, 10, 8));
        break;
    case DragCursorKind::Multi:
        drawArrow(painter);
        // From back to front: each page lies 2 to the left of and 3 below the one before and
        // covers part of it.
        drawPage(painter, QRectF(16.5, 15.5, 10, 8));
        drawPage(painter, QRectF(14.5, 18.5, 10, 8));
        drawPage(painter, QRectF(12.5, 21.5, 10, 8));
        break;
    }
    return pixmap;
}

void SetDragCursors(QDrag &drag, int selectedCount)
{
    drag.setDragCursor(DragCursorPixmap(DragCursorFor(selectedCount)), Qt::MoveAction);
    drag.setDragCursor(DragCursorPixmap(DragCursorKind::NoDrop), Qt::IgnoreAction);
}
