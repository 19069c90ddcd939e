/*
 * Draws a chart for the chosen station and run, in one of two kinds fixed at construction: soil
 * temperature at a depth over time, or bars of a temperature sum by day. Activation and the
 * Bereken button lead through LoadStation to Compute, which turns the fields into a soil and a
 * threshold for LoadCourse or LoadSums. Those read the database, keep the result in m_course or
 * m_sums and have ShowCourse or ShowSums draw it. m_computed holds LoadStation back until the
 * first activation or a click on Bereken. Results are in tenths and are divided by 10 for the
 * chart.
 */
#include "applications/TfrmToepBodem.h"

#include "applications/ForecastValues.h"
#include "applications/SoilWindowParts.h"
#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/ScreenNumbers.h"
#include "core/WeatherQueries.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TUpDown.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"

#include <QBarSet>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace soilparts;

namespace {

const QString kDepthCaption = QStringLiteral("Diepte (cm)");
const QString kThresholdCaption = QString::fromUtf8("Drempel (°C)");

// Gives the first vertical axis, or null when there is none or it is no QValueAxis, so test the
// pointer before use.
QValueAxis *valueAxis(TimeChart *chart)
{
    const auto axes = chart->chart()->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.front());
}

// About ten ticks over the range, at 1, 2 or 5 times a power of ten; the range stays as set.
double tickStep(double range)
{
    // The floor of 0.1 keeps log10 away from zero and negative numbers when minimum and maximum
    // coincide. A range of 12 gives raw 1.2 and power 1; step 1 is too small, so 2 comes back.
    const double raw = std::max(range, 0.1) / 10;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 5.0}) {
        if (step * power >= raw)
            return step * power;
    }
    // Reached when raw lies above 5 times the power: a range of 70 gives raw 7 and power 1, so the
    // step becomes 10.
    return 10 * power;
}

} // namespace

