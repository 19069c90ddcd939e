/*
 * Prints a TDDBGrid that is really on screen, fed by a DataSet on a SQLite query, and checks the
 * text of the PDF page by page. A test first opens table, query, data set and grid through the
 * fixture, may then put the cursor on a chosen record and column, and prints. After printing, the
 * cursor must be back on that record and column and the grid must be painting again. The last test
 * has no PDF target and closes the modal preview instead.
 */
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/ReportPage.h"
#include "presentations/components/DataSet.h"
#include "presentations/components/TDBGridReport.h"
#include "presentations/components/TDDBGrid.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/PdfFile.h"
#include "tests/support/Screenshots.h"

#include <QDir>
#include <QPrintPreviewDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using db::FieldType;

namespace {

int landscapeWidth()
{
    QPageLayout landscape = report::ReportPage::defaultPaper();
    landscape.setOrientation(QPageLayout::Landscape);
    return report::ReportPage(landscape).pageWidth();
}

// Builds the pattern for "Pagina : page van count", with free white space around the numbers, as
// text taken from a PDF need not keep the exact spacing.
QRegularExpression footer(int page, int count)
{
    return QRegularExpression(
        QStringLiteral("Pagina\\s*:\\s*%1\\s+van\\s+%2").arg(page).arg(count));
}

// A data grid on a real SQLite query: Rooster(Temp real, K1 .. Kn text), the grid's column 0
// showing Temp as "#0.00", column c the text "r<row>k<c>" under the title "Kolom c".
class TDDBGridReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dataFolder.isValid() && m_pdfFolder.isValid());
        m_database.setFolder(m_dataFolder.path());
        ASSERT_TRUE(m_database.connect().ok());
        m_target.printToPdf(m_pdfFolder.path());
    }

    // Needs at least one width, because the first one goes to the Temp column. It can run once per
    // test: the table is created without dropping an earlier one, and each test has a fresh
    // folder.
    void open(const std::vector<int> &widths, int rows, int fixedCols)
    {
        QStringList columns{QStringLiteral("Temp real")};
        for (std::size_t c = 1; c < widths.size(); ++c)
            columns << QStringLiteral("K%1 text").arg(c);
        ASSERT_TRUE(m_database.execute("create table Rooster (" + columns.join(", ") + ")").ok());
        QStringList statements;
        for (int r = 0; r < rows; ++r) {
            // Record r stores r + 0.5, so record 2 holds 2.5. One decimal stored against the two
            // of the display format lets a test tell the shown text from the stored value.
            QStringList values{QString::number(r + 0.5)};
            for (std::size_t c = 1; c < widths.size(); ++c)
                values << QStringLiteral("'r%1k%2'").arg(r).arg(c);
            statements << "insert into Rooster values (" + values.join(", ") + ")";
        }
        ASSERT_TRUE(m_database.executeTogether(statements).ok());
        m_query = std::make_unique<db::Query>(m_database);
        // Sorting on rowid keeps the records in the order of insertion, so record r holds the
        // texts that start with "r" and its number.
        m_query->setSql("select * from Rooster order by rowid");
        m_dataSet = std::make_unique<DataSet>(*m_query);
        m_dataSet->AddField("Temp", FieldType::Float, 0, "#0.00");
        for (std::size_t c = 1; c < widths.size(); ++c)
            m_dataSet->AddField(QStringLiteral("K%1").arg(c), FieldType::String, 20);
        ASSERT_TRUE(m_dataSet->Open().ok());

        m_grid = std::make_unique<TDDBGrid>(nullptr);
        // The grid gets a plain pointer and the fixture keeps the data set, which therefore has to
        // outlive the grid.
        m_grid->SetDataSet(m_dataSet.get());
        m_grid->AddColumn(QStringLiteral("Kolom 0"), "Temp", widths[0]);
        for (std::size_t c = 1; c < widths.size(); ++c)
            m_grid->AddColumn(QStringLiteral("Kolom %1").arg(c), QStringLiteral("K%1").arg(c),
                              widths[c]);
        m_grid->SetFixedCols(fixedCols);
        m_grid->SetHeight();
        m_grid->resize(600, 300);
        m_grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_grid.get()));
    }

    // Puts the grid on a record and a column away from the start, to see them kept.
    void placeCursor(int record, int column)
    {
        m_dataSet->MoveTo(record);
        m_grid->SetSelectedIndex(column);
        // Checked before printing, because a cursor that had never moved would make the later
        // comparison worthless.
        ASSERT_EQ(m_dataSet->RecNo(), record);
        ASSERT_EQ(m_grid->SelectedIndex(), column);
    }

    void expectCursor(int record, int column)
    {
        // The record is compared in the data set and in the view, since one could be put back
        // without the other. Both count from 0, as Qt's rows do.
        EXPECT_EQ(m_dataSet->RecNo(), record);
        EXPECT_EQ(m_grid->currentIndex().row(), record);
        EXPECT_EQ(m_grid->SelectedIndex(), column);
        // A grid left with its updates switched off would no longer repaint on screen.
        EXPECT_TRUE(m_grid->updatesEnabled());
    }

    QTemporaryDir m_dataFolder;
    QTemporaryDir m_pdfFolder;
    // Database, query, data set and grid each build on the one before; as members are destroyed in
    // reverse order, the grid goes first and the folders last.
    db::Database m_database{"Rooster"};
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<DataSet> m_dataSet;
    std::unique_ptr<TDDBGrid> m_grid;
    PrintTarget m_target;
};

