#pragma once

#include <QStyledItemDelegate>

#include <optional>

class TDDBGrid;

// Draws the data cells of a data grid in its colours, asking its element call-back for the
// cells of weather elements.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridCellDelegate(TDDBGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The element number in a field name: the digits after its first "El"; none without.
    static std::optional<int> ElementNumber(const QString &fieldName);

private:
    TDDBGrid *m_grid;
};
