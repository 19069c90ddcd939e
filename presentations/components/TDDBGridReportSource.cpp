/*
 * Feeds a report from a live grid: layout calls go to the grid, row calls move its data set's own
 * cursor, so the grid's current record changes during a run. That is what the save and restore
 * calls around a run are for.
 */
#include "presentations/components/TDDBGridReportSource.h"

#include "presentations/components/DataSet.h"
#include "presentations/components/TDDBGrid.h"

TDDBGridReportSource::TDDBGridReportSource(TDDBGrid &grid) : m_grid(grid)
{
    // The visible columns are listed once, here; later hiding or showing is not noticed. With
    // column 1 of 0..2 hidden the list is {0, 2}, so report index 1 reads grid column 2.
    for (int c = 0; c < grid.ColumnCount(); ++c)
        if (grid.Column(c).Visible)
            m_columns.push_back(c);
}

GridReportSource::Column TDDBGridReportSource::column(int index) const
{
    const GridColumn &column = m_grid.Column(m_columns.at(index));
    return {column.TitleCaption, column.FieldName, column.Width};
}

int TDDBGridReportSource::rowHeight(int row) const
{
    return m_grid.RowHeights(row);
}

QFont TDDBGridReportSource::canvasFont() const
{
    return m_grid.GridFont();
}

int TDDBGridReportSource::fixedCols() const
{
    return m_grid.GetFixedCols();
}

void TDDBGridReportSource::saveCursorPosition(bool redraw)
{
    m_grid.SaveCursorPosition(redraw);
}

void TDDBGridReportSource::restoreCursorPosition(bool redraw)
{
    m_grid.RestoreCursorPosition(redraw);
}

void TDDBGridReportSource::first()
{
    if (DataSet *data = m_grid.GetDataSet())
        data->First();
}

void TDDBGridReportSource::next()
{
    if (DataSet *data = m_grid.GetDataSet())
        data->Next();
}

bool TDDBGridReportSource::eof() const
{
    const DataSet *data = m_grid.GetDataSet();
    // No data set, or a closed one, counts as the end, so a loop testing this first never runs.
    return !data || !data->Active() || data->Eof();
}

QString TDDBGridReportSource::displayText(const QString &field) const
{
    const DataSet *data = m_grid.GetDataSet();
    const DataSetField *found = data ? data->FindField(field) : nullptr;
    return found ? found->DisplayText() : QString();
}
