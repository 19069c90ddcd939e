/*
 * Draws, for a place picked from the table, how the hours of each day divide into sun down, sun up
 * and sun down again. A step of the date or another place leads to ComputeChart, which asks
 * SunChart for the days and rebuilds the whole chart from them. The start date is kept in
 * m_startDate, and the read-only edit shows it. Without a usable position the chart stays as it
 * was, which is hidden at first.
 */
#include "applications/TfrmToepZon.h"

#include "core/DateTimeHelpers.h"
#include "core/MapSettings.h"
#include "core/TCity.h"
#include "core/TSysInfo.h"
#include "core/WeatherQueries.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TUpDown.h"
#include "core/widgets/TfrmDatumInstelling.h"
#include "presentations/components/TimeChart.h"

#include <QBarSet>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);

TUpDown *upDown(const char *name)
{
    auto *ud = new TUpDown;
    ud->setObjectName(QLatin1String(name));
    return ud;
}

} // namespace

// m_ownSysInfo is declared before m_sysInfo and so is initialised first, which m_sysInfo relies on
// when there is no shared SysInfo. Swapping the two members in the class would read the pointer
// too early.
TfrmToepZon::TfrmToepZon(TMainFrame &frame, const TCity *places, const MapSettings *settings,
                         QWidget *owner)
    : ApplicationWindow(frame, owner), m_places(places),
      m_ownSysInfo(SysInfo ? nullptr : std::make_unique<TSysInfo>()),
      m_sysInfo(SysInfo ? SysInfo : m_ownSysInfo.get()), m_lowest(FirstSunDay()),
      m_highest(LastSunDay()), m_regioBox(new QComboBox), m_startEdit(new QLineEdit),
      m_dayUD(upDown("ToepZonStartdatumUDDatum")), m_monthUD(upDown("ToepZonStartdatumUDTijd")),
      m_chart(new TimeChart)
{
    setObjectName(QStringLiteral("frmToepZon"));
    setWindowTitle(QStringLiteral("Toepassing zon op/onder"));
    PopupPrint()->setObjectName(QStringLiteral("ToepZonAfdrukken"));
    m_regioBox->setObjectName(QStringLiteral("frmToepZonRegioBox"));
    m_regioBox->setEditable(false);
    m_regioBox->setMinimumWidth(200);
    m_startEdit->setObjectName(QStringLiteral("ToepZonStartdatumEdit"));
    m_startEdit->setInputMask(QStringLiteral("99/99/9999; "));
    m_startEdit->setReadOnly(true);
    m_startEdit->setFixedWidth(84);
    m_chart->setObjectName(QStringLiteral("frmToepZonChart"));

    auto *regioLabel = new QLabel(QStringLiteral("Plaats"));
    regioLabel->setObjectName(QStringLiteral("frmToepZonRegioL"));
    auto *dateLabel = new QLabel(QStringLiteral("Datum"));
    dateLabel->setObjectName(QStringLiteral("ToepZonStartdatumL"));

    auto *layout = new QVBoxLayout(this);
    auto *inputs = new QGridLayout;
    inputs->addWidget(regioLabel, 0, 0);
    inputs->addWidget(m_regioBox, 1, 0);
    inputs->addWidget(dateLabel, 0, 1);
    inputs->addWidget(m_startEdit, 1, 1);
    inputs->addWidget(m_dayUD, 1, 2);
    inputs->addWidget(m_monthUD, 1, 3);
    inputs->setColumnStretch(4, 1);
    layout->addLayout(inputs);
    layout->addWidget(m_chart, 1);

    // The caret picks the part of the date to step: in the mask 99/99/9999 position 1 lies in the
    // first pair of digits and position 4 in the second.
    connect(m_dayUD, &TUpDown::clicked, this, [this](int direction) { StepDate(direction, 1); });
    connect(m_monthUD, &TUpDown::clicked, this, [this](int direction) { StepDate(direction, 4); });
    FormCreate(settings);
    // Connected only after FormCreate, since adding the first item and setting the index there
    // change the current index, and such a change would compute the chart before the set-up is
    // finished.
    connect(m_regioBox, &QComboBox::currentIndexChanged, this, [this] { ComputeChart(); });
}

