/*
 * Prints grids filled from a SQLite table through TDBGridReport and checks the result in two
 * places: the laid-out sheets the report keeps, where positions are compared to the pixel, and the
 * text of the PDF it writes. The fixture creates the table, opens the query and hands out a grid
 * that supplies both the columns and the rows. The tests find laid-out items by names that end in
 * a page number. With a print target that was given no PDF folder, the report goes to a modal
 * preview instead.
 */
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/ReportPage.h"
#include "platform/report/RowSource.h"
#include "presentations/components/GridReportSource.h"
#include "presentations/components/TDBGridReport.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QFontMetrics>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using report::LaidOutSheet;
using report::PlacedItem;

namespace {

// A grid on the rows of a real SQLite query: its columns, row heights, font and a cursor that
// printing walks and must leave where it was.
class QueryGrid : public GridReportSource, public report::RowSource
{
public:
    // Only a reference to the query is kept, so the query must stay open and outlive the grid.
    QueryGrid(db::Query &query, std::vector<Column> columns, int fixedCols)
        : m_query(query), m_columns(std::move(columns)), m_fixedCols(fixedCols)
    {
        m_font.setPointSize(9);
    }

    int columnCount() const override { return int(m_columns.size()); }
    Column column(int index) const override { return m_columns.at(index); }
    int rowHeight(int row) const override { return row == 0 ? 40 : 18; }
    QFont canvasFont() const override { return m_font; }
    int fixedCols() const override { return m_fixedCols; }
    // The grid is its own row source, so the cursor that printing moves is the same one that is
    // saved and restored below.
    report::RowSource *rows() override { return this; }
    // Positions are stacked, so saves may be nested and are undone in reverse order. Each restore
    // needs an earlier save, because taking the back of an empty vector is undefined.
    void saveCursorPosition(bool) override { m_saved.push_back(m_row); }
    void restoreCursorPosition(bool) override
    {
        m_row = m_saved.back();
        m_saved.pop_back();
    }

    void first() override
    {
        m_row = 0;
        // Counts how often the rows are started from the top, which lets a test see that each
        // slice of columns read them.
        ++m_walks;
    }
    void next() override { ++m_row; }
    // With no records this is true right after first(), so a walk over an empty table ends at
    // once.
    bool eof() const override { return m_row >= m_query.recordCount(); }
    QString displayText(const QString &field) const override
    {
        return m_query.valueAt(m_row, m_query.fieldIndex(field)).toString();
    }

    // Public, so that a test can put the cursor somewhere before printing and look at it
    // afterwards.
    int m_row = 0;
    int m_walks = 0;
    std::vector<int> m_saved;

private:
    db::Query &m_query;
    std::vector<Column> m_columns;
    int m_fixedCols;
    QFont m_font;
};

// A table of rows by columns "K0".."Kn" holding "r<row>k<column>".
class GridReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dataFolder.isValid() && m_pdfFolder.isValid());
        m_database.setFolder(m_dataFolder.path());
        ASSERT_TRUE(m_database.connect().ok());
        m_target.printToPdf(m_pdfFolder.path());
    }

    // Makes one column for each width and opens the query the returned grid reads from. A second
    // call replaces that query, so a grid from an earlier call must not be used after it.
    std::unique_ptr<QueryGrid> grid(const std::vector<int> &widths, int rows, int fixedCols)
    {
        QStringList columns;
        for (std::size_t c = 0; c < widths.size(); ++c)
            columns << QStringLiteral("K%1 text").arg(c);
        // The checks are EXPECT and not ASSERT because ASSERT can only be used in a function that
        // returns nothing.
        EXPECT_TRUE(m_database.execute("drop table if exists Rooster").ok());
        EXPECT_TRUE(m_database.execute("create table Rooster (" + columns.join(", ") + ")").ok());
        QStringList statements;
        for (int r = 0; r < rows; ++r) {
            QStringList values;
            for (std::size_t c = 0; c < widths.size(); ++c)
                values << QStringLiteral("'r%1k%2'").arg(r).arg(c);
            statements << "insert into Rooster values (" + values.join(", ") + ")";
        }
        EXPECT_TRUE(m_database.executeTogether(statements).ok());
        m_query = std::make_unique<db::Query>(m_database);
        // SQL promises no order by itself; sorting on rowid keeps record r the one whose cells
        // start with "r" and its number.
        m_query->setSql("select * from Rooster order by rowid");
        EXPECT_TRUE(m_query->open().ok());
        std::vector<GridReportSource::Column> gridColumns;
        for (std::size_t c = 0; c < widths.size(); ++c)
            gridColumns.push_back(
                {QStringLiteral("Kolom %1").arg(c), QStringLiteral("K%1").arg(c), widths[c]});
        return std::make_unique<QueryGrid>(*m_query, gridColumns, fixedCols);
    }

    // The columns of a sheet by their data fields' lefts: column -> left.
    static std::map<int, const PlacedItem *> columnsOf(const LaidOutSheet &sheet, int page)
    {
        // Column and page number stand in the name without a separator, so the page must be known
        // to split them: on page 2, "qrText122" has the digits "122", and without the ending "2"
        // that is column 12.
        static const QRegularExpression name(QStringLiteral("^qrText(\\d+)$"));
        std::map<int, const PlacedItem *> columns;
        const QString suffix = QString::number(page);
        for (const PlacedItem &item : sheet.items) {
            const auto match = name.match(item.name);
            if (match.hasMatch() && item.name.endsWith(suffix)) {
                const QString digits = match.captured(1);
                const int column = digits.left(digits.size() - suffix.size()).toInt();
                // The same name comes back for every printed row; the first one is kept, as only
                // its left and width are looked at. The pointers go into the sheet's items and are
                // good as long as the layout is.
                if (!columns.count(column))
                    columns[column] = &item;
            }
        }
        return columns;
    }

    // Members are destroyed in reverse order, so the query goes before its database and both go
    // before the folders are removed.
    QTemporaryDir m_dataFolder;
    QTemporaryDir m_pdfFolder;
    db::Database m_database{"Rooster"};
    std::unique_ptr<db::Query> m_query;
    PrintTarget m_target;
};

