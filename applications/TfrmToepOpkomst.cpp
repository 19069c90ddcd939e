/*
 * Works out on which day a sown crop emerges and shows how much past weather, forecast and
 * climatology contribute to the temperature sum, as a pie. The constructor wires the inputs and
 * FormCreate fills them, makes the chart and builds the station tabs. LoadStation does nothing
 * until Bereken has set m_computed; from then on each call reads the inputs anew for the current
 * station and run. It ends in a pie with the date as title, or in an empty, hidden chart with a
 * notice or a database error.
 */
#include "applications/TfrmToepOpkomst.h"

#include "applications/SoilWindowParts.h"
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/ScreenNumbers.h"
#include "core/WeatherQueries.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/TUpDown.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPieLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

using namespace soilparts;

namespace {

// Used for the label and for the check of the typed depth, so both name the field alike.
const QString kDepthCaption = QStringLiteral("Zaaidiepte (cm)");

// Keeps the order of CropEmergence::Crops, because the list box's index goes to Compute as the
// crop. Sorting the names here would compute another crop than the one shown.
QStringList cropNames()
{
    QStringList names;
    for (const CropEmergence::Crop &crop : CropEmergence::Crops)
        names << QLatin1String(crop.name);
    return names;
}

} // namespace

TfrmToepOpkomst::TfrmToepOpkomst(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner)
    : StationRunWindow(frame, module, QStringLiteral("FcstLng"), QStringLiteral("ToepOpkomstPc"),
                       owner),
      m_typeBox(ListBox("ToepOpkomstTypeBox", SoilTypes())),
      m_vochtBox(ListBox("ToepOpkomstVochtBox", Moistures())),
      m_gewasBox(ListBox("ToepOpkomstGewasBox", cropNames())),
      m_diepteEdit(NumberEdit("ToepOpkomstDiepteEdit", 4)),
      m_zaaidatumEdit(DateEdit("ToepOpkomstZaaidatumEdit")),
      m_berekenButton(new QPushButton(QStringLiteral("Bereken")))
{
    setObjectName(QStringLiteral("frmToepOpkomst"));
    setWindowTitle(QStringLiteral("Opkomst gezaaide gewassen "));
    m_berekenButton->setObjectName(QStringLiteral("ToepOpkomstBerekenBtBn"));
    FiletimeList()->setObjectName(QStringLiteral("ToepOpkomstFiletimeList"));
    PageControl()->setObjectName(QStringLiteral("ToepOpkomstPageControl"));
    NoDataLabel()->setObjectName(QStringLiteral("ToepOpkomstGeenData"));
    Notice()->setObjectName(QStringLiteral("ToepOpkomstMelding"));
    PopupPrint()->setObjectName(QStringLiteral("ToepOpkomstAfdrukken"));

    auto *settings = new QGroupBox;
    settings->setObjectName(QStringLiteral("ToepOpkomstInstellingen"));
    auto *grid = new QGridLayout(settings);
    grid->addWidget(new QLabel(QStringLiteral("Grondsoort")), 0, 0);
    grid->addWidget(m_typeBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vochttoestand")), 1, 0);
    grid->addWidget(m_vochtBox, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Gewas")), 2, 0);
    grid->addWidget(m_gewasBox, 2, 1);

    TUpDown *diepteUD = UpDown("ToepOpkomstDiepteUD");
    TUpDown *diepteUDTienden = UpDown("ToepOpkomstDiepteUDTienden");
    TUpDown *dayUD = UpDown("ToepOpkomstZaaidatumUDDatum");
    TUpDown *monthUD = UpDown("ToepOpkomstZaaidatumUDTijd");
    grid->addWidget(new QLabel(kDepthCaption), 0, 2);
    grid->addWidget(m_diepteEdit, 0, 3, Qt::AlignLeft);
    grid->addWidget(diepteUD, 0, 4);
    grid->addWidget(diepteUDTienden, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("Zaaidatum")), 1, 2);
    grid->addWidget(m_zaaidatumEdit, 1, 3);
    grid->addWidget(dayUD, 1, 4);
    grid->addWidget(monthUD, 1, 5);
    TopRow()->insertWidget(0, settings);
    TopRow()->insertWidget(1, m_berekenButton, 0, Qt::AlignBottom);

    // Both depth steppers share the range 0 to 20 cm; this one moves by whole centimetres, the
    // next by tenths.
    connect(diepteUD, &TUpDown::clicked, this, [this](int direction) {
        SpinMaskEditRealRange(m_diepteEdit, direction, 1.0, true, 0.0, 20.0);
    });
    connect(diepteUDTienden, &TUpDown::clicked, this, [this](int direction) {
        SpinMaskEditRealRange(m_diepteEdit, direction, 0.1, true, 0.0, 20.0);
    });
    // The caret position picks the part of the date that moves: 1 lies in the day, 4 in the month.
    // The returned date must be kept, since m_sowingDate and not the edit's text is what Compute
    // gets. The connections copy this lambda, as it is local to the constructor.
    const auto spinDate = [this](int direction, int caret) {
        m_sowingDate = SpinMaskEditDateTime(m_zaaidatumEdit, m_sowingDate, direction > 0, 0, true,
                                            caret, true, 3);
    };
    connect(dayUD, &TUpDown::clicked, this, [spinDate](int direction) { spinDate(direction, 1); });
    connect(monthUD, &TUpDown::clicked, this,
            [spinDate](int direction) { spinDate(direction, 4); });
    // The flag has to be set before the call, or LoadStation would return at once. It stays set,
    // so later loads compute without another press.
    connect(m_berekenButton, &QPushButton::clicked, this, [this] {
        m_computed = true;
        LoadStation();
    });
    FormCreate();
}

void TfrmToepOpkomst::FormCreate()
{
    move(0, 0);
    resize(900, 600);
    FillRunList();
    // A date is a number of days with the time as its fraction; floor drops the time, so 45000.75
    // becomes 45000.
    m_sowingDate = std::floor(WeatherQueries::NowOf(nullptr));
    m_zaaidatumEdit->setText(MaskEditDateTimeText(m_sowingDate, 3));
    m_zaaidatumEdit->setCursorPosition(10);
    m_diepteEdit->setText(ScreenNumberText(15.0));

    m_chart = new TimeChart(PageControl());
    m_chart->setObjectName(QStringLiteral("frmToepOpkomstChart"));
    QChart *chart = m_chart->chart();
    // A pie only: no axes.
    for (QAbstractAxis *axis : chart->axes())
        axis->hide();
    chart->legend()->setAlignment(Qt::AlignRight);
    SetResultControl(m_chart);
    // Settled before the tabs are built, so a LoadStation reached during that step returns without
    // computing.
    m_computed = false;
    BuildStationTabs();
}

// Checks first whether there is anything to compute, then calls Compute and shows one of three
// outcomes: a database error, a notice that no date can be given, or the pie. The depth is read
// before BeginLoad, so a wrong text ends the call before a load has begun.
void TfrmToepOpkomst::LoadStation()
{
    if (!m_computed || StationPages().empty())
        return;
    // The depth as typed; a text that is no number computes nothing.
    const std::optional<double> depth = NumberInEdit(m_diepteEdit, kDepthCaption);
    if (!depth)
        return;
    if (!BeginLoad())
        return;
    // A list box without a choice has index -1; max turns that into 0, the first item. The crop
    // below is treated the same way.
    const SoilModel::Soil soil{std::max(0, m_typeBox->currentIndex()),
                               std::max(0, m_vochtBox->currentIndex()), *depth};
    const double today = std::floor(WeatherQueries::NowOf(nullptr));
    // StationPages was found not empty above, which this indexing relies on.
    const int station = StationPages()[std::size_t(StationIndex())].Station;
    CropEmergence::Result result;
    const db::Result read =
        CropEmergence::Compute(TheQuery(), station, SelectedRun(), m_sowingDate, today,
                               std::max(0, m_gewasBox->currentIndex()), soil, &result);
    // Kept before the tests below, so m_result also holds what a failed or unfinished computation
    // left.
    m_result = result;
    // The pie goes before the error appears, so that an earlier emergence date does not stand
    // beside it.
    if (!read.ok()) {
        ClearContributionPie();
        ShowDatabaseError(read);
        return;
    }
    if (!result.reached) {
        // An earlier result, of another sowing or another station, is no answer here.
        ClearContributionPie();
        ShowNotice(result.missing ? QStringLiteral("Opkomstdatum niet te geven: data niet aanwezig")
                                  : QStringLiteral("Opkomstdatum nog niet te geven"));
        return;
    }
    ShowContributionPie(result.emergenceDay, result.total, result.observed, result.forecast);
}

// Empties the pie but keeps the series, with its click connection, for the next result. m_pie is
// null until a first result has been shown, so this must also work without it.
void TfrmToepOpkomst::ClearContributionPie()
{
    if (m_pie)
        m_pie->clear();
    m_titleLines.clear();
    m_chart->chart()->setTitle(QString());
    m_chart->hide();
}

// Fills the pie with three parts of the temperature sum and puts the emergence day in the title.
// The series is made and connected once and refilled afterwards; connecting it at each call would
// make one click toggle the shares several times.
void TfrmToepOpkomst::ShowContributionPie(double day, int total, int observed, int forecast)
{
    QChart *chart = m_chart->chart();
    if (!m_pie) {
        m_pie = new QPieSeries;
        m_pie->setObjectName(QStringLiteral("TemperatuurSommen"));
        m_pie->setName(QStringLiteral("TemperatuurSommen"));
        m_pie->setPieSize(0.7);
        chart->addSeries(m_pie);
        // A click shows or hides the shares.
        connect(m_pie, &QPieSeries::clicked, this, [this] {
            // The choice is kept in the window, so pies drawn later follow it. A part of zero gets
            // no label either way.
            m_marksShown = !m_marksShown;
            for (QPieSlice *slice : m_pie->slices())
                slice->setLabelVisible(m_marksShown && slice->value() > 0);
        });
    } else {
        m_pie->clear();
    }
    // Climatology is what remains of the total: with 200 in all, 120 observed and 50 forecast, it
    // is 30. The order matters, because the legend below finds its names by slice index.
    const struct
    {
        int value;
        const char *label;
        QColor colour;
    } parts[] = {
        {total - observed - forecast, "Bijdrage van de klimatologie", QColor(255, 0, 0)},
        {observed, "Bijdrage van het verleden weer", QColor(0, 0, 255)},
        {forecast, "Bijdrage van het verwachte weer", QColor(0, 128, 0)},
    };
    for (const auto &part : parts) {
        QPieSlice *slice = m_pie->append(QLatin1String(part.label), part.value);
        slice->setColor(part.colour);
        slice->setBorderColor(Qt::black);
    }
    // The slices show their shares; the legend keeps the names.
    for (QPieSlice *slice : m_pie->slices()) {
        // percentage() is a fraction of the whole pie, so labels wait until all parts are in.
        // Parts of 30, 120 and 50 give 15 %, 60 % and 25 %. Each is rounded by itself, so three
        // equal parts show 33 % each and add up to 99.
        slice->setLabel(QStringLiteral("%1 %").arg(std::lround(slice->percentage() * 100)));
        slice->setLabelVisible(m_marksShown && slice->value() > 0);
    }
    // A legend marker takes over its slice's label, by now a percentage, so the names are set on
    // the markers after the slices are labelled.
    for (QLegendMarker *marker : chart->legend()->markers(m_pie)) {
        if (auto *pie = qobject_cast<QPieLegendMarker *>(marker))
            marker->setLabel(QLatin1String(parts[m_pie->slices().indexOf(pie->slice())].label));
    }

    m_titleLines = QStringList{QStringLiteral("Opkomst van het gewas is op "),
                               FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), day)};
    QFont font = chart->titleFont();
    // One and a half times the page font, cut to whole points: 9 becomes 13. A font sized in
    // pixels reports -1 point, and then the title keeps its own size.
    if (const int size = int(1.5 * PageControl()->font().pointSizeF()); size > 0)
        font.setPointSize(size);
    chart->setTitleFont(font);
    chart->setTitleBrush(Qt::black);
    // The title is rich text, a one-cell table that draws a box around both lines. The lines are
    // escaped here, while m_titleLines keeps them plain.
    chart->setTitle(QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
                                   "bgcolor=\"white\"><tr><td align=\"center\">%1<br>%2</td></tr>"
                                   "</table>")
                        .arg(m_titleLines[0].toHtmlEscaped(), m_titleLines[1].toHtmlEscaped()));
    m_chart->show();
}

// Reads the names back from the markers themselves, so it gives what the legend holds; the list is
// empty while no pie has been made.
QStringList TfrmToepOpkomst::LegendLabels() const
{
    QStringList labels;
    if (m_pie) {
        for (QLegendMarker *marker : m_chart->chart()->legend()->markers(m_pie))
            labels << marker->label();
    }
    return labels;
}

void TfrmToepOpkomst::PrintWindow()
{
    PrintChartPreview(m_chart, windowTitle());
}
