#include "core/widgets/TwoListWidgets.h"

#include <QListWidget>

TwoListItems ListItems(const QListWidget *list)
{
    TwoListItems items;
    for (int i = 0; i < list->count(); ++i)
        items.append({list->item(i)->text(), list->item(i)->data(Qt::UserRole)});
    return items;
}

void SetListItems(QListWidget *list, const TwoListItems &items)
{
    list->clear();
    for (const TwoListItem &item : items) {
        auto *row = new QListWidgetItem(item.text, list);
        row->setData(Qt::UserRole, item.object);
    }
}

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
