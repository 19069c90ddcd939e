/*
 * Draws forecasts or observations as lines, bars and texts, with one tab page per station and a
 * tree of elements beside them. BuildStationPages makes the pages for the chosen forecast time or,
 * for type 18, the observation period; FillSeries then has the builder make a plan for one page
 * and draws it. All pages share a single chart, which moves to the page shown and must be taken
 * off before pages are deleted. A click in the tree changes m_tree on the press, and on the
 * release m_layout decides whether showing or hiding is enough or the data must be read again.
 * Filling makes the series anew, and ApplyShownFlags sets which of them are visible.
 */
#include "presentations/TfrmGrafiekPresentatie.h"

#include "core/DateTimeHelpers.h"
#include "core/Errorhandling.h"
#include "core/FormatDateTime.h"
#include "core/TElementsInfo.h"
#include "core/TInit.h"
#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/TSysInfo.h"
#include "core/WeatherQueries.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TMainFrame.h"
#include "core/widgets/TfrmPeriodeObs.h"
#include "core/widgets/TfrmPeriodeObsDag.h"
#include "presentations/GraphSeriesBuilder.h"
#include "presentations/components/DropDownCombo.h"
#include "presentations/components/TimeChart.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// Gives "Graph0.ini" for each presentation type, so the types share one file.
const QString TfrmGrafiekPresentatie::kLayoutFileName =
    QStringLiteral("Graph") + QString::number(0) + QStringLiteral(".ini");

namespace {

// Holds the item's index in m_tree.Nodes(), the link between the widget and the element tree.
constexpr int kIndexRole = Qt::UserRole;
// Holds the same number that statePicture draws.
constexpr int kStateRole = Qt::UserRole + 1;

// The state pictures: 1 not chosen, 2 chosen.
QIcon statePicture(int state)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(0, 0, 13, 13);
    if (state == 2) {
        painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
        painter.drawLine(3, 7, 6, 10);
        painter.drawLine(6, 10, 11, 3);
    }
    return QIcon(pixmap);
}

