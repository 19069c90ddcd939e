#pragma once

#include "applications/StationRunWindow.h"
#include "applications/VentilationAdvice.h"

#include <array>
#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TDerivedStringGrid;
class TUpDown;

// "Toepassing ventileren": hour by hour for seven days whether a stored product may be
// ventilated, for the station and run chosen, from the product and desired temperatures.
class TfrmToepVentileren : public StationRunWindow
{
    Q_OBJECT

public:
    static constexpr int kTypeCode = 35;

    TfrmToepVentileren(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepVentileren; }
    int PresentationType() const override { return kTypeCode; }

    const VentilationAdvice::ClassTable &Classes() const { return m_classes; }
    TDerivedStringGrid *Grid() const { return m_grid; }

    void FillAdviceGrid();

protected:
    void PrintWindow() override;
    void LoadStation() override;
    void LegendChanged() override { FillAdviceGrid(); }
    void DefaultColours() override;
    void FirstShown() override;

private:
    void SetCaptions();
    void FormCreate();
    void ToepVentilerenUDClick(QLineEdit *edit, int direction, double step);

    VentilationAdvice::ClassTable m_classes{};
    // Where the legend colours live without a settings store.
    std::array<std::uint32_t, 3> m_ownColours{0xFFFFFF, 0x00FF00, 0x0000FF};

    QGroupBox *m_tempBox;
    QLabel *m_l3;
    QLabel *m_l4;
    QLineEdit *m_huidigeTempEdit;
    QLineEdit *m_gewenstTempEdit;
    QPushButton *m_berekenButton;
    TShape *m_geenShape;
    TShape *m_ventShape;
    TShape *m_nietShape;
    TDerivedStringGrid *m_grid = nullptr;
};
