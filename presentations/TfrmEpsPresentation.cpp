/*
 * Shows the curves of one run, station and element as a time chart, with three lists above it that
 * depend on each other. A chosen run refills the stations, the selected station refills the
 * elements, and BuildChart then reads the curves and draws the plan that BuildEpsChartPlan makes
 * of them. The rows of the run list index m_fileTimes, so the two are filled together. The last
 * station and element are reached through pointers into the settings store, which lets a refill
 * select them again. The constructor must have the legend choices, the element order and the runs
 * ready before its last step acts as if a run had been chosen.
 */
#include "presentations/TfrmEpsPresentation.h"

#include "core/FormatDateTime.h"
#include "core/ProgramSettings.h"
#include "core/Standard.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNbDbShareMod.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/TMainFrame.h"
#include "platform/db/Query.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"

#include <QAction>
#include <QAreaSeries>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Red sits in the lowest byte and blue in the third, so 0x0000FF is pure red. Bits above the third
// byte are ignored.
QColor colourOf(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The reverse of colourOf, without the alpha part: red 255, green 128, blue 0 gives 0x0080FF.
std::uint32_t bgrOf(const QColor &colour)
{
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 |
           std::uint32_t(colour.blue()) << 16;
}

// The panel's controls stand this far right of their designed places, so that the first
// label, which grows to the left, keeps its text inside the panel in larger fonts.
constexpr int kIndent = 20;
// The last list is designed to end at 555 + 180 = 735, which leaves 7 pixels to this edge.
constexpr int kPanelWidth = 742;
constexpr int kListWidth = 180;
// A label ends this far before its list; a list ends at least this far before the next label.
constexpr int kLabelGap = 7;
constexpr int kPairGap = 10;

} // namespace

