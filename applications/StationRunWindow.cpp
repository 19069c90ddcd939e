/*
 * Drives a window that shows one station of one forecast run at a time. Choosing a run rebuilds
 * the station tabs, and choosing a tab loads that station through the derived window's
 * LoadStation, which calls BeginLoad first to move the single result control onto the tab's page.
 * A derived window must therefore fill the run list and hand over its result control before it
 * builds tabs. Tab signals caused by the code itself are masked by m_building. Legend colours live
 * in the swatches while the window is open and reach the bound storage in FormClose.
 */
#include "applications/StationRunWindow.h"

#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/widgets/FitToText.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TShape.h"
#include "platform/colour/ColorRef.h"
#include "platform/db/Query.h"
#include "presentations/components/DropDownCombo.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

namespace {

// The grid's first row drawn once more over the top of its viewport, by the grid's own model
// and delegate, following the grid's column widths and horizontal scrolling.
class FirstRowView : public QTableView
{
public:
    // The overlay is a child of the grid, not of its viewport, so it does not scroll with the
    // cells and is destroyed with the grid. Model and delegate stay the grid's; a Qt view does not
    // take ownership of either.
    explicit FirstRowView(QTableView *grid) : QTableView(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("FixedFirstRow"));
        setModel(grid->model());
        setItemDelegate(grid->itemDelegate());
        horizontalHeader()->hide();
        verticalHeader()->hide();
        // Without this the hidden header's own style-dependent minimum could keep a narrow hour
        // column wider here than in the grid.
        horizontalHeader()->setMinimumSectionSize(1);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::NoSelection);
        setFocusPolicy(Qt::NoFocus);
        setShowGrid(grid->showGrid());
        setFont(grid->font());
        // Scrolling is passed on in one direction only, from the grid to the overlay, so no signal
        // loop can arise.
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(),
                &QScrollBar::setValue);
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int column, int, int width) { setColumnWidth(column, width); });
        // Only row 0 has a copy here; a new height for another row changes nothing in the overlay.
        connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row) {
            if (row == 0)
                Place();
        });
        m_viewport = grid->viewport();
        m_viewport->installEventFilter(this);
    }

    // Brings the overlay in line with the grid: column widths, height of row 0, position and
    // scroll offset. Runs on a viewport resize, on a new height of row 0 and at each FixFirstRow
    // call, which also catches columns added since the last time.
    void Place()
    {
        for (int c = 0; c < m_grid->model()->columnCount(); ++c)
            setColumnWidth(c, m_grid->columnWidth(c));
        setRowHeight(0, m_grid->rowHeight(0));
        // The viewport's geometry is in the grid's coordinates, which are also the overlay's as
        // its sibling.
        const QRect area = m_grid->viewport()->geometry();
        setGeometry(area.left(), area.top(), area.width(), m_grid->rowHeight(0));
        // Copied after the widths and the geometry, because the scroll range follows from both and
        // a value outside the range is clamped.
        horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared by address alone: the grid may be half destroyed when its viewport's last
        // events come.
        if (watched == m_viewport && event->type() == QEvent::Resize)
            Place();
        return QTableView::eventFilter(watched, event);
    }

private:
    QTableView *m_grid;
    QObject *m_viewport = nullptr;
};

} // namespace

