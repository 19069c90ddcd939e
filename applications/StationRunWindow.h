#pragma once

#include "applications/ApplicationWindow.h"
#include "applications/StationRuns.h"
#include "platform/db/Result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class DropDownCombo;
class QBoxLayout;
class QColorDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class TNimbarDbModule;
class TShape;

namespace db {
class Query;
}

// An application window on the forecast runs of a table: the run list under "Verwachting
// gemaakt op:", one tab per station of the chosen run with the window's result control moved
// onto the tab shown, "Geen data aanwezig" where a run has no stations, and legend swatches
// whose colours live in the program settings.
class StationRunWindow : public ApplicationWindow
{
    Q_OBJECT

public:
    // One station tab.
    struct PageInfoControlStruct
    {
        int Station = 0;
        QString Name;
        QWidget *Page = nullptr;
    };

    // module is not owned and may be null (no runs).
    StationRunWindow(TMainFrame &frame, TNimbarDbModule *module, const QString &table,
                     const QString &tabPrefix, QWidget *parent = nullptr);
    ~StationRunWindow() override;

    DropDownCombo *FiletimeList() const { return m_filetimeList; }
    QTabWidget *PageControl() const { return m_pageControl; }
    QLabel *NoDataLabel() const { return m_noDataLabel; }
    // The short red text on the tab of the station loaded last, above its result.
    QLabel *Notice() const { return m_notice; }
    const std::vector<double> &dtTime() const { return m_dtTime; }
    const std::vector<PageInfoControlStruct> &StationPages() const { return m_stationPages; }
    int StationIndex() const { return m_stationIndex; }
    const std::vector<TShape *> &LegendShapes() const { return m_legendShapes; }
    QColorDialog *ColorDialog() const { return m_colorDialog; }

    // Legend shape colours as stored values (0x00BBGGRR).
    static void SetShapeColor(TShape *shape, std::uint32_t colour);
    static std::uint32_t ShapeColor(const TShape *shape);

protected:
    // Where the derived window puts its designed controls: the row above the station tabs
    // (the run list closes it) and the row below them.
    QBoxLayout *TopRow() const { return m_topRow; }
    QBoxLayout *BottomRow() const { return m_bottomRow; }

    // False, and everything as it was, when the runs cannot be read.
    bool FillRunList();
    void BuildStationTabs();
    void ClearStationPages();
    // Common start of a load: false when there is no station to load; otherwise the result
    // control is on the station's tab, which is shown.
    bool BeginLoad();

    // The run chosen in the list, or 0 without one.
    double SelectedRun() const;
    const StationRuns &Runs() const { return m_runs; }
    db::Query &TheQuery() { return *m_theQuery; }

    // The 24 hour columns from column 1 share the client width of the station's tab less
    // `reserved` pixels and 2 for each of the grid's columns.
    void SizeHourColumns(QTableView *grid, int reserved) const;
    // With more than one row the grid's first row stays in view while the grid scrolls.
    static void FixFirstRow(QTableView *grid);
    // The first show, once the station tabs have their size: a load before it sized its
    // result to tabs that were not laid out yet.
    virtual void FirstShown() {}
    void showEvent(QShowEvent *event) override;

    // The result control; made by the derived window, kept across tab rebuilds.
    void SetResultControl(QWidget *control);
    // Says on the station's tab what the result lacks; the next load takes it away.
    void ShowNotice(const QString &text);
    QWidget *ResultControl() const { return m_resultControl; }

    // Legend swatches bound to a stored colour array; written back when the window closes.
    void BindLegend(const std::vector<TShape *> &shapes, std::span<std::uint32_t> stored);
    // A read's failure in a box; not the database's damage, which the database module's own
    // box tells, in Dutch and naming FixTRVdb.
    void ShowDatabaseError(const db::Result &failure);

    // The reload of the station at StationIndex for the selected run.
    virtual void LoadStation() = 0;
    // The result's colours again from the legend.
    virtual void LegendChanged() = 0;
    // The "Standaard" colours.
    virtual void DefaultColours() = 0;

    void FormClose() override;

    // Handlers of the skeleton.
    void FiletimeListDropDown();
    void FiletimeListChange();
    void PageControlChange(int index);
    void ColorShapeChange(TShape *shape);
    void DefaultButtonClick();

private:
    TNimbarDbModule *m_module;
    StationRuns m_runs;
    QString m_tabPrefix;
    std::unique_ptr<db::Query> m_theQuery;
    std::vector<double> m_dtTime;
    std::vector<PageInfoControlStruct> m_stationPages;
    int m_stationIndex = 0;
    QWidget *m_resultControl = nullptr;
    bool m_building = false;
    bool m_shown = false;

    QBoxLayout *m_topRow;
    QBoxLayout *m_bottomRow;
    QLabel *m_filetimeLabel;
    DropDownCombo *m_filetimeList;
    QTabWidget *m_pageControl;
    QLabel *m_noDataLabel;
    QLabel *m_notice;
    QColorDialog *m_colorDialog;
    std::vector<TShape *> m_legendShapes;
    std::span<std::uint32_t> m_storedColours;
};
