/*
 * Turns the ensemble rows of one run, station and element into a drawable plan of series, time
 * range and left axis. EpsChartData::Read fetches the rows in two passes, bands and then lines.
 * BuildEpsChartPlan converts their values to the user's units, gives each curve its colour and
 * name, and tracks the lowest and highest value for ComputeEpsLeftAxis. The limits from
 * EpsAxisLimits::Of are compared with converted values, so both need the same unit settings. The
 * on/off states live in the caller's dispList, which a build reads and extends.
 */
#include "presentations/EpsChartModel.h"

#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/WeatherTexts.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

// NextColor wraps at a literal 14, which has to follow a change in the number of colours.
const std::array<std::uint32_t, 14> TColorGen::kColors{
    0x808080, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
    0x0000FF, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0x00FF00, 0xF0CAA6};

std::vector<DispEpsStruct> DispEpsStruct::FromBytes(const QByteArray &bytes)
{
    std::vector<DispEpsStruct> list;
    // An incomplete record at the end is dropped: 30 bytes give two records.
    for (qsizetype at = 0; at + 12 <= bytes.size(); at += 12) {
        const char *p = bytes.constData() + at;
        list.push_back({qFromLittleEndian<std::int32_t>(p), qFromLittleEndian<std::int32_t>(p + 4),
                        static_cast<std::uint8_t>(p[8])});
    }
    return list;
}

EpsAxisLimits EpsAxisLimits::Of(int element, const TElementsInfo *catalogue,
                                const ProgramSettings &units)
{
    EpsAxisLimits limits;
    ElementInfo info;
    if (catalogue && catalogue->GetElement(element, info)) {
        limits.MinValue = info.MinValue;
        limits.MaxValue = info.MaxValue;
        limits.Margin = info.Margin;
        limits.Steps = info.Steps;
        limits.MinOnAx = info.MinOnAx;
        limits.MaxOnAx = info.MaxOnAx;
        limits.ZeroLine = info.FlagD;
    }
    // Replaces the whole catalogue scale except ZeroLine, which keeps the catalogue's setting.
    const auto fixed = [&limits](float top, float steps) {
        limits.MinValue = 0;
        limits.MaxValue = top;
        limits.Margin = kUnset;
        limits.Steps = steps;
        limits.MinOnAx = false;
        limits.MaxOnAx = false;
    };
    // ConvertEpsValue puts these elements in the same units, so a catalogue scale in the stored
    // unit would not fit the plotted values.
    if ((element == 69 || element == 146) && units.WindSpeedUnit == 3)
        fixed(12, 1);
    if (element == 4 && units.CloudUnit == 3)
        fixed(100, 5);
    return limits;
}

EpsLeftAxis ComputeEpsLeftAxis(const EpsAxisLimits &limits, float lo, float hi)
{
    constexpr float U = EpsAxisLimits::kUnset;
    const float g = limits.Margin;
    EpsLeftAxis axis;
    if (lo > hi) {
        // Nothing plotted: the element's own scale, or a unit one.
        if (limits.MinValue != U && limits.MaxValue != U && limits.MinValue < limits.MaxValue) {
            axis.Minimum = limits.MinValue;
            axis.Maximum = limits.MaxValue;
        } else {
            axis.Minimum = 0;
            axis.Maximum = 1;
        }
    } else {
        // Every quotient and product is a float of its own, as the axis always had them.
        const auto above = [g](float v) {
            const float q = (v + g) / g;
            return q * g;
        };
        const auto below = [g](float v) {
            const float q = (v - g) / g;
            return q * g;
        };
        const auto on = [g](float v) {
            const float q = v / g;
            return q * g;
        };
        float top = 0;
        // Without a maximum nothing caps the top: it lies a margin above the highest value, or on
        // that value when no margin is set either.
        if (limits.MaxValue == U) {
            top = g == U ? hi : above(hi);
        } else if (limits.MaxOnAx) {
            // Pins the end of the axis to the element's maximum, whatever was plotted.
            top = limits.MaxValue;
        } else {
            top = on(hi);
            if (top == hi)
                top = above(hi);
            // With hi 95, margin 10 and a maximum of 100, above gives 105 and the axis ends at
            // 100.
            if (top > limits.MaxValue)
                top = limits.MaxValue;
        }
        float bottom = 0;
        if (limits.MinValue == U) {
            bottom = g == U ? lo : below(lo);
        } else if (limits.MinOnAx) {
            bottom = limits.MinValue;
        } else {
            bottom = on(lo);
            if (bottom == lo)
                bottom = below(lo);
            // The same at the lower end: with lo 5, margin 10 and a minimum of 0, below gives -5
            // and the axis starts at 0.
            if (bottom < limits.MinValue)
                bottom = limits.MinValue;
        }
        axis.Minimum = bottom;
        axis.Maximum = top;
    }
    // The element's own step wins. Otherwise only a scale with an open end gets a tenth of its
    // span, so 0 to 50 gives 5; with both limits set and no step, Increment stays empty.
    if (limits.Steps != U) {
        axis.Increment = limits.Steps;
    } else if (limits.MaxValue == U || limits.MinValue == U) {
        const float span = axis.Maximum - axis.Minimum;
        axis.Increment = span * 0.1f;
    }
    return axis;
}

