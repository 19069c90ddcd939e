/*
 * Computes how mown grass dries for the chosen station and run, and draws the dry-matter
 * percentage as bars with marks for the field work. LoadStation is the main path: Amount reads the
 * quantity of grass, the rows read become an hourly series, DryingModel fills m_results and
 * ShowChart draws them; a gap in the weather data brings a notice. The times live as day numbers
 * in m_mowing, m_tedding and m_windrowing, and the edits show them. m_computed keeps LoadStation
 * idle until Bereken is clicked.
 */
#include "applications/TfrmToepGras.h"

#include "core/DateTimeHelpers.h"
#include "core/FormatDateTime.h"
#include "core/ScreenNumbers.h"
#include "core/TSysInfo.h"
#include "core/WeatherQueries.h"
#include "core/widgets/MaskEditSpinners.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TUpDown.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>

namespace {

const QString kSeries = QStringLiteral("frmToepGrasSeries");
const QString kSeriesText = QStringLiteral("frmToepGrasSeriesText");
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);

// Read-only, so the user changes the text through the buttons beside it, which keep it a number
// within their range.
QLineEdit *numberEdit(const char *name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(6);
    edit->setReadOnly(true);
    edit->setFixedWidth(60);
    return edit;
}

TUpDown *upDown(const QString &name)
{
    auto *ud = new TUpDown;
    ud->setObjectName(name);
    // A crowded row must not squeeze the buttons away.
    ud->setFixedSize(ud->sizeHint());
    return ud;
}

// The window colour for the amount in use, the button face for the others.
void enableInput(QWidget *widget, bool enabled)
{
    widget->setEnabled(enabled);
    if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)) {
        // The colours come from the application's palette, not the widget's own, since an earlier
        // call has altered that one; a field switched on again thus gets its normal colour back.
        const QPalette standard = QApplication::palette(widget);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base,
                         standard.color(enabled ? QPalette::Base : QPalette::Button));
        widget->setPalette(palette);
    }
}

} // namespace

