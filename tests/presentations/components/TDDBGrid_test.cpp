/*
 * Drives a real TDDBGrid over a DataSet of sample weather records and checks exports, copying,
 * keys, mouse, wheel, sizes, cell colours and paint counts. The Grid fixture owns query, data set
 * and grid; its open(rows) inserts records, adds and opens the fields, attaches the data set, adds
 * the columns and shows the grid, in that order. Tests that need another order or other fields
 * take those steps themselves. A frozen column 0 is drawn by the vertical header, so the model
 * then has one column fewer than were added. Expected texts depend on the Dutch locale that the
 * fixture sets.
 */
#include "presentations/components/TDDBGrid.h"

#include "presentations/components/RedrawLock.h"

#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "platform/colour/ColorRef.h"
#include "tests/presentations/components/SampleQuery.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using db::FieldType;

namespace {

// A missing file gives the same empty array as an empty one, so a caller that compares two files
// must first check that the expected one holds something.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString golden(const QString &name)
{
    return qEnvironmentVariable("TARVOLA_SOURCE_DIR") +
           QStringLiteral("/tests/presentations/components/golden/") + name;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

// Lets every posted update be painted.
void settle()
{
    // Handling one event can post another, such as a repaint after a layout change, so a single
    // round is not always enough to reach the final picture.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class Grid : public testing::Test
{
protected:
    // The expected texts need Dutch: a decimal comma as in 5,4 and day names as in di 15 dec 2026.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands)); }
    void TearDown() override { QLocale::setDefault(saved); }

    // Record i is at i o'clock, so rows may not pass 24. For the first four records El16 runs 0,
    // 3, 2, 3 and El2 runs 1, 11, 0, 31; the zero serves the test of empty cells. A second call
    // adds records with the same times to those already there.
    void fill(int rows)
    {
        const char *stations[] = {"De Bilt °", "Eelde", "Zeist m²", "Vlissingen"};
        for (int i = 0; i < rows; ++i)
            samples.insert({0.0, 6260, *EncodeDateTime(2026, 12, 15, i, 0, 0, 0), i == 1 ? 3 : i,
                            5.4 + i, i == 2 ? 0 : 10 * i + 1, QString::fromUtf8(stations[i % 4])});
    }

    // Dtg, El1 ("0.0"), El2, cEl16 (from El16), cStation.
    void addFields(int rows)
    {
        fill(rows);
        dataSet.AddField("Dtg", FieldType::DateTime, 0, "ddd d mmm yyyy hh:nn");
        dataSet.AddField("El1", FieldType::Float, 0, "0.0");
        dataSet.AddField("El2", FieldType::Integer);
        DataSetField &el16 = dataSet.AddField("El16", FieldType::Integer);
        dataSet.AddCalculatedField("cEl16", FieldType::String, 60, &el16);
        dataSet.AddField("cStation", FieldType::String, 38);
        // Works out cEl16 from the same record's El16: the first four records read Code 0, Mist,
        // Code 2, Mist.
        dataSet.OnCalcFields = [](DataSet &d) {
            const int code = d.FindField("El16")->AsInteger();
            d.FindField("cEl16")->SetValue(code == 3 ? QStringLiteral("Mist")
                                                     : QString("Code %1").arg(code));
        };
    }
    void addColumns()
    {
        grid.AddColumn("Tijd", "Dtg", 150);
        grid.AddColumn(QString::fromUtf8("Luchttemperatuur (°C)"), "El1", 90);
        grid.AddColumn("Windsnelheid 10m", "El2", 90);
        grid.AddColumn("Weertype", "cEl16", 90);
        grid.AddColumn("Station", "cStation", 90);
    }
    // The size is set after SetHeight so that it holds: columns of 150 + 4 * 90 = 510 pixels in a
    // width of 360 leave something to scroll. Key clicks and paint counts need the window on
    // screen, hence the wait.
    void showGrid()
    {
        grid.SetHeight();
        grid.resize(360, 160);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    void open(int rows)
    {
        addFields(rows);
        ASSERT_TRUE(dataSet.Open().ok());
        grid.SetDataSet(&dataSet);
        addColumns();
        showGrid();
    }

    // Taken at construction, before SetUp changes the default, so TearDown can put the earlier
    // locale back.
    QLocale saved;
    QFont font{QStringLiteral("DejaVu Sans"), 9};
    // Members are destroyed in reverse order, so the grid goes while its data set and font still
    // exist, and the data set before its query.
    testsupport::SampleQuery samples;
    DataSet dataSet{samples.query()};
    TDDBGrid grid{nullptr, &font};
};

// One export to check. Kind 1 gives fixed-width text in a .txt file, kind 2 comma-separated text
// in a .csv file.
struct ExportRow
{
    const char *name;
    int kind;
    const char *fileName;
    const char *golden;
};

class GridExport : public Grid, public testing::WithParamInterface<ExportRow>
{
};

TEST_P(GridExport, WritesTheGoldenFileByteForByte)
{
    open(3);
    QTemporaryDir dir;
    const ExportRow &row = GetParam();
    ASSERT_TRUE(grid.Grid2File(dir.filePath(row.fileName), row.kind, "Tabel De Bilt"));
    const QString written =
        dir.filePath(QStringLiteral("tabel.") + (row.kind == 1 ? "txt" : "csv"));
    const QByteArray expected = readAll(golden(row.golden));
    // Without this, a missing golden file and a missing export would compare as equal.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readAll(written), expected);
    // The system's encoding here is UTF-8.
    EXPECT_TRUE(expected.contains("De Bilt \xC2\xB0"));
    EXPECT_TRUE(expected.contains("Zeist m\xC2\xB2"));
}

// The expected bytes are the head of the golden file made from three records, so the layout of the
// header may not depend on the records.
TEST_P(GridExport, OfAnEmptyDataSetHoldsTitleAndHeaderOnly)
{
    open(0);
    QTemporaryDir dir;
    const ExportRow &row = GetParam();
    ASSERT_TRUE(grid.Grid2File(dir.filePath("tabel"), row.kind, "Tabel De Bilt"));
    const QByteArray full = readAll(golden(row.golden));
    // Lines before the first record; for the comma-separated kind these are title, empty line and
    // header.
    const int headerLines = row.kind == 1 ? 9 : 3;
    qsizetype end = 0;
    for (int i = 0; i < headerLines; ++i)
        end = full.indexOf("\r\n", end) + 2;
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("tabel.") + (row.kind == 1 ? "txt" : "csv"))),
              full.left(end));
}

// The last case must end up as tabel.csv, without a second extension.
const ExportRow exportRows[] = {
    {"fixed_width", 1, "tabel", "export.txt"},
    {"comma_separated", 2, "tabel", "export.csv"},
    {"name_from_a_save_dialog", 2, "tabel.csv", "export.csv"},
};

INSTANTIATE_TEST_SUITE_P(Rows, GridExport, testing::ValuesIn(exportRows),
                         [](const auto &info) { return std::string(info.param.name); });

// A column whose field the data set lacks, and one of a kind that is not written, keep their
// places: every later value stays under its own header, in both kinds of export.
TEST_F(Grid, AColumnWithoutAValueKeepsItsPlaceInTheExport)
{
    fill(1);
    dataSet.AddField("Dtg", FieldType::DateTime, 0, "ddd d mmm yyyy hh:nn");
    dataSet.AddField("El1", FieldType::Float, 0, "0.0");
    dataSet.AddField("Station", FieldType::Boolean);
    dataSet.AddField("cStation", FieldType::String, 38);
    ASSERT_TRUE(dataSet.Open().ok());
    grid.SetDataSet(&dataSet);
    grid.AddColumn("Tijd", "Dtg", 150);
    grid.AddColumn("Neerslag", "El99", 90);
    grid.AddColumn("Lucht", "El1", 90);
    grid.AddColumn("Vlag", "Station", 90);
    grid.AddColumn("Plaats", "cStation", 90);
    QTemporaryDir dir;

    ASSERT_TRUE(grid.Grid2File(dir.filePath("tabel"), 2, "T"));
    // Splitting at the line feed leaves the carriage return on each line. Index 2 is the header
    // and 3 the first record.
    const QList<QByteArray> csv = readAll(dir.filePath("tabel.csv")).split('\n');
    ASSERT_GE(csv.size(), 4);
    EXPECT_EQ(csv[2].toStdString(), "\"Tijd\",\"Neerslag\",\"Lucht\",\"Vlag\",\"Plaats\",\r");
    EXPECT_EQ(csv[3].toStdString(), "\"di 15 dec 2026 00:00\",\"\",\"5,4\",\"\",\"De Bilt °\",\r");

    ASSERT_TRUE(grid.Grid2File(dir.filePath("tabel"), 1, "T"));
    // Decoded before measuring: the degree sign is two bytes in UTF-8 but one character here, and
    // the columns line up by character.
    const QStringList txt = QString::fromUtf8(readAll(dir.filePath("tabel.txt"))).split("\r\n");
    ASSERT_GE(txt.size(), 10);
    const QString &header = txt[2];
    const QString &values = txt[9];
    EXPECT_EQ(values.indexOf("5,4"), header.indexOf("Lucht")) << values.toStdString();
    EXPECT_EQ(values.indexOf("De Bilt"), header.indexOf("Plaats")) << values.toStdString();
    EXPECT_EQ(values.size(), header.size());
}

// The value stands in quotes, so its comma can stay, while each quote inside it is written twice.
// A comma also follows the last value of a line.
TEST_F(Grid, CommaSeparatedExportDoublesAQuoteAndKeepsCommas)
{
    samples.insert({0.0, 1, 1.0, 1, 1.0, 1, QStringLiteral("Zeist \"N\", oost")});
    dataSet.AddField("cStation", FieldType::String, 38);
    ASSERT_TRUE(dataSet.Open().ok());
    grid.SetDataSet(&dataSet);
    grid.AddColumn("Station", "cStation");
    QTemporaryDir dir;
    ASSERT_TRUE(grid.Grid2File(dir.filePath("q"), 2, "T"));
    EXPECT_EQ(readAll(dir.filePath("q.csv")),
              QByteArray("T\r\n\r\n\"Station\",\r\n\"Zeist \"\"N\"\", oost\",\r\n"));
}

TEST_F(Grid, AFailedExportShowsTheBoxAndLeavesTheOlderFileWhole)
{
    open(2);
    QStringList boxes;
    // The sink keeps a reference to boxes, so the previous sink has to be back before boxes goes
    // out of scope.
    const ErrorSink previous =
        SetErrorSink([&](const QString &, const QString &message) { boxes << message; });
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    QDir().mkpath(folder);
    QFile old(folder + "/tabel.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older export\r\n");
    old.close();
    // Root writes into a read-only folder: a folder in the file's place fails for everyone.
    const bool root = ::geteuid() == 0;
    QString target = folder + "/tabel";
    if (root) {
        QDir().mkpath(folder + "/blocked.txt/inner");
        target = folder + "/blocked";
    } else {
        // The older file stays readable, but nothing can be created, renamed or removed in the
        // folder.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    dataSet.MoveTo(1);
    EXPECT_FALSE(grid.Grid2File(target, 1, "T"));
    // Write permission returns so that the temporary folder can be deleted with its contents.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetErrorSink(previous);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("Kan het bestand niet opslaan"));
    EXPECT_TRUE(boxes[0].contains(target + ".txt"));
    EXPECT_EQ(readAll(folder + "/tabel.txt"), QByteArray("older export\r\n"));
    EXPECT_EQ(dataSet.RecNo(), 1);
}

// Captions fill row 0, so record r lands in row r + 1: three records give four rows, and the 11 in
// row 2 is El2 of record 1.
TEST_F(Grid, CopiesIntoAStringGridLeavingZeroCellsEmpty)
{
    open(3);
    QTableWidget target;
    grid.Grid2StringGrid(&target);
    ASSERT_EQ(target.columnCount(), 5);
    ASSERT_EQ(target.rowCount(), 4);
    EXPECT_EQ(target.item(0, 1)->text(), QString::fromUtf8("Luchttemperatuur (°C)"));
    EXPECT_EQ(target.item(1, 1)->text(), "5,4");
    EXPECT_EQ(target.item(2, 2)->text(), "11");
    EXPECT_EQ(target.item(3, 2)->text(), QString()); // El2 is 0
    EXPECT_EQ(target.item(2, 3)->text(), "Mist");
    EXPECT_EQ(target.columnWidth(0), 150);
}

struct HeaderRow
{
    const char *name;
    const char *caption;
    std::vector<const char *> lines;
};

class TabelHeader : public testing::TestWithParam<HeaderRow>
{
};

TEST_P(TabelHeader, SplitsTheCaptionIntoSixLines)
{
    TDDBGrid grid(nullptr);
    const HeaderRow &row = GetParam();
    // Placed in the sixth line to show that a shorter caption clears what was stored before.
    grid.TabelHeader[7][5] = "stale";
    grid.MakeTabelHeader(7, QString::fromUtf8(row.caption));
    for (int l = 0; l < TDDBGrid::kHeaderLines; ++l) {
        const QString expected =
            size_t(l) < row.lines.size() ? QString::fromUtf8(row.lines[size_t(l)]) : QString();
        EXPECT_EQ(grid.TabelHeader[7][size_t(l)], expected) << "line " << l;
    }
}

// Words get a line each until the sixth, which takes all that is left, as in f g h. A unit in
// brackets joins a short word without the space, giving Wind(m/s), but gets its own line after a
// long word. When no line is left for it, it stays behind the last word with the space kept.
const HeaderRow headerRows[] = {
    {"unit_too_long_for_the_line", "Luchttemperatuur (°C)", {"Luchttemperatuur", "(°C)"}},
    {"unit_joins_a_short_word", "Wind (m/s)", {"Wind(m/s)"}},
    {"two_words", "Windsnelheid 10m", {"Windsnelheid", "10m"}},
    {"eight_words", "a b c d e f g h", {"a", "b", "c", "d", "e", "f g h"}},
    {"one_word", "Weertype", {"Weertype"}},
    {"unit_needing_a_seventh_line",
     "aaaaaa b c d e ffffffffff (km/h)",
     {"aaaaaa", "b", "c", "d", "e", "ffffffffff (km/h)"}},
};

INSTANTIATE_TEST_SUITE_P(Rows, TabelHeader, testing::ValuesIn(headerRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Columns count from zero, so 49 is the fiftieth and the last to get a header; the call for 50
// must be passed over.
TEST(TabelHeaderColumns, NoneIsKeptPastTheFiftiethColumn)
{
    TDDBGrid grid(nullptr);
    grid.MakeTabelHeader(50, "Wind");
    grid.MakeTabelHeader(49, "Wind");
    EXPECT_EQ(grid.TabelHeader[49][0], "Wind");
}

// Column 0 is frozen, so stepping starts at 1. With four records, Up on record 0 goes to 3 and
// Down on 3 goes to 0.
TEST_F(Grid, KeysWrapThroughRecordsAndStepThroughColumns)
{
    open(4);
    ASSERT_EQ(grid.FrozenColumns(), 1);
    grid.setFocus();
    grid.SetSelectedIndex(1);
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(dataSet.RecNo(), 3);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dataSet.RecNo(), 0);
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.SelectedIndex(), 2);
    QTest::keyClick(&grid, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_A, Qt::Key_Return}) {
        QTest::keyClick(&grid, key);
        EXPECT_EQ(dataSet.RecNo(), 0);
        EXPECT_EQ(grid.SelectedIndex(), 1);
    }
    EXPECT_TRUE(grid.hasFocus());

    // Right to the last column scrolls the grid; Left on the first scrolling column scrolls back.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&grid, Qt::Key_Right);
    EXPECT_EQ(grid.SelectedIndex(), 4);
    QScrollBar *bar = grid.horizontalScrollBar();
    ASSERT_GT(bar->value(), 0);
    // The bar is moved after the selection, so column 1 is selected while scrolled away. Left has
    // no earlier column to select and moves the view one step instead.
    grid.SetSelectedIndex(1);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.SelectedIndex(), 1);
    EXPECT_EQ(bar->value(), scrolled - 1);
}

