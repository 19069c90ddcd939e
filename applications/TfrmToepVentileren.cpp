/*
 * Builds the window that shows per hour whether outside air may be used for ventilation, and
 * refills its grid on demand. The constructor lays out the inputs and the legend, binds the legend
 * colours and ends in FormCreate, which makes the grid and loads for the first time. LoadStation
 * reads both temperatures, fetches the rows of the station and run, lets VentilationAdvice turn
 * them into classes and keeps those in m_classes. FillAdviceGrid paints from that table alone, so
 * a change of legend colour needs no new query.
 */
#include "applications/TfrmToepVentileren.h"

#include "core/ScreenNumbers.h"
#include "core/TInit.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TShape.h"
#include "core/widgets/TUpDown.h"
#include "platform/colour/ColorRef.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TDerivedStringGrid.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Read-only, so the user changes the text through the steppers and not by typing; five characters
// are enough for a value such as -12.5.
QLineEdit *temperatureEdit(const char *name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(5);
    edit->setReadOnly(true);
    edit->setFixedWidth(56);
    return edit;
}

TUpDown *upDown(const char *name)
{
    auto *ud = new TUpDown;
    ud->setObjectName(QLatin1String(name));
    return ud;
}

TShape *legendShape(const char *name)
{
    auto *shape = new TShape;
    shape->setObjectName(QLatin1String(name));
    shape->setFixedSize(25, 17);
    return shape;
}

} // namespace

// The widgets made in this list have no parent yet; each gets one when a layout or row below takes
// it in, and Qt then deletes it with that parent. Captions and legend colours must be in place
// before FormCreate, since that already runs LoadStation, which passes the label texts to
// NumberInEdit.
TfrmToepVentileren::TfrmToepVentileren(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner)
    : StationRunWindow(frame, module, QStringLiteral("FcstMid"), QStringLiteral("ToepVentilerenPc"),
                       owner),
      m_tempBox(new QGroupBox), m_l3(new QLabel), m_l4(new QLabel),
      m_huidigeTempEdit(temperatureEdit("ToepVentilerenHuidigeTempEdit")),
      m_gewenstTempEdit(temperatureEdit("ToepVentilerenGewenstTempEdit")),
      m_berekenButton(new QPushButton(QStringLiteral("Bereken"))),
      m_geenShape(legendShape("ToepVentilerenGeenShape")),
      m_ventShape(legendShape("ToepVentilerenVentShape")),
      m_nietShape(legendShape("ToepVentilerenNietShape"))
{
    setObjectName(QStringLiteral("frmToepVentileren"));
    setWindowTitle(QStringLiteral("Toepassing ventileren"));
    m_tempBox->setObjectName(QStringLiteral("ToepVentilerenTempBox"));
    m_l3->setObjectName(QStringLiteral("ToepVentilerenL3"));
    m_l4->setObjectName(QStringLiteral("ToepVentilerenL4"));
    m_berekenButton->setObjectName(QStringLiteral("ToepVentilerenBerekenBtBn"));
    FiletimeList()->setObjectName(QStringLiteral("ToepVentilerenFiletimeList"));
    PageControl()->setObjectName(QStringLiteral("ToepVentilerenPageControl"));
    NoDataLabel()->setObjectName(QStringLiteral("ToepVentilerenL2"));
    ColorDialog()->setObjectName(QStringLiteral("ColorDialog"));
    PopupPrint()->setObjectName(QStringLiteral("ToepVentilerenAfdrukken"));

    // Product temperatures with their whole-degree and tenth steppers.
    auto *temps = new QGridLayout(m_tempBox);
    struct EditRow
    {
        QLabel *label;
        QLineEdit *edit;
        const char *ud;
        const char *tenths;
    };
    const EditRow rows[] = {
        {m_l3, m_huidigeTempEdit, "ToepVentilerenHuidigeTempUD",
         "ToepVentilerenHuidigeTempUDTienden"},
        {m_l4, m_gewenstTempEdit, "ToepVentilerenGewenstTempUD",
         "ToepVentilerenGewenstTempUDTienden"},
    };
    int line = 0;
    for (const EditRow &row : rows) {
        TUpDown *whole = upDown(row.ud);
        TUpDown *tenths = upDown(row.tenths);
        temps->addWidget(row.label, line, 0);
        temps->addWidget(row.edit, line, 1);
        temps->addWidget(whole, line, 2);
        temps->addWidget(tenths, line, 3);
        // The lambdas below copy this pointer, since row and the rows array are gone once the
        // constructor ends.
        QLineEdit *edit = row.edit;
        connect(whole, &TUpDown::clicked, this,
                [this, edit](int direction) { ToepVentilerenUDClick(edit, direction, 1.0); });
        connect(tenths, &TUpDown::clicked, this,
                [this, edit](int direction) { ToepVentilerenUDClick(edit, direction, 0.1); });
        ++line;
    }
    TopRow()->insertWidget(0, m_tempBox);
    TopRow()->insertWidget(1, m_berekenButton, 0, Qt::AlignBottom);
    connect(m_berekenButton, &QPushButton::clicked, this, [this] { LoadStation(); });

    auto *legend = new QGroupBox(QStringLiteral("Legenda"));
    legend->setObjectName(QStringLiteral("ToepVentilerenLegenda"));
    auto *legendLayout = new QGridLayout(legend);
    const std::pair<TShape *, const char *> swatches[] = {
        {m_geenShape, "Geen data"}, {m_ventShape, "Ventileren"}, {m_nietShape, "Niet ventileren"}};
    line = 0;
    for (const auto &[shape, text] : swatches) {
        legendLayout->addWidget(shape, line, 0);
        legendLayout->addWidget(new QLabel(QString::fromUtf8(text)), line, 1);
        ++line;
    }
    const std::pair<const char *, const char *> letters[] = {
        {"K", " =  buitenlucht te koud"},
        {"W", " =  buitenlucht te warm"},
        {"V", " =  buitenlucht te vochtig"},
        {"D", " = dauwpunt buitenlucht te hoog "}};
    line = 0;
    for (const auto &[letter, text] : letters) {
        legendLayout->addWidget(new QLabel(QString::fromUtf8(letter)), line % 2, 2 + line / 2 * 2);
        legendLayout->addWidget(new QLabel(QString::fromUtf8(text)), line % 2, 3 + line / 2 * 2);
        ++line;
    }
    auto *standard = new QPushButton(QStringLiteral("Standaard"));
    standard->setObjectName(QStringLiteral("ToepVentilerenDefaultButton"));
    legendLayout->addWidget(standard, 2, 2, 1, 2);
    connect(standard, &QPushButton::clicked, this, [this] { DefaultButtonClick(); });
    BottomRow()->addWidget(legend);
    BottomRow()->addStretch();

    SetCaptions();
    // Without IniT or its settings the legend works on m_ownColours. The span only points at the
    // colours and does not own them, so they have to live in a member and not in a local array.
    ProgramSettings *settings = IniT ? IniT->GetProgramSettings(TInit::Current) : nullptr;
    BindLegend({m_geenShape, m_ventShape, m_nietShape},
               settings ? std::span<std::uint32_t>(settings->VentilationLegendColors)
                        : std::span<std::uint32_t>(m_ownColours));
    FormCreate();
}