// Builds the inputs first, then the connections, which take the button pointers as they are at
// that moment, and calls FormCreate last for the start values. MakeTimeInput therefore has to run
// before spinTime.
TfrmToepGras::TfrmToepGras(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner)
    : StationRunWindow(frame, module, QStringLiteral("FcstMid"), QStringLiteral("ToepGrasPc"),
                       owner),
      m_radioGroup(new QGroupBox(QStringLiteral("Hoeveelheid gras"))),
      m_radioButtons(new QButtonGroup(this)), m_kgEdit(numberEdit("frmToepGrasKgEdit")),
      m_kgUDCent(upDown(QStringLiteral("frmToepGrasKgUDCent"))),
      m_kgUD(upDown(QStringLiteral("frmToepGrasKgUD"))), m_cmEdit(numberEdit("frmToepGrascmEdit")),
      m_cmUD(upDown(QStringLiteral("frmToepGrascmUD"))),
      m_cmUDTiende(upDown(QStringLiteral("frmToepGrascmUDTiende"))), m_veelCombo(new QComboBox),
      m_natBox(new QCheckBox(QStringLiteral("Gras nat door regen"))),
      m_berekenButton(new QPushButton(QStringLiteral("Bereken")))
{
    setObjectName(QStringLiteral("frmToepGras"));
    setWindowTitle(QStringLiteral("Toepassing grasdrogen"));
    FiletimeList()->setObjectName(QStringLiteral("frmToepGrasFiletimeList"));
    PageControl()->setObjectName(QStringLiteral("frmToepGrasPageControl"));
    NoDataLabel()->setObjectName(QStringLiteral("frmToepGrasGeenData"));
    Notice()->setObjectName(QStringLiteral("frmToepGrasMelding"));
    PopupPrint()->setObjectName(QStringLiteral("ToepGrasAfdrukken"));
    m_radioGroup->setObjectName(QStringLiteral("frmToepGrasRadioGroup"));
    m_veelCombo->setObjectName(QStringLiteral("frmToepGrasVeelCombo"));
    m_natBox->setObjectName(QStringLiteral("frmToepGrasNatBox"));
    m_berekenButton->setObjectName(QStringLiteral("frmToepGrasBerekenBtBn"));

    // A list only: a typed text would stand for no amount.
    m_veelCombo->setEditable(false);
    m_veelCombo->addItems(
        {QStringLiteral("Weinig"), QStringLiteral("Normaal"), QStringLiteral("Veel")});

    auto *amount = new QGridLayout(m_radioGroup);
    const char *items[] = {"Kg droge stof per hectare", "Centimeters grashoogte",
                           "Weinig, normaal of veel"};
    // The id of a button carries its meaning elsewhere: 0 is kilograms, 1 centimetres, 2 the list.
    // Amount, ShowQuantityInputs and FormCreate rely on these numbers, so another order of items
    // needs changes there.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(QLatin1String(items[i]));
        m_radioButtons->addButton(button, i);
        amount->addWidget(button, i, 0);
    }
    amount->addWidget(m_kgEdit, 0, 1);
    amount->addWidget(m_kgUDCent, 0, 2);
    amount->addWidget(m_kgUD, 0, 3);
    amount->addWidget(m_cmEdit, 1, 1);
    amount->addWidget(m_cmUD, 1, 2);
    amount->addWidget(m_cmUDTiende, 1, 3);
    amount->addWidget(m_veelCombo, 2, 1, 1, 3);

    m_zaai = MakeTimeInput(QStringLiteral("frmToepGrasZaai"));
    for (int i = 0; i < 4; ++i) {
        m_schud[std::size_t(i)] = MakeTimeInput(QStringLiteral("frmToepGrasSchud%1").arg(i + 1));
        m_wiers[std::size_t(i)] = MakeTimeInput(QStringLiteral("frmToepGrasWiers%1").arg(i + 1));
    }
    auto *timesBox = new QGroupBox;
    timesBox->setObjectName(QStringLiteral("frmToepGrasTijden"));
    auto *times = new QGridLayout(timesBox);
    // A time input takes three columns side by side: tedding fills 0 to 2 and windrowing 4 to 6,
    // with column 3 as the gap between them.
    const auto place = [times](const TimeInput &input, int row, int column) {
        times->addWidget(input.edit, row, column);
        times->addWidget(input.hour, row, column + 1);
        times->addWidget(input.day, row, column + 2);
    };
    times->addWidget(new QLabel(QStringLiteral("Tijdstip van maaien")), 0, 0, 1, 3);
    place(m_zaai, 1, 0);
    times->addWidget(m_natBox, 1, 4, 1, 3);
    times->addWidget(new QLabel(QStringLiteral("Tijdstip van schudden")), 2, 0, 1, 3);
    times->addWidget(new QLabel(QStringLiteral("Tijdstip van wiersen")), 2, 4, 1, 3);
    for (int i = 0; i < 4; ++i) {
        place(m_schud[std::size_t(i)], 3 + i, 0);
        place(m_wiers[std::size_t(i)], 3 + i, 4);
    }
    times->setColumnMinimumWidth(3, 12);
    times->setVerticalSpacing(2);

    TopRow()->insertWidget(0, m_radioGroup);
    TopRow()->insertWidget(1, timesBox);
    TopRow()->insertWidget(2, m_berekenButton, 0, Qt::AlignBottom);

    // idClicked comes from a click and not from setChecked, which is why FormCreate calls
    // ShowQuantityInputs itself.
    connect(m_radioButtons, &QButtonGroup::idClicked, this, [this] { ShowQuantityInputs(); });
    const auto spinReal = [this](TUpDown *ud, QLineEdit *edit, double factor, double minimum,
                                 double maximum) {
        connect(ud, &TUpDown::clicked, this, [edit, factor, minimum, maximum](int direction) {
            SpinMaskEditRealRange(edit, direction, factor, true, minimum, maximum);
        });
    };
    spinReal(m_kgUD, m_kgEdit, 1, 500.0, 7500.0);
    spinReal(m_kgUDCent, m_kgEdit, 100, 500.0, 7500.0);
    spinReal(m_cmUD, m_cmEdit, 1, 4.0, 50.0);
    spinReal(m_cmUDTiende, m_cmEdit, -10, 4.0, 50.0);

    // input and time are captured by reference and used long after the constructor, so they have
    // to be members of the window, not locals. The caret picks the part of the text to step: in
    // "14:00 25/06" position 1 lies in the hour and position 7 in the day.
    const auto spinTime = [this](TimeInput &input, double &time, bool mowing) {
        connect(input.hour, &TUpDown::clicked, this,
                [this, &input, &time, mowing](int d) { StepTime(input, time, d, 1, mowing); });
        connect(input.day, &TUpDown::clicked, this,
                [this, &input, &time, mowing](int d) { StepTime(input, time, d, 7, mowing); });
    };
    spinTime(m_zaai, m_mowing, true);
    for (std::size_t i = 0; i < 4; ++i) {
        spinTime(m_schud[i], m_tedding[i], false);
        spinTime(m_wiers[i], m_windrowing[i], false);
    }
    // LoadStation returns at once while m_computed is false, so the flag goes first.
    connect(m_berekenButton, &QPushButton::clicked, this, [this] {
        m_computed = true;
        LoadStation();
    });
    FormCreate();
}

