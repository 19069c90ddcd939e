#pragma once

#include "applications/SprayingAdvice.h"
#include "applications/StationRunWindow.h"

#include <array>
#include <cstdint>

class TDerivedStringGrid;

// "Toepassing Bespuiten": hour by hour for seven days how suitable the weather is for spraying
// crops, for the station and run chosen, with the night-frost probability per day.
class TfrmToepBespuiten : public StationRunWindow
{
    Q_OBJECT

public:
    static constexpr int kTypeCode = 36;

    TfrmToepBespuiten(TMainFrame &frame, TNimbarDbModule *module, QWidget *owner = nullptr);

    ChildWindowClass WindowClass() const override { return ChildWindowClass::ToepBespuiten; }
    int PresentationType() const override { return kTypeCode; }

    const SprayingAdvice::Table &Classes() const { return m_classes; }
    const SprayingAdvice::Table &Reasons() const { return m_reasons; }
    TDerivedStringGrid *Grid() const { return m_grid; }

    void FillAdviceGrid();

protected:
    void PrintWindow() override;
    void LoadStation() override;
    void LegendChanged() override { FillAdviceGrid(); }
    void DefaultColours() override;
    void FirstShown() override;

private:
    void FormCreate();
    // The tabs of the chosen run, and the load of the station shown.
    void BuildStationTabs();
    void LayOutGrid(int rows);

    SprayingAdvice::Table m_classes{};
    SprayingAdvice::Table m_reasons{};
    // Where the legend colours live without a settings store.
    std::array<std::uint32_t, 6> m_ownColours{};

    QLabel *m_heading;
    // No data, very good, good, moderate, poor, very poor.
    std::array<TShape *, 6> m_shapes{};
    TDerivedStringGrid *m_grid = nullptr;
};
