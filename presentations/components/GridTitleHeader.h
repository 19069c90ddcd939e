#pragma once

#include <QHeaderView>

class TDDBGrid;

// The title row of a data grid, drawn as the grid's title cells.
class GridTitleHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridTitleHeader(TDDBGrid *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TDDBGrid *m_grid;
};