TfrmToepGras::TimeInput TfrmToepGras::MakeTimeInput(const QString &name)
{
    TimeInput input;
    input.edit = new QLineEdit;
    input.edit->setObjectName(name + QStringLiteral("Edit"));
    // Eleven places, five for the time, a space and five for the date; the space after the
    // semicolon is the mask's blank character. The field is read-only, so its text follows the
    // stored time.
    input.edit->setInputMask(QStringLiteral("99:99 99/99; "));
    input.edit->setReadOnly(true);
    input.edit->setFixedWidth(84);
    input.hour = upDown(name + QStringLiteral("UDTijd"));
    input.day = upDown(name + QStringLiteral("UDDatum"));
    return input;
}

void TfrmToepGras::FormCreate()
{
    move(0, 0);
    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    FillRunList();

    m_chart = new TimeChart(PageControl());
    m_chart->setObjectName(QStringLiteral("frmToepGrasChart"));
    // value(0) gives null on a chart without a vertical axis, and the cast passes that on, so the
    // axis texts are then skipped.
    if (auto *axis = qobject_cast<QValueAxis *>(m_chart->chart()->axes(Qt::Vertical).value(0))) {
        axis->setLabelFormat(QStringLiteral("%.0f"));
        axis->setTitleText(QStringLiteral("Drogestof (%)"));
        axis->setTitleBrush(kBlue);
    }
    SetResultControl(m_chart);

    m_kgEdit->setText(ScreenNumberText(2000.0));
    m_cmEdit->setText(ScreenNumberText(10.0));

    // The start time is the current hour without its minutes: 14:37 becomes 14:00. Should the
    // truncation give nothing, the time as it is serves instead. Mowing and field work begin
    // equal, so at the start no work lies before the mowing.
    const double now = WeatherQueries::NowOf(SysInfo);
    const double hour = TruncToMinuteStep(now, 60).value_or(now);
    m_mowing = hour;
    m_tedding.fill(hour);
    m_windrowing.fill(hour);
    for (TimeInput *input : {&m_zaai, &m_schud[0], &m_schud[1], &m_schud[2], &m_schud[3],
                             &m_wiers[0], &m_wiers[1], &m_wiers[2], &m_wiers[3]}) {
        input->edit->setText(MaskEditDateTimeText(hour, 4));
        input->edit->setCursorPosition(11);
    }

    // Must be false before BuildStationTabs, so that a LoadStation that comes with building the
    // tabs returns without computing.
    m_computed = false;
    m_veelCombo->setCurrentIndex(1);
    m_radioButtons->button(2)->setChecked(true);
    ShowQuantityInputs();
    BuildStationTabs();
}

