/*
 * Fills a grid of days by hours with spraying advice for the chosen station. A load reads the
 * forecast rows and the night frost, lets SprayingAdvice turn them into a class and a reason per
 * hour, and keeps those two tables in the window. Painting is a separate step that combines the
 * kept tables with the present swatch colours, so it needs no database. The order of the six
 * swatches is shared by the legend texts, the stored colours and SprayingAdvice::CellOf, and must
 * stay the same in all of them.
 */
#include "applications/TfrmToepBespuiten.h"

#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TSysInfo.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TShape.h"
#include "platform/colour/ColorRef.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDerivedStringGrid.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column 0 holds the day label, columns 1 to 24 the hours 0 to 23, and column 25 the night frost.
constexpr int kColumns = 26;
constexpr int kFrostColumn = 25;

TShape *legendShape(const char *name)
{
    auto *shape = new TShape;
    shape->setObjectName(QLatin1String(name));
    shape->setFixedSize(25, 17);
    return shape;
}

} // namespace

TfrmToepBespuiten::TfrmToepBespuiten(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner)
    : StationRunWindow(frame, module, QStringLiteral("FcstMid"), QStringLiteral("ToepBespuitenPc"),
                       owner),
      m_ownColours(SprayingAdvice::DefaultColours(SysInfo)),
      m_heading(new QLabel(QStringLiteral("Weersomstandigheden voor spuiten:"))),
      m_shapes{legendShape("ToepBespuitenGeenShape"),   legendShape("ToepBespuitenZeerGoedShape"),
               legendShape("ToepBespuitenGoedShape"),   legendShape("ToepBespuitenMatigShape"),
               legendShape("ToepBespuitenSlechtShape"), legendShape("ToepBespuitenZeerSlechtShape")}
{
    setObjectName(QStringLiteral("frmToepBespuiten"));
    setWindowTitle(QStringLiteral("Toepassing Bespuiten"));
    m_heading->setObjectName(QStringLiteral("ToepBespuitenL3"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    FiletimeList()->setObjectName(QStringLiteral("ToepBespuitenFiletimeList"));
    PageControl()->setObjectName(QStringLiteral("ToepBespuitenPageControl"));
    NoDataLabel()->setObjectName(QStringLiteral("ToepBespuitenL2"));
    ColorDialog()->setObjectName(QStringLiteral("ColorDialog"));
    PopupPrint()->setObjectName(QStringLiteral("ToepBespuitenAfdrukken"));
    TopRow()->insertWidget(0, m_heading, 0, Qt::AlignBottom);

    auto *legend = new QGroupBox(QStringLiteral("Legenda"));
    legend->setObjectName(QStringLiteral("ToepBespuitenLegenda"));
    auto *legendLayout = new QGridLayout(legend);
    const char *const classTexts[] = {"Geen data", "Zeer goed", "Goed",
                                      "Matig",     "Slecht",    "Zeer slecht"};
    // Fills three rows downwards, each entry taking two columns: i = 4 gives row 1 with the swatch
    // in column 2 and the text in column 3.
    for (int i = 0; i < 6; ++i) {
        legendLayout->addWidget(m_shapes[std::size_t(i)], i % 3, i / 3 * 2);
        legendLayout->addWidget(new QLabel(QString::fromUtf8(classTexts[i])), i % 3, i / 3 * 2 + 1);
    }
    const std::pair<const char *, const char *> reasons[] = {
        {"W", " =  te veel wind"},
        {"R", " =  te grote regenkans"},
        {"WR", " =  te veel wind/te grote kans op regen"},
        {"LT", " =  te lage temperatuur"},
        {"HT", " =  te hoge temperatuur"},
        {"D", " =  te veel dauw en te lage temperatuur"}};
    int line = 0;
    for (const auto &[letters, text] : reasons) {
        legendLayout->addWidget(new QLabel(QString::fromUtf8(letters)), line % 3, 4 + line / 3 * 2);
        legendLayout->addWidget(new QLabel(QString::fromUtf8(text)), line % 3, 5 + line / 3 * 2);
        ++line;
    }
    auto *standard = new QPushButton(QStringLiteral("Standaard"));
    standard->setObjectName(QStringLiteral("ToepBespuitenDefaultButton"));
    legendLayout->addWidget(standard, 0, 8);
    connect(standard, &QPushButton::clicked, this, [this] { DefaultButtonClick(); });
    BottomRow()->addWidget(legend);
    BottomRow()->addStretch();

    // Without program settings the window's own array is bound instead, so changed colours last no
    // longer than the window.
    ProgramSettings *settings = IniT ? IniT->GetProgramSettings(TInit::Current) : nullptr;
    BindLegend({m_shapes.begin(), m_shapes.end()},
               settings ? std::span<std::uint32_t>(settings->SprayLegendColors)
                        : std::span<std::uint32_t>(m_ownColours));
    // Comes after BindLegend because the first load already paints cells from the swatch colours.
    FormCreate();
}

// The order matters: the station tabs need a selected run, and the load that follows them needs
// the grid as result control. If the runs cannot be read, the list stays empty and the no-data
// label is shown.
void TfrmToepBespuiten::FormCreate()
{
    move(0, 0);
    resize(900, Frame().ChildAreaHeight());
    FillRunList();
    m_grid = new TDerivedStringGrid(PageControl());
    m_grid->setObjectName(QStringLiteral("frmToepBespuitenGrid"));
    SetResultControl(m_grid);
    BuildStationTabs();
}

// Tab signals are masked while the base builds the tabs, so the first station has to be loaded
// explicitly.
void TfrmToepBespuiten::BuildStationTabs()
{
    StationRunWindow::BuildStationTabs();
    LoadStation();
}

// Does both reads before changing a cell, so that after an error the old contents can be shown
// again. The two reads share one query and must run one after the other.
void TfrmToepBespuiten::LoadStation()
{
    if (!BeginLoad())
        return;
    const int station = StationPages()[std::size_t(StationIndex())].Station;
    std::vector<StationRuns::Row> rows;
    std::vector<SprayingAdvice::FrostRow> frost;
    db::Result result =
        Runs().ReadRows(TheQuery(), station, SelectedRun(), SprayingAdvice::Columns(), &rows);
    if (result.ok())
        result = SprayingAdvice::ReadNightFrost(TheQuery(), station, &frost);
    if (!result.ok()) {
        // The advice shown before stays.
        m_grid->show();
        ShowDatabaseError(result);
        return;
    }
    m_grid->ClearCells();
    std::vector<SprayingAdvice::Row> hours;
    hours.reserve(rows.size());
    for (const StationRuns::Row &row : rows) {
        const std::vector<double> &v = row.values;
        // The positions follow SprayingAdvice::Columns(), whose order must match the fields of
        // SprayingAdvice::Row after dtg. ReadRows delivers one value per column asked for, so the
        // six indexes exist.
        hours.push_back({row.dtg, v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    const SprayingAdvice::Result advice = SprayingAdvice::Spread(hours);
    // Kept for FillAdviceGrid, which can then colour the grid again without another read.
    m_classes = advice.classes;
    m_reasons = advice.reasons;

    // Sets the row count, so it has to precede the cells written below.
    LayOutGrid(advice.gridRows);
    const std::int32_t menu = std::int32_t(colorref::fromSystem(colorref::Menu));
    for (int day = 0; day < advice.dayLabels.size(); ++day) {
        m_grid->SetCells(0, day + 1, advice.dayLabels[day]);
        m_grid->CellColor[0][std::size_t(day + 1)] = menu;
    }
    FillAdviceGrid();
    // The frost rows cover every run of the station, not just the selected one; they are matched
    // to the grid by day label.
    const QStringList frostColumn = SprayingAdvice::NightFrostColumn(frost, advice.dayLabels);
    for (int day = 0; day < frostColumn.size(); ++day)
        m_grid->SetCells(kFrostColumn, day + 1, frostColumn[day]);
    // Needs the final row count and column widths, which LayOutGrid has set.
    FixFirstRow(m_grid);
    m_grid->show();
}

// rows includes the heading row, so 1 means a grid without any day. The column count is set first
// because SizeHourColumns reads it from the model.
void TfrmToepBespuiten::LayOutGrid(int rows)
{
    m_grid->setColumnCount(kColumns);
    m_grid->setRowCount(rows);
    m_grid->setColumnWidth(0, 45);
    m_grid->setColumnWidth(kFrostColumn, 65);
    SizeHourColumns(m_grid, 105);
    // Room for the night-frost caption to wrap.
    m_grid->setRowHeight(0, 4 * QFontMetrics(m_grid->font()).height());

    const std::int32_t menu = std::int32_t(colorref::fromSystem(colorref::Menu));
    m_grid->SetCells(0, 0, QStringLiteral("Uur"));
    // Two digits with a leading zero: hour 7 becomes "07" in column 8.
    for (int hour = 0; hour < 24; ++hour)
        m_grid->SetCells(hour + 1, 0, QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
    m_grid->SetCells(kFrostColumn, 0,
                     ElementsInfo ? ElementsInfo->GetCaption(128, true) : QString());
    for (int c = 0; c < kColumns; ++c)
        m_grid->CellColor[std::size_t(c)][0] = menu;
}

// The load in the constructor measured a page that had no final size yet, so the hour columns are
// sized again. The grid is not visible when no station was loaded, and then there is nothing to
// size.
void TfrmToepBespuiten::FirstShown()
{
    if (m_grid && m_grid->isVisible())
        SizeHourColumns(m_grid, 105);
}

// Colours are indexed by column, then row, like the [hour][day] tables, each shifted by one for
// the label column and the heading row. Does nothing before FormCreate has made the grid.
void TfrmToepBespuiten::FillAdviceGrid()
{
    if (!m_grid)
        return;
    std::array<std::uint32_t, 6> legend{};
    for (std::size_t i = 0; i < legend.size(); ++i)
        legend[i] = ShapeColor(m_shapes[i]);
    // Colours are set for all seven days, even where the grid has fewer rows. The table's eighth
    // day is not shown.
    for (int day = 0; day < SprayingAdvice::kShownDays; ++day) {
        for (int hour = 0; hour < SprayingAdvice::kHours; ++hour) {
            const std::size_t h = std::size_t(hour);
            const std::size_t d = std::size_t(day);
            const SprayingAdvice::Cell cell =
                SprayingAdvice::CellOf(m_classes[h][d], m_reasons[h][d], legend);
            m_grid->CellColor[h + 1][d + 1] = std::int32_t(cell.background);
            m_grid->CellFontColor[h + 1][d + 1] = std::int32_t(cell.text);
            // Letters go only into rows that exist: with 4 rows, days 0 to 2 get them and day 3 (3
            // + 1 < 4 fails) does not.
            if (day + 1 < m_grid->rowCount())
                m_grid->SetCells(hour + 1, day + 1, cell.letters);
        }
    }
    m_grid->viewport()->update();
}

// Changes the swatches alone; the cells follow through LegendChanged, and the stored colours when
// the window closes.
void TfrmToepBespuiten::DefaultColours()
{
    const std::array<std::uint32_t, 6> colours = SprayingAdvice::DefaultColours(SysInfo);
    for (std::size_t i = 0; i < colours.size(); ++i)
        SetShapeColor(m_shapes[i], colours[i]);
}

void TfrmToepBespuiten::PrintWindow()
{
    PrintFormImage(windowTitle());
}