// The vertical header draws the frozen column, so its viewport gets the click. Selecting column 4
// first scrolls the grid right, which gives the click something to undo. The selection ends at
// column 1, the first that scrolls.
TEST_F(Grid, AClickInTheFirstColumnScrollsLeftAndSelectsTheRow)
{
    open(4);
    grid.SetSelectedIndex(4);
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    QHeaderView *fixed = grid.verticalHeader();
    const QPoint inRow2(fixed->width() / 2, fixed->sectionViewportPosition(2) + 3);
    QTest::mouseClick(fixed->viewport(), Qt::LeftButton, {}, inRow2);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(grid.SelectedIndex(), 1);
}

TEST_F(Grid, AWheelNotchScrollsTheSystemsLines)
{
    open(4);
    for (int i = 0; i < 16; ++i)
        samples.insert({0.0, 1, 100.0 + i, 1, 1.0, 1, QStringLiteral("x")});
    samples.query().close();
    ASSERT_TRUE(dataSet.Open().ok());
    QApplication::setWheelScrollLines(3);
    QScrollBar *bar = grid.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 6);
    // A full notch is 120 and moves the three lines set above. Smaller turns add up: the first -60
    // moves nothing, the second completes a notch and takes the bar from 3 to 6.
    grid.Wheel(-120);
    EXPECT_EQ(bar->value(), 3);
    grid.Wheel(-60); // half a notch from a touchpad
    EXPECT_EQ(bar->value(), 3);
    grid.Wheel(-60);
    EXPECT_EQ(bar->value(), 6);
    grid.Wheel(120);
    EXPECT_EQ(bar->value(), 3);
}