// Leaves one of the three ways of input usable, by the id of the checked button; the values in the
// other two are kept for when they are chosen again.
void TfrmToepGras::ShowQuantityInputs()
{
    const int item = m_radioButtons->checkedId();
    for (QWidget *w : {static_cast<QWidget *>(m_kgEdit), static_cast<QWidget *>(m_kgUDCent),
                       static_cast<QWidget *>(m_kgUD)})
        enableInput(w, item == 0);
    for (QWidget *w : {static_cast<QWidget *>(m_cmEdit), static_cast<QWidget *>(m_cmUD),
                       static_cast<QWidget *>(m_cmUDTiende)})
        enableInput(w, item == 1);
    enableInput(m_veelCombo, item == 2);
}

// Steps one time and keeps the edit and the stored value in line. A mowing step can pull field
// work along: with mowing moved from 10:00 to 11:00, a tedding at 10:00 becomes 11:00 and one at
// 13:00 stays.
void TfrmToepGras::StepTime(TimeInput &input, double &time, int direction, int caret, bool mowing)
{
    time = SpinMaskEditDateTime(input.edit, time, direction > 0, 60, true, caret, true, 4);
    if (!mowing)
        return;
    // Field work cannot come before the mowing.
    const auto raise = [this](TimeInput &work, double &t) {
        if (CompareDateTime(t, m_mowing) < 0) {
            t = m_mowing;
            work.edit->setText(MaskEditDateTimeText(t, 4));
        }
    };
    for (std::size_t i = 0; i < 4; ++i) {
        raise(m_schud[i], m_tedding[i]);
        raise(m_wiers[i], m_windrowing[i]);
    }
}

std::optional<double> TfrmToepGras::Amount() const
{
    // Only the amount in use is read; both fields are written by their buttons alone.
    const int item = m_radioButtons->checkedId();
    // An amount not in use keeps 0.0 and so passes the test below; the empty result is left for a
    // field in use that holds no number.
    std::optional<double> kg = 0.0;
    std::optional<double> cm = 0.0;
    if (item == 0)
        kg = NumberInEdit(m_kgEdit, m_radioButtons->button(0)->text());
    if (item == 1)
        cm = NumberInEdit(m_cmEdit, m_radioButtons->button(1)->text());
    if (!kg || !cm)
        return std::nullopt;
    return GrassDrying::Amount(item, *kg, *cm, m_veelCombo->currentIndex());
}

void TfrmToepGras::LoadStation()
{
    if (!m_computed || PageControl()->currentIndex() < 0)
        return;
    // Read before BeginLoad, so an entry that gives no amount leaves the window as it was.
    const std::optional<double> amount = Amount();
    if (!amount)
        return;
    if (!BeginLoad())
        return;
    const int station = StationPages()[std::size_t(StationIndex())].Station;
    std::vector<StationRuns::Row> rows;
    if (const db::Result read =
            Runs().ReadRows(TheQuery(), station, SelectedRun(), GrassDrying::Columns(), &rows);
        !read.ok()) {
        ShowDatabaseError(read);
        return;
    }
    const GrassDrying::HourlySeries series = GrassDrying::Spread(rows);

    GrassDrying::Times times;
    times.mowing = DateTimeToYmdh(m_mowing);
    for (std::size_t i = 0; i < 4; ++i) {
        times.tedding[i] = DateTimeToYmdh(m_tedding[i]);
        times.windrowing[i] = DateTimeToYmdh(m_windrowing[i]);
    }
    const int start = GrassDrying::StartHour(series, times.mowing);
    // The sign is tested before start is used as an index. Without a start hour, or without a
    // temperature at it, there is nothing to compute from; m_results is then filled with kNoValue
    // so that it does not keep the numbers of an earlier load.
    if (start < 0 || series.temperature[std::size_t(start)] >= GrassDrying::kMissing) {
        m_results.assign(GrassDrying::kHours, GrassDrying::kNoValue);
        ShowNoData();
        return;
    }
    GrassDrying::Gap gap;
    m_results = GrassDrying::DryingModel(series, *amount, m_natBox->isChecked(), times, &gap);
    const bool drawn = ShowChart(series, start);
    // A gap.hour from 0 up is an index into series and marks the hour named in the notice; below 0
    // the model met no gap.
    if (gap.hour >= 0) {
        // What the bars leave out, and why; without any bar the notice alone says it.
        NoDataLabel()->hide();
        ShowNotice(GapText(series.time[std::size_t(gap.hour)], gap.lack));
    } else if (!drawn) {
        ShowNoData();
    }
}