// Builds the empty frame only: no run is read and no tab made here, since loading needs the
// derived window's LoadStation, which is not yet available while this constructor runs.
StationRunWindow::StationRunWindow(TMainFrame &frame, TNimbarDbModule *module, const QString &table,
                                   const QString &tabPrefix, QWidget *parent)
    : ApplicationWindow(frame, parent), m_module(module), m_runs(module, table, Stations),
      m_tabPrefix(tabPrefix), m_topRow(new QHBoxLayout), m_bottomRow(new QHBoxLayout),
      m_filetimeLabel(new QLabel(QStringLiteral("Verwachting gemaakt op:"))),
      m_filetimeList(new DropDownCombo), m_pageControl(new QTabWidget),
      m_noDataLabel(new QLabel(QStringLiteral("Geen data aanwezig"))), m_notice(new QLabel),
      m_colorDialog(new QColorDialog(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_topRow);
    auto *runBox = new QVBoxLayout;
    runBox->addWidget(m_filetimeLabel);
    runBox->addWidget(m_filetimeList);
    runBox->addStretch();
    // The stretch keeps the run list at the right end; a derived window inserts its own controls
    // at the front, before the stretch.
    m_topRow->addStretch();
    m_topRow->addLayout(runBox);

    // The label lies in the same client area as the station tabs.
    auto *area = new QGridLayout;
    area->addWidget(m_pageControl, 0, 0);
    area->addWidget(m_noDataLabel, 0, 0);
    layout->addLayout(area, 1);
    layout->addLayout(m_bottomRow);

    fittotext::FitComboBox(m_filetimeList, 220);
    QFont font = m_noDataLabel->font();
    font.setPixelSize(16);
    m_noDataLabel->setFont(font);
    m_noDataLabel->setAlignment(Qt::AlignCenter);
    m_noDataLabel->setStyleSheet(QStringLiteral("color: red"));
    m_noDataLabel->hide();
    m_notice->setFont(font);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: red"));
    // Between loads the notice belongs to the tab widget, so it always has an owner that outlives
    // the station pages.
    m_notice->setParent(m_pageControl);
    m_notice->hide();
    m_pageControl->hide();
    m_colorDialog->setModal(true);

    // Without a module the query stays null and TheQuery() must not be called. BeginLoad guards
    // this: no module means no runs, hence no stations, hence false.
    if (m_module)
        m_theQuery = m_module->CreateQuery();

    connect(m_filetimeList, &DropDownCombo::DropDown, this,
            &StationRunWindow::FiletimeListDropDown);
    connect(m_filetimeList, &DropDownCombo::Change, this, &StationRunWindow::FiletimeListChange);
    connect(m_pageControl, &QTabWidget::currentChanged, this, &StationRunWindow::PageControlChange);
}

StationRunWindow::~StationRunWindow() = default;

void StationRunWindow::SetShapeColor(TShape *shape, std::uint32_t colour)
{
    shape->SetShapeColor(colorref::toQColor(colour));
}

std::uint32_t StationRunWindow::ShapeColor(const TShape *shape)
{
    return colorref::fromQColor(shape->BrushColor());
}

void StationRunWindow::ShowDatabaseError(const db::Result &failure)
{
    if (!failure.damaged)
        ShowMessageBox(failure.error, QStringLiteral("Fout"), false, 2);
}

// Reads into a local vector first and touches the list only after success. Entry i of the list and
// m_dtTime[i] are the same run, so both must be refilled together.
bool StationRunWindow::FillRunList()
{
    std::vector<StationRuns::Run> runs;
    if (const db::Result result = m_runs.ListRuns(&runs); !result.ok()) {
        ShowDatabaseError(result);
        return false;
    }
    m_filetimeList->clear();
    m_dtTime.clear();
    for (const StationRuns::Run &run : runs) {
        m_filetimeList->addItem(run.text);
        m_dtTime.push_back(run.fileTime);
    }
    // Runs come newest first, so index 0 preselects the latest; -1 makes SelectedRun return 0.
    m_filetimeList->setCurrentIndex(m_dtTime.empty() ? -1 : 0);
    return true;
}

double StationRunWindow::SelectedRun() const
{
    // FormClose empties m_dtTime but not the list, so the list's index can lie past the end of the
    // vector.
    const int index = m_filetimeList->currentIndex();
    if (index < 0 || index >= int(m_dtTime.size()))
        return 0.0;
    return m_dtTime[std::size_t(index)];
}

