#pragma once

#include <QHeaderView>

class TDDBGrid;

// The first column of a data grid while it stays in place: the grid's row headers, so it
// scrolls up and down with the rows and keeps their heights.
class GridFixedColumn : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridFixedColumn(TDDBGrid *grid);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    TDDBGrid *m_grid;
};
