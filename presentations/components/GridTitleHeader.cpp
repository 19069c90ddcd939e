/*
 * Maps each header section to its data column and lets the grid draw it; sections can be dragged
 * and resized.
 */
#include "presentations/components/GridTitleHeader.h"

#include "presentations/components/TDDBGrid.h"

#include <QPainter>

GridTitleHeader::GridTitleHeader(TDDBGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsMovable(true);
    setSectionResizeMode(QHeaderView::Interactive);
    setHighlightSections(false);
    setMinimumSectionSize(1);
}

void GridTitleHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // DrawCustomTitles leaves its own pen and font set, hence the save and restore.
    m_grid->DrawCustomTitles(*painter, m_grid->DataColumnOf(logicalIndex), rect);
    painter->restore();
}