// Asks the report page for its width on default paper turned to landscape, so the expected
// positions follow the paper instead of repeating a number.
int pageWidth()
{
    QPageLayout landscape = report::ReportPage::defaultPaper();
    landscape.setOrientation(QPageLayout::Landscape);
    return report::ReportPage(landscape).pageWidth();
}

TEST_F(GridReportTest, ColumnsThatAllFitGiveOnePageOfOne)
{
    auto rooster = grid({80, 120, 60}, 4, 0);
    TDBGridReport report(m_target);
    report.PrintGrid(*rooster, QStringLiteral("Waarnemingen: De Bilt"));

    const testsupport::PdfFile pdf(m_target.lastPdf());
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.title(), "Waarnemingen: De Bilt");
    EXPECT_TRUE(pdf.pageSize().startsWith("842 x 595")) << pdf.pageSize().toStdString();
    const QString text = pdf.pageText(1);
    // The pattern allows any white space between the parts, because the footer is four separate
    // items and text taken from a PDF need not keep their spacing.
    EXPECT_TRUE(text.contains(QRegularExpression("Pagina\\s*:\\s*1\\s+van\\s+1")))
        << text.toStdString();
    for (const char *shown : {"Waarnemingen: De Bilt", "Kolom 0", "Kolom 2", "r0k0", "r3k2"})
        EXPECT_TRUE(text.contains(shown)) << shown;
}

TEST_F(GridReportTest, TheFooterIsOneCentredGroupOfFourItems)
{
    auto rooster = grid({80}, 1, 0);
    TDBGridReport report(m_target);
    report.PrintGrid(*rooster, QStringLiteral("Titel"));

    const LaidOutSheet &sheet = report.QRCompositeReport().layout().sheets.at(0);
    const PlacedItem *items[4];
    for (int i = 0; i < 4; ++i) {
        // The label's own number comes first and the page number last, so "QrFooterLabel31" is the
        // third label of page 1.
        items[i] = sheet.find(QStringLiteral("QrFooterLabel%1").arg(i + 1) + "1");
        ASSERT_TRUE(items[i]) << i;
    }
    EXPECT_EQ(items[0]->text, "Pagina : ");
    EXPECT_EQ(items[1]->text, "1");
    EXPECT_EQ(items[2]->text, " van ");
    EXPECT_EQ(items[3]->text, "1");
    // The items follow each other without gaps, the page number taken as wide as the total, and
    // the group stands in the middle of the band.
    const QFontMetrics metrics(items[0]->font);
    const int w1 = metrics.horizontalAdvance("Pagina : ");
    const int w3 = metrics.horizontalAdvance(" van ");
    const int wt = metrics.horizontalAdvance("1");
    EXPECT_EQ(items[1]->rect.left(), items[0]->rect.left() + w1);
    EXPECT_EQ(items[2]->rect.left(), items[1]->rect.left() + wt);
    EXPECT_EQ(items[3]->rect.left(), items[2]->rect.left() + w3);
    // The middle of the group is halfway between the left of the first item and the right edge of
    // the last, which is its left plus wt. One pixel of play covers rounding to whole pixels.
    EXPECT_NEAR((items[0]->rect.left() + items[3]->rect.left() + wt) / 2.0, pageWidth() / 2.0, 1.0);
    EXPECT_EQ(items[0]->rect.top(), items[3]->rect.top());
    const PlacedItem *heading = sheet.find("QrPageHeaderLabel1");
    ASSERT_TRUE(heading);
    // The heading has to span the whole width for its centred text to stand in the middle of the
    // page. Its height is compared with itself, so only place and width count.
    EXPECT_EQ(heading->rect, QRect(0, 0, pageWidth(), heading->rect.height()));
    EXPECT_EQ(heading->alignment, Qt::AlignHCenter);
}