// Red sits in the lowest byte, so 0x0000FF is pure red.
QColor colourOf(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

TfrmGrafiekPresentatie::TfrmGrafiekPresentatie(TMainFrame &frame, int presentationType,
                                               TNimbarDbModule *module, QWidget *parent)
    : TChildWindow(frame, parent), m_type(presentationType), m_module(module)
{
    setObjectName(QStringLiteral("frmGrafiekPresentatie"));
    setWindowTitle(QStringLiteral("frmGrafiekPresentatie"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *p1 = new QWidget(this);
    p1->setObjectName(QStringLiteral("frmGrafiekPresentatieP1"));
    p1->setFixedHeight(41);
    auto *p1Layout = new QHBoxLayout(p1);
    p1Layout->setContentsMargins(0, 0, 0, 0);
    p1Layout->addStretch(1);
    auto *p2 = new QWidget(p1);
    p2->setObjectName(QStringLiteral("frmGrafiekPresentatieP2"));
    auto *p2Layout = new QHBoxLayout(p2);
    frmGrafiekPresentatieL1 = new QLabel(p2);
    frmGrafiekPresentatieL1->setObjectName(QStringLiteral("frmGrafiekPresentatieL1"));
    frmGrafiekPresentatieFiletimeList = new DropDownCombo(p2);
    frmGrafiekPresentatieFiletimeList->setObjectName(
        QStringLiteral("frmGrafiekPresentatieFiletimeList"));
    fittotext::FitComboBox(frmGrafiekPresentatieFiletimeList, 233);
    p2Layout->addWidget(frmGrafiekPresentatieL1);
    p2Layout->addWidget(frmGrafiekPresentatieFiletimeList);
    fittotext::FitPanel(p2, 376);
    p1Layout->addWidget(p2);
    outer->addWidget(p1);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    frmGrafiekPresentatieList = new QTreeWidget(this);
    frmGrafiekPresentatieList->setObjectName(QStringLiteral("frmGrafiekPresentatieList"));
    frmGrafiekPresentatieList->setHeaderHidden(true);
    frmGrafiekPresentatieList->setIndentation(19);
    frmGrafiekPresentatieList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frmGrafiekPresentatieList->setSelectionMode(QAbstractItemView::NoSelection);
    // A tree widget receives its mouse events on the viewport, so a filter on the widget itself
    // would not see the clicks.
    frmGrafiekPresentatieList->viewport()->installEventFilter(this);
    body->addWidget(frmGrafiekPresentatieList);
    m_clientArea = new QWidget(this);
    auto *clientLayout = new QVBoxLayout(m_clientArea);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    frmGrafiekPresentatiePageControl = new QTabWidget(m_clientArea);
    frmGrafiekPresentatiePageControl->setObjectName(
        QStringLiteral("frmGrafiekPresentatiePageControl"));
    clientLayout->addWidget(frmGrafiekPresentatiePageControl);
    frmGrafiekPresentatieL2 = new QLabel(m_clientArea);
    frmGrafiekPresentatieL2->setObjectName(QStringLiteral("frmGrafiekPresentatieL2"));
    frmGrafiekPresentatieL2->setAlignment(Qt::AlignCenter);
    QPalette red = frmGrafiekPresentatieL2->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    frmGrafiekPresentatieL2->setPalette(red);
    QFont big = frmGrafiekPresentatieL2->font();
    big.setPixelSize(16);
    frmGrafiekPresentatieL2->setFont(big);
    frmGrafiekPresentatieL2->hide();
    clientLayout->addWidget(frmGrafiekPresentatieL2);
    body->addWidget(m_clientArea, 1);
    outer->addLayout(body, 1);

    frmGrafiekPresentatiePopupMenu = new QMenu(this);
    frmGrafiekPresentatiePopupMenu->setObjectName(QStringLiteral("frmGrafiekPresentatiePopupMenu"));
    frmGrafiekPresentatieTijdinstellingen = frmGrafiekPresentatiePopupMenu->addAction(QString());
    frmGrafiekPresentatieTijdinstellingen->setObjectName(
        QStringLiteral("frmGrafiekPresentatieTijdinstellingen"));
    frmGrafiekPresentatieAfdrukken = frmGrafiekPresentatiePopupMenu->addAction(QString());
    frmGrafiekPresentatieAfdrukken->setObjectName(QStringLiteral("frmGrafiekPresentatieAfdrukken"));
    connect(frmGrafiekPresentatieTijdinstellingen, &QAction::triggered, this,
            [this] { frmGrafiekPresentatieTijdinstellingenClick(); });
    connect(frmGrafiekPresentatieAfdrukken, &QAction::triggered, this,
            [this] { frmGrafiekPresentatieAfdrukkenClick(); });
    // Pages added, removed or selected by the window itself block this signal: only the
    // user's choice of a tab refills the chart.
    connect(frmGrafiekPresentatiePageControl, &QTabWidget::currentChanged, this,
            [this] { frmGrafiekPresentatiePageControlChange(); });
    connect(frmGrafiekPresentatieFiletimeList, &DropDownCombo::DropDown, this,
            [this] { frmGrafiekPresentatieFiletimeListDropDown(); });
    connect(frmGrafiekPresentatieFiletimeList, &DropDownCombo::Change, this,
            [this] { frmGrafiekPresentatieFiletimeListChange(); });

    SetCaptions();
    m_periodSet = false;
    // Type 18 shows observations over a period; the others go by forecast time and have no use for
    // this menu item.
    frmGrafiekPresentatieTijdinstellingen->setVisible(m_type == 18);
    // The file is read and then rebuilt from the built-in lists: the layout in effect is
    // always the built-in one.
    if (IniT) {
        // The buffer starts as the record in effect and is taken over after a successful read
        // alone.
        QByteArray bytes = m_layout.Record().ToBytes();
        if (IniT->ReadRecordFile(kLayoutFileName, &bytes, GraphLayoutRecord::kSize))
            m_layout.Record().FromBytes(bytes);
    }
    // FormCreate may already fill the chart, so the labels, the connections and the record have to
    // be ready before it.
    FormCreate();
    show();
}

TfrmGrafiekPresentatie::~TfrmGrafiekPresentatie()
{
    // The chart may sit on a tab page that goes first.
    delete m_chart;
    m_chart = nullptr;
}

void TfrmGrafiekPresentatie::SetCaptions()
{
    frmGrafiekPresentatieL1->setText(QStringLiteral("Verwachting gemaakt op:"));
    frmGrafiekPresentatieTijdinstellingen->setText(QStringLiteral("&Periode"));
    frmGrafiekPresentatieAfdrukken->setText(QStringLiteral("Af&drukken"));
    frmGrafiekPresentatieL2->setText(QStringLiteral("Geen data aanwezig"));
}

// The order counts: the builder comes before BuildSeriesLayout, which has it make its query; the
// tree comes before the layout built from it; and the forecast times and the chart come before
// BuildStationPages, which uses both.
void TfrmGrafiekPresentatie::FormCreate()
{
    resize(Frame().ChildAreaWidth(), Frame().ChildAreaHeight());
    move(0, 0);
    // Without module, elements or settings there is no builder, and FillSeries then shows the
    // notice that there is no data.
    if (m_module && ElementsInfo && IniT)
        m_builder = std::make_unique<GraphSeriesBuilder>(*m_module, *ElementsInfo,
                                                         *IniT->GetProgramSettings(TInit::Current));
    BuildElementTree();
    BuildSeriesLayout();
    m_fileTimes.clear();
    if (m_type == 18) {
        frmGrafiekPresentatieFiletimeList->hide();
        frmGrafiekPresentatieL1->hide();
    } else {
        FillFileTimeList();
    }
    // The chart waits as a hidden child of the tab widget, outside the pages, until FillSeries
    // puts it on one.
    m_chart = new TimeChart(frmGrafiekPresentatiePageControl);
    m_chart->setObjectName(QStringLiteral("frmGrafiekChart"));
    m_chart->hide();
    m_currentPage = 0;
    BuildStationPages();
}

// Makes one item per node of m_tree. Items and nodes run in step, so items[node.parent] is the
// parent's item; this needs each parent to come before its children in the list. A negative parent
// means a top item.
void TfrmGrafiekPresentatie::BuildElementTree()
{
    m_tree.Build(m_type, [](int element) {
        return ElementsInfo ? ElementsInfo->GetCaption(element, false) : QString();
    });
    frmGrafiekPresentatieList->clear();
    std::vector<QTreeWidgetItem *> items;
    for (int i = 0; i < int(m_tree.Nodes().size()); ++i) {
        const GraphElementTree::Node &node = m_tree.Nodes()[i];
        auto *item = node.parent < 0 ? new QTreeWidgetItem(frmGrafiekPresentatieList)
                                     : new QTreeWidgetItem(items[node.parent]);
        item->setText(0, node.caption);
        item->setData(0, kIndexRole, i);
        items.push_back(item);
    }
    frmGrafiekPresentatieList->expandAll();
    refreshTreeStates();
    fittotext::FitTree(frmGrafiekPresentatieList, 193);
}

// The state shown is derived from m_tree, so change m_tree first and call this afterwards; a
// change made to the items alone is overwritten here.
void TfrmGrafiekPresentatie::refreshTreeStates()
{
    for (int i = 0; i < int(m_tree.Nodes().size()); ++i) {
        if (QTreeWidgetItem *item = ItemAt(i)) {
            const int state = m_tree.Chosen(i) ? 2 : 1;
            item->setData(0, kStateRole, state);
            item->setIcon(0, statePicture(state));
        }
    }
}

// No item gives -1, which the mouse handlers ignore.
int TfrmGrafiekPresentatie::IndexOf(QTreeWidgetItem *item) const
{
    return item ? item->data(0, kIndexRole).toInt() : -1;
}

QTreeWidgetItem *TfrmGrafiekPresentatie::ItemAt(int index) const
{
    QTreeWidgetItemIterator it(frmGrafiekPresentatieList);
    for (; *it; ++it) {
        if (IndexOf(*it) == index)
            return *it;
    }
    return nullptr;
}

// itemAt answers for the whole width of the row, so the horizontal position is checked as well.
// With the row starting at 19, a picture of 16 and a text of 80 pixels, clicks from 19 up to 19 +
// 16 + 80 + 12 = 127 count.
QTreeWidgetItem *TfrmGrafiekPresentatie::HitItem(const QPoint &point) const
{
    QTreeWidgetItem *item = frmGrafiekPresentatieList->itemAt(point);
    if (!item)
        return nullptr;
    const QRect row = frmGrafiekPresentatieList->visualItemRect(item);
    // Without an icon size of its own the widget reports no positive width; 16 stands in for it.
    const int picture = frmGrafiekPresentatieList->iconSize().width() > 0
                            ? frmGrafiekPresentatieList->iconSize().width()
                            : 16;
    const int text = frmGrafiekPresentatieList->fontMetrics().horizontalAdvance(item->text(0));
    // Picture, gaps and text; beside them the click is ignored.
    return point.x() >= row.left() && point.x() <= row.left() + picture + text + 12 ? item
                                                                                    : nullptr;
}

// Returning true keeps presses and releases from the tree widget, so that it does not fold a
// branch on a double click. The second press of a double click arrives as MouseButtonDblClick and
// is treated as an ordinary press; otherwise its release would come without one.
bool TfrmGrafiekPresentatie::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == frmGrafiekPresentatieList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressed = IndexOf(HitItem(mouse->position().toPoint()));
            frmGrafiekPresentatieListMouseDown(m_pressed);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            frmGrafiekPresentatieListMouseUp(IndexOf(HitItem(mouse->position().toPoint())));
            m_pressed = -1;
            return true;
        }
    }
    return TChildWindow::eventFilter(watched, event);
}

