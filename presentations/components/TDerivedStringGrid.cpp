/*
 * Keeps text and colours apart: text lives in the table's items, colours in two arrays indexed
 * column first, then row. The delegate brings them together at paint time, asking the grid for a
 * cell's colours and laying out its text afresh on each paint. Nothing about the layout is stored,
 * so a new font or cell size takes effect at the next paint.
 */
#include "presentations/components/TDerivedStringGrid.h"

#include "platform/colour/ColorRef.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws every cell alike, fixed, selected and focused ones included.
class CellDrawer : public QStyledItemDelegate
{
public:
    explicit CellDrawer(TDerivedStringGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const int column = index.column();
        const int row = index.row();
        // The painter is shared between cells; without save and restore this clip, font and pen
        // would carry over to the next one.
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect,
                          colorref::toQColor(std::uint32_t(m_grid->BackgroundOf(column, row))));
        painter->setFont(m_grid->font());
        painter->setPen(colorref::toQColor(std::uint32_t(m_grid->TextColourOf(column, row))));
        const QFontMetrics metrics(m_grid->font());
        for (const auto &line : TDerivedStringGrid::LayoutCellText(
                 index.data(Qt::DisplayRole).toString(), metrics, option.rect))
            painter->drawText(QPoint(line.x, line.y + metrics.ascent()), line.text);
        painter->restore();
    }

private:
    TDerivedStringGrid *m_grid;
};

} // namespace

TDerivedStringGrid::TDerivedStringGrid(QWidget *owner) : QTableWidget(5, 5, owner)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(64);
    verticalHeader()->setDefaultSectionSize(24);
    // Qt's headers otherwise impose a minimum section size from the style, which would stop very
    // small rows and columns.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate; the grid passed as parent deletes it.
    setItemDelegate(new CellDrawer(this));
    ClearCells();
}

void TDerivedStringGrid::ClearCells()
{
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            CellColor[size_t(c)][size_t(r)] = 0xFFFFFF;
            CellFontColor[size_t(c)][size_t(r)] = 0x000000;
            // Qt takes row before column, the reverse of the arrays. Cells never written have no
            // item and are skipped.
            if (QTableWidgetItem *cell = item(r, c))
                cell->setText(QString());
        }
    }
    viewport()->update();
}

QString TDerivedStringGrid::Cells(int column, int row) const
{
    const QTableWidgetItem *cell = item(row, column);
    return cell ? cell->text() : QString();
}

void TDerivedStringGrid::SetCells(int column, int row, const QString &text)
{
    if (QTableWidgetItem *cell = item(row, column))
        cell->setText(text);
    else
        setItem(row, column, new QTableWidgetItem(text));
}

std::int32_t TDerivedStringGrid::BackgroundOf(int column, int row) const
{
    // The table may be larger than the colour arrays; cells beyond them get white here and black
    // text below.
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return 0xFFFFFF;
    return CellColor[size_t(column)][size_t(row)];
}

std::int32_t TDerivedStringGrid::TextColourOf(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return 0x000000;
    return CellFontColor[size_t(column)][size_t(row)];
}

std::vector<TDerivedStringGrid::Line>
TDerivedStringGrid::LayoutCellText(const QString &text, const QFontMetrics &metrics,
                                   const QRect &cell)
{
    const int w = cell.width();
    const int h = cell.height();
    const auto centred = [&](const QString &line) {
        // Text wider than the cell starts left of it: 80 in a width of 64 gives left - 8, so both
        // ends are clipped alike.
        return cell.left() + (w - metrics.horizontalAdvance(line)) / 2;
    };
    const int height = metrics.height();
    // One line is centred vertically too: height 15 in a cell of 24 starts at top + 4.
    if (metrics.horizontalAdvance(text) <= w || !text.contains(QLatin1Char(' ')))
        return {Line{text, centred(text), cell.top() + (h - height) / 2}};
    // Every word gets a line of its own until the rest fits; a word wider than the cell is
    // drawn clipped instead of being left out.
    std::vector<Line> lines;
    // Wrapped lines start near the top instead: with height 15 their tops are at 3, 18, 33 below
    // the cell's top.
    int y = cell.top() + height / 5;
    QString rest = text;
    qsizetype blank = rest.indexOf(QLatin1Char(' '));
    while (blank >= 0) {
        const QString line = rest.left(blank);
        rest = rest.mid(blank + 1);
        lines.push_back(Line{line, centred(line), y});
        y += height;
        // With "North wind 5", "North" gets its own line, and if "wind 5" is narrower than the
        // cell it stays whole as the last one.
        if (metrics.horizontalAdvance(rest) < w)
            break;
        blank = rest.indexOf(QLatin1Char(' '));
    }
    lines.push_back(Line{rest, centred(rest), y});
    return lines;
}