float ConvertEpsValue(int element, float value, const ProgramSettings &units)
{
    // EpsElementText picks its unit text by the same element numbers; change both together, or the
    // list names a unit that the values are not in.
    switch (element) {
    case 69:
    case 146:
        return float(ConvertWindSpeed(value, units.WindSpeedUnit));
    case 78:
    case 147:
    case 148:
        return float(ConvertWindSpeed(value, units.GustUnit));
    case 4:
        if (units.CloudUnit == 3) {
            // Takes the value as eighths: 6 becomes 0.75 and then 75 percent.
            const float eighths = value * 0.125f;
            return eighths * 100.0f;
        }
        return value;
    default:
        return value;
    }
}

QString EpsElementText(int element, const TElementsInfo *catalogue, const ProgramSettings &units)
{
    ElementInfo info;
    if (!catalogue || !catalogue->GetElement(element, info))
        return QString::number(element);
    QString unit = info.UnitText();
    if (element == 4)
        unit = units.CloudUnitText(true);
    else if (element == 69 || element == 146)
        unit = units.WindSpeedUnitText();
    else if (element == 78 || element == 147 || element == 148)
        unit = units.GustUnitText();
    const QString name = info.NameText();
    return unit.isEmpty() ? name : name + " (" + unit + ") ";
}

void OrderEpsElements(std::vector<std::pair<int, QString>> &entries, const std::vector<int> &order)
{
    // Entries before pos are already placed. The search starts behind them, so a later number in
    // order cannot move them again.
    std::size_t pos = 0;
    for (int element : order) {
        const auto found = std::find_if(entries.begin() + std::ptrdiff_t(pos), entries.end(),
                                        [element](const auto &e) { return e.first == element; });
        if (found == entries.end())
            continue;
        // Brings the found entry to pos and shifts the ones it passes by one place, keeping their
        // order: 4, 69, 78 with order 78, 69 becomes 78, 69, 4.
        std::rotate(entries.begin() + std::ptrdiff_t(pos), found, found + 1);
        ++pos;
    }
}

namespace {

// The last piece ends in "and", so a condition on curve_id must follow. The parameters are set by
// position: run, station, element, and for the partner query its curve_id as number 3.
const QStringList kWhere{QStringLiteral("Select * from Eps where "),
                         QStringLiteral(" FileTime  = :filetime   and "),
                         QStringLiteral("   stat_id = :stat_id    and "),
                         QStringLiteral("element_id = :element_id and ")};

std::array<std::optional<float>, EpsCurveRow::kValues> valuesOf(const db::Query &query,
                                                                bool nullAsZero)
{
    std::array<std::optional<float>, EpsCurveRow::kValues> values{};
    for (int k = 0; k < EpsCurveRow::kValues; ++k) {
        // The column names go up in sixes, from value_0 to value_360 for the last k, 60.
        const QVariant v = query.value(QStringLiteral("value_%1").arg(k * 6));
        if (!v.isNull())
            values[std::size_t(k)] = v.toFloat();
        else if (nullAsZero)
            values[std::size_t(k)] = 0.0f;
    }
    return values;
}

// True means failure, so callers return false on it. The error text is written only then, and
// error may be null.
bool fail(const db::Result &result, QString *error)
{
    if (result.ok())
        return false;
    if (error)
        *error = result.error;
    return true;
}

} // namespace