// Changes the tree and its pictures at once; the chart waits for the release. Index -1 means
// beside an item, and 0, the first node, does not respond either.
void TfrmGrafiekPresentatie::frmGrafiekPresentatieListMouseDown(int index)
{
    if (index <= 0)
        return;
    m_tree.Press(index);
    refreshTreeStates();
}

// The layout compares the release with the tree and answers with the least work that is needed,
// from nothing to a full refill. Refilling means new queries, so a mere change of visibility
// avoids it.
void TfrmGrafiekPresentatie::frmGrafiekPresentatieListMouseUp(int index)
{
    if (index <= 0)
        return;
    // Refills the page the user is looking at; other pages are filled when their tab is chosen.
    const auto fillActive = [this] {
        const int active = frmGrafiekPresentatiePageControl->currentIndex();
        if (active >= 0 && !m_pages.empty()) {
            m_currentPage = active;
            FillSeries(m_currentPage, int(m_pages.size()));
        }
    };
    switch (m_layout.Released(m_type, m_tree, index)) {
    case GraphSeriesLayout::Release::Nothing:
        break;
    case GraphSeriesLayout::Release::ShownChanged:
        // The series are already in the chart and just need showing or hiding.
        ApplyShownFlags();
        break;
    case GraphSeriesLayout::Release::LayoutRebuilt:
        // Other series are needed now, so the layout and its query are made anew before the chart
        // is filled from them.
        BuildSeriesLayout();
        fillActive();
        break;
    case GraphSeriesLayout::Release::GroupEntered:
        BuildSeriesLayout();
        refreshTreeStates();
        fillActive();
        // Comes after the fill, so that ApplyShownFlags can then carry the resulting flags to the
        // series just made.
        m_layout.FinishGroupEntry(m_tree, index);
        ApplyShownFlags();
        break;
    }
    refreshTreeStates();
}