TEST_F(TDDBGridReportTest, ColumnsThatFitPrintOneLandscapePageOfTheGridsTexts)
{
    open({90, 120, 80, 80}, 4, 1);
    // Column 3 exists in the table and in the grid, so its absence from the PDF can only come from
    // hiding it.
    m_grid->SetColumnVisible(3, false);
    placeCursor(2, 2);

    TDBGridReport report(m_target);
    report.PrintGrid(*m_grid, QStringLiteral("Waarnemingen: De Bilt"));

    const testsupport::PdfFile pdf(m_target.lastPdf());
    ASSERT_EQ(pdf.pageCount(), 1);
    EXPECT_EQ(pdf.title(), "Waarnemingen: De Bilt");
    EXPECT_TRUE(pdf.pageSize().startsWith("842 x 595")) << pdf.pageSize().toStdString();
    const QString text = pdf.text();
    EXPECT_TRUE(text.contains(footer(1, 1))) << text.toStdString();
    for (const char *shown : {"Waarnemingen: De Bilt", "Kolom 0", "Kolom 2", "r0k1", "r3k2"})
        EXPECT_TRUE(text.contains(shown)) << shown;
    // A hidden column is not printed.
    EXPECT_FALSE(text.contains("Kolom 3"));
    EXPECT_FALSE(text.contains("r0k3"));
    // Values print as the grid shows them, not as stored.
    for (int record = 0; record < 4; ++record) {
        const QString shown = m_grid->CellText(0, record);
        // Makes sure that the shown text differs from the stored number; if they were equal,
        // finding it in the PDF would prove nothing about the format.
        EXPECT_NE(shown, QString::number(record + 0.5));
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
    }
    expectCursor(2, 2);
}

struct GridSliceRow
{
    const char *name;
    int columns;
    int fixedCols;
    // A column of this index (when not -1) is wider than the page.
    int wide;
};

// Adds the row parameter to a fixture that is itself a plain test class.
class TDDBGridSlices : public TDDBGridReportTest, public testing::WithParamInterface<GridSliceRow>
{
};