// Expected sizes are measured with the font given to the grid, so they hold on any machine. A data
// row is as high as the text Aj plus 3 + 4 pixels, the title row as high as its tallest wrapped
// caption plus the same.
TEST_F(Grid, HeightsAndWidthsFollowTheFontsAndTheData)
{
    open(3);
    const QFontMetrics metrics(font);
    EXPECT_EQ(grid.RowHeights(1), metrics.boundingRect("Aj").height() + 3 + 4);
    int highest = 0;
    for (int c = 0; c < grid.ColumnCount(); ++c)
        highest = std::max(highest, metrics
                                        .boundingRect(QRect(0, 0, grid.Column(c).Width, 0),
                                                      Qt::AlignHCenter | Qt::TextWordWrap,
                                                      grid.Column(c).TitleCaption)
                                        .height());
    EXPECT_EQ(grid.RowHeights(0), highest + 3 + 4);
    EXPECT_GT(highest, metrics.height()); // a caption wraps

    // Both widths checked are the larger of the caption's longest word in the normal font and the
    // widest value in bold, plus one W. For column 1 that value is 7,4, from record 2.
    grid.AutoSizeColumnWidth(true);
    QFont bold = font;
    bold.setBold(true);
    const int extra = metrics.horizontalAdvance('W');
    EXPECT_EQ(grid.Column(1).Width, std::max(metrics.horizontalAdvance("Luchttemperatuur"),
                                             QFontMetrics(bold).horizontalAdvance("7,4")) +
                                        extra);
    EXPECT_EQ(grid.Column(0).Width,
              QFontMetrics(bold).horizontalAdvance("di 15 dec 2026 00:00") + extra);
    EXPECT_EQ(grid.verticalHeader()->width(), grid.Column(0).Width);
}