// Reads the stations of the selected run before removing the old tabs, so a failed read leaves the
// tabs in place. Without runs the read is skipped and the no-data label appears. It loads nothing
// itself; the caller follows with LoadStation.
void StationRunWindow::BuildStationTabs()
{
    std::vector<StationRuns::Station> stations;
    if (!m_dtTime.empty()) {
        if (const db::Result result = m_runs.ListStations(SelectedRun(), &stations); !result.ok()) {
            ShowDatabaseError(result);
            return;
        }
    }
    m_pageControl->hide();
    m_noDataLabel->hide();
    ClearStationPages();
    // Adding the first page makes it current and emits currentChanged, which would reset
    // m_stationIndex and load while m_stationPages is still being filled. Raised only after
    // ClearStationPages, which lowers the flag at its own end.
    m_building = true;
    int count = 0;
    for (const StationRuns::Station &station : stations) {
        auto *page = new QWidget;
        page->setObjectName(m_tabPrefix + QString::number(++count));
        m_pageControl->addTab(page, station.name);
        // Pushed in tab order, so a tab index is also the index into m_stationPages.
        m_stationPages.push_back({station.number, station.name, page});
    }
    m_building = false;
    if (m_stationPages.empty())
        m_noDataLabel->show();
    else
        m_pageControl->show();
}

void StationRunWindow::ClearStationPages()
{
    // Deleting a tab deletes what lies on it; the result control and the notice must survive.
    for (QWidget *kept : {m_resultControl, static_cast<QWidget *>(m_notice)}) {
        if (kept) {
            kept->hide();
            kept->setParent(m_pageControl);
        }
    }
    m_building = true;
    for (PageInfoControlStruct &page : m_stationPages) {
        // removeTab only takes the page out of the tab widget; the page itself still has to be
        // deleted.
        m_pageControl->removeTab(m_pageControl->indexOf(page.Page));
        delete page.Page;
    }
    m_building = false;
    // m_stationIndex is left alone, so after a rebuild the same tab position is used again,
    // whichever station now stands there.
    m_stationPages.clear();
}

// Hides the previous result, settles which station to load and moves notice and result control
// onto its page. Both are still hidden on return: the caller shows the result control when it is
// filled, and may call ShowNotice only after this, as a notice set earlier is hidden here.
bool StationRunWindow::BeginLoad()
{
    if (m_resultControl)
        m_resultControl->hide();
    m_notice->hide();
    if (m_stationPages.empty())
        return false;
    // A run with fewer stations than the tab kept shows its first.
    if (m_stationIndex < 0 || m_stationIndex >= int(m_stationPages.size()))
        m_stationIndex = 0;
    QWidget *page = m_stationPages[std::size_t(m_stationIndex)].Page;
    // A page gets its layout at its first load and keeps it until the tabs are rebuilt.
    auto *fill = qobject_cast<QVBoxLayout *>(page->layout());
    if (!fill) {
        fill = new QVBoxLayout(page);
        fill->setContentsMargins(0, 0, 0, 0);
    }
    // The notice above the result, which takes the room left.
    for (QWidget *shown : {static_cast<QWidget *>(m_notice), m_resultControl}) {
        if (!shown)
            continue;
        // On a reload of the same tab the widget is already in this layout; taking it out first
        // keeps the order notice, then result.
        fill->removeWidget(shown);
        shown->setParent(page);
        fill->addWidget(shown, shown == m_resultControl ? 1 : 0);
    }
    // Changing the tab here emits currentChanged, which would otherwise start a second load from
    // within the first.
    m_building = true;
    m_pageControl->setCurrentWidget(page);
    m_building = false;
    return true;
}

// Integer division leaves up to 23 pixels unused: a page of 888, 105 reserved and 26 columns gives
// (888 - 105 - 52) / 24 = 30 per hour. Needs the model's columns in place and a page that already
// has its final width.
void StationRunWindow::SizeHourColumns(QTableView *grid, int reserved) const
{
    if (!m_pageControl->currentWidget())
        return;
    const int columns = grid->model()->columnCount();
    const int hourWidth = (m_pageControl->currentWidget()->width() - reserved - 2 * columns) / 24;
    for (int c = 1; c <= 24 && c < columns; ++c)
        grid->setColumnWidth(c, hourWidth);
}