struct SliceRow
{
    const char *name;
    int columns;
    int width;
    int fixedCols;
    // A column of this index (when not -1) is wider than the page.
    int wide;
};

// The fixture is a plain test class, so the parameter is added through the separate interface
// class.
class GridSlices : public GridReportTest, public testing::WithParamInterface<SliceRow>
{
};

// Every column is printed once (the fixed one on every sheet), each slice as far as the next
// column still fits, columns one "W" apart, and every footer counts the sheets.
TEST_P(GridSlices, EveryColumnIsPrintedOnceInSlicesThatFillTheWidth)
{
    const SliceRow &row = GetParam();
    std::vector<int> widths(row.columns, row.width);
    // Wider than any sheet can hold, so this column has to be cut off at the page edge.
    if (row.wide >= 0)
        widths[row.wide] = pageWidth() + 300;
    auto rooster = grid(widths, 3, row.fixedCols);
    // The last of the three records: a cursor left at the start, 0, or past the end, 3, would both
    // be noticed.
    rooster->m_row = 2;
    TDBGridReport report(m_target);
    report.PrintGrid(*rooster, QStringLiteral("Plakken"));

    const auto &sheets = report.QRCompositeReport().layout().sheets;
    const int count = int(sheets.size());
    ASSERT_GT(count, 1);
    const int gap = QFontMetrics(rooster->canvasFont()).horizontalAdvance(QLatin1Char('W'));
    std::vector<int> printed(row.columns, 0);
    for (int s = 0; s < count; ++s) {
        // Sheets are indexed from 0, but the page numbers in the item names start at 1.
        const auto columns = columnsOf(sheets[s], s + 1);
        ASSERT_FALSE(columns.empty()) << s;
        if (row.fixedCols == 1) {
            EXPECT_EQ(columns.begin()->first, 0) << s;
        }
        EXPECT_EQ(columns.begin()->second->rect.left(), 0) << s;
        int expectedLeft = 0;
        int lastColumn = -1;
        for (const auto &[column, item] : columns) {
            ++printed[column];
            EXPECT_EQ(item->rect.left(), expectedLeft) << "sheet " << s << " column " << column;
            // QRect's right() is left plus width minus 1, so 1 is added to get the real edge.
            EXPECT_LE(item->rect.right() + 1, pageWidth());
            // A column that is too wide gets what is left of the page: all of it when it comes
            // first, or the page width less the fixed column and one gap when it follows that one.
            const int width = column == row.wide ? pageWidth() - expectedLeft : row.width;
            EXPECT_EQ(item->rect.width(), width) << column;
            // With a gap g, columns of 150 start at 0, 150 + g, 300 + 2g and so on.
            expectedLeft += width + gap;
            lastColumn = column;
            EXPECT_TRUE(sheets[s].find(QStringLiteral("qrheader%1%2").arg(column).arg(s + 1)));
        }
        // Three kinds of sheet may end early or be full for another reason: the one before the
        // wide column, the one that ends with it, and the last, which simply ran out of columns.
        if (lastColumn + 1 == row.wide || lastColumn == row.wide || s + 1 == count)
            continue;
        // The slice ended because the next column did not fit.
        EXPECT_GT(expectedLeft + row.width + 4, pageWidth()) << s;
    }
    for (int c = 0; c < row.columns; ++c) {
        // The fixed column 0 is printed on all sheets, so its count equals the number of sheets;
        // the others must come to exactly 1.
        EXPECT_EQ(printed[c], c == 0 && row.fixedCols == 1 ? count : 1) << "column " << c;
    }

    const testsupport::PdfFile pdf(m_target.lastPdf());
    ASSERT_EQ(pdf.pageCount(), count);
    for (int s = 1; s <= count; ++s) {
        const QString text = pdf.pageText(s);
        EXPECT_TRUE(text.contains(
            QRegularExpression(QStringLiteral("Pagina\\s*:\\s*%1\\s+van\\s+%2").arg(s).arg(count))))
            << text.toStdString();
    }
    // Printing walked the rows and left the cursor where it was.
    EXPECT_GE(rooster->m_walks, count);
    EXPECT_EQ(rooster->m_row, 2);
    // An empty stack means that each saved position was restored.
    EXPECT_TRUE(rooster->m_saved.empty());
}

