#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class MapCanvas;
class ProgramSettings;
class TNimbarDbModule;
class TStations;
class TwwSymbol;

// What a layer reads its station positions, symbols and display units from; any may be null
// (no positions, no symbols, units 0).
struct ObservationSources
{
    const TStations *Stations = nullptr;
    const TwwSymbol *Symbols = nullptr;
    const ProgramSettings *Display = nullptr;
};

// The values of one weather element at one observation time, read once from ObsRo (the NL
// radar film) or ObsLo, and drawn at the stations' map positions as weather symbols, wind
// arrows or numbers in the controller's view.
class TElementImage
{
public:
    static constexpr float NoValue = -999.0f;
    static constexpr int kSymbolSide = 20;

    TElementImage(TNimbarDbModule *module, int element, const ObservationSources &sources);
    TElementImage(const TElementImage &) = delete;
    TElementImage &operator=(const TElementImage &) = delete;

    // The values of the time, replacing what was held; true when the time has rows. mapKind
    // 21 reads ObsRo (only visible stations unless allRows), any other ObsLo. A database error
    // answers false and is kept in LastError().
    bool LoadValues(double time, bool allRows, int mapKind);
    // dataKind 24, 25 or 26 names the map whose station offsets apply.
    void Draw(MapCanvas &canvas, std::uint32_t colour, int scrollX, int scrollY, float zoomX,
              float zoomY, float zoomFactor, int dataKind);

    int Count() const { return m_count; }
    int GetElement() const { return m_element; }
    // Slot i below Count(); NoValue for a station without value or position.
    float Value(int i) const { return m_values[std::size_t(i)]; }
    int StationX(int i) const { return m_stationX[std::size_t(i)]; }
    int StationY(int i) const { return m_stationY[std::size_t(i)]; }
    const QString &LastError() const { return m_error; }
    // Raised by every load: a picture composed with an older one is out of date.
    std::uint32_t Generation() const { return m_generation; }
    // The text number mode draws for a value.
    QString ValueText(float v) const;
    // Symbols rather than numbers for this element and the current units.
    bool SymbolMode() const;

private:
    void freeArrays();
    void drawSymbols(MapCanvas &canvas, std::uint32_t colour, float offsetX, float offsetY,
                     int scrollX, int scrollY, float zoomX, float zoomY, float zoomFactor);
    void drawNumbers(MapCanvas &canvas, std::uint32_t colour, float offsetX, float offsetY,
                     int scrollX, int scrollY, float zoomX, float zoomY, float zoomFactor);

    TNimbarDbModule *m_module;
    int m_count = 0;
    int m_element;
    std::unique_ptr<int[]> m_stationX;
    std::unique_ptr<int[]> m_stationY;
    std::unique_ptr<float[]> m_values;
    QImage m_symbol;
    QRect m_symbolRect;
    ObservationSources m_sources;
    QString m_error;
    std::uint32_t m_generation = 0;
};
