#pragma once

#include "applications/GrassDrying.h"
#include "applications/StationRunWindow.h"

#include <array>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class TUpDown;
class TimeChart;

// "Toepassing grasdrogen": the dry-matter percentage of mown grass, hour by hour through the
// mid-range run of the station chosen, with the planned tedding and windrowing times marked.
class TfrmToepGras : public StationRunWindow
{
    Q_OBJECT

public:
    static constexpr int kTypeCode = 38;

    TfrmToepGras(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepGras; }
    int PresentationType() const override { return kTypeCode; }

    TimeChart *Chart() const { return m_chart; }
    bool Computed() const { return m_computed; }
    double MowingTime() const { return m_mowing; }
    const std::array<double, 4> &TeddingTimes() const { return m_tedding; }
    const std::array<double, 4> &WindrowingTimes() const { return m_windrowing; }
    // The amount the next computation uses, kg dry matter per hectare; nothing, after saying so,
    // when the field in use holds no number.
    std::optional<double> Amount() const;
    const std::vector<double> &Results() const { return m_results; }

protected:
    void PrintWindow() override;
    void LoadStation() override;
    void LegendChanged() override {}
    void DefaultColours() override {}

private:
    // An edit of a time with its hour and day buttons.
    struct TimeInput
    {
        QLineEdit *edit = nullptr;
        TUpDown *hour = nullptr;
        TUpDown *day = nullptr;
    };

    void FormCreate();
    void ShowQuantityInputs();
    TimeInput MakeTimeInput(const QString &name);
    void StepTime(TimeInput &input, double &time, int direction, int caret, bool mowing);
    void ShowNoData();
    // False, and the chart hidden, when no hour has a result.
    bool ShowChart(const GrassDrying::HourlySeries &series, int start);
    // Where and why the drying ends before the run does.
    static QString GapText(double hour, GrassDrying::Lack lack);

    bool m_computed = false;
    double m_mowing = 0;
    std::array<double, 4> m_tedding{};
    std::array<double, 4> m_windrowing{};
    std::vector<double> m_results;

    QGroupBox *m_radioGroup;
    QButtonGroup *m_radioButtons;
    QLineEdit *m_kgEdit;
    TUpDown *m_kgUDCent;
    TUpDown *m_kgUD;
    QLineEdit *m_cmEdit;
    TUpDown *m_cmUD;
    TUpDown *m_cmUDTiende;
    QComboBox *m_veelCombo;
    QCheckBox *m_natBox;
    TimeInput m_zaai;
    std::array<TimeInput, 4> m_schud;
    std::array<TimeInput, 4> m_wiers;
    QPushButton *m_berekenButton;
    TimeChart *m_chart = nullptr;
};
