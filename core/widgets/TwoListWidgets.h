#pragma once

#include "core/widgets/TwoListMove.h"

class QDrag;
class QListWidget;
class QPixmap;

// The moves of TwoListMove.h on the choosers' list widgets: an item is its text and, under
// Qt::UserRole, its object.
TwoListItems ListItems(const QListWidget *list);
void SetListItems(QListWidget *list, const TwoListItems &items);
QList<int> SelectedRows(const QListWidget *list);

// MoveSelectedItems from one list widget to the other; returns what it returns.
int MoveSelectedListItems(QListWidget *from, QListWidget *to);
void MoveAllListItems(QListWidget *from, QListWidget *to);
// DropSelectedItems from source into target (which may be source) at row.
void DropSelectedListItems(QListWidget *source, QListWidget *target, int row);

// The choosers' drag cursors, drawn here: Qt has pixmaps for none of its cursor shapes. Kinds
// by the number of items dragged. The cursor's hot spot is the middle of its picture, which is
// the arrow's tip.
enum class DragCursorKind { NoDrop, Single, Multi };
DragCursorKind DragCursorFor(int selectedCount);
QPixmap DragCursorPixmap(DragCursorKind kind);
// The cursor for the dragged items while a drop is possible, the no-drop cursor where not.
void SetDragCursors(QDrag &drag, int selectedCount);
