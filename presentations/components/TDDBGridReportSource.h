#pragma once

#include "platform/report/RowSource.h"
#include "presentations/components/GridReportSource.h"

#include <vector>

class TDDBGrid;

// A data grid as the grid report reads it: its visible columns, row heights and grid font, and
// its data set's rows walked through the data set's cursor, which the grid follows.
class TDDBGridReportSource : public GridReportSource, public report::RowSource
{
public:
    explicit TDDBGridReportSource(TDDBGrid &grid);

    int columnCount() const override { return int(m_columns.size()); }
    Column column(int index) const override;
    int rowHeight(int row) const override;
    QFont canvasFont() const override;
    int fixedCols() const override;
    report::RowSource *rows() override { return this; }
    void saveCursorPosition(bool redraw) override;
    void restoreCursorPosition(bool redraw) override;

    void first() override;
    void next() override;
    bool eof() const override;
    QString displayText(const QString &field) const override;

private:
    TDDBGrid &m_grid;
    std::vector<int> m_columns;
};