// The overlay is made once per grid and found again by its object name, which only FirstRowView
// sets; the cast relies on that. Call it after the grid's rows and columns are set. A grid with
// just the heading row gets no overlay, or has its existing one hidden.
void StationRunWindow::FixFirstRow(QTableView *grid)
{
    auto *row = static_cast<FirstRowView *>(
        grid->findChild<QTableView *>(QStringLiteral("FixedFirstRow"), Qt::FindDirectChildrenOnly));
    const bool fixed = grid->model()->rowCount() > 1;
    if (!row && !fixed)
        return;
    if (!row)
        row = new FirstRowView(grid);
    row->Place();
    row->setVisible(fixed);
}

void StationRunWindow::showEvent(QShowEvent *event)
{
    ApplicationWindow::showEvent(event);
    if (m_shown)
        return;
    // Set before the call, so that a show event raised from within FirstShown does not run it
    // again.
    m_shown = true;
    FirstShown();
}

void StationRunWindow::ShowNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->show();
}

void StationRunWindow::SetResultControl(QWidget *control)
{
    m_resultControl = control;
    control->setParent(m_pageControl);
    control->hide();
}

// Swatch i belongs to stored[i]. The span only points at the caller's colours, which must stay
// alive until FormClose writes them back. Swatches beyond the end of the span can still be clicked
// but are not stored.
void StationRunWindow::BindLegend(const std::vector<TShape *> &shapes,
                                  std::span<std::uint32_t> stored)
{
    m_legendShapes = shapes;
    m_storedColours = stored;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (i < stored.size())
            SetShapeColor(shapes[i], stored[i]);
        connect(shapes[i], &TShape::pressed, this,
                [this, shape = shapes[i]] { ColorShapeChange(shape); });
    }
}

// The pages go first, which moves the result control back to the tab widget; it is then deleted
// exactly once, here. After this TheQuery() has no query to return.
void StationRunWindow::FormClose()
{
    ClearStationPages();
    delete m_resultControl;
    m_resultControl = nullptr;
    m_dtTime.clear();
    m_theQuery.reset();
    for (std::size_t i = 0; i < m_legendShapes.size() && i < m_storedColours.size(); ++i)
        m_storedColours[i] = ShapeColor(m_legendShapes[i]);
}

// Refilling selects the newest run while the tabs still hold the stations of the run loaded
// before; hiding them keeps the two from being seen together.
void StationRunWindow::FiletimeListDropDown()
{
    // Runs imported meanwhile appear; the tabs stay hidden until a run is chosen. A list that
    // cannot be read leaves the window as it was.
    if (FillRunList())
        m_pageControl->hide();
}

// BuildStationTabs is not virtual, so this is the version of this class and the station is loaded
// once, by the call below it.
void StationRunWindow::FiletimeListChange()
{
    BuildStationTabs();
    LoadStation();
}

// Reacts to the user's tab changes only; the index is -1 when the last tab has gone.
void StationRunWindow::PageControlChange(int index)
{
    if (m_building || index < 0)
        return;
    m_stationIndex = index;
    LoadStation();
}

// LegendChanged also runs after a cancelled dialog, with the colours as they were.
void StationRunWindow::ColorShapeChange(TShape *shape)
{
    m_colorDialog->setCurrentColor(shape->BrushColor());
    if (m_colorDialog->exec() == QDialog::Accepted)
        SetShapeColor(shape, colorref::fromQColor(m_colorDialog->currentColor()));
    LegendChanged();
}

// The swatches must have their new colours before LegendChanged, which takes the colours from
// them.
void StationRunWindow::DefaultButtonClick()
{
    DefaultColours();
    LegendChanged();
}
