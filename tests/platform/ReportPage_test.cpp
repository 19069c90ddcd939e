/*
 * Tests how reports are laid out: bands fed from a row source are placed on sheets, two reports
 * are joined into one run of sheets, and one result is printed to PDF and read back. Most tests
 * fill a ReportPage, add it to a CompositeReport, call prepare() and then look up the placed items
 * by name in layout(). Page and row source are handed over as pointers, so the tests declare both
 * before the composite that uses them. Other tests check the arithmetic of centring and of page
 * units.
 */
#include "platform/report/CentredRun.h"
#include "platform/report/CompositeReport.h"
#include "platform/report/PrintTarget.h"
#include "platform/report/ReportPage.h"
#include "platform/report/RowSource.h"
#include "tests/support/PdfFile.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

struct RunRow
{
    const char *name;
    int band;
    std::vector<int> widths;
    std::vector<int> lefts;
};

class CentredRunTest : public testing::TestWithParam<RunRow>
{
};

TEST_P(CentredRunTest, PlacesTheItemsAsOneCentredGroup)
{
    EXPECT_EQ(centredRun(GetParam().band, GetParam().widths), GetParam().lefts);
}

// Half of what the band has left over is the first left, and each further item starts where the
// one before it ends: 1000 - 110 leaves 890, so the run starts at 445 and goes on at 445 + 60 =
// 505. With 999 and a total of 113 the start is 886 / 2 = 443. A group of 110 in a band of 50
// leaves -60, so it starts at -30 and sticks out by 30 on both sides.
const RunRow runRows[] = {
    {"page_footer", 1000, {60, 10, 30, 10}, {445, 505, 515, 545}},
    {"odd_band_and_odd_total", 999, {61, 11, 30, 11}, {443, 504, 515, 545}},
    {"group_wider_than_the_band", 50, {60, 10, 30, 10}, {-30, 30, 40, 70}},
    {"nothing", 100, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, CentredRunTest, testing::ValuesIn(runRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Rows of named text fields.
class TableRows : public RowSource
{
public:
    TableRows(QStringList fields, std::vector<QStringList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }
    // Counts from 1, so a row's text is its place in the table and a test can check the order by
    // counting along.
    static TableRows numbered(int count)
    {
        std::vector<QStringList> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back({QStringLiteral("rij %1").arg(i)});
        return TableRows({QStringLiteral("Naam")}, rows);
    }
    void first() override { m_row = 0; }
    void next() override { ++m_row; }
    // An empty table is at its end straight after first().
    bool eof() const override { return m_row >= int(m_rows.size()); }
    QString displayText(const QString &field) const override
    {
        // An unknown field has index -1, for which value() gives an empty string. The row has to
        // exist, since at() throws past the last one, so eof() must be asked first.
        return m_rows.at(m_row).value(m_fields.indexOf(field));
    }

private:
    QStringList m_fields;
    std::vector<QStringList> m_rows;
    int m_row = 0;
};

ReportItem label(const QString &name, const QString &caption, int left, int top)
{
    ReportItem item;
    item.name = name;
    item.caption = caption;
    item.left = left;
    item.top = top;
    return item;
}

// A report as the grid report builds one: a page header, a data field per row and a footer
// with the sheet number.
void fill(ReportPage &page, RowSource *rows, const QString &tag, int detailHeight = 20)
{
    page.setRowSource(rows);
    // The title band has no height and no items. It carries the new-sheet setting, which the join
    // test changes for its second report.
    page.createBand(BandType::Title, 0)->setStartsNewSheet(true);
    page.createBand(BandType::PageHeader, 40)->addItem(label("kop" + tag, "Kop " + tag, 0, 0));
    ReportItem field;
    field.kind = ReportItem::Kind::DataField;
    // The tag goes into each item's name, so that items of two reports on one sheet can be told
    // apart.
    field.name = "veld" + tag;
    field.field = QStringLiteral("Naam");
    field.autoSize = false;
    field.width = 200;
    page.createBand(BandType::Detail, detailHeight)->addItem(field);
    ReportBand *footer = page.createBand(BandType::PageFooter, 20);
    footer->addItem(label("blad" + tag, "Blad", 0, 0));
    ReportItem number;
    number.kind = ReportItem::Kind::PageNumber;
    number.name = "nummer" + tag;
    number.left = 100;
    footer->addItem(number);
}

// The pointers lead into sheet.items, so they must not be used after the layout is built again.
std::vector<const PlacedItem *> named(const LaidOutSheet &sheet, const QString &name)
{
    std::vector<const PlacedItem *> items;
    for (const PlacedItem &item : sheet.items)
        if (item.name == name)
            items.push_back(&item);
    return items;
}

TEST(ReportPageTest, TheDetailRunsOverEveryRowOnSheetsThatRepeatHeaderAndFooter)
{
    TableRows rows = TableRows::numbered(120);
    ReportPage page;
    fill(page, &rows, "");
    CompositeReport composite;
    composite.addReport(&page);

    const int sheets = composite.prepare();
    ASSERT_GE(sheets, 3);
    // Runs on across the sheets, so a row that is skipped or printed twice at a sheet break shows
    // up as a wrong text.
    int expectedRow = 1;
    for (int s = 0; s < sheets; ++s) {
        const LaidOutSheet &sheet = composite.layout().sheets[s];
        const PlacedItem *header = sheet.find("kop");
        const PlacedItem *number = sheet.find("nummer");
        ASSERT_TRUE(header && number) << s;
        EXPECT_EQ(header->rect.top(), 0);
        EXPECT_EQ(number->text, QString::number(s + 1));
        // The footer is 20 high and stands at the bottom of the page, also on the last sheet,
        // where the rows may end well above it.
        EXPECT_EQ(number->rect.top(), page.pageHeight() - 20);
        const auto fields = named(sheet, "veld");
        ASSERT_FALSE(fields.empty()) << s;
        EXPECT_EQ(fields.front()->rect.top(), 40) << s;
        for (const PlacedItem *field : fields) {
            EXPECT_EQ(field->text, QStringLiteral("rij %1").arg(expectedRow++));
            EXPECT_LE(field->rect.top() + 20, number->rect.top());
        }
        // A sheet is full before the next begins.
        if (s + 1 < sheets) {
            // The last row ends at its top + 20 and one more would end at top + 40, which must lie
            // past the footer's top.
            EXPECT_GT(fields.back()->rect.top() + 40, number->rect.top()) << s;
        }
    }
    // The counter is raised after each of the 120 rows, so it ends one past the last.
    EXPECT_EQ(expectedRow, 121);

    QTemporaryDir folder;
    PrintTarget target;
    target.printToPdf(folder.path());
    composite.setTitle(QStringLiteral("Rijen"));
    ASSERT_TRUE(composite.print(target));
    const testsupport::PdfFile pdf(target.lastPdf());
    EXPECT_EQ(pdf.pageCount(), sheets);
    EXPECT_EQ(pdf.title(), "Rijen");
    for (int s = 1; s <= sheets; ++s) {
        const QString text = pdf.pageText(s);
        EXPECT_TRUE(text.contains("Kop")) << s;
        // Caption and number are two items, so the space between them in the extracted text may
        // vary. The word boundary keeps "Blad 1" from matching "Blad 12".
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Blad\\s+%1\\b").arg(s))))
            << text.toStdString();
    }
    EXPECT_TRUE(pdf.pageText(sheets).contains("rij 120"));
}

struct JoinRow
{
    const char *name;
    bool secondStartsNewSheet;
    int sheets;
    int secondsFirstSheet;
};

class CompositeJoin : public testing::TestWithParam<JoinRow>
{
};

TEST_P(CompositeJoin, ReportsFollowInOrderWithSheetsNumberedThrough)
{
    TableRows first = TableRows::numbered(3);
    TableRows second = TableRows::numbered(3);
    ReportPage one, two;
    fill(one, &first, "1");
    fill(two, &second, "2");
    two.band(BandType::Title)->setStartsNewSheet(GetParam().secondStartsNewSheet);
    CompositeReport composite;
    // The callback adds the reports when a pass asks for them, in the order in which they are to
    // be printed.
    composite.setAddReports([&](CompositeReport &c) {
        c.addReport(&one);
        c.addReport(&two);
    });

    ASSERT_EQ(composite.prepare(), GetParam().sheets);
    const auto &sheets = composite.layout().sheets;
    EXPECT_EQ(named(sheets[0], "veld1").size(), 3u);
    EXPECT_EQ(named(sheets[GetParam().secondsFirstSheet], "veld2").size(), 3u);
    for (int s = 0; s < GetParam().sheets; ++s) {
        // The last sheet carries the second report's footer, also when both reports share it. With
        // one sheet, s = 0 is already the last, so "nummer2" is looked up and must read 1.
        const PlacedItem *number =
            sheets[s].find(s == GetParam().sheets - 1 ? "nummer2" : "nummer1");
        ASSERT_TRUE(number) << s;
        EXPECT_EQ(number->text, QString::number(s + 1));
    }
    // A pass fills the list anew, so preparing twice counts the same.
    EXPECT_EQ(composite.prepare(), GetParam().sheets);
    EXPECT_EQ(composite.reports().size(), 2u);
}

// Three rows fit on one sheet with room to spare. With a new sheet the second report's rows are on
// index 1 of 2; without one all six rows are on index 0.
const JoinRow joinRows[] = {
    {"title_band_starts_a_new_sheet", true, 2, 1},
    {"continues_on_the_same_sheet", false, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, CompositeJoin, testing::ValuesIn(joinRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReportPageTest, AStretchingWrappedLabelMakesItsBandTaller)
{
    TableRows rows = TableRows::numbered(1);
    ReportPage page;
    fill(page, &rows, "");
    ReportItem wrapped = label("titel", "Luchttemperatuur op anderhalve meter hoogte", 0, 10);
    wrapped.autoSize = false;
    wrapped.width = 60;
    wrapped.wordWrap = true;
    wrapped.stretch = true;
    page.band(BandType::PageHeader)->addItem(wrapped);
    CompositeReport composite;
    composite.addReport(&page);
    composite.prepare();

    const LaidOutSheet &sheet = composite.layout().sheets.at(0);
    const PlacedItem *title = sheet.find("titel");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->rect.width(), 60);
    // The text cannot fit in 60 units on one line; at least three lines are expected.
    EXPECT_GE(title->rect.height(), 3 * QFontMetrics(page.font()).height());
    // QRect::bottom() is top + height - 1, so bottom() + 1 is the first free unit. The detail row
    // starts right there: the header band grew from 40 to just the end of the label, which itself
    // starts at 10.
    EXPECT_EQ(sheet.find("veld")->rect.top(), title->rect.bottom() + 1);
}

TEST(ReportPageTest, AnAutoSizedLabelGrowsFromTheSideItIsAlignedTo)
{
    ReportPage page;
    ReportBand *band = page.createBand(BandType::Detail, 20);
    const QString text = QStringLiteral("Pagina : ");
    ReportItem left = label("links", text, 100, 0);
    ReportItem right = label("rechts", text, 100, 0);
    // The item spans 100 to 300. Aligned right, it keeps the edge at 300 and its left moves to 300
    // less the text's width, while the label aligned left keeps its left at 100.
    right.width = 200;
    right.alignment = Qt::AlignRight;
    band->addItem(left);
    band->addItem(right);
    CompositeReport composite;
    composite.addReport(&page);
    composite.prepare();

    const int width = QFontMetrics(page.font()).horizontalAdvance(text);
    const LaidOutSheet &sheet = composite.layout().sheets.at(0);
    EXPECT_EQ(sheet.find("links")->rect, QRect(100, 0, width, sheet.find("links")->rect.height()));
    EXPECT_EQ(sheet.find("rechts")->rect.left(), 300 - width);
    EXPECT_EQ(sheet.find("rechts")->rect.width(), width);
}

TEST(ReportPageTest, ABandTallerThanASheetIsPrintedCutOnceAndTheBuildingEnds)
{
    TableRows rows = TableRows::numbered(3);
    ReportPage page;
    fill(page, &rows, "", 5000);
    CompositeReport composite;
    composite.addReport(&page);

    // One row of 5000 units is more than a sheet holds. Each row gets a sheet to itself and is not
    // carried over to the next, so three rows make three sheets and the layout comes to an end.
    ASSERT_EQ(composite.prepare(), 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(named(composite.layout().sheets[s], "veld").size(), 1u) << s;
}

TEST(ReportPageTest, ReportUnitsAre96DpiInside10mmMargins)
{
    QPageLayout landscape = ReportPage::defaultPaper();
    landscape.setOrientation(QPageLayout::Landscape);
    ReportPage page(landscape);
    // A4 landscape less 2 x 10 mm: 277 by 190 mm.
    EXPECT_NEAR(page.pageWidth(), 277 / 25.4 * 96, 3);
    EXPECT_NEAR(page.pageHeight(), 190 / 25.4 * 96, 3);

    QFont font;
    font.setPointSize(9);
    page.setFont(font);
    // A point is 1/72 inch, so 9 points are 9 / 72 * 96 = 12 units.
    EXPECT_EQ(page.font().pixelSize(), 12);
}

} // namespace