// Thirty columns of 150 take 4500 pixels before any gaps. In the shorter grids, column 5 has
// normal columns on both sides, so slicing has to stop before it and start again after it.
const SliceRow sliceRows[] = {
    {"fixed_first_column", 30, 150, 1, -1},
    {"no_fixed_column", 30, 150, 0, -1},
    {"a_column_wider_than_the_page", 12, 150, 0, 5},
    {"a_wide_column_after_a_fixed_one", 12, 150, 1, 5},
};

INSTANTIATE_TEST_SUITE_P(Rows, GridSlices, testing::ValuesIn(sliceRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridReportTest, RowsRunOnToFurtherSheetsWithTheHeaderRepeated)
{
    // Three narrow columns fit next to each other, so further sheets can only come from the 90
    // rows.
    auto rooster = grid({80, 80, 80}, 90, 1);
    TDBGridReport report(m_target);
    report.PrintGrid(*rooster, QStringLiteral("Lange lijst"));

    const auto &sheets = report.QRCompositeReport().layout().sheets;
    ASSERT_GE(sheets.size(), 2u);
    int rows = 0;
    for (const LaidOutSheet &sheet : sheets) {
        EXPECT_TRUE(sheet.find("QrPageHeaderLabel1"));
        // Column 2 with number 1, also on the later sheets: the number belongs to the slice of
        // columns, and sheets that only continue the rows keep it.
        EXPECT_TRUE(sheet.find("qrheader21"));
        // The comparison adds 1 or 0, so the sum over all sheets is the number of rows printed for
        // column 2.
        for (const PlacedItem &item : sheet.items)
            rows += item.name == "qrText21";
    }
    EXPECT_EQ(rows, 90);
    const testsupport::PdfFile pdf(m_target.lastPdf());
    ASSERT_EQ(pdf.pageCount(), int(sheets.size()));
    const QString last = pdf.pageText(pdf.pageCount());
    EXPECT_TRUE(last.contains("Lange lijst"));
    EXPECT_TRUE(last.contains("Kolom 1"));
    EXPECT_TRUE(last.contains("r89k2"));
    EXPECT_FALSE(pdf.pageText(1).contains("r89k2"));
}

TEST_F(GridReportTest, OnThePrintersTheReportIsShownInTheModalPreview)
{
    auto rooster = grid({90, 160, 70, 70}, 12, 1);
    // No PDF folder is set on this target, which is what leads to the preview.
    PrintTarget printers;
    bool shown = false;
    // Set up before printing, because PrintGrid does not return until the dialog is closed, here
    // by reject().
    testsupport::whenModal<QPrintPreviewDialog>(
        [&shown](QPrintPreviewDialog *dialog) {
            shown = true;
            dialog->resize(1000, 760);
            testsupport::keepScreenshot(dialog, "grid-report-preview");
            dialog->reject();
        },
        10000);
    TDBGridReport report(printers);
    report.PrintGrid(*rooster, QStringLiteral("Middellange termijn: (De Bilt)"));

    EXPECT_TRUE(shown);
    EXPECT_EQ(report.QRCompositeReport().layout().sheets.size(), 1u);
    // The folder belongs to the fixture's own target, so this shows that the preview wrote no PDF
    // there.
    EXPECT_TRUE(QDir(m_pdfFolder.path()).isEmpty());
}

} // namespace
