/*
 * Lays out one slice of a grid's columns as a report page. The constructor measures the grid's
 * font and makes the bands, CreateHeaderFooter fills them and records in m_nextColumn where the
 * following slice has to start, and SetTotalPages places the footer once the number of pages is
 * known. SetFirstColumn has an effect only before CreateHeaderFooter, and SetTotalPages only after
 * it.
 */
#include "presentations/components/TQuickRepPageGen.h"

#include "platform/report/CentredRun.h"
#include "presentations/components/GridReportSource.h"

#include <QFontMetrics>

using report::BandType;
using report::ReportItem;

TQuickRepPageGen::TQuickRepPageGen(int pageNumber, const QPageLayout &paper, GridReportSource *grid)
    : m_grid(grid), m_report(paper), m_pageNumber(pageNumber)
{
    // Without a grid the gap and row space keep their defaults from the class, and the column
    // range stays empty because m_lastColumn becomes -1.
    if (grid) {
        const QFontMetrics metrics(grid->canvasFont());
        m_columnGap = metrics.horizontalAdvance(QLatin1Char('W'));
        m_rowSpace = 3 * metrics.height();
        m_dataSet = grid->rows();
        m_report.setFont(grid->canvasFont());
    }
    // Every slice begins on a sheet of its own.
    m_titleBand = m_report.createBand(BandType::Title, 0);
    m_titleBand->setStartsNewSheet(true);
    const int titleRow = grid ? grid->rowHeight(0) : 0;
    const int dataRow = grid ? grid->rowHeight(1) : 0;
    m_pageHeaderBand = m_report.createBand(BandType::PageHeader, titleRow + m_rowSpace + 4);
    m_detailBand = m_report.createBand(BandType::Detail, dataRow + 4);
    m_pageFooterBand =
        m_report.createBand(BandType::PageFooter, QFontMetrics(m_report.font()).height() + 4);
    m_lastColumn = grid ? grid->columnCount() - 1 : -1;
    // A fixed first column is placed separately on each slice, so the running columns start at 1
    // and do not print it twice.
    m_firstColumn = grid && grid->fixedCols() == 1 ? 1 : 0;
    m_nextColumn = m_lastColumn;
}

void TQuickRepPageGen::CreateHeaderFooter(const QString &title)
{
    const QString page = QString::number(m_pageNumber);
    m_report.setRowSource(m_dataSet);
    m_report.setTitle(title);

    ReportItem heading;
    heading.name = QStringLiteral("QrPageHeaderLabel") + page;
    heading.width = m_report.pageWidth();
    heading.autoSize = false;
    heading.alignment = Qt::AlignHCenter;
    heading.caption = title;
    m_pageHeaderBand->addItem(heading);

    const QString captions[] = {QStringLiteral("Pagina : "), QString(), QStringLiteral(" van "),
                                QString()};
    for (int i = 0; i < 4; ++i) {
        ReportItem item;
        item.kind = i == 1 ? ReportItem::Kind::PageNumber : ReportItem::Kind::Label;
        item.name = QStringLiteral("QrFooterLabel%1").arg(i + 1) + page;
        item.caption = captions[i];
        m_footer[i] = m_pageFooterBand->addItem(item);
    }

    if (!m_grid)
        return;
    int x = 0;
    if (m_grid->fixedCols() == 1)
        AddColumn(0, x);
    // A column that does not fit even as the first of its slice is taken alone, cut at the
    // printable width, so that every column is printed and the slices come to an end.
    m_nextColumn = m_lastColumn + 1;
    // Columns are added until one does not fit. That one becomes m_nextColumn, or m_lastColumn + 1
    // stays when the slice reached the end.
    for (int c = m_firstColumn; c <= m_lastColumn; ++c) {
        if (ColumnFits(x, m_grid->column(c).width)) {
            AddColumn(c, x);
        } else if (c == m_firstColumn) {
            // The lower bound of 0 keeps the width from turning negative when the fixed column and
            // its gap have already used up the page.
            AddColumns(c, x, std::max(0, m_report.pageWidth() - x));
            m_nextColumn = c + 1;
            break;
        } else {
            m_nextColumn = c;
            break;
        }
    }
}

void TQuickRepPageGen::AddColumn(int c, int &x)
{
    // The width is cut at the page's right edge, and x moves on by the width actually used plus
    // the gap.
    const int width = std::min(m_grid->column(c).width, m_report.pageWidth() - x);
    x += AddColumns(c, x, width) + m_columnGap;
}

bool TQuickRepPageGen::ColumnFits(int x, int width) const
{
    // With a page width of 200 and x at 100, a column of 96 just fits, as 100 + 96 + 4 = 200; one
    // of 97 does not.
    return x + width + 4 <= m_report.pageWidth();
}

int TQuickRepPageGen::AddColumns(int c, int x, int width)
{
    const GridReportSource::Column column = m_grid->column(c);
    const QString suffix = QString::number(c) + QString::number(m_pageNumber);

    ReportItem title;
    title.name = QStringLiteral("qrheader") + suffix;
    title.left = x;
    title.top = m_rowSpace;
    title.width = width;
    title.autoSize = false;
    title.stretch = true;
    title.wordWrap = true;
    title.caption = column.caption;
    m_pageHeaderBand->addItem(title);

    ReportItem field;
    field.kind = ReportItem::Kind::DataField;
    field.name = QStringLiteral("qrText") + suffix;
    field.left = x;
    field.width = width;
    field.autoSize = false;
    field.field = column.fieldName;
    m_detailBand->addItem(field);
    return width;
}

void TQuickRepPageGen::SetTotalPages(int total)
{
    // The footer pointers are null until CreateHeaderFooter has run, and then there is nothing to
    // place.
    for (const ReportItem *item : m_footer)
        if (!item)
            return;
    m_footer[3]->caption = QString::number(total);
    const QFontMetrics metrics(m_report.font());
    const int w1 = metrics.horizontalAdvance(m_footer[0]->caption);
    const int w3 = metrics.horizontalAdvance(m_footer[2]->caption);
    const int wt = metrics.horizontalAdvance(m_footer[3]->caption);
    // The page number's slot gets the width of the total, because its own text is not known here.
    const std::vector<int> lefts = report::centredRun(m_report.pageWidth(), {w1, wt, w3, wt});
    for (int i = 0; i < 4; ++i)
        m_footer[i]->left = lefts[i];
}