bool EpsChartData::Read(db::Database &database, double run, int station, int element,
                        EpsChartData &data, QString *error)
{
    // Clears what an earlier read left. When a later query fails, data may hold part of the rows,
    // so the result has to be checked before data is used.
    data = EpsChartData{};
    data.Start = data.End = run;
    db::Query range(database);
    range.addSql(QStringLiteral(
        "Select min(model_dtg) as minval ,max(model_dtg) as maxval from Eps where "));
    range.addSql(QStringLiteral(" FileTime  = :filetime   and "));
    range.addSql(QStringLiteral("   stat_id = :stat_id    and "));
    range.addSql(QStringLiteral("element_id = :element_id and "));
    // Covers exactly the curves of both passes below, so the range spans the model times of bands
    // and lines alike.
    range.addSql(QStringLiteral("  curve_id <= -2; "));
    range.setParam(0, run);
    range.setParam(1, station);
    range.setParam(2, element);
    if (fail(range.open(), error))
        return false;
    // An aggregate always gives a row; without curves its values are null.
    if (!range.eof() && !range.value(QStringLiteral("minval")).isNull()) {
        data.Start = range.value(QStringLiteral("minval")).toDouble();
        data.End = range.value(QStringLiteral("maxval")).toDouble();
    }
    range.close();

    db::Query main(database);
    db::Query partner(database);
    // Pass 0 takes the bands, curve_id -1000 and lower; pass 1 takes the lines, above -1000 up to
    // -2.
    for (int pass = 0; pass < 2; ++pass) {
        main.clearSql();
        for (const QString &line : kWhere)
            main.addSql(line);
        if (pass == 0) {
            partner.clearSql();
            for (const QString &line : kWhere)
                partner.addSql(line);
            partner.addSql(QStringLiteral("  curve_id  = :curve_id;"));
            main.addSql(QStringLiteral("  curve_id <= -1000 order by bron_id asc, curve_id asc;"));
            // Prepared once, then opened again for each band row with other parameters.
            if (fail(partner.prepare(), error))
                return false;
        } else {
            main.addSql(QStringLiteral("  curve_id >  -1000      and "));
            main.addSql(QStringLiteral("  curve_id <= -2 order by bron_id asc, curve_id asc;"));
        }
        main.setParam(0, run);
        main.setParam(1, station);
        main.setParam(2, element);
        if (fail(main.open(), error))
            return false;
        for (; !main.eof(); main.next()) {
            EpsCurveRow row;
            row.CurveId = main.value(QStringLiteral("curve_id")).toInt();
            row.BronId = main.value(QStringLiteral("bron_id")).toInt();
            row.ModelDtg = main.value(QStringLiteral("model_dtg")).toDouble();
            row.Values = valuesOf(main, false);
            if (pass == 0) {
                partner.close();
                partner.setParam(0, run);
                partner.setParam(1, station);
                partner.setParam(2, element);
                // Band -1005 has curve 1005 as its partner.
                partner.setParam(3, -row.CurveId);
                if (fail(partner.open(), error))
                    return false;
                // A missing partner row leaves Partner empty, and the plan then omits the band. A
                // null inside an existing partner row counts as 0, while a null in the band's own
                // row stays a gap.
                if (!partner.eof())
                    row.Partner = valuesOf(partner, true);
                data.Bands.push_back(std::move(row));
            } else {
                data.Lines.push_back(std::move(row));
            }
        }
        main.close();
    }
    return true;
}