// The builder's query follows from the layout, so the two are renewed together. A layout built
// without this call would leave FillSeries with a query for the former series.
void TfrmGrafiekPresentatie::BuildSeriesLayout()
{
    m_layout.Build(m_type, m_tree);
    if (m_builder)
        m_builder->RecreateDataQuery(m_layout);
}

// Finds the element from the series name. Names that stand for no element, and elements missing
// from the layout, keep their state. FillSeries clears the chart and adds its series anew, so the
// flags have to be applied again after a fill.
void TfrmGrafiekPresentatie::ApplyShownFlags()
{
    if (!m_chart)
        return;
    for (const QString &name : m_chart->SeriesNames()) {
        const std::optional<int> element = GraphSeriesLayout::ElementOfSeriesName(name);
        if (!element)
            continue;
        if (const GraphSeriesEntry *entry = m_layout.Find(*element))
            m_chart->SetSeriesActive(name, entry->Shown == 1);
    }
}

void TfrmGrafiekPresentatie::frmGrafiekPresentatieSaveGraphicPositionsClick()
{
    if (!IniT)
        return;
    // The store says itself when a write fails; a folder it may not write it passes over quietly.
    const QFileInfo folder(IniT->InitFolder());
    if (!folder.isDir() || !folder.isWritable()) {
        ShowLastError(QStringLiteral("Kan het bestand niet opslaan"),
                      IniT->InitFolder() + kLayoutFileName);
        return;
    }
    // The whole record goes out in the form in which the constructor reads it back.
    IniT->WriteRecordFile(kLayoutFileName, m_layout.Record().ToBytes());
}

