#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ProgramSettings;
class TElementsInfo;

namespace db {
class Database;
}

// The on/off state of one ensemble curve in the legend.
struct DispEpsStruct
{
    std::int32_t CurveId = 0;
    std::int32_t BronId = 0;
    std::uint8_t IsVisible = 1;

    // The store's 12-byte records: curve, source, flag and three bytes of no meaning.
    static std::vector<DispEpsStruct> FromBytes(const QByteArray &bytes);
};

// The ensemble window's colours, one after another, round in fourteen.
class TColorGen
{
public:
    static const std::array<std::uint32_t, 14> kColors; // 0x00BBGGRR

    std::uint32_t NextColor() { return kColors[std::size_t(ColorIndex++ % 14)]; }

    std::int32_t ColorIndex = 0;
};

// Marker styles by their numbers in the chart settings.
enum EpsMarker : std::uint8_t {
    Rectangle = 0,
    Circle = 1,
    Triangle = 2,
    DownTriangle = 3,
    Cross = 4,
    DiagonalCross = 5,
    Star = 6,
    Diamond = 7,
    SmallDot = 8,
    Nothing = 9,
    LeftTriangle = 10,
    RightTriangle = 11,
};
inline constexpr std::array<std::uint8_t, 9> kPointerStyles{0, 2, 7, 10, 11, 3, 4, 5, 6};

// The element's left-axis settings; 32766 is "not set".
struct EpsAxisLimits
{
    static constexpr float kUnset = 32766.0f;

    float MinValue = kUnset;
    float MaxValue = kUnset;
    float Margin = kUnset;
    float Steps = kUnset;
    bool MinOnAx = false;
    bool MaxOnAx = false;
    bool ZeroLine = false;

    // From the catalogue (all unset for an unknown element), with the fixed scales of wind in
    // Beaufort and cloud cover in percent.
    static EpsAxisLimits Of(int element, const TElementsInfo *catalogue,
                            const ProgramSettings &units);
};

struct EpsLeftAxis
{
    float Minimum = 0;
    float Maximum = 1;
    // None: the axis keeps the increment it had.
    std::optional<float> Increment;
};

// In single precision as the chart has always computed it; lo above hi means nothing was
// plotted.
EpsLeftAxis ComputeEpsLeftAxis(const EpsAxisLimits &limits, float lo, float hi);

// Into the user's display units.
float ConvertEpsValue(int element, float value, const ProgramSettings &units);

// The element list's text: the name, with the unit in the user's units for the wind and
// cloud elements; the number for an element the catalogue lacks.
QString EpsElementText(int element, const TElementsInfo *catalogue, const ProgramSettings &units);

// Moves the entries named in order to the front, in that order; the rest keep theirs.
void OrderEpsElements(std::vector<std::pair<int, QString>> &entries, const std::vector<int> &order);

// One row of Eps as the chart reads it.
struct EpsCurveRow
{
    static constexpr int kValues = 61;

    std::int32_t CurveId = 0;
    std::int32_t BronId = 0;
    double ModelDtg = 0;
    std::array<std::optional<float>, kValues> Values{};
    // A band's partner row (curve_id negated), when there is one.
    std::optional<std::array<std::optional<float>, kValues>> Partner;
};

// What one build reads from Eps: the run's time range and the band and line rows in drawing
// order.
struct EpsChartData
{
    double Start = 0;
    double End = 0;
    std::vector<EpsCurveRow> Bands;
    std::vector<EpsCurveRow> Lines;

    // False with the query's error when Eps cannot be read.
    static bool Read(db::Database &database, double run, int station, int element,
                     EpsChartData &data, QString *error = nullptr);
};

struct EpsSeries
{
    enum Kind { Dummy, Band, Line, ZeroLine };
    struct Point
    {
        double t = 0;
        float value = 0; // a band's low edge
        float high = 0;
    };

    Kind kind = Line;
    QString name;
    QString title;
    std::uint32_t colour = 0; // 0x00BBGGRR
    std::uint8_t marker = EpsMarker::Rectangle;
    std::int32_t curveId = 0;
    std::int32_t bronId = 0;
    bool inLegend = false;
    bool active = true;
    QList<Point> points;
};

// The chart of one build: the series in drawing order (the zero line first, beneath all),
// the time axis and the left axis.
struct EpsChartPlan
{
    std::vector<EpsSeries> series;
    double timeFirst = 0;
    double timeLast = 0;
    EpsLeftAxis left;
    bool axesReady = false; // at least one row was met

    const EpsSeries *Find(const QString &name) const;
    // The series the legend lists, in order.
    std::vector<const EpsSeries *> Legend() const;
};

// Builds the plan from what was read; curves met for the first time join dispList, switched
// on. name gives a curve's display name (empty for none).
using EpsNameLookup = std::function<QString(int bronId, int curveId)>;
EpsChartPlan BuildEpsChartPlan(const EpsChartData &data, int element, const EpsAxisLimits &limits,
                               const ProgramSettings &units, const EpsNameLookup &name,
                               std::vector<DispEpsStruct> &dispList);
