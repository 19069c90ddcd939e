#pragma once

#include <QTableWidget>

#include <array>
#include <cstdint>
#include <vector>

class QFontMetrics;

// A string grid with a background and a text colour for every cell of a 26 x 8 area, which
// draws its cells itself: centred, and broken at blanks when a text is too wide.
class TDerivedStringGrid : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 26;
    static constexpr int kRows = 8;

    explicit TDerivedStringGrid(QWidget *owner);

    // [column][row], stored colour values.
    std::array<std::array<std::int32_t, kRows>, kColumns> CellColor{};
    std::array<std::array<std::int32_t, kRows>, kColumns> CellFontColor{};

    // White cells, black text, no text in the whole 26 x 8 area.
    void ClearCells();
    QString Cells(int column, int row) const;
    void SetCells(int column, int row, const QString &text);
    // Background and text colour of a cell; white and black outside the area.
    std::int32_t BackgroundOf(int column, int row) const;
    std::int32_t TextColourOf(int column, int row) const;

    struct Line
    {
        QString text;
        int x = 0;
        int y = 0; // top of the line
    };
    // Where the lines of a cell's text go.
    static std::vector<Line> LayoutCellText(const QString &text, const QFontMetrics &metrics,
                                            const QRect &cell);
};