// Null when no series has the name. The pointer leads into series, as those from Legend do, so it
// is good only until that vector changes or the plan goes.
const EpsSeries *EpsChartPlan::Find(const QString &name) const
{
    for (const EpsSeries &s : series) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

std::vector<const EpsSeries *> EpsChartPlan::Legend() const
{
    std::vector<const EpsSeries *> legend;
    for (const EpsSeries &s : series) {
        if (s.inLegend)
            legend.push_back(&s);
    }
    return legend;
}

EpsChartPlan BuildEpsChartPlan(const EpsChartData &data, int element, const EpsAxisLimits &limits,
                               const ProgramSettings &units, const EpsNameLookup &name,
                               std::vector<DispEpsStruct> &dispList)
{
    EpsChartPlan plan;
    TColorGen colours;
    plan.timeFirst = data.Start;
    double latest = data.Start;
    // Starting inverted lets the first value replace both. If no value comes, lo stays above hi,
    // which ComputeEpsLeftAxis takes as nothing plotted.
    float lo = std::numeric_limits<float>::max();
    float hi = -std::numeric_limits<float>::max();
    int n = 0;

    const auto curve = [&](const EpsCurveRow &row, bool band) {
        // Taken before the return for a band without a partner, and n counts that band too, so the
        // curves after it keep their colour, name and marker whether it is drawn or not.
        const std::uint32_t colour = colours.NextColor();
        if (!plan.axesReady) {
            plan.axesReady = true;
            EpsSeries dummy;
            dummy.kind = EpsSeries::Dummy;
            dummy.name = QStringLiteral("frmEpsSeriesDummy1");
            plan.series.push_back(dummy);
        }
        if (band && !row.Partner)
            return;
        EpsSeries s;
        s.kind = band ? EpsSeries::Band : EpsSeries::Line;
        s.name = QStringLiteral("frmEpsSeries") + QString::number(n);
        s.colour = colour;
        // n runs on from the bands into the lines: after two bands the first line has n 2 and
        // takes the third style.
        s.marker = band ? std::uint8_t(EpsMarker::Nothing) : kPointerStyles[std::size_t(n % 9)];
        s.curveId = row.CurveId;
        s.bronId = row.BronId;
        s.inLegend = true;
        s.title = name ? name(row.BronId, row.CurveId) : QString();
        if (s.title.isEmpty())
            s.title = QString::number(row.CurveId) + " (" + QString::number(row.BronId) + ")";
        for (int k = 0; k < EpsCurveRow::kValues; ++k) {
            // Each step is a quarter further, so value_24, with k 4, lies exactly 1 after
            // ModelDtg.
            const double t = row.ModelDtg + k * 0.25;
            const auto &value = row.Values[std::size_t(k)];
            if (!value)
                continue;
            const float v = ConvertEpsValue(element, *value, units);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            EpsSeries::Point point{t, v, v};
            if (band) {
                const float w =
                    ConvertEpsValue(element, (*row.Partner)[std::size_t(k)].value_or(0), units);
                // The partner's value may lie below the band's own, so it is tested against both
                // ends of the range.
                lo = std::min(lo, w);
                hi = std::max(hi, w);
                point.high = w;
            }
            s.points << point;
            latest = std::max(latest, t);
        }
        // Looked up after the points are made: a curve that is switched off still counts in the
        // range, so the axis does not depend on what is visible.
        const auto known = std::find_if(dispList.begin(), dispList.end(), [&](const auto &d) {
            return d.CurveId == row.CurveId && d.BronId == row.BronId;
        });
        if (known != dispList.end()) {
            s.active = known->IsVisible == 1;
        } else {
            dispList.push_back({row.CurveId, row.BronId, 1});
            s.active = true;
        }
        plan.series.push_back(std::move(s));
    };
    for (const EpsCurveRow &row : data.Bands) {
        curve(row, true);
        ++n;
    }
    for (const EpsCurveRow &row : data.Lines) {
        curve(row, false);
        ++n;
    }
    // Taken from the points and not from data.End; without points it equals timeFirst.
    plan.timeLast = latest;
    plan.left = ComputeEpsLeftAxis(limits, lo, hi);
    // Made last because it needs the final time, then put in front. Its zeros do not enter lo and
    // hi, so the line alone does not stretch the axis.
    if (limits.ZeroLine) {
        EpsSeries zero;
        zero.kind = EpsSeries::ZeroLine;
        zero.name = QStringLiteral("frmGraphSeries_pZeroLine");
        zero.colour = 0x808080;
        zero.points << EpsSeries::Point{plan.timeFirst, 0, 0} << EpsSeries::Point{latest, 0, 0};
        plan.series.insert(plan.series.begin(), zero);
    }
    return plan;
}