// Fills the list and m_fileTimes in step, newest first, so that a row number is also the index of
// its time. Both are cleared before the query, so a failed one leaves them empty rather than out
// of step.
void TfrmGrafiekPresentatie::FillFileTimeList()
{
    if (!m_module)
        return;
    std::unique_ptr<db::Query> query = m_module->CreateQuery();
    if (!query)
        return;
    frmGrafiekPresentatieFiletimeList->clear();
    m_fileTimes.clear();
    // BuildStationPages makes the same choice of table from the type; the two must agree, or the
    // times listed would not be found there.
    const QString table = m_type == 5   ? QStringLiteral("FcstSrt")
                          : m_type == 6 ? QStringLiteral("FcstMid")
                                        : QStringLiteral("FcstLng");
    // A table name cannot be a bound parameter, so it is joined into the text; it is one of the
    // three fixed names above.
    query->setSql("Select distinct FileTime from " + table + " order by FileTime desc;");
    if (!query->open().ok())
        return;
    // A count of -1 wraps to 0 here, while size_t(-1) alone would make reserve throw.
    m_fileTimes.reserve(size_t(query->recordCount()) + 1);
    for (query->first(); !query->eof(); query->next()) {
        const double fileTime = query->value(QStringLiteral("FileTime")).toDouble();
        m_fileTimes.push_back(fileTime);
        frmGrafiekPresentatieFiletimeList->addItem(
            FormatDateTime(QStringLiteral("dddd d mmm yyyy hh:nn"), fileTime));
    }
    frmGrafiekPresentatieFiletimeList->setCurrentIndex(m_fileTimes.empty() ? -1 : 0);
}

// Empty when no row is selected, and also for type 18, which does not fill the list.
std::optional<double> TfrmGrafiekPresentatie::selectedFileTime() const
{
    const int index = frmGrafiekPresentatieFiletimeList->currentIndex();
    if (index < 0 || index >= int(m_fileTimes.size()))
        return std::nullopt;
    return m_fileTimes[size_t(index)];
}

// Opening the list reads the times again, so that newer forecasts appear. The pages belong to the
// old choice and go first; frmGrafiekPresentatieFiletimeListChange builds new ones.
void TfrmGrafiekPresentatie::frmGrafiekPresentatieFiletimeListDropDown()
{
    frmGrafiekPresentatiePageControl->hide();
    ClearStationPages();
    FillFileTimeList();
}

void TfrmGrafiekPresentatie::frmGrafiekPresentatieFiletimeListChange()
{
    BuildStationPages();
}

// Takes the shared chart and the notice off the pages before deleting them, since Qt deletes a
// widget's children with it and both pointers would be left dangling.
void TfrmGrafiekPresentatie::ClearStationPages()
{
    if (m_chart) {
        m_chart->hide();
        m_chart->setParent(frmGrafiekPresentatiePageControl);
    }
    // The notice may sit on a page that goes now.
    if (frmGrafiekPresentatieL2->parentWidget() != m_clientArea) {
        frmGrafiekPresentatieL2->hide();
        frmGrafiekPresentatieL2->setParent(m_clientArea);
        m_clientArea->layout()->addWidget(frmGrafiekPresentatieL2);
    }
    // Removing the current tab selects another one; without the blocker that would start a fill on
    // pages that are about to go.
    const QSignalBlocker quiet(frmGrafiekPresentatiePageControl);
    while (frmGrafiekPresentatiePageControl->count() > 0) {
        QWidget *page = frmGrafiekPresentatiePageControl->widget(0);
        // removeTab takes the page out of the tab widget but does not delete it, hence the delete
        // that follows.
        frmGrafiekPresentatiePageControl->removeTab(0);
        delete page;
    }
    m_pages.clear();
}