TfrmEpsPresentation::TfrmEpsPresentation(TMainFrame &frame, int presentationType,
                                         TNimbarDbModule *module, TNbDbShareMod *share,
                                         QWidget *parent)
    : TChildWindow(frame, parent), m_type(presentationType), m_module(module), m_share(share)
{
    setObjectName(QStringLiteral("frmEpsPresentation"));
    setWindowTitle(QStringLiteral("frmEpsPresentation"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setFixedHeight(41);
    auto *pnl1Layout = new QHBoxLayout(pnl1);
    pnl1Layout->setContentsMargins(0, 0, 0, 0);
    pnl1Layout->addStretch(1);
    auto *pnl2 = new QWidget(pnl1);
    pnl2->setObjectName(QStringLiteral("pnl2"));
    pnl2->setFixedSize(kPanelWidth + kIndent, 41);
    // The panel's designed font, 11 pixels high: in a larger one the labels, which grow to the
    // left, would reach into the lists before them.
    QFont designed = pnl2->font();
    designed.setPixelSize(11);
    pnl2->setFont(designed);
    pnl1Layout->addWidget(pnl2);
    outer->addWidget(pnl1);

    m_pnl2 = pnl2;
    const auto makeList = [this, pnl2](const char *name, int x) {
        auto *list = new DropDownCombo(pnl2);
        list->setObjectName(QLatin1String(name));
        list->setEditable(false);
        list->setGeometry(kIndent + x, 8, kListWidth, list->sizeHint().height());
        fittotext::FitComboBox(list, kListWidth);
        // A list that grows moves what stands right of it.
        list->installEventFilter(this);
        return list;
    };
    lblStation = new QLabel(pnl2);
    lblStation->setObjectName(QStringLiteral("lblStation"));
    cmbxStationList = makeList("cmbxStationList", 45);
    lblElement = new QLabel(pnl2);
    lblElement->setObjectName(QStringLiteral("lblElement"));
    cmbxElementList = makeList("cmbxElementList", 295);
    lblModelRun = new QLabel(pnl2);
    lblModelRun->setObjectName(QStringLiteral("lblModelRun"));
    cmbxFileTimeList = makeList("cmbxFileTimeList", 555);
    // Tab goes from run to element to station, against the left-to-right order on the screen.
    QWidget::setTabOrder(cmbxFileTimeList, cmbxElementList);
    QWidget::setTabOrder(cmbxElementList, cmbxStationList);

    m_client = new QWidget(this);
    auto *clientLayout = new QVBoxLayout(m_client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    lblNoData = new QLabel(m_client);
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setAlignment(Qt::AlignCenter);
    QPalette red = lblNoData->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblNoData->setPalette(red);
    QFont big = lblNoData->font();
    big.setPixelSize(16);
    lblNoData->setFont(big);
    clientLayout->addWidget(lblNoData);
    outer->addWidget(m_client, 1);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    actPrint = new QAction(this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    mnuPopup->addAction(actPrint);
    connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(); });
    connect(cmbxFileTimeList, &DropDownCombo::Change, this, [this] { cmbxFileTimeListChange(); });
    connect(cmbxFileTimeList, &DropDownCombo::DropDown, this,
            [this] { cmbxFileTimeListDropDown(); });
    connect(cmbxStationList, &DropDownCombo::Change, this, [this] { cmbxListChange(); });
    connect(cmbxElementList, &DropDownCombo::Change, this, [this] { cmbxListChange(); });

    // 1. captions; 2. markers; 3. state and the store's last choices.
    SetCaptions();
    std::copy(kPointerStyles.begin(), kPointerStyles.end(), m_pointerStyles.begin());
    m_inRebuild = false;
    m_hasData = false;
    // With a store the pointers lead straight into it, so a write through them is at once the
    // store's value, and the store must outlive this window. Without one they lead to m_ownLast,
    // which spares the other methods a null test. They have to be set before the first
    // FillStationList, which reads through them.
    m_lastStation = IniT ? &IniT->EpsLastStation : &m_ownLast[0];
    m_lastElement = IniT ? &IniT->EpsLastElement : &m_ownLast[1];
    // 4. size and place.
    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    move(0, 0);
    // 5. the legend choices, a copy of the store's.
    if (IniT)
        m_dispList = DispEpsStruct::FromBytes(IniT->GetPresentationSets().EpsDispList());
    // 6. the element order and the name look-up.
    readElementOrder();
    // 7. the runs.
    FillFileTimeList();
    // 8. the chart.
    if (m_module) {
        // Chart and lblNoData share one layout; RefreshPresentation shows the one and hides the
        // other. Without a module m_chart stays null, which the methods that use it test for.
        m_chart = new TimeChart(m_client);
        m_chart->setObjectName(QStringLiteral("frmEpsChart"));
        // ChartClickSeries decides instead which series may show their value labels.
        m_chart->SetClickTogglesLabels(false);
        connect(m_chart, &TimeChart::SeriesClicked, this,
                [this](const QString &name) { ChartClickSeries(name); });
        connect(m_chart, &TimeChart::LegendClicked, this, [this] { ChartClickLegend(); });
        clientLayout->addWidget(m_chart);
        SetupChart();
    }
    // 9. as if a run had been chosen.
    cmbxFileTimeListChange();
}

// The query runs on the connection inside m_share, which this window does not own, so the share
// has to live until this point.
TfrmEpsPresentation::~TfrmEpsPresentation()
{
    if (m_infoQuery)
        m_infoQuery->close();
    m_infoQuery.reset();
}

// New texts have new widths, so the lists are placed again at the end. The labels and actPrint
// must exist before the call.
void TfrmEpsPresentation::SetCaptions()
{
    lblModelRun->setText(QStringLiteral("Gemaakt op:"));
    lblElement->setText(QStringLiteral("Element:"));
    lblStation->setText(QStringLiteral("Station:"));
    lblNoData->setText(QStringLiteral("Geen data aanwezig"));
    actPrint->setText(QStringLiteral("Af&drukken..."));
    PlaceLists();
}

// Works from left to right and carries along the right edge of the pair just placed, so the pairs
// must stay in their screen order.
void TfrmEpsPresentation::PlaceLists()
{
    // Designed: each label ends 7 pixels before its list, which stands at x 45, 295 or 555;
    // a wider list or label pushes the pairs right of it along and the panel grows.
    const struct
    {
        QLabel *label;
        DropDownCombo *list;
        int x;
    } pairs[] = {{lblStation, cmbxStationList, 45},
                 {lblElement, cmbxElementList, 295},
                 {lblModelRun, cmbxFileTimeList, 555}};
    // A list can be resized while the constructor has not yet made the others, whose pointers are
    // then still null. Nothing is placed in that case; SetCaptions does it once all are there.
    for (const auto &pair : pairs) {
        if (!pair.label || !pair.list)
            return;
    }
    int right = 0;
    for (const auto &pair : pairs) {
        pair.label->adjustSize();
        // The designed place wins as long as the label fits. For the first pair a label of 40
        // needs 0 + 10 + 40 + 7 = 57, so the list stays at 20 + 45 = 65; a label of 70 needs 87
        // and moves the list there. If the first list then ends at 267, a second label of 50 needs
        // 267 + 10 + 50 + 7 = 334 and pushes its list past the designed 315.
        const int x =
            std::max(kIndent + pair.x, right + kPairGap + pair.label->width() + kLabelGap);
        pair.label->move(x - kLabelGap - pair.label->width(), 12);
        pair.list->move(x, 8);
        right = x + pair.list->width();
    }
    // With all lists at their designed places and widths the last ends at 575 + 180 = 755, and 755
    // + 7 is exactly the designed 762. The panel widens from there and does not get narrower than
    // that.
    m_pnl2->setFixedWidth(std::max(kIndent + kPanelWidth, right + kLabelGap));
}

// PlaceLists moves the lists without resizing them, so it does not trigger itself through this
// filter. The event still goes on to the base class.
bool TfrmEpsPresentation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize &&
        (watched == cmbxStationList || watched == cmbxElementList || watched == cmbxFileTimeList))
        PlaceLists();
    return TChildWindow::eventFilter(watched, event);
}

