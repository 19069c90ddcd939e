#pragma once

#include "presentations/components/CellCanvas.h"
#include "presentations/components/DataSet.h"
#include "presentations/components/GridColumn.h"

#include <QFont>
#include <QTableView>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class DataSetModel;
class GridFixedColumn;
class GridTitleHeader;
class QTableWidget;

// The system's data grid: the rows of a data set by columns, a first column that stays while
// the others scroll, titles in a font of their own wrapped over several lines, row heights
// and widths from the fonts and the data, the current row highlighted, a call-back that
// colours the cells of weather elements, its own keys and wheel, and export to a file.
class TDDBGrid : public QTableView
{
    Q_OBJECT

public:
    static constexpr int kHeaderColumns = 50;
    static constexpr int kHeaderLines = 6;

    // The fonts are copies of the given one, of the grid's own font when none is given.
    explicit TDDBGrid(QWidget *owner, const QFont *font = nullptr);
    ~TDDBGrid() override;

    bool OverrideControls = true;
    int TitleFormat = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    bool AutoRedraw = true;
    std::array<std::array<QString, kHeaderLines>, kHeaderColumns> TabelHeader;
    std::optional<DataSet::Bookmark> SavedBookmark;
    int SavedColumn = 0;
    const std::uint32_t TitleTextColor = 0x000000;
    // Its high byte names no colour: it is drawn as its low 24 bits.
    const std::uint32_t FixedCellColor = 0x7EF4F1F4;
    const std::uint32_t DataTextColor = 0x000000;
    const std::uint32_t DataCellColor = 0xFFFFFF;
    const std::uint32_t CurrentRowTextColor = 0xFFFFFF;
    const std::uint32_t CurrentRowColor;

    const QFont &TitleFont() const { return m_titleFont; }
    const QFont &GridFont() const { return m_gridFont; }
    // The base grid's colour of title cells and the first column.
    std::uint32_t FixedColor() const { return FixedCellColor; }

    // Element number, the data set on the record drawn, the cell's canvas, current row.
    using DrawElementCell = std::function<void(int, DataSet &, CellCanvas &, bool)>;
    DrawElementCell OnDrawElementCell;
    // The base grid's column-moved event: from, to (data columns).
    std::function<void(int, int)> OnColumnMoved;

    void SetDataSet(DataSet *dataSet);
    DataSet *GetDataSet() const { return m_dataSet; }

    void AddColumn(const QString &caption, const QString &fieldName, int width = 64);
    void ClearColumns();
    int ColumnCount() const { return int(m_columns.size()); }
    const GridColumn &Column(int column) const;
    void SetColumnWidth(int column, int width);
    void SetColumnVisible(int column, bool visible);
    // The data set's field of a column; null when it has none.
    DataSetField *ColumnField(int column) const;
    // The display text of a column's field in a record.
    QString CellText(int column, int record) const;

    int GetFixedCols() const { return m_fixedCols; }
    void SetFixedCols(int fixedCols);
    // How many leading columns stay in place now (0 or 1).
    int FrozenColumns() const { return m_frozen; }
    int CellToCol(int gridColumn) const { return gridColumn; }
    // Between the model's columns and the grid's data columns.
    int DataColumnOf(int modelColumn) const { return modelColumn + m_frozen; }
    int ModelColumnOf(int dataColumn) const { return dataColumn - m_frozen; }

    // The data column of the selected cell.
    int SelectedIndex() const;
    void SetSelectedIndex(int dataColumn);

    // Row 0 is the title row, every other row a data row.
    int RowHeights(int row) const;
    int DefaultRowHeight() const { return m_rowHeight; }

    void SetHeight();
    void SetDefaultRowHeight();
    void SetTitlesHeight();
    int CalculateTitleWidth(const QString &caption) const;
    void AutoSizeColumnWidth(bool keepPosition);
    void ChangeGridFont(const QFont &font);
    void SaveCursorPosition(bool lockRedraw);
    void RestoreCursorPosition(bool unlockRedraw);

    void MakeTabelHeader(int column, const QString &caption);
    // Kind 1 writes fixed-width text to name + ".txt", any other comma-separated text to
    // name + ".csv"; a name that ends in either already loses it first. False when the file
    // could not be written (the error box has said so).
    bool Grid2File(const QString &fileName, int kind, const QString &title);
    void Grid2StringGrid(QTableWidget *target);

    // A click in the first column: scroll fully left and select the row at the first
    // scrolling column.
    void ColumnZeroClicked(int row);
    // Wheel steps come here from the frozen column too.
    void Wheel(int angleDelta);

    // Paints one title cell; the frozen column's title and the header use it.
    void DrawCustomTitles(QPainter &painter, int column, const QRect &rect) const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SetFixedColumns();
    void dataSetEvent(DataSet::Event event);
    void applyLayout();
    void applyWidths();
    void syncCurrent();
    void sectionMoved(int logical, int oldVisual, int newVisual);
    void sectionResized(int logical, int oldSize, int newSize);
    QString exportText(int kind, const QString &title);

    QFont m_titleFont;
    QFont m_gridFont;
    DataSet *m_dataSet = nullptr;
    int m_listener = 0;
    std::vector<GridColumn> m_columns;
    DataSetModel *m_model;
    GridTitleHeader *m_titles;
    GridFixedColumn *m_fixedColumn;
    QWidget *m_corner = nullptr;
    int m_fixedCols = 1;
    int m_frozen = 0;
    int m_titleHeight = 0;
    int m_rowHeight = 0;
    int m_wheelRest = 0;
    bool m_syncing = false;
    bool m_applying = false;
};