QString TfrmToepGras::GapText(double hour, GrassDrying::Lack lack)
{
    using GrassDrying::Lack;
    // The last branch takes whatever lack is not named before it, so a new value of Lack would
    // read as bewolking until it gets a branch of its own.
    const char *what = lack == Lack::Temperature ? "temperatuur"
                       : lack == Lack::DewPoint  ? "dauwpunt"
                       : lack == Lack::Rain      ? "neerslag"
                       : lack == Lack::Wind      ? "wind"
                                                 : "bewolking";
    // nn stands for the minutes, as mm is the month here. Both texts go into one arg call, so the
    // first cannot bring in a place marker for the second.
    return QStringLiteral("Geen berekening vanaf %1: %2 niet aanwezig")
        .arg(FormatDateTime(QStringLiteral("hh:nn dd/mm"), hour), QLatin1String(what));
}

void TfrmToepGras::ShowNoData()
{
    m_chart->hide();
    NoDataLabel()->show();
    NoDataLabel()->raise();
}

// Draws the bars from the start hour on and tells whether there were any. The test comes before
// Clear, so without bars the chart is left untouched and the caller decides what to show.
bool TfrmToepGras::ShowChart(const GrassDrying::HourlySeries &series, int start)
{
    const QList<GrassDrying::Bar> bars = GrassDrying::ChartBars(series, m_results, start);
    if (bars.isEmpty())
        return false;
    m_chart->Clear();
    m_chart->SetTimeAxis(series.time[std::size_t(start)], series.time[std::size_t(series.n - 1)],
                         0.125, 0, QStringLiteral("hh:nn'\r'dd/mm"), QStringLiteral("Datum"));
    m_chart->SetValueAxis(0, 100, 10);
    QList<TimeChart::Point> points;
    for (const GrassDrying::Bar &bar : bars)
        points.push_back({bar.t, bar.value});
    QBarSet *set = m_chart->AddBars(kSeries, QString(), kBlue, points);
    set->setBorderColor(Qt::transparent);
    if (auto *barSeries = qobject_cast<QAbstractBarSeries *>(m_chart->chart()->series().value(0)))
        barSeries->setLabelsPrecision(3);
    // The bars were added without a title, so their legend markers would have no text; the loop
    // has to follow AddBars, as the markers come with the series.
    for (QLegendMarker *marker : m_chart->chart()->legend()->markers())
        marker->setVisible(false);

    const auto marks = GrassDrying::Marks(m_mowing, m_tedding, m_windrowing);
    if (!marks.isEmpty()) {
        m_chart->AddTexts(kSeriesText, marks);
        // AddTexts hands back nothing that is used here, so the texts are looked up among the
        // direct children of the chart. QGraphicsSimpleTextItem is no QObject, hence dynamic_cast;
        // another item of that class among them would turn red too.
        for (QGraphicsItem *item : m_chart->chart()->childItems()) {
            if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item))
                text->setBrush(kRed);
        }
    }
    m_chart->SetSeriesActive(kSeries, true);
    NoDataLabel()->hide();
    m_chart->show();
    return true;
}

// Prints the chart as last drawn; inputs changed since then do not count until Bereken is clicked.
void TfrmToepGras::PrintWindow()
{
    PrintChartPreview(m_chart, windowTitle());
}