// Here the columns come before the open fields, so freezing has to happen on opening. Five columns
// less the frozen one leave four in the model, with the temperature at index 0.
TEST_F(Grid, TheFirstColumnIsFixedWhenTheDataSetOpensAfterTheColumns)
{
    addFields(3);
    grid.SetDataSet(&dataSet);
    addColumns();
    showGrid();
    ASSERT_TRUE(dataSet.Open().ok());
    QApplication::processEvents();
    EXPECT_EQ(grid.FrozenColumns(), 1);
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
    EXPECT_EQ(grid.verticalHeader()->width(), grid.Column(0).Width);
    EXPECT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(),
              QString::fromUtf8("Luchttemperatuur (°C)"));
}

// GetFixedCols still gives 1 although nothing is frozen: freezing the only column would leave the
// model without columns.
TEST_F(Grid, OneFieldLeavesTheFixedColumnsAlone)
{
    samples.insert({0.0, 1, 1.0, 1, 1.0, 1, QStringLiteral("x")});
    dataSet.AddField("cStation", FieldType::String, 38);
    ASSERT_TRUE(dataSet.Open().ok());
    grid.SetDataSet(&dataSet);
    grid.AddColumn("Station", "cStation");
    EXPECT_EQ(grid.GetFixedCols(), 1);
    EXPECT_EQ(grid.FrozenColumns(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 1);
}

// No column shows El16 itself, so element 16 can come only from the calculated cEl16. The El16
// read in the callback proves that the data set stands on the record being drawn: 3 for record 1,
// 0 for record 0.
TEST_F(Grid, TheCallBackColoursAnElementCellThroughItsSource)
{
    open(3);
    std::vector<std::pair<int, int>> calls; // element, El16 of the record drawn
    grid.OnDrawElementCell = [&](int element, DataSet &d, CellCanvas &canvas, bool) {
        calls.emplace_back(element, d.FindField("El16")->AsInteger());
        if (d.FindField("El16")->AsInteger() == 3)
            canvas.BrushColor = colorref::make(255, 0, 0);
    };
    const QImage image = grid.grab().toImage();
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), std::make_pair(16, 3)) != calls.end());
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), std::make_pair(1, 0)) != calls.end());
    // ModelColumnOf allows for the frozen column. The point lies three pixels inside the cell's
    // corner, to hit its background, and is scaled because the image can have more pixels than the
    // widget.
    const QRect cell = grid.visualRect(grid.model()->index(1, grid.ModelColumnOf(3)));
    const QPoint at = grid.viewport()->mapTo(&grid, cell.topLeft() + QPoint(3, 3));
    EXPECT_EQ(image.pixelColor(at * image.devicePixelRatio()), QColor(255, 0, 0));

    // The colour is set before the exception: the cell must still get it, and the exception may
    // not leave grab.
    grid.OnDrawElementCell = [](int, DataSet &, CellCanvas &canvas, bool) {
        canvas.BrushColor = colorref::make(0, 0, 255);
        throw std::runtime_error("rule");
    };
    const QImage thrown = grid.grab().toImage();
    EXPECT_EQ(thrown.pixelColor(at * thrown.devicePixelRatio()), QColor(0, 0, 255));
    testsupport::keepScreenshot(&grid, "tddbgrid-element-cells");
}

