#pragma once

#include "applications/ApplicationWindow.h"
#include "applications/SunChart.h"

#include <memory>
#include <vector>

class MapSettings;
class QComboBox;
class QLineEdit;
class TCity;
class TSysInfo;
class TUpDown;
class TimeChart;

// "Toepassing zon op/onder": when the sun is below and above the horizon on 21 days from a
// chosen date at a place of the Netherlands place table.
class TfrmToepZon : public ApplicationWindow
{
    Q_OBJECT

public:
    static constexpr int kTypeCode = 34;

    // places and settings are not owned and may be null (no places; no preset place).
    TfrmToepZon(TMainFrame &frame, const TCity *places, const MapSettings *settings,
                QWidget *owner = nullptr);
    ~TfrmToepZon() override;

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepZon; }
    int PresentationType() const override { return kTypeCode; }

    TimeChart *Chart() const { return m_chart; }
    double StartDate() const { return m_startDate; }
    const std::vector<SunChart::Day> &Days() const { return m_days; }

    void ComputeChart();

protected:
    void PrintWindow() override;

private:
    void FormCreate(const MapSettings *settings);
    void StepDate(int direction, int caret);

    const TCity *m_places;
    std::unique_ptr<TSysInfo> m_ownSysInfo;
    const TSysInfo *m_sysInfo;
    double m_startDate = 0;
    double m_lowest;
    double m_highest;
    std::vector<SunChart::Day> m_days;

    QComboBox *m_regioBox;
    QLineEdit *m_startEdit;
    TUpDown *m_dayUD;
    TUpDown *m_monthUD;
    TimeChart *m_chart;
};
