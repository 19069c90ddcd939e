#pragma once

#include "core/widgets/TChildWindow.h"
#include "presentations/EpsChartModel.h"
#include "presentations/components/RedrawLock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class DropDownCombo;
class ProgramSettings;
class QAction;
class QLabel;
class QMenu;
class TNbDbShareMod;
class TNimbarDbModule;
class TimeChart;

namespace db {
class Query;
}

// The ensemble forecasts as plume graphs (type 29): for one run, station and element every
// stored curve of that element over time, bands shaded and members as lines.
class TfrmEpsPresentation : public TChildWindow
{
    Q_OBJECT

public:
    // Without a module there is no chart; share holds EpsInfo with the curve names and the
    // preferred element order (may be null). The frame shows the window in its sub-window.
    TfrmEpsPresentation(TMainFrame &frame, int presentationType, TNimbarDbModule *module,
                        TNbDbShareMod *share, QWidget *parent = nullptr);
    ~TfrmEpsPresentation() override;

    ChildWindowClass WindowClass() const override { return ChildWindowClass::Eps; }
    int PresentationType() const override { return m_type; }
    void Print() override { actPrintExecute(); }
    void Activated() override { FormActivate(); }
    void SettingsChanged() override { WMSettingsChanged(); }

    void FormActivate();
    void cmbxFileTimeListChange();
    void cmbxFileTimeListDropDown();
    void cmbxListChange();
    void WMSettingsChanged();
    void actPrintExecute();

    QString GetEpsInfoName(int bronId, int curveId);
    void SetupChart();
    // False when the curves could not be read; the chart is then empty.
    bool BuildChart(double run);
    float ConvertValue(int element, float value) const;
    void AddZeroLine(double from, double to);
    void SetPrintColors(int transparency);
    void ChartClickSeries(const QString &name);
    void ChartClickLegend();

    const std::vector<DispEpsStruct> &DispList() const { return m_dispList; }
    const std::vector<int> &ElementOrder() const { return m_elementOrder; }
    const std::vector<double> &FileTimes() const { return m_fileTimes; }
    const EpsChartPlan &Plan() const { return m_plan; }
    const std::array<std::uint8_t, 9> &PointerStyles() const { return m_pointerStyles; }
    TimeChart *EpsChart() const { return m_chart; }
    bool HasData() const { return m_hasData; }
    int RedrawLocks() const { return m_lock.Depth(); }

    QLabel *lblModelRun = nullptr;
    QLabel *lblElement = nullptr;
    QLabel *lblStation = nullptr;
    DropDownCombo *cmbxFileTimeList = nullptr;
    DropDownCombo *cmbxElementList = nullptr;
    DropDownCombo *cmbxStationList = nullptr;
    QLabel *lblNoData = nullptr;
    QMenu *mnuPopup = nullptr;
    QAction *actPrint = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetCaptions();
    void PlaceLists();
    void FillFileTimeList();
    void FillStationList();
    void RefreshPresentation();
    void LockRedraw(bool on);
    void FormClose();
    void readElementOrder();
    const ProgramSettings &units() const;
    double selectedRun() const;

    int m_type;
    TNimbarDbModule *m_module;
    TNbDbShareMod *m_share;
    std::int32_t *m_lastStation;
    std::int32_t *m_lastElement;
    std::int32_t m_ownLast[2] = {0, 0}; // without a settings store
    std::vector<DispEpsStruct> m_dispList;
    std::vector<int> m_elementOrder;
    std::unique_ptr<db::Query> m_infoQuery;
    std::vector<double> m_fileTimes;
    TimeChart *m_chart = nullptr;
    QWidget *m_client = nullptr;
    QWidget *m_pnl2 = nullptr;
    EpsChartPlan m_plan;
    double m_leftIncrement = 0; // kept by builds that set none
    bool m_inRebuild = false;
    bool m_hasData = false;
    RedrawLock m_lock{this};
    std::array<std::uint8_t, 9> m_pointerStyles{};
};