// Fills m_elementOrder from the rows of type 0, in order of id, and leaves m_infoQuery ready for
// GetEpsInfoName. Without a connected share the order stays empty and m_infoQuery null, and curve
// names then come back empty.
void TfrmEpsPresentation::readElementOrder()
{
    m_elementOrder.clear();
    if (!m_share || !m_share->DbShare.isConnected())
        return;
    m_infoQuery = std::make_unique<db::Query>(m_share->DbShare);
    db::Query &query = *m_infoQuery;
    query.setSql(QStringLiteral("Select count(*) as cnt from epsinfo where type = 0"));
    int count = 0;
    if (query.open().ok() && !query.eof())
        count = query.value(QStringLiteral("cnt")).toInt();
    if (count > 0) {
        query.close();
        query.setSql(QStringLiteral("Select id,name from epsinfo where type = 0 order by id asc;"));
        if (query.open().ok()) {
            // Reads no more rows than were counted, also when rows were added between the two
            // queries.
            for (int read = 0; !query.eof() && read < count; query.next(), ++read) {
                // A name that is no whole number names no element.
                bool ok = false;
                const int element =
                    query.value(QStringLiteral("name")).toString().trimmed().toInt(&ok);
                if (ok)
                    m_elementOrder.push_back(element);
            }
        }
    }
    // The same query object now becomes the name look-up and stays prepared while the window
    // lives. This must also happen when no order was found, since the curve names do not depend on
    // it.
    query.close();
    query.setSql(QStringLiteral("Select name from epsinfo where id = :id and type = :type;"));
    query.prepare();
}

