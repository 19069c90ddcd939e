#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// The moves of the two-list choosers, on the lists' contents alone, so that the buttons, the
// double clicks and the drops of every chooser share them.

struct TwoListItem
{
    QString text;
    QVariant object;

    bool operator==(const TwoListItem &other) const = default;
};
using TwoListItems = QList<TwoListItem>;

// The selected rows of from appended to to, walking from the last row to the first, so several
// items arrive in reverse order. Returns the row to select in from afterwards: the first
// selected row, 0 when none was selected, the last row when that is past the end, -1 for an
// empty list.
int MoveSelectedItems(TwoListItems &from, const QList<int> &selectedRows, TwoListItems &to);

// Every item of from appended to to in order; from is left empty.
void MoveAllItems(TwoListItems &from, TwoListItems &to);

// A drop: the selected rows of from, in their order, inserted into to at row, counted once they
// have left from; a row below the last item (or -1) appends. from and to may be one list.
// Returns the row of the first inserted item, -1 when nothing was selected.
int DropSelectedItems(TwoListItems &from, const QList<int> &selectedRows, TwoListItems &to,
                      int row);
