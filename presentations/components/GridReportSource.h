#pragma once

#include <QFont>
#include <QString>

namespace report {
class RowSource;
}

// What a grid report reads of a data grid: its columns, its row heights, the font it draws
// with, its fixed columns and the rows of its data set, and its cursor, which printing moves.
class GridReportSource
{
public:
    struct Column
    {
        QString caption;
        QString fieldName;
        int width = 0;
    };

    virtual ~GridReportSource() = default;
    virtual int columnCount() const = 0;
    virtual Column column(int index) const = 0;
    // Row 0 is the title row, row 1 the first data row.
    virtual int rowHeight(int row) const = 0;
    virtual QFont canvasFont() const = 0;
    virtual int fixedCols() const = 0;
    virtual report::RowSource *rows() = 0;
    virtual void saveCursorPosition(bool redraw) = 0;
    virtual void restoreCursorPosition(bool redraw) = 0;
};