// Parameters go by position: 0 is the id and takes bronId, 1 is the type and takes curveId. No
// row, a failed query or no share gives an empty name. The query is closed after the look-up so
// that the next call can set new parameters.
QString TfrmEpsPresentation::GetEpsInfoName(int bronId, int curveId)
{
    QString name;
    if (!m_infoQuery)
        return name;
    m_infoQuery->setParam(0, bronId);
    m_infoQuery->setParam(1, curveId);
    if (m_infoQuery->open().ok() && !m_infoQuery->eof())
        name = m_infoQuery->value(QStringLiteral("name")).toString();
    m_infoQuery->close();
    return name;
}

// Without a settings store a default-made object stands in, so callers get a usable reference. It
// is static because a reference to a local object would not outlive the call.
const ProgramSettings &TfrmEpsPresentation::units() const
{
    static const ProgramSettings none;
    return IniT ? *IniT->GetProgramSettings(TInit::Current) : none;
}

// Gives 0 when no run is selected, so callers test the list's index or the station first.
double TfrmEpsPresentation::selectedRun() const
{
    const int index = cmbxFileTimeList->currentIndex();
    return index >= 0 && index < int(m_fileTimes.size()) ? m_fileTimes[std::size_t(index)] : 0;
}

// The newest run comes first, so row 0 is the latest. The condition on curve_id returns in the
// station and element queries and should stay the same in all three: otherwise a list could offer
// a choice for which the next one finds nothing. Time and text are added in pairs to keep row and
// index equal.
void TfrmEpsPresentation::FillFileTimeList()
{
    cmbxFileTimeList->clear();
    m_fileTimes.clear();
    if (!m_module)
        return;
    db::Query query(m_module->NimbarDatabase);
    query.setSql(QStringLiteral(
        "Select distinct FileTime from eps where curve_id <= -2 order by FileTime desc;"));
    if (query.open().ok()) {
        for (; !query.eof(); query.next()) {
            const double run = query.value(QStringLiteral("FileTime")).toDouble();
            m_fileTimes.push_back(run);
            cmbxFileTimeList->addItem(FormatDateTime(QStringLiteral("dddd d mmm yyyy hh:nn"), run));
        }
    }
    if (cmbxFileTimeList->count() > 0)
        cmbxFileTimeList->setCurrentIndex(0);
}

// Needs a selected run; without one the list stays empty, and RefreshPresentation then shows that
// there is no data.
void TfrmEpsPresentation::FillStationList()
{
    cmbxStationList->clear();
    if (!m_module || cmbxFileTimeList->currentIndex() < 0)
        return;
    db::Query query(m_module->NimbarDatabase);
    query.setSql(QStringLiteral("Select distinct stat_id from Eps where FileTime = :filetime and "
                                "curve_id <= -2"));
    query.setParam(0, selectedRun());
    std::vector<std::pair<int, QString>> entries;
    if (query.open().ok()) {
        for (; !query.eof(); query.next()) {
            const int station = query.value(QStringLiteral("Stat_id")).toInt();
            // A station that is not in the table still appears, under its number.
            const auto known = Stations ? Stations->Lookup(station) : std::nullopt;
            entries.emplace_back(station, known ? known->Name : QString::number(station));
        }
    }
    // Sorted by the text shown, so numbers without a name sort as text: "1000" comes before "260".
    // The station number travels as item data, which keeps it apart from the row order.
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });
    for (const auto &[station, text] : entries)
        cmbxStationList->addItem(text, station);
    // findData gives -1 when this run lacks the last station; the first row is taken then.
    const int last = cmbxStationList->findData(*m_lastStation);
    if (cmbxStationList->count() > 0)
        cmbxStationList->setCurrentIndex(last >= 0 ? last : 0);
}

