#pragma once

#include "applications/CropEmergence.h"
#include "applications/StationRunWindow.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPieSeries;
class TimeChart;

// "Opkomst gezaaide gewassen": the day a sown crop comes up at the station and run chosen, and
// how much the past weather, the expected weather and the climate gave to it.
class TfrmToepOpkomst : public StationRunWindow
{
    Q_OBJECT

public:
    static constexpr int kTypeCode = 37;

    TfrmToepOpkomst(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepOpkomst; }
    int PresentationType() const override { return kTypeCode; }

    TimeChart *Chart() const { return m_chart; }
    QPieSeries *Pie() const { return m_pie; }
    // The names of the pie's parts, as the legend shows them.
    QStringList LegendLabels() const;
    bool Computed() const { return m_computed; }
    double SowingDate() const { return m_sowingDate; }
    const CropEmergence::Result &Emergence() const { return m_result; }
    // The two lines of the chart's title.
    const QStringList &TitleLines() const { return m_titleLines; }

    void ShowContributionPie(double day, int total, int observed, int forecast);

protected:
    void PrintWindow() override;
    void LoadStation() override;
    void LegendChanged() override {}
    void DefaultColours() override {}

private:
    void FormCreate();
    // No result drawn: the pie empty, no title, the chart hidden.
    void ClearContributionPie();

    bool m_computed = false;
    bool m_marksShown = true;
    double m_sowingDate = 0;
    CropEmergence::Result m_result;
    QStringList m_titleLines;

    QComboBox *m_typeBox;
    QComboBox *m_vochtBox;
    QComboBox *m_gewasBox;
    QLineEdit *m_diepteEdit;
    QLineEdit *m_zaaidatumEdit;
    QPushButton *m_berekenButton;
    TimeChart *m_chart = nullptr;
    QPieSeries *m_pie = nullptr;
};