void TfrmToepVentileren::SetCaptions()
{
    m_tempBox->setTitle(QStringLiteral("Producttemperatuur"));
    m_l3->setText(QString::fromUtf8("Huidige temperatuur (°C)"));
    m_l4->setText(QString::fromUtf8("Gewenste temperatuur (°C)"));
}

// LoadStation comes last because it needs everything before it: the run list for SelectedRun,
// numbers in both edits, the grid and the station tabs. The starting values 15.0 and 15.0 do not
// differ, so the first advice is for holding the temperature.
void TfrmToepVentileren::FormCreate()
{
    move(0, 0);
    resize(760, Frame().ChildAreaHeight());
    FillRunList();
    m_huidigeTempEdit->setText(ScreenNumberText(15.0));
    m_gewenstTempEdit->setText(ScreenNumberText(15.0));
    m_grid = new TDerivedStringGrid(PageControl());
    m_grid->setObjectName(QStringLiteral("frmToepVentilerenGrid"));
    SetResultControl(m_grid);
    BuildStationTabs();
    LoadStation();
}

// Changes the text of the edit and computes nothing; LoadStation reads the number back from there,
// so the grid keeps its old advice until the next load.
void TfrmToepVentileren::ToepVentilerenUDClick(QLineEdit *edit, int direction, double step)
{
    SpinMaskEditReal(edit, direction, step, true);
}