// Refills the element list for the current run and station, builds the chart and sets everything
// that depends on whether there is data. The selected station must be in place before the call.
void TfrmEpsPresentation::RefreshPresentation()
{
    // Clearing and selecting in the element list could come back here through cmbxListChange; the
    // flag stops a second rebuild inside the first.
    if (m_inRebuild)
        return;
    m_inRebuild = true;
    m_hasData = false;
    cmbxElementList->clear();
    if (m_module && cmbxStationList->currentIndex() >= 0) {
        db::Query query(m_module->NimbarDatabase);
        query.setSql(QStringLiteral(
            "Select distinct element_id from Eps where FileTime = :filetime and stat_id = "
            ":stat_id and curve_id <= -2 order by element_id asc;"));
        query.setParam(0, selectedRun());
        query.setParam(1, cmbxStationList->currentData().toInt());
        std::vector<std::pair<int, QString>> entries;
        if (query.open().ok()) {
            for (; !query.eof(); query.next()) {
                const int element = query.value(QStringLiteral("element_id")).toInt();
                entries.emplace_back(element, EpsElementText(element, ElementsInfo, units()));
            }
        }
        if (!entries.empty()) {
            // The query delivers the elements by number; here they are put in order with the help
            // of the list read from epsinfo.
            OrderEpsElements(entries, m_elementOrder);
            for (const auto &[element, text] : entries)
                cmbxElementList->addItem(text, element);
            const int last = cmbxElementList->findData(*m_lastElement);
            cmbxElementList->setCurrentIndex(last >= 0 ? last : 0);
            // BuildChart takes the element from the list itself, so a row must be selected before
            // this call.
            m_hasData = BuildChart(selectedRun());
        }
    }
    if (m_chart)
        m_chart->setVisible(m_hasData);
    lblNoData->setVisible(!m_hasData);
    actPrint->setEnabled(m_hasData);
    // Every path from where the flag was set must reach this line: a return in between would block
    // all later refreshes.
    m_inRebuild = false;
}

// Calls go in pairs: a true without its false would leave the redraw locked.
void TfrmEpsPresentation::LockRedraw(bool on)
{
    if (on)
        m_lock.Lock();
    else
        m_lock.Unlock();
}

// Stations go first, because RefreshPresentation uses the station selected there. The run list is
// off meanwhile, so that no other run can be picked halfway through the refill.
void TfrmEpsPresentation::cmbxFileTimeListChange()
{
    LockRedraw(true);
    cmbxFileTimeList->setEnabled(false);
    FillStationList();
    RefreshPresentation();
    cmbxFileTimeList->setEnabled(true);
    LockRedraw(false);
}

// Opening the list reads the runs again, so that runs stored since then appear. The other lists
// and the chart belong to the old selection and are emptied or hidden until cmbxFileTimeListChange
// fills them.
void TfrmEpsPresentation::cmbxFileTimeListDropDown()
{
    if (m_chart)
        m_chart->hide();
    cmbxStationList->clear();
    cmbxElementList->clear();
    FillFileTimeList();
}

// Serves both the station and the element list. The choice is stored before the refresh, because
// RefreshPresentation clears the element list and finds the element again through m_lastElement;
// the other way round the new choice would be lost. An empty list leaves the stored value as it
// was.
void TfrmEpsPresentation::cmbxListChange()
{
    if (cmbxStationList->currentIndex() >= 0)
        *m_lastStation = cmbxStationList->currentData().toInt();
    if (cmbxElementList->currentIndex() >= 0)
        *m_lastElement = cmbxElementList->currentData().toInt();
    LockRedraw(true);
    RefreshPresentation();
    LockRedraw(false);
}

// Element texts, axis limits and curve values all depend on the units, so the chart is built anew.
// Run and station stay selected.
void TfrmEpsPresentation::WMSettingsChanged()
{
    LockRedraw(true);
    RefreshPresentation();
    LockRedraw(false);
}

// The commands belong to the frame, so this window sets them for itself whenever it becomes
// active: printing on, zoom and film off.
void TfrmEpsPresentation::FormActivate()
{
    Frame().EnableZoomCommands(false);
    Frame().EnableNotStretched(false);
    Frame().EnableFilmCommands(false);
    Frame().CheckNotStretched(false);
    Frame().EnablePrintCommands(true);
}

