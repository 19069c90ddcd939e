#include "applications/StationRunWindow.h"

#include "core/TNimbarDbModule.h"
#include "core/TStations.h"
#include "core/widgets/StandardWidgets.h"
#include "core/widgets/TShape.h"
#include "platform/colour/ColorRef.h"
#include "platform/db/Query.h"
#include "presentations/components/DropDownCombo.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

StationRunWindow::StationRunWindow(TMainFrame &frame, TNimbarDbModule *module, const QString &table,
                                   const QString &tabPrefix, QWidget *parent)
    : ApplicationWindow(frame, parent), m_module(module), m_runs(module, table, Stations),
      m_tabPrefix(tabPrefix), m_topRow(new QHBoxLayout), m_bottomRow(new QHBoxLayout),
      m_filetimeLabel(new QLabel(QStringLiteral("Verwachting gemaakt op:"))),
      m_filetimeList(new DropDownCombo), m_pageControl(new QTabWidget),
      m_noDataLabel(new QLabel(QStringLiteral("Geen data aanwezig"))),
      m_colorDialog(new QColorDialog(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_topRow);
    auto *runBox = new QVBoxLayout;
    runBox->addWidget(m_filetimeLabel);
    runBox->addWidget(m_filetimeList);
    runBox->addStretch();
    m_topRow->addStretch();
    m_topRow->addLayout(runBox);

    // The label lies in the same client area as the station tabs.
    auto *area = new QGridLayout;
    area->addWidget(m_pageControl, 0, 0);
    area->addWidget(m_noDataLabel, 0, 0);
    layout->addLayout(area, 1);
    layout->addLayout(m_bottomRow);

    m_filetimeList->setMinimumWidth(220);
    QFont font = m_noDataLabel->font();
    font.setPixelSize(16);
    m_noDataLabel->setFont(font);
    m_noDataLabel->setAlignment(Qt::AlignCenter);
    m_noDataLabel->setStyleSheet(QStringLiteral("color: red"));
    m_noDataLabel->hide();
    m_pageControl->hide();
    m_colorDialog->setModal(true);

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

void StationRunWindow::ShowDatabaseError(const QString &message)
{
    ShowMessageBox(message, QStringLiteral("Fout"), false, 2);
}

bool StationRunWindow::FillRunList()
{
    std::vector<StationRuns::Run> runs;
    if (const db::Result result = m_runs.ListRuns(&runs); !result.ok()) {
        ShowDatabaseError(result.error);
        return false;
    }
    m_filetimeList->clear();
    m_dtTime.clear();
    for (const StationRuns::Run &run : runs) {
        m_filetimeList->addItem(run.text);
        m_dtTime.push_back(run.fileTime);
    }
    m_filetimeList->setCurrentIndex(m_dtTime.empty() ? -1 : 0);
    return true;
}

double StationRunWindow::SelectedRun() const
{
    const int index = m_filetimeList->currentIndex();
    if (index < 0 || index >= int(m_dtTime.size()))
        return 0.0;
    return m_dtTime[std::size_t(index)];
}

void StationRunWindow::BuildStationTabs()
{
    std::vector<StationRuns::Station> stations;
    if (!m_dtTime.empty()) {
        if (const db::Result result = m_runs.ListStations(SelectedRun(), &stations); !result.ok()) {
            ShowDatabaseError(result.error);
            return;
        }
    }
    m_pageControl->hide();
    m_noDataLabel->hide();
    ClearStationPages();
    m_building = true;
    int count = 0;
    for (const StationRuns::Station &station : stations) {
        auto *page = new QWidget;
        page->setObjectName(m_tabPrefix + QString::number(++count));
        m_pageControl->addTab(page, station.name);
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
    // Deleting a tab deletes what lies on it; the result control must survive.
    if (m_resultControl) {
        m_resultControl->hide();
        m_resultControl->setParent(m_pageControl);
    }
    m_building = true;
    for (PageInfoControlStruct &page : m_stationPages) {
        m_pageControl->removeTab(m_pageControl->indexOf(page.Page));
        delete page.Page;
    }
    m_building = false;
    m_stationPages.clear();
}

bool StationRunWindow::BeginLoad()
{
    if (m_resultControl)
        m_resultControl->hide();
    if (m_stationPages.empty())
        return false;
    // A run with fewer stations than the tab kept shows its first.
    if (m_stationIndex < 0 || m_stationIndex >= int(m_stationPages.size()))
        m_stationIndex = 0;
    QWidget *page = m_stationPages[std::size_t(m_stationIndex)].Page;
    if (m_resultControl) {
        m_resultControl->setParent(page);
        if (!page->layout()) {
            auto *fill = new QVBoxLayout(page);
            fill->setContentsMargins(0, 0, 0, 0);
        }
        page->layout()->addWidget(m_resultControl);
    }
    m_building = true;
    m_pageControl->setCurrentWidget(page);
    m_building = false;
    return true;
}

void StationRunWindow::SetResultControl(QWidget *control)
{
    m_resultControl = control;
    control->setParent(m_pageControl);
    control->hide();
}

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

void StationRunWindow::FiletimeListDropDown()
{
    // Runs imported meanwhile appear; the tabs stay hidden until a run is chosen. A list that
    // cannot be read leaves the window as it was.
    if (FillRunList())
        m_pageControl->hide();
}

void StationRunWindow::FiletimeListChange()
{
    BuildStationTabs();
    LoadStation();
}

void StationRunWindow::PageControlChange(int index)
{
    if (m_building || index < 0)
        return;
    m_stationIndex = index;
    LoadStation();
}

void StationRunWindow::ColorShapeChange(TShape *shape)
{
    m_colorDialog->setCurrentColor(shape->BrushColor());
    if (m_colorDialog->exec() == QDialog::Accepted)
        SetShapeColor(shape, colorref::fromQColor(m_colorDialog->currentColor()));
    LegendChanged();
}

void StationRunWindow::DefaultButtonClick()
{
    DefaultColours();
    LegendChanged();
}