// Two disables need two enables. Inserting, reopening and moving in between may not paint, and the
// last enable gives one paint for all of it. The five rows are three from open and two inserted
// later.
TEST_F(Grid, NestedDisableControlsRepaintsOnceAtTheLastEnable)
{
    open(3);
    settle();
    PaintCounter counter(grid.viewport());
    // Proves that this platform paints at all, so the counts below mean something.
    dataSet.Next();
    settle();
    ASSERT_EQ(counter.paints, 1);
    counter.paints = 0;

    dataSet.DisableControls();
    dataSet.DisableControls();
    fill(2);
    ASSERT_TRUE(dataSet.Open().ok());
    dataSet.Last();
    dataSet.Prior();
    settle();
    EXPECT_EQ(counter.paints, 0);
    dataSet.EnableControls();
    settle();
    EXPECT_EQ(counter.paints, 0);
    dataSet.EnableControls();
    settle();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(grid.model()->rowCount(), 5);
}

// Keeps the same rule through a lock on the widget, while the data set itself is never disabled.
TEST_F(Grid, NestedRedrawLockOverTheGridRepaintsOnceAtTheLastUnlock)
{
    open(3);
    settle();
    PaintCounter counter(grid.viewport());
    RedrawLock lock(&grid);
    lock.Lock();
    lock.Lock();
    dataSet.Last();
    fill(2);
    ASSERT_TRUE(dataSet.Open().ok());
    settle();
    EXPECT_EQ(counter.paints, 0);
    lock.Unlock();
    settle();
    EXPECT_EQ(counter.paints, 0);
    lock.Unlock();
    settle();
    EXPECT_EQ(counter.paints, 1);
}

