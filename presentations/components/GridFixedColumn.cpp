/*
 * Paints column 0 of the grid as vertical header sections, taking text, font and colours from the
 * grid. Clicks and wheel turns are passed to the grid and accepted here, so the header's own
 * handling does not run.
 */
#include "presentations/components/GridFixedColumn.h"

#include "platform/colour/ColorRef.h"
#include "presentations/components/TDDBGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

GridFixedColumn::GridFixedColumn(TDDBGrid *grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionResizeMode(QHeaderView::Fixed);
    setMinimumSectionSize(1);
    setHighlightSections(false);
    setSectionsClickable(false);
}

void GridFixedColumn::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    painter->fillRect(rect, colorref::toQColor(m_grid->FixedColor()));
    painter->setPen(m_grid->palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setFont(m_grid->GridFont());
    painter->setPen(colorref::toQColor(m_grid->TitleTextColor));
    painter->drawText(rect.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter,
                      m_grid->CellText(0, logicalIndex));
    painter->restore();
}

void GridFixedColumn::mousePressEvent(QMouseEvent *event)
{
    // logicalIndexAt gives -1 below the last row, so a click there selects nothing.
    const int row = logicalIndexAt(event->position().toPoint());
    if (row >= 0 && m_grid->OverrideControls)
        m_grid->ColumnZeroClicked(row);
    event->accept();
}

void GridFixedColumn::wheelEvent(QWheelEvent *event)
{
    // The grid adds up partial wheel steps in one sum, whether the mouse is over this column or
    // over the cells.
    m_grid->Wheel(event->angleDelta().y());
    event->accept();
}