// A kind other than kSum is taken as kCourse, and the same test picks the run list, so the two
// must agree. The check box, the date holder and the button have no parent until a layout takes
// them in. FormCreate comes last, as it sets widgets that must exist by then.
TfrmToepBodem::TfrmToepBodem(TMainFrame &frame, TNimbarDbModule *module, int kind, QWidget *owner)
    : StationRunWindow(frame, module,
                       kind == kSum ? QStringLiteral("FcstLng") : QStringLiteral("FcstMid"),
                       QStringLiteral("ToepBodemPc"), owner),
      m_kind(kind == kSum ? kSum : kCourse), m_typeBox(ListBox("ToepBodemTypeBox", SoilTypes())),
      m_vochtBox(ListBox("ToepBodemVochtBox", Moistures())),
      m_diepteEdit(NumberEdit("ToepBodemDiepteEdit", 5)),
      m_drempelEdit(NumberEdit("ToepBodemDrempelEdit", 5)),
      m_drempelCheck(new QCheckBox(QStringLiteral("Drempel tonen"))),
      m_startdatumEdit(DateEdit("ToepBodemStartdatumEdit")),
      m_drempelUD(UpDown("ToepBodemDrempelUD")),
      m_drempelUDTiende(UpDown("ToepBodemDrempelUDTiende")), m_startdatum(new QWidget),
      m_berekenButton(new QPushButton(QStringLiteral("Bereken")))
{
    setObjectName(QStringLiteral("frmToepBodem"));
    setWindowTitle(QStringLiteral("Toepassing bodemtemperatuur"));
    m_drempelCheck->setObjectName(QStringLiteral("ToepBodemDrempelCheck"));
    m_berekenButton->setObjectName(QStringLiteral("ToepBodemBerekenBtBn"));
    FiletimeList()->setObjectName(QStringLiteral("ToepBodemFiletimeList"));
    PageControl()->setObjectName(QStringLiteral("ToepBodemPageControl"));
    NoDataLabel()->setObjectName(QStringLiteral("ToepBodemGeenData"));
    PopupPrint()->setObjectName(QStringLiteral("frmToepBodemAfdrukken"));

    auto *settings = new QGroupBox;
    settings->setObjectName(QStringLiteral("ToepBodemInstellingen"));
    auto *grid = new QGridLayout(settings);
    grid->addWidget(new QLabel(QStringLiteral("Grondsoort")), 0, 0);
    grid->addWidget(m_typeBox, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Vochttoestand")), 1, 0);
    grid->addWidget(m_vochtBox, 1, 1, 1, 3);

    auto *diepteL = new QLabel;
    diepteL->setObjectName(QStringLiteral("ToepBodemDiepteL"));
    auto *drempelL = new QLabel;
    drempelL->setObjectName(QStringLiteral("ToepBodemDrempelL"));
    TUpDown *diepteUD = UpDown("ToepBodemDiepteUD");
    TUpDown *diepteUDTiende = UpDown("ToepBodemDiepteUDTiende");
    grid->addWidget(diepteL, 0, 4);
    grid->addWidget(m_diepteEdit, 0, 5);
    grid->addWidget(diepteUD, 0, 6);
    grid->addWidget(diepteUDTiende, 0, 7);
    grid->addWidget(drempelL, 1, 4);
    grid->addWidget(m_drempelEdit, 1, 5);
    grid->addWidget(m_drempelUD, 1, 6);
    grid->addWidget(m_drempelUDTiende, 1, 7);
    grid->addWidget(m_drempelCheck, 1, 8);

    // The start date of the sums: its edit, its label and its two buttons.
    auto *start = new QHBoxLayout(m_startdatum);
    start->setContentsMargins(0, 0, 0, 0);
    auto *startL = new QLabel(QStringLiteral("Startdatum"));
    startL->setObjectName(QStringLiteral("ToepBodemStartdatumL"));
    TUpDown *dayUD = UpDown("ToepBodemStartdatumUDDatum");
    TUpDown *monthUD = UpDown("ToepBodemStartdatumUDTijd");
    start->addWidget(startL);
    start->addWidget(m_startdatumEdit);
    start->addWidget(dayUD);
    start->addWidget(monthUD);
    grid->addWidget(m_startdatum, 0, 8);

    TopRow()->insertWidget(0, settings);
    TopRow()->insertWidget(1, m_berekenButton, 0, Qt::AlignBottom);

    // Depth within 0.0 to 20.0; the threshold as far as the edit reaches.
    connect(diepteUD, &TUpDown::clicked, this, [this](int direction) {
        SpinMaskEditRealRange(m_diepteEdit, direction, 1.0, true, 0.0, 20.0);
    });
    connect(diepteUDTiende, &TUpDown::clicked, this, [this](int direction) {
        SpinMaskEditRealRange(m_diepteEdit, direction, 0.1, true, 0.0, 20.0);
    });
    connect(m_drempelUD, &TUpDown::clicked, this,
            [this](int direction) { SpinMaskEditReal(m_drempelEdit, direction, 1.0, true); });
    connect(m_drempelUDTiende, &TUpDown::clicked, this,
            [this](int direction) { SpinMaskEditReal(m_drempelEdit, direction, 0.1, true); });
    // LoadSums uses m_startDate, so the stepped date goes back there and not just into the edit.
    // The caret tells the two button pairs apart: 1 for dayUD, 4 for monthUD.
    const auto spinDate = [this](int direction, int caret) {
        m_startDate = SpinMaskEditDateTime(m_startdatumEdit, m_startDate, direction > 0, 0, true,
                                           caret, true, 3);
    };
    connect(dayUD, &TUpDown::clicked, this, [spinDate](int direction) { spinDate(direction, 1); });
    connect(monthUD, &TUpDown::clicked, this,
            [spinDate](int direction) { spinDate(direction, 4); });
    // clicked is not sent for setChecked, so FormCreate can clear the box without starting a
    // computation.
    connect(m_drempelCheck, &QCheckBox::clicked, this, [this] { ToepBodemDrempelCheckClick(); });
    // The flag has to be set first: LoadStation hides the tabs and returns while it is false.
    connect(m_berekenButton, &QPushButton::clicked, this, [this] {
        m_computed = true;
        LoadStation();
    });

    diepteL->setText(kDepthCaption);
    drempelL->setText(kThresholdCaption);
    FormCreate();
}

// Puts the window in its start state for the kind. The chart must be in place and m_computed false
// before BuildStationTabs, so that a LoadStation set off by building the tabs draws nothing.
void TfrmToepBodem::FormCreate()
{
    move(0, 0);
    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    FillRunList();
    m_typeBox->setCurrentIndex(0);
    m_vochtBox->setCurrentIndex(0);
    m_diepteEdit->setText(ScreenNumberText(15.0));
    m_drempelEdit->setText(ScreenNumberText(15.0));
    if (m_kind == kCourse) {
        m_startdatum->hide();
        m_drempelCheck->setChecked(false);
        SetControlsEnabled(m_drempelEdit, false, false);
        m_drempelUD->setEnabled(false);
        m_drempelUDTiende->setEnabled(false);
    } else {
        // floor drops the time of day, as dates count in days: 45000.6 becomes 45000, midnight of
        // the same day.
        m_startDate = std::floor(WeatherQueries::NowOf(nullptr));
        m_startdatumEdit->setText(MaskEditDateTimeText(m_startDate, 3));
        m_startdatumEdit->setCursorPosition(10);
        // The sum cannot do without a threshold; Compute reads the field for this kind whatever
        // the box says, so the box goes away.
        m_drempelCheck->setEnabled(false);
        m_drempelCheck->hide();
    }

    m_chart = new TimeChart(PageControl());
    m_chart->setObjectName(QStringLiteral("frmToepBodemChart"));
    m_chart->SetValueAxisPattern(QStringLiteral("##0.0"));
    SetResultControl(m_chart);
    m_computed = false;
    BuildStationTabs();
    // Nothing shows until a station has been computed.
    PageControl()->hide();
}

// The first activation computes with the default inputs; later ones stop after FormActivate. The
// flag is set before the load, so an activation that arrives during it does not start a second
// one.
void TfrmToepBodem::Activated()
{
    FormActivate();
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    m_computed = true;
    LoadStation();
}

void TfrmToepBodem::LoadStation()
{
    // The tabs stay hidden until a station has been computed.
    if (!m_computed) {
        PageControl()->hide();
        return;
    }
    Compute();
}

void TfrmToepBodem::Compute()
{
    if (StationPages().empty())
        return;
    // The fields as typed; one that holds no number computes nothing. The course leaves the
    // threshold alone while its line is off.
    const std::optional<double> depth = NumberInEdit(m_diepteEdit, kDepthCaption);
    if (!depth)
        return;
    // Starting from 0.0 lets the test below pass when the field is skipped; ShowCourse draws no
    // line then, so the 0.0 is not seen.
    std::optional<double> threshold = 0.0;
    if (m_kind == kSum || m_drempelCheck->isChecked())
        threshold = NumberInEdit(m_drempelEdit, kThresholdCaption);
    if (!threshold)
        return;
    // currentIndex is -1 while nothing is selected; max turns that into the first entry.
    const SoilModel::Soil soil{std::max(0, m_typeBox->currentIndex()),
                               std::max(0, m_vochtBox->currentIndex()), *depth};
    if (m_kind == kCourse)
        LoadCourse(soil, *threshold);
    else
        LoadSums(soil, *threshold);
}

void TfrmToepBodem::ShowNoData()
{
    PageControl()->hide();
    NoDataLabel()->show();
}

void TfrmToepBodem::ShowReadFailure(const db::Result &failure)
{
    // Nothing of a damaged database is drawn, nor a chart without its tabs.
    if (failure.damaged)
        ShowNoData();
    else
        m_chart->show();
    ShowDatabaseError(failure);
}

void TfrmToepBodem::ShowTabArea()
{
    NoDataLabel()->hide();
    PageControl()->show();
}

// Reads the soil temperatures for the station of the current tab. The read fills a local result
// that replaces m_course after success, so after a failed read Course() still gives the earlier
// one.
void TfrmToepBodem::LoadCourse(const SoilModel::Soil &soil, double threshold)
{
    if (!BeginLoad())
        return;
    const int station = StationPages()[std::size_t(StationIndex())].Station;
    SoilCourse::Result course;
    if (const db::Result read = SoilCourse::Load(TheQuery(), station, SelectedRun(), soil, &course);
        !read.ok()) {
        ShowReadFailure(read);
        return;
    }
    m_course = std::move(course);
    // ShowCourse takes front() and back() of the times, which an empty container does not have, so
    // an empty course has to stop here.
    if (m_course.times.empty()) {
        ShowNoData();
        return;
    }
    ShowTabArea();
    ShowCourse(threshold);
}

void TfrmToepBodem::ShowCourse(double threshold)
{
    const bool withThreshold = m_drempelCheck->isChecked();
    m_chart->Clear();
    QList<TimeChart::Point> course;
    QList<TimeChart::Point> line;
    // soil[i] belongs to times[i] and is in tenths: 153 is plotted as 15.3. Values from kNoValue
    // up get no point, while the threshold line, when on, gets a point at each time and so spans
    // the whole axis.
    for (std::size_t i = 0; i < m_course.times.size(); ++i) {
        if (m_course.soil[i] < SoilModel::kNoValue)
            course.append({m_course.times[i], m_course.soil[i] / 10.0});
        if (withThreshold)
            line.append({m_course.times[i], threshold});
    }
    const double first = m_course.times.front();
    const double last = m_course.times.back();
    m_chart->SetTimeAxis(first, last, 0.125, 0, QStringLiteral("hh:nn'\r'dd/mm"), QString());
    m_chart->AddLine(QStringLiteral("BodemTemperatuurVerloop"), QString::fromUtf8("Verloop (°C)"),
                     Qt::blue, course);
    QLineSeries *drempel = m_chart->AddLine(QStringLiteral("BodemTemperatuurDrempel"),
                                            QString::fromUtf8("Drempel (°C)"), Qt::red, line);
    drempel->setPointsVisible(false);
    double minimum = 0;
    double maximum = 0;
    if (SoilCourse::AxisRange(m_course.soil, withThreshold, threshold, &minimum, &maximum))
        m_chart->SetValueAxis(minimum, maximum, tickStep(maximum - minimum), true);
    m_chart->SetSeriesActive(QStringLiteral("BodemTemperatuurDrempel"), withThreshold);
    m_chart->show();
}

// Works like LoadCourse, but takes the soil as coefficients and the threshold as a whole number of
// tenths. The start comes from m_startDate, not from the text of the edit.
void TfrmToepBodem::LoadSums(const SoilModel::Soil &soil, double thresholdDegrees)
{
    if (!BeginLoad())
        return;
    const SoilModel::Coefficients c = SoilModel::SoilWaveCoefficients(soil.r());
    const int threshold = ForecastValues::Tenths(thresholdDegrees);
    const int station = StationPages()[std::size_t(StationIndex())].Station;
    SoilSums::Result sums;
    if (const db::Result read =
            SoilSums::Compute(TheQuery(), station, SelectedRun(), m_startDate, threshold, c, &sums);
        !read.ok()) {
        ShowReadFailure(read);
        return;
    }
    // Stored before the test, so without days Sums() gives the empty result and not that of an
    // earlier station.
    m_sums = std::move(sums);
    if (m_sums.days.empty()) {
        ShowNoData();
        return;
    }
    if (!m_sums.Complete())
        ShowMessageBox(QStringLiteral("De regionale waarnemingen zijn niet volledig bijgewerkt"),
                       QStringLiteral("Info"), false, 1);
    ShowTabArea();
    ShowSums();
}

void TfrmToepBodem::ShowSums()
{
    m_chart->Clear();
    const std::size_t days = m_sums.days.size();
    m_chart->SetTimeAxis(m_sums.days.front(), m_sums.days.back(), 1.0, 0.5, QStringLiteral("dd/mm"),
                         QStringLiteral("Datum"));
    QList<TimeChart::Point> observed;
    QList<TimeChart::Point> forecast;
    QList<TimeChart::Point> normal;
    int lo = 0;
    int hi = 0;
    bool any = false;
    // The first value sets both ends; starting from 0 would pull 0 into the range. Sums of 120 and
    // 340 give lo 120 and hi 340, plotted as 12.0 and 34.0. With no value at all both stay 0.
    const auto plot = [&](QList<TimeChart::Point> &series, double day, int sum) {
        series.append({day, sum / 10.0});
        lo = any ? std::min(lo, sum) : sum;
        hi = any ? std::max(hi, sum) : sum;
        any = true;
    };
    for (std::size_t i = 0; i < days; ++i) {
        // A day's actual sum goes to one of two series, so observed and forecast days get their
        // own colour. Sums from kNoValue up are left out, and the normal is tested apart, so a day
        // may have one without the other.
        if (const int sum = m_sums.actual[i]; sum < SoilModel::kNoValue)
            plot(m_sums.Observed(i) ? observed : forecast, m_sums.days[i], sum);
        if (const int sum = m_sums.normal[i]; sum < SoilModel::kNoValue)
            plot(normal, m_sums.days[i], sum);
    }
    const struct
    {
        const char *name;
        const char *title;
        QColor colour;
        const QList<TimeChart::Point> &points;
    } series[] = {
        {"frmToepBodemObsSeries", "Waarneming", QColor(0, 0, 255), observed},
        {"frmToepBodemFcsSeries", "Verwachting", QColor(0, 255, 255), forecast},
        {"frmToepBodemNormSeries", "Normaal", QColor(255, 0, 0), normal},
    };
    for (const auto &s : series) {
        QBarSet *set =
            m_chart->AddBars(QLatin1String(s.name), QLatin1String(s.title), s.colour, s.points);
        set->setPen(Qt::NoPen);
    }
    const SoilSums::Axis axis = SoilSums::AxisOf(lo, hi);
    m_chart->SetValueAxis(axis.minimum, axis.maximum, axis.increment, true);
    if (QValueAxis *left = valueAxis(m_chart)) {
        left->setGridLinePen(QPen(Qt::gray, 1, axis.grid ? Qt::DotLine : Qt::SolidLine));
        left->setTitleText(QString::fromUtf8("Tsom °C"));
    }
    m_chart->show();
}

// Switching the line can change the value range too, so the course is loaded and drawn again
// instead of just showing or hiding the series.
void TfrmToepBodem::ToepBodemDrempelCheckClick()
{
    const bool checked = m_drempelCheck->isChecked();
    SetControlsEnabled(m_drempelEdit, checked, false);
    m_drempelUD->setEnabled(checked);
    m_drempelUDTiende->setEnabled(checked);
    Compute();
}

void TfrmToepBodem::PrintWindow()
{
    PrintChartPreview(m_chart, windowTitle());
}