// Defined here, where TSysInfo is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TfrmToepZon::~TfrmToepZon() = default;

void TfrmToepZon::FormCreate(const MapSettings *settings)
{
    move(0, 0);
    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    m_startDate = WeatherQueries::NowOf(m_sysInfo);
    m_startEdit->setText(MaskEditDateTimeText(m_startDate, 3));
    m_startEdit->setCursorPosition(10);

    if (m_places) {
        QString name;
        // Names are added in table order without gaps, so the index in the box is also the index
        // that ComputeChart gives to GetGeoPosition. Sorting the box would break that.
        for (int i = 0; m_places->GetName(i, name); ++i)
            m_regioBox->addItem(name);
    }
    const int place = settings ? settings->Blocks[MapSettings::Nl].PlaceIndex : -1;
    // Adding items to an empty box selects the first one, so -1 has to be set explicitly when no
    // valid place is stored.
    m_regioBox->setCurrentIndex(place >= 0 && place < m_regioBox->count() ? place : -1);

    QChart *chart = m_chart->chart();
    if (auto *axis = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0)))
        // Bars in hours: the left axis reads as the time of day.
        axis->setLabelFormat(QStringLiteral("%02.0f:00"));
    m_chart->hide();
    ComputeChart();
}

void TfrmToepZon::StepDate(int direction, int caret)
{
    m_startDate =
        SpinMaskEditDate(m_startEdit, m_startDate, direction > 0, m_lowest, m_highest, caret);
    ComputeChart();
}

void TfrmToepZon::ComputeChart()
{
    if (!m_places)
        return;
    const auto position = m_places->GetGeoPosition(m_regioBox->currentIndex());
    if (!position || position->Latitude <= 0)
        return;
    m_days =
        SunChart::ComputeChart(position->Latitude, position->Longitude, m_startDate, *m_sysInfo);
    if (m_days.empty())
        return;

    m_chart->Clear();
    m_chart->SetTimeAxis(m_days.front().day, m_days.back().day, 1.0, 0.5, QStringLiteral("dd/mm"),
                         QString());
    m_chart->SetValueAxis(0, 24, 2);
    QList<TimeChart::Point> morning, daytime, evening;
    for (const SunChart::Day &d : m_days) {
        // The parts are fractions of a day; times 24 they fit the axis of 0 to 24 hours, so 0.25
        // becomes 6.
        morning.push_back({d.day, 24 * d.morning});
        daytime.push_back({d.day, 24 * d.daytime});
        evening.push_back({d.day, 24 * d.evening});
    }
    // The last set has the colour of the first and no title, so the legend names the time with the
    // sun down once; its empty marker is hidden below.
    const struct
    {
        const char *name;
        const char *title;
        QColor colour;
        const QList<TimeChart::Point> &points;
    } sets[] = {
        {"frmToepOchtendSeries", "Zon onder", kBlue, morning},
        {"frmToepOverdagSeries", "Zon op", kYellow, daytime},
        {"frmToepAvondSeries", "", kBlue, evening},
    };
    for (const auto &s : sets) {
        QBarSet *set = m_chart->AddBars(QLatin1String(s.name), QLatin1String(s.title), s.colour,
                                        s.points, true);
        set->setBorderColor(Qt::transparent);
    }
    for (QLegendMarker *marker : m_chart->chart()->legend()->markers()) {
        if (marker->label().isEmpty())
            marker->setVisible(false);
    }
    m_chart->show();
}

void TfrmToepZon::PrintWindow()
{
    PrintChartPreview(m_chart, windowTitle());
}
