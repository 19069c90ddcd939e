/*
 * Declares one window that serves two presentations, told apart by the kind given at construction
 * and reported as PresentationType. Activated and LoadStation lead to Compute, which loads and
 * shows either a course or sums; the last result is kept here for drawing and for the accessors.
 */
#pragma once

#include "applications/SoilCourse.h"
#include "applications/SoilModel.h"
#include "applications/SoilSums.h"
#include "applications/StationRunWindow.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TUpDown;
class TimeChart;

// "Toepassing bodemtemperatuur" in one of two kinds: 31 the soil temperature at depth over a
// mid-range run, 32 the soil-temperature sum from a start date up to a week after a
// long-range run, beside the sum of the normals.
class TfrmToepBodem : public StationRunWindow
{
    Q_OBJECT

public:
    static constexpr int kCourse = 31;
    static constexpr int kSum = 32;

    TfrmToepBodem(TMainFrame &frame, TNimbarDbModule *module, int kind, QWidget *owner = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepBodem; }
    int PresentationType() const override { return m_kind; }
    void Activated() override;

    TimeChart *Chart() const { return m_chart; }
    bool Computed() const { return m_computed; }
    double StartDate() const { return m_startDate; }
    // A reference into the window: the next successful load replaces what it refers to.
    const SoilCourse::Result &Course() const { return m_course; }
    const SoilSums::Result &Sums() const { return m_sums; }

protected:
    void PrintWindow() override;
    void LoadStation() override;
    // The series colours are fixed in the code, so a changed legend has nothing to redraw.
    void LegendChanged() override {}
    void DefaultColours() override {}

private:
    void FormCreate();
    void Compute();
    void LoadCourse(const SoilModel::Soil &soil, double threshold);
    void ShowCourse(double threshold);
    void LoadSums(const SoilModel::Soil &soil, double thresholdDegrees);
    void ShowSums();
    void ShowNoData();
    void ShowTabArea();
    void ShowReadFailure(const db::Result &failure);
    void ToepBodemDrempelCheckClick();

    int m_kind;
    // True once a load has been asked for, by the first activation or by Bereken; it does not tell
    // whether data came back.
    bool m_computed = false;
    bool m_activatedOnce = false;
    // Counted in days; stays 0 in the course kind, which has no start date.
    double m_startDate = 0;
    SoilCourse::Result m_course;
    SoilSums::Result m_sums;

    QComboBox *m_typeBox;
    QComboBox *m_vochtBox;
    QLineEdit *m_diepteEdit;
    QLineEdit *m_drempelEdit;
    QCheckBox *m_drempelCheck;
    QLineEdit *m_startdatumEdit;
    TUpDown *m_drempelUD;
    TUpDown *m_drempelUDTiende;
    QWidget *m_startdatum;
    QPushButton *m_berekenButton;
    TimeChart *m_chart = nullptr;
};