// Finds the stations that have data for the chosen time or period, makes a page for each and fills
// the current one. No station leads to the notice, by way of FillSeries with a page count of 0.
void TfrmGrafiekPresentatie::BuildStationPages()
{
    SetBusyCursor(true);
    frmGrafiekPresentatiePageControl->hide();
    frmGrafiekPresentatieL2->hide();
    std::unique_ptr<db::Query> stations = m_module ? m_module->CreateQuery() : nullptr;
    std::unique_ptr<db::Query> last = m_module ? m_module->CreateQuery() : nullptr;
    if (stations && last) {
        ClearStationPages();
        bool ready = true;
        if (m_type == 18) {
            m_hoursStep = 1;
            double t = WeatherQueries::GetLastObservationTime(last.get(), 17, SysInfo);
            if (SysInfo) {
                // Rounding to the hour step is done in UTC, after which the time goes back to
                // local. When TruncToHourStep gives no value the time stays as it was; without
                // SysInfo it is not rounded at all.
                SysInfo->LocalToUtc(t);
                t = SysInfo->UtcToLocal(TruncToHourStep(t, m_hoursStep).value_or(t));
            }
            // Until the user chooses a period, it is the day up to the last observation. Times
            // count in days, so 45000.5 gives a start of 44999.5. A chosen period is kept.
            if (!m_periodSet) {
                m_maxDtg = t;
                m_minDtg = t - 1;
            }
            stations->setSql(QStringLiteral(
                "Select distinct Station from ObsRo where                            \n"
                "      El152 IS NOT NULL and El154 > 0                             \n"
                "      and dtg >= :MinDtg and dtg <= :MaxDtg order by Station asc; "));
            stations->setParam(0, m_minDtg);
            stations->setParam(1, m_maxDtg);
        } else {
            // The step between values in hours: 1 for type 5, 3 for type 6 and a full day for the
            // rest.
            m_hoursStep = m_type == 5 ? 1 : m_type == 6 ? 3 : 24;
            const QString table = m_type == 5   ? QStringLiteral("FcstSrt")
                                  : m_type == 6 ? QStringLiteral("FcstMid")
                                                : QStringLiteral("FcstLng");
            const std::optional<double> fileTime = selectedFileTime();
            // Without a forecast time there is nothing to ask for.
            ready = fileTime.has_value();
            stations->setSql("Select distinct Station from " + table +
                             " where FileTime = :FileTime order by Station asc;");
            if (ready)
                stations->setParam(0, *fileTime);
        }
        if (ready && stations->open().ok()) {
            // Numbers the object names of the pages from 1; m_pages itself counts from 0.
            int k = 1;
            for (stations->first(); !stations->eof(); stations->next(), ++k) {
                PageInfoControlStruct page;
                page.Station = stations->value(QStringLiteral("Station")).toInt();
                // A station that is unknown or has no name gets its number as caption.
                const auto known = Stations ? Stations->Lookup(page.Station) : std::nullopt;
                page.Caption =
                    known && !known->Name.isEmpty() ? known->Name : QString::number(page.Station);
                page.Page = new QWidget;
                page.Page->setObjectName(QStringLiteral("frmGrafiekPresentatiePc") +
                                         QString::number(k));
                auto *layout = new QVBoxLayout(page.Page);
                layout->setContentsMargins(0, 0, 0, 0);
                // The first tab added becomes the current one and would report a change before its
                // page is in m_pages.
                const QSignalBlocker quiet(frmGrafiekPresentatiePageControl);
                frmGrafiekPresentatiePageControl->addTab(page.Page, page.Caption);
                // Tabs and m_pages grow together, so a tab's index is also the index of its
                // station.
                m_pages.push_back(page);
            }
        }
        // A kept page index past the pages there are falls back to the first.
        if (m_currentPage >= int(m_pages.size()))
            m_currentPage = 0;
        FillSeries(m_currentPage, int(m_pages.size()));
    }
    ApplyShownFlags();
    SetBusyCursor(false);
}