// The load can stop at three points before the old advice is lost: at an edit without a number, at
// a refused BeginLoad and at a failed query. The cells and m_classes are touched only once the
// rows have been read.
void TfrmToepVentileren::LoadStation()
{
    // Before the advice is hidden: one that holds no number computes nothing and the advice
    // shown before stays.
    const std::optional<double> product = NumberInEdit(m_huidigeTempEdit, m_l3->text());
    if (!product)
        return;
    const std::optional<double> desired = NumberInEdit(m_gewenstTempEdit, m_l4->text());
    if (!desired)
        return;
    if (!BeginLoad())
        return;
    std::vector<StationRuns::Row> rows;
    const int station = StationPages()[std::size_t(StationIndex())].Station;
    // The loop below takes values[0] as temperature and values[1] as dew point, so the order of
    // El7 and El8 in this list matters.
    if (const db::Result result =
            Runs().ReadRows(TheQuery(), station, SelectedRun(),
                            {QStringLiteral("El7"), QStringLiteral("El8")}, &rows);
        !result.ok()) {
        // The advice shown before stays.
        m_grid->show();
        ShowDatabaseError(result);
        return;
    }
    m_grid->ClearCells();
    std::vector<VentilationAdvice::Row> hours;
    hours.reserve(rows.size());
    for (const StationRuns::Row &row : rows)
        hours.push_back({row.dtg, row.values[0], row.values[1]});
    const VentilationAdvice::Result advice = VentilationAdvice::Spread(hours, *product, *desired);
    m_classes = advice.classes;

    // One column for the day labels plus 24 hours, so hour h sits in column h + 1.
    constexpr int kColumns = 25;
    m_grid->setColumnCount(kColumns);
    // The header plus a row per day: rows spread over three days give four grid rows, and ten days
    // give no more than eight.
    m_grid->setRowCount(advice.gridRows);
    m_grid->setColumnWidth(0, 45);
    SizeHourColumns(m_grid, 45);

    const std::int32_t menu = std::int32_t(colorref::fromSystem(colorref::Menu));
    m_grid->SetCells(0, 0, QStringLiteral("Uur"));
    m_grid->CellColor[0][0] = menu;
    for (int hour = 0; hour < 24; ++hour) {
        m_grid->SetCells(hour + 1, 0, QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        m_grid->CellColor[std::size_t(hour + 1)][0] = menu;
    }
    for (int day = 0; day < advice.dayLabels.size(); ++day) {
        m_grid->SetCells(0, day + 1, advice.dayLabels[day]);
        m_grid->CellColor[0][std::size_t(day + 1)] = menu;
    }
    FillAdviceGrid();
    FixFirstRow(m_grid);
    m_grid->show();
}

void TfrmToepVentileren::FirstShown()
{
    if (m_grid)
        SizeHourColumns(m_grid, 45);
}

// Colours are written for all seven days even where the grid has fewer rows, while letters go only
// into rows that exist. Before the first load m_classes holds zeros, which is NoData, so the cells
// take the first legend colour.
void TfrmToepVentileren::FillAdviceGrid()
{
    // The grid is made in FormCreate, after the legend is bound, so a call before that point has
    // nothing to paint.
    if (!m_grid)
        return;
    const std::array<std::uint32_t, 3> legend{ShapeColor(m_geenShape), ShapeColor(m_ventShape),
                                              ShapeColor(m_nietShape)};
    for (int day = 0; day < VentilationAdvice::kShownDays; ++day) {
        for (int hour = 0; hour < VentilationAdvice::kHours; ++hour) {
            const VentilationAdvice::Cell cell =
                VentilationAdvice::CellOf(m_classes[std::size_t(hour)][std::size_t(day)], legend);
            m_grid->CellColor[std::size_t(hour + 1)][std::size_t(day + 1)] =
                std::int32_t(cell.background);
            m_grid->CellFontColor[std::size_t(hour + 1)][std::size_t(day + 1)] =
                std::int32_t(cell.text);
            // The days past the grid's rows get no cell.
            if (day + 1 < m_grid->rowCount())
                m_grid->SetCells(hour + 1, day + 1, cell.letter);
        }
    }
    // Colours can change while the letters stay the same, so a repaint is asked for explicitly.
    m_grid->viewport()->update();
}

// The same three values that m_ownColours starts with; keep both in step.
void TfrmToepVentileren::DefaultColours()
{
    SetShapeColor(m_geenShape, 0xFFFFFF);
    SetShapeColor(m_ventShape, 0x00FF00);
    SetShapeColor(m_nietShape, 0x0000FF);
}

void TfrmToepVentileren::PrintWindow()
{
    PrintFormImage(windowTitle());
}