// With m_chart set to null, later calls to print, recolour or build return without doing anything.
void TfrmEpsPresentation::FormClose()
{
    Frame().DisableViewCommands();
    delete m_chart;
    m_chart = nullptr;
}

// The base class may refuse the close; the chart is given up after an accepted one.
void TfrmEpsPresentation::closeEvent(QCloseEvent *event)
{
    TChildWindow::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}

void TfrmEpsPresentation::contextMenuEvent(QContextMenuEvent *event)
{
    mnuPopup->popup(event->globalPos());
}

void TfrmEpsPresentation::actPrintExecute()
{
    if (!m_chart)
        return;
    // The screen does not show the print colours meanwhile. The bands are opaque on paper:
    // the grid goes over them.
    LockRedraw(true);
    m_chart->SetAxisBehind(false);
    SetPrintColors(0);
    m_chart->Print(windowTitle());
    // 75 is also the transparency with which BuildChart adds the bands. The two must stay equal,
    // or the screen looks different after printing.
    SetPrintColors(75);
    m_chart->SetAxisBehind(true);
    LockRedraw(false);
}

// BuildChart calls this again when the axes are ready, so a changed window palette reaches the
// chart then.
void TfrmEpsPresentation::SetupChart()
{
    if (!m_chart)
        return;
    m_chart->SetChartColour(palette().color(QPalette::Button));
    m_chart->SetCheckLegend(true);
    m_chart->SetTopAxisVisible(false);
    m_chart->SetValueAxisPattern(QStringLiteral("#####0.#"));
    m_chart->chart()->setTitle(QString());
}

float TfrmEpsPresentation::ConvertValue(int element, float value) const
{
    return ConvertEpsValue(element, value, units());
}

// Draws the plan for the selected station and element and keeps it in m_plan for ChartClickLegend.
// The chart is cleared before the read, so that a failed read leaves no curves of the former
// choice.
bool TfrmEpsPresentation::BuildChart(double run)
{
    if (!m_chart || cmbxElementList->currentIndex() < 0 || cmbxStationList->currentIndex() < 0)
        return false;
    const int element = cmbxElementList->currentData().toInt();
    const int station = cmbxStationList->currentData().toInt();
    const EpsAxisLimits limits = EpsAxisLimits::Of(element, ElementsInfo, units());
    EpsChartData data;
    m_chart->Clear();
    // A half-read plume would look like a forecast; the window says there is no data.
    if (!EpsChartData::Read(m_module->NimbarDatabase, run, station, element, data)) {
        // An empty plan goes with the empty chart; otherwise ChartClickLegend would ask for series
        // that are gone.
        m_plan = EpsChartPlan{};
        return false;
    }
    m_plan = BuildEpsChartPlan(
        data, element, limits, units(),
        [this](int bronId, int curveId) { return GetEpsInfoName(bronId, curveId); }, m_dispList);
    if (m_plan.axesReady) {
        SetupChart();
        m_chart->SetTimeAxis(m_plan.timeFirst, m_plan.timeLast, 0.25, 0,
                             QStringLiteral("hh:nn'\r'dd/mm"), QStringLiteral("Tijd"));
    }
    for (const EpsSeries &s : m_plan.series) {
        const QColor colour = colourOf(s.colour);
        switch (s.kind) {
        case EpsSeries::ZeroLine:
            // Takes the first and last time of the series, so the plan must give it at least one
            // point.
            AddZeroLine(s.points.front().t, s.points.back().t);
            break;
        case EpsSeries::Dummy:
            // Adds the name without points or legend entry, so nothing is drawn for it.
            m_chart->AddLine(s.name, QString(), colour, {});
            m_chart->SetInLegend(s.name, false);
            break;
        case EpsSeries::Band: {
            QList<TimeChart::BandPoint> points;
            for (const EpsSeries::Point &p : s.points)
                points << TimeChart::BandPoint{p.t, p.value, p.high};
            QAreaSeries *band = m_chart->AddBand(s.name, s.title, colour, points, 75);
            band->setProperty("curve_id", s.curveId);
            band->setProperty("bron_id", s.bronId);
            m_chart->SetSeriesActive(s.name, s.active);
            break;
        }
        case EpsSeries::Line: {
            QList<TimeChart::Point> points;
            for (const EpsSeries::Point &p : s.points)
                points << TimeChart::Point{p.t, p.value};
            QLineSeries *line = m_chart->AddLine(s.name, s.title, colour, points);
            line->setPen(QPen(colour, 1));
            line->setProperty("curve_id", s.curveId);
            line->setProperty("bron_id", s.bronId);
            // The plan's marker number is cast as it is, so its values must match those of
            // TimeChart::Marker.
            m_chart->SetLineMarker(s.name, TimeChart::Marker(s.marker), 6);
            m_chart->SetValueLabelPattern(s.name, QStringLiteral("#####0.0"));
            m_chart->SetSeriesActive(s.name, s.active);
            break;
        }
        }
    }
    // A plan without an increment takes that of the build before: after one that set 5, the next
    // also steps by 5. A new window starts at 0.
    if (m_plan.left.Increment)
        m_leftIncrement = *m_plan.left.Increment;
    m_chart->SetValueAxis(m_plan.left.Minimum, m_plan.left.Maximum, m_leftIncrement, true);
    return true;
}