// Comes from the user's choice of a tab, as the window's own changes are blocked. The chosen index
// is kept in m_currentPage, so that a rebuild for another forecast time returns to the same
// position.
void TfrmGrafiekPresentatie::frmGrafiekPresentatiePageControlChange()
{
    SetBusyCursor(true);
    const int active = frmGrafiekPresentatiePageControl->currentIndex();
    if (active >= 0 && active < int(m_pages.size())) {
        m_currentPage = active;
        FillSeries(m_currentPage, int(m_pages.size()));
        ApplyShownFlags();
    }
    SetBusyCursor(false);
}

// The notice goes on the current page when there is one, so that the tabs stay in reach to choose
// another station. Without pages it stands in the client area itself.
void TfrmGrafiekPresentatie::showNoData()
{
    if (m_chart) {
        m_chart->setEnabled(false);
        m_chart->hide();
    }
    QWidget *page = frmGrafiekPresentatiePageControl->currentWidget();
    if (page) {
        frmGrafiekPresentatieL2->setParent(page);
        page->layout()->addWidget(frmGrafiekPresentatieL2);
        frmGrafiekPresentatiePageControl->show();
    } else {
        frmGrafiekPresentatieL2->setParent(m_clientArea);
        m_clientArea->layout()->addWidget(frmGrafiekPresentatieL2);
    }
    frmGrafiekPresentatieL2->show();
}

// Makes the given page current, asks the builder for the plan of its station and draws it in the
// shared chart. Any missing part, be it builder, chart or page, ends in the notice. Callers apply
// the shown flags afterwards where they are needed.
void TfrmGrafiekPresentatie::FillSeries(int pageIndex, int pageCount)
{
    if (!m_builder || pageCount <= 0 || pageIndex < 0 || pageIndex >= int(m_pages.size()) ||
        !m_chart) {
        showNoData();
        return;
    }
    const PageInfoControlStruct &page = m_pages[size_t(pageIndex)];
    {
        // The page is filled below; without the blocker the change of tab would start a second
        // fill.
        const QSignalBlocker quiet(frmGrafiekPresentatiePageControl);
        frmGrafiekPresentatiePageControl->setCurrentIndex(pageIndex);
    }
    GraphFillRequest request;
    request.presentationType = m_type;
    request.station = page.Station;
    // 0 stands for no forecast time, as for type 18, where the period below counts instead.
    request.fileTime = selectedFileTime().value_or(0);
    request.minDtg = m_minDtg;
    request.maxDtg = m_maxDtg;
    request.hoursStep = m_hoursStep;
    request.pageIndex = pageIndex;
    const GraphSeriesPlan plan = m_builder->Fill(m_layout, request);

    m_chart->Clear();
    // setParent hides a widget, so the chart must be shown again further down even if it was
    // visible on the former page.
    if (m_chart->parentWidget() != page.Page) {
        m_chart->setParent(page.Page);
        page.Page->layout()->addWidget(m_chart);
    }
    if (!plan.hasData) {
        showNoData();
        return;
    }
    // Bars of values stand in a 3D view, 5 percent deep.
    const bool bars = std::any_of(plan.series.begin(), plan.series.end(), [](const auto &series) {
        return series.kind != 0 && !series.texts;
    });
    m_chart->SetDepth(bars ? 5 : 0);
    if (plan.timeFound)
        m_chart->SetTimeAxis(plan.t0, plan.t1, plan.step, plan.margin, plan.pattern,
                             plan.timeTitle);
    for (const GraphSeriesPlan::Series &series : plan.series) {
        QList<TimeChart::Point> points;
        for (const auto &point : series.points)
            points << TimeChart::Point{point.t, point.value};
        // Tested before the kind, because a series of texts brings labels and would otherwise be
        // drawn from its points as a line or bars.
        if (series.texts)
            m_chart->AddTexts(series.name, series.labels, true);
        else if (series.kind == 0)
            m_chart->AddLine(series.name, series.title, colourOf(series.colour), points);
        else
            m_chart->AddBars(series.name, series.title, colourOf(series.colour), points);
    }
    // The labels stand on whole multiples of the increment, not on the range's own ends.
    m_chart->SetValueAxis(plan.lowest, plan.highest, plan.increment, true);
    // Undoes showNoData, which disables and hides the chart, after an earlier page without data.
    m_chart->setEnabled(true);
    m_chart->show();
    frmGrafiekPresentatiePageControl->show();
    frmGrafiekPresentatieL2->hide();
}