// Saving turns updates off, and neither a move nor a new selection may turn them on again.
// Restoring returns to record 2 and column 3 and drops the bookmark.
TEST_F(Grid, SaveAndRestoreKeepRowAndColumnWithUpdatesOffBetween)
{
    open(4);
    dataSet.MoveTo(2);
    grid.SetSelectedIndex(3);
    grid.SaveCursorPosition(true);
    EXPECT_FALSE(grid.updatesEnabled());
    dataSet.First();
    grid.SetSelectedIndex(1);
    EXPECT_FALSE(grid.updatesEnabled());
    grid.RestoreCursorPosition(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.updatesEnabled());
    EXPECT_EQ(dataSet.RecNo(), 2);
    EXPECT_EQ(grid.SelectedIndex(), 3);
    EXPECT_FALSE(grid.SavedBookmark.has_value());

    grid.AutoRedraw = false;
    grid.SaveCursorPosition(true);
    EXPECT_TRUE(grid.updatesEnabled());
    grid.RestoreCursorPosition(true);
}

// The old height is read first because ChangeGridFont works it out anew. One call sets both fonts
// and keeps the current record.
TEST_F(Grid, ChangingTheFontChangesBothFontsAndTheHeights)
{
    open(2);
    const int before = grid.RowHeights(1);
    QFont larger = font;
    larger.setPointSize(20);
    dataSet.MoveTo(1);
    grid.ChangeGridFont(larger);
    EXPECT_EQ(grid.GridFont(), larger);
    EXPECT_EQ(grid.TitleFont(), larger);
    EXPECT_GT(grid.RowHeights(1), before);
    EXPECT_EQ(dataSet.RecNo(), 1);
    testsupport::keepScreenshot(&grid, "tddbgrid-large-font");
}

} // namespace
