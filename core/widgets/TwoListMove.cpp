/*
 * Moves items between two lists by row number. Selected rows are first cleaned and sorted, and
 * then removed from the highest down, so the rows still to be removed keep their numbers.
 */
#include "core/widgets/TwoListMove.h"

#include <algorithm>

namespace {

// Drops rows outside the list and repeated ones, so callers can use each row without a check and
// no item moves twice.
QList<int> validRowsAscending(const TwoListItems &list, const QList<int> &rows)
{
    QList<int> result;
    for (int row : rows)
        if (row >= 0 && row < list.size() && !result.contains(row))
            result << row;
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace

int MoveSelectedItems(TwoListItems &from, const QList<int> &selectedRows, TwoListItems &to)
{
    const QList<int> rows = validRowsAscending(from, selectedRows);
    const int first = rows.isEmpty() ? -1 : rows.first();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // Items are appended in descending order: rows 1 and 3 arrive as 3, then 1.
        to.append(from.at(*it));
        from.removeAt(*it);
    }
    if (from.isEmpty())
        return -1;
    if (first < 0)
        return 0;
    // The row to select next: with rows 3 and 4 taken from five items, first is 3, three items
    // remain and the result is 2.
    return std::min<int>(first, static_cast<int>(from.size()) - 1);
}

void MoveAllItems(TwoListItems &from, TwoListItems &to)
{
    to.append(from);
    from.clear();
}

int DropSelectedItems(TwoListItems &from, const QList<int> &selectedRows, TwoListItems &to, int row)
{
    const QList<int> rows = validRowsAscending(from, selectedRows);
    if (rows.isEmpty())
        return -1;
    // Collected in ascending order before the removal, so the items keep their order at the drop
    // position.
    TwoListItems moving;
    for (int r : rows)
        moving.append(from.at(r));
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        from.removeAt(*it);
    // A row below 0 or past the end means appending.
    const int at = row < 0 || row > to.size() ? static_cast<int>(to.size()) : row;
    for (int i = 0; i < moving.size(); ++i)
        to.insert(at + i, moving.at(i));
    return at;
}