// Every column is printed (the fixed one at the start of every sheet), the building ends, every
// footer counts the sheets, and the grid stands where it stood.
TEST_P(TDDBGridSlices, EveryColumnIsPrintedAndTheCursorIsKept)
{
    const GridSliceRow &row = GetParam();
    std::vector<int> widths(row.columns, 150);
    if (row.wide >= 0)
        widths[row.wide] = landscapeWidth() + 300;
    open(widths, 3, row.fixedCols);
    // Record 1 of 3 and column 7 of at least 12 lie away from both ends, so a cursor left at the
    // first or last position is noticed.
    placeCursor(1, 7);

    TDBGridReport report(m_target);
    report.PrintGrid(*m_grid, QStringLiteral("Plakken"));

    const int count = int(report.QRCompositeReport().layout().sheets.size());
    // With a single sheet, nothing about the slices would be tested.
    ASSERT_GT(count, 1);
    const testsupport::PdfFile pdf(m_target.lastPdf());
    ASSERT_EQ(pdf.pageCount(), count);
    std::vector<int> printed(row.columns, 0);
    // Takes the whole number after the word, so "Kolom 12" counts for column 12 and not for column
    // 1.
    static const QRegularExpression title(QStringLiteral("Kolom (\\d+)"));
    for (int page = 1; page <= count; ++page) {
        const QString text = pdf.pageText(page);
        EXPECT_TRUE(text.contains(footer(page, count))) << text.toStdString();
        std::vector<int> titles;
        // Collects the titles in the order of the page's text, which the checks on the first and
        // last title rely on.
        for (auto it = title.globalMatch(text); it.hasNext();)
            titles.push_back(it.next().captured(1).toInt());
        ASSERT_FALSE(titles.empty()) << page;
        if (row.fixedCols == 1) {
            EXPECT_EQ(titles.front(), 0) << page;
        }
        for (int column : titles)
            ++printed[std::size_t(column)];
        // A page that ends with the wide column holds one title without fixed columns and two with
        // one. If column 0 itself were the wide one, it would stand alone.
        if (row.wide >= 0 && titles.back() == row.wide) {
            // The wide column stands alone after any fixed one.
            EXPECT_EQ(int(titles.size()), row.wide == 0 ? 1 : 1 + row.fixedCols) << page;
        }
    }
    for (int c = 0; c < row.columns; ++c) {
        // The fixed column comes back on each page, so over 4 pages it would be counted 4 times;
        // the other columns must be counted once.
        EXPECT_EQ(printed[std::size_t(c)], c == 0 && row.fixedCols == 1 ? count : 1)
            << "column " << c;
    }
    expectCursor(1, 7);
}

// The normal columns are 150 wide. Column 5 as the wide one leaves columns to print both before
// and after it.
const GridSliceRow gridSliceRows[] = {
    {"fixed_first_column", 30, 1, -1},
    {"no_fixed_column", 30, 0, -1},
    {"a_column_wider_than_the_page", 12, 0, 5},
    {"a_wide_column_after_a_fixed_one", 12, 1, 5},
};

INSTANTIATE_TEST_SUITE_P(Rows, TDDBGridSlices, testing::ValuesIn(gridSliceRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TDDBGridReportTest, RowsRunOnToFurtherSheetsWithTheHeaderRepeated)
{
    open({80, 80, 80}, 90, 1);
    // Record 60 is far down the 90, so putting it back takes more than returning to the top.
    placeCursor(60, 1);

    TDBGridReport report(m_target);
    report.PrintGrid(*m_grid, QStringLiteral("Lange lijst"));

    const testsupport::PdfFile pdf(m_target.lastPdf());
    ASSERT_GE(pdf.pageCount(), 2);
    const QString last = pdf.pageText(pdf.pageCount());
    for (const char *shown : {"Lange lijst", "Kolom 1", "Kolom 2", "r89k2"})
        EXPECT_TRUE(last.contains(shown)) << shown;
    EXPECT_TRUE(pdf.pageText(1).contains("r0k2"));
    EXPECT_FALSE(pdf.pageText(1).contains("r89k2"));
    // Searches the whole document, so a row lost or printed twice where one page ends and the next
    // begins gives a count other than 1.
    const QString all = pdf.text();
    for (int r = 0; r < 90; ++r)
        EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("\\br%1k2\\b").arg(r))), 1) << r;
    expectCursor(60, 1);
}

TEST_F(TDDBGridReportTest, OnThePrintersTheReportIsShownInTheModalPreview)
{
    open({150, 160, 110, 110, 110}, 12, 1);
    // This target is given no PDF folder, so the report is shown and not written.
    PrintTarget printers;
    bool shown = false;
    // Has to be ready before PrintGrid, which waits in the dialog until the handler rejects it.
    testsupport::whenModal<QPrintPreviewDialog>(
        [&shown](QPrintPreviewDialog *dialog) {
            shown = true;
            dialog->resize(1000, 760);
            testsupport::keepScreenshot(dialog, "tddbgrid-report-preview");
            dialog->reject();
        },
        10000);
    TDBGridReport report(printers);
    report.PrintGrid(*m_grid, QStringLiteral("Middellange termijn: (De Bilt)"));

    EXPECT_TRUE(shown);
    // The layout can still be read after the preview is closed; the five columns fit on one sheet.
    EXPECT_EQ(report.QRCompositeReport().layout().sheets.size(), 1u);
    EXPECT_TRUE(QDir(m_pdfFolder.path()).isEmpty());
}

} // namespace