// Lets the user choose the period in one of two dialogs, by days for type 7 and by time for the
// rest. After a cancel the period stays as it was.
void TfrmGrafiekPresentatie::frmGrafiekPresentatieTijdinstellingenClick()
{
    // Marks the period as chosen, which keeps BuildStationPages from putting back the last day.
    // The current page is filled at once; other pages take the new period from m_minDtg and
    // m_maxDtg when their tab is chosen.
    const auto refill = [this] {
        m_periodSet = true;
        const int active = frmGrafiekPresentatiePageControl->currentIndex();
        if (active >= 0 && active < int(m_pages.size()))
            FillSeries(active, int(m_pages.size()));
    };
    if (m_type == 7) {
        if (!frmPeriodeObsDag)
            return;
        frmPeriodeObsDag->ExchangePeriod(m_minDtg, m_maxDtg, 0);
        // The dialog object outlives this call and may still hold the answer from last time, so
        // the flag is lowered before it opens.
        frmPeriodeObsDag->okFlag = false;
        frmPeriodeObsDag->exec();
        if (frmPeriodeObsDag->okFlag) {
            m_minDtg = frmPeriodeObsDag->beginDate;
            m_maxDtg = frmPeriodeObsDag->endDate;
            refill();
        }
        return;
    }
    if (!frmPeriodeObs || !SysInfo)
        return;
    // The dialog works in UTC while the window keeps local time, so the period is converted on the
    // way in and back again below.
    frmPeriodeObs->ExchangePeriod(SysInfo->LocalToUtcValue(m_minDtg),
                                  SysInfo->LocalToUtcValue(m_maxDtg), m_hoursStep, 0);
    frmPeriodeObs->okFlag = false;
    frmPeriodeObs->exec();
    if (frmPeriodeObs->okFlag) {
        m_minDtg = SysInfo->UtcToLocal(frmPeriodeObs->beginTime);
        m_maxDtg = SysInfo->UtcToLocal(frmPeriodeObs->endTime);
        // Whole-number division: 180 minutes give a step of 3 hours, but 90 would give 1, so the
        // interval should be a multiple of 60.
        m_hoursStep = frmPeriodeObs->intervalMinutes / 60;
        refill();
    }
}

void TfrmGrafiekPresentatie::frmGrafiekPresentatieAfdrukkenClick()
{
    if (m_chart)
        m_chart->Print(windowTitle());
}

// The commands belong to the frame, so this window sets them for itself whenever it becomes
// active: printing on, zoom and film off.
void TfrmGrafiekPresentatie::FormActivate()
{
    Frame().EnableZoomCommands(false);
    Frame().EnableNotStretched(false);
    Frame().CheckNotStretched(false);
    Frame().EnableFilmCommands(false);
    Frame().EnablePrintCommands(true);
}

void TfrmGrafiekPresentatie::contextMenuEvent(QContextMenuEvent *event)
{
    frmGrafiekPresentatiePopupMenu->popup(event->globalPos());
}

// The pages go here, but the chart does not: ClearStationPages hands it back to the tab widget,
// and the destructor deletes it.
void TfrmGrafiekPresentatie::FormClose()
{
    Frame().DisableViewCommands();
    m_fileTimes.clear();
    ClearStationPages();
}

// The base class may refuse the close, so the pages are kept until the event is accepted.
void TfrmGrafiekPresentatie::closeEvent(QCloseEvent *event)
{
    TChildWindow::closeEvent(event);
    if (event->isAccepted())
        FormClose();
}