// Two points are enough, as the line joins them. Without marker and legend entry it cannot be
// switched off or labelled through ChartClickSeries.
void TfrmEpsPresentation::AddZeroLine(double from, double to)
{
    const QString name = QStringLiteral("frmGraphSeries_pZeroLine");
    const QColor grey = colourOf(0x808080);
    QLineSeries *line = m_chart->AddLine(name, QString(), grey, {{from, 0}, {to, 0}});
    line->setPen(QPen(grey, 3));
    m_chart->SetLineMarker(name, TimeChart::Marker::None, 0);
    m_chart->SetInLegend(name, false);
}

// Transparency 0 replaces each band's colour by its blend with the chart colour, so that an opaque
// band looks about as it did; another value puts the line colour back. Lines keep their colours.
// The old transparency goes into the blend and must therefore be read before the new one is set.
void TfrmEpsPresentation::SetPrintColors(int transparency)
{
    if (!m_chart)
        return;
    const std::uint32_t chartColour = bgrOf(m_chart->ChartColour());
    for (const QString &name : m_chart->SeriesNames()) {
        if (!m_chart->IsBand(name))
            continue;
        const std::uint32_t base = bgrOf(m_chart->BandLineColour(name));
        m_chart->SetSeriesColour(
            name, transparency == 0
                      ? colourOf(BlendColors(base, chartColour, m_chart->BandTransparency(name)))
                      : colourOf(base));
        m_chart->SetBandTransparency(name, transparency);
    }
}

// Bands have no value labels to toggle, and series outside the legend, such as the zero line, are
// skipped as well.
void TfrmEpsPresentation::ChartClickSeries(const QString &name)
{
    if (m_chart && !m_chart->IsBand(name) && m_chart->InLegend(name))
        m_chart->ToggleValueLabels(name);
}

// Copies the legend's state to m_dispList, which BuildChart hands to the next plan, so a curve
// switched off stays off for another element or station. Curves are matched on both CurveId and
// BronId. The list is the window's own copy; the store is not written here.
void TfrmEpsPresentation::ChartClickLegend()
{
    if (!m_chart)
        return;
    for (const EpsSeries &s : m_plan.series) {
        if (s.kind != EpsSeries::Band && s.kind != EpsSeries::Line)
            continue;
        for (DispEpsStruct &d : m_dispList) {
            if (d.CurveId == s.curveId && d.BronId == s.bronId)
                d.IsVisible = m_chart->SeriesActive(s.name) ? 1 : 0;
        }
    }
}
