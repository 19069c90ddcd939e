/*
 * Turns a series layout and a page request into a plan that a chart can draw. Fill drives the
 * work: it makes a new query with its data set, settles the time range, derives the value axis
 * from the smallest and greatest value of each numeric element, and only then opens the rows and
 * copies them into points or labels. Display units enter in two places that must agree:
 * QueryCalcFields converts the rows and convertRange the axis. The data set stays behind after
 * Fill and is replaced by the next one.
 */
#include "presentations/GraphSeriesBuilder.h"

#include "core/DateTimeHelpers.h"
#include "core/ProgramSettings.h"
#include "core/TElementsInfo.h"
#include "core/TNimbarDbModule.h"
#include "core/WeatherQueries.h"
#include "core/WeatherTexts.h"
#include "presentations/GraphSeriesLayout.h"
#include "presentations/components/DataSet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Marks a catalogue number that is not set. A float holds 32766 exactly, so the test for equality
// is reliable.
constexpr float kNotSet = 32766;

bool isSet(float value)
{
    return value != kNotSet;
}

// A single float of the catalogue or the database as the decimal it was written as: 0.1f is
// 0.1, not 0.100000001490116.
double written(float value)
{
    char text[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float.
    // Parsing that text as a double gives the decimal; widening the float directly would carry its
    // rounding error into the axis limits.
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    double exact = value;
    std::from_chars(text, end.ptr, exact);
    return exact;
}

// The round step (1, 2 or 5 times a power of ten) nearest to a step.
double roundStep(double step)
{
    // The step must be above 0 for the logarithm. Nearness is measured as a ratio, not a
    // difference: for 0.33 the power is 0.1, and 0.5 (a factor of 1.52) beats 0.2 (a factor of
    // 1.65), although 0.2 differs less.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    double best = power;
    for (const double factor : {2.0, 5.0, 10.0}) {
        if (std::abs(std::log(power * factor / step)) < std::abs(std::log(best / step)))
            best = power * factor;
    }
    return best;
}

QString tableOf(int presentationType)
{
    switch (presentationType) {
    case 5:
        return QStringLiteral("FcstSrt");
    case 6:
        return QStringLiteral("FcstMid");
    case 7:
        return QStringLiteral("FcstLng");
    default:
        return QStringLiteral("ObsRo");
    }
}

QString el(int element)
{
    return QStringLiteral("El") + QString::number(element);
}

QString cEl(int element)
{
    return QStringLiteral("cEl") + QString::number(element);
}

} // namespace

GraphSeriesBuilder::GraphSeriesBuilder(TNimbarDbModule &module, const TElementsInfo &catalogue,
                                       const ProgramSettings &units)
    : m_module(module), m_catalogue(catalogue), m_units(units)
{
}

GraphSeriesBuilder::~GraphSeriesBuilder()
{
    // The data set was built on the query object, so it goes first.
    m_dataSet.reset();
    m_query.reset();
}

// Fill binds the parameters by position, so their order in the text matters: station and file time
// for forecasts; station, first and last time for observations. The step is a fourth parameter,
// present only when it is not 1.
QStringList GraphSeriesBuilder::DataSql(int presentationType, int hoursStep)
{
    switch (presentationType) {
    case 5:
    case 6:
        return {"Select * from " + tableOf(presentationType) +
                    " where Station = :Station and FileTime = :FileTime      ",
                QStringLiteral("       order by Dtg desc;")};
    case 7:
        return {QStringLiteral("Select * from FcstLng where Station = :Station and FileTime = "
                               ":FileTime order by Dtg desc;")};
    default: {
        QStringList lines{QStringLiteral("Select * from ObsRo    where Station = :Station       "),
                          QStringLiteral("       and dtg >= :MinDtg and dtg <= :MaxDtg        "),
                          QStringLiteral("       and El152 IS NOT NULL and El154 > 0          ")};
        // The UTC hour of a row must be a whole, non-negative multiple of the step.
        if (hoursStep != 1)
            lines << QStringLiteral("       and (HOUR_OF(Dtg) + El152) >= 0 and "
                                    "(HOUR_OF(Dtg) + El152) % :DeltaHours = 0 ");
        lines << QStringLiteral("       order by Dtg desc;");
        return lines;
    }
    }
}

double GraphSeriesBuilder::StepOf(int hoursStep)
{
    switch (hoursStep) {
    case 3:
    case 6:
        return hoursStep / 24.0;
    case 24:
        return 1.0;
    // Steps other than 3, 6 and 24 count as one hour. A step of 3 gives 0.125 day.
    default:
        return 1.0 / 24;
    }
}

bool GraphSeriesBuilder::known(int element, ElementInfo &info) const
{
    // Unused layout entries hold element 0 and are turned away here before the catalogue is asked.
    // The info is only meaningful when this returns true.
    return element > 0 && m_catalogue.GetElement(element, info);
}

void GraphSeriesBuilder::CreateQueryFields(DataSet &dataSet, const GraphSeriesLayout &layout) const
{
    dataSet.ClearFields();
    dataSet.AddField(QStringLiteral("FileTime"), db::FieldType::DateTime);
    dataSet.AddField(QStringLiteral("Station"), db::FieldType::Integer);
    dataSet.AddField(QStringLiteral("Dtg"), db::FieldType::DateTime);
    ElementInfo info;
    for (int i = 0; i < layout.EntryCount(); ++i) {
        const int element = layout.Entry(i).Element;
        // An element that occurs twice in the layout gets one field.
        if (!known(element, info) || dataSet.FindField(el(element)))
            continue;
        if (const std::optional<db::FieldType> type = DataFieldType(info))
            dataSet.AddField(el(element), *type);
    }
    // A second pass, because a calculated field is given its data field as source, and that must
    // have been added already. FlagB makes the result a text, otherwise it is a number.
    for (int i = 0; i < layout.EntryCount(); ++i) {
        const int element = layout.Entry(i).Element;
        if (known(element, info) && info.FlagA && !dataSet.FindField(cEl(element))) {
            if (info.FlagB)
                dataSet.AddCalculatedField(cEl(element), db::FieldType::String, 38,
                                           dataSet.FindField(el(element)));
            else
                dataSet.AddCalculatedField(cEl(element), db::FieldType::Float, 0,
                                           dataSet.FindField(el(element)));
        }
    }
}

void GraphSeriesBuilder::QueryCalcFields(DataSet &dataSet, const GraphSeriesLayout &layout) const
{
    ElementInfo info;
    for (int i = 0; i < layout.EntryCount(); ++i) {
        const int e = layout.Entry(i).Element;
        if (!known(e, info) || !info.FlagA)
            continue;
        DataSetField *source = dataSet.FindField(el(e));
        DataSetField *target = dataSet.FindField(cEl(e));
        // The data field is missing when the element has no data type, and then there is nothing
        // to calculate from.
        if (!source || !target)
            continue;
        // An empty value must stay empty rather than become 0, so that Fill skips the row and
        // draws no point there.
        if (source->AsString().isEmpty()) {
            target->SetValue(QVariant());
            continue;
        }
        switch (e) {
        case 4:
            target->SetValue(CloudCoverText(source->AsInteger(), m_units.CloudUnit).value);
            break;
        case 5:
        case 146:
        case 164:
            target->SetValue(WindDirectionText(source->AsInteger(), m_units.WindDirectionUnit));
            break;
        case 16:
            if (source->AsInteger() > 8)
                target->SetValue(WeatherCodeToSymbolCode(source->AsInteger()));
            break;
        case 56:
            // Stored in tenths: 12 becomes 1.2.
            target->SetValue(source->AsInteger() * 0.1);
            break;
        case 69:
        case 75:
        case 163:
            // The tenths are undone before the unit is converted: a stored 85 goes in as 8.5.
            // Speeds and gusts follow separate unit settings.
            target->SetValue(ConvertWindSpeed(source->AsInteger() * 0.1, m_units.WindSpeedUnit));
            break;
        case 78:
        case 165:
            target->SetValue(ConvertWindSpeed(source->AsInteger() * 0.1, m_units.GustUnit));
            break;
        case 70:
        case 141:
            target->SetValue(DecodeRangeValue(source->AsFloat()).mean);
            break;
        case 159:
            target->SetValue(source->AsFloat() * 0.1);
            break;
        default:
            break;
        }
    }
}

void GraphSeriesBuilder::RecreateDataQuery(const GraphSeriesLayout &layout)
{
    // The old data set goes before the query it was built on is replaced. If no query can be made,
    // Data() gives null and Fill returns an empty plan.
    m_dataSet.reset();
    m_query = m_module.CreateQuery();
    if (!m_query)
        return;
    m_dataSet = std::make_unique<DataSet>(*m_query);
    CreateQueryFields(*m_dataSet, layout);
    // The handler keeps its own copy: the window rebuilds its layout while the data stay.
    m_dataSet->OnCalcFields = [this, layout](DataSet &dataSet) {
        QueryCalcFields(dataSet, layout);
    };
}

QString GraphSeriesBuilder::SeriesTitle(int element) const
{
    ElementInfo info;
    if (!m_catalogue.GetElement(element, info))
        return {};
    QString unit = info.UnitText();
    // These elements are shown in a unit the user chooses, so the catalogue's unit would not match
    // the plotted values.
    switch (element) {
    case 4:
        unit = m_units.CloudUnitText(true);
        break;
    case 69:
    case 75:
    case 163:
        unit = m_units.WindSpeedUnitText();
        break;
    case 78:
    case 147:
    case 165:
        unit = m_units.GustUnitText();
        break;
    default:
        break;
    }
    QString title = info.ShortNameText();
    if (!unit.isEmpty())
        title += QStringLiteral(" (") + unit + QStringLiteral(") ");
    return title;
}

// The range comes from the raw database columns, while the points come from the calculated fields.
// Change a factor or unit here together with the one in QueryCalcFields: for element 69 both
// multiply by 0.1 and use WindSpeedUnit, and if they differed the points would no longer fit the
// axis.
void GraphSeriesBuilder::convertRange(int element, float &smallest, float &greatest) const
{
    switch (element) {
    case 4:
        smallest = float(CloudCoverText(int(smallest), m_units.CloudUnit).value);
        greatest = float(CloudCoverText(int(greatest), m_units.CloudUnit).value);
        break;
    case 70:
    case 145:
        smallest = float(DecodeRangeValue(smallest).mean);
        greatest = float(DecodeRangeValue(greatest).mean);
        break;
    case 56:
    // Stored in tenths as the calculated field reads it, so the axis fits the bars.
    case 159:
        smallest *= 0.1f;
        greatest *= 0.1f;
        break;
    case 69:
    case 75:
    case 163:
        smallest = float(ConvertWindSpeed(smallest * 0.1, m_units.WindSpeedUnit));
        greatest = float(ConvertWindSpeed(greatest * 0.1, m_units.WindSpeedUnit));
        break;
    case 78:
    case 165:
        smallest = float(ConvertWindSpeed(smallest * 0.1, m_units.GustUnit));
        greatest = float(ConvertWindSpeed(greatest * 0.1, m_units.GustUnit));
        break;
    case 141:
        // The axis starts at 0 and reaches at least 5, so small amounts do not fill the whole
        // height: a greatest mean of 2.3 gives 0 to 5, one of 12 gives 0 to 12. Elements 14 and
        // 138 follow the same rule.
        greatest = std::max(5.0f, float(DecodeRangeValue(greatest).mean));
        smallest = 0;
        break;
    case 14:
    case 138:
        smallest = 0;
        greatest = std::max(5.0f, greatest);
        break;
    default:
        break;
    }
}

GraphSeriesPlan GraphSeriesBuilder::Fill(const GraphSeriesLayout &layout,
                                         const GraphFillRequest &request)
{
    GraphSeriesPlan plan;
    // The minimum and maximum lookups run on a query of their own, so that the statement and
    // parameters set on m_query are still in place when the data set is opened at the end.
    std::unique_ptr<db::Query> range = m_module.CreateQuery();
    RecreateDataQuery(layout);
    if (!range || !m_dataSet)
        return plan;
    const int type = request.presentationType;
    const QString table = tableOf(type);
    // Any type but 5, 6 and 7 counts as observations, in line with the default branches of tableOf
    // and DataSql.
    const bool observations = type != 5 && type != 6 && type != 7;

    db::Query &query = *m_query;
    query.setSql(DataSql(type, request.hoursStep).join(QLatin1Char('\n')));
    double t0 = 0;
    double t1 = 0;
    if (!observations) {
        query.setParam(0, request.station);
        query.setParam(1, request.fileTime);
        const bool found = WeatherQueries::GetStationDtg(range.get(), QStringLiteral("MIN"), table,
                                                         request.station, request.fileTime, t0) &&
                           WeatherQueries::GetStationDtg(range.get(), QStringLiteral("MAX"), table,
                                                         request.station, request.fileTime, t1);
        // Type 7 keeps its range as read. For the others timeFound stays false if either end
        // cannot be cut to the step, and the uncut times go into the plan.
        if (found && type != 7) {
            // The first forecast step stays off the time axis.
            const auto from = TruncToHourStep(AddHours(t0, request.hoursStep), request.hoursStep);
            const auto to = TruncToHourStep(t1, request.hoursStep);
            if (from && to) {
                t0 = *from;
                t1 = *to;
                plan.timeFound = true;
            }
        } else {
            plan.timeFound = found;
        }
    } else {
        query.setParam(0, request.station);
        query.setParam(1, request.minDtg);
        query.setParam(2, request.maxDtg);
        if (request.hoursStep != 1)
            query.setParam(3, request.hoursStep);
        t0 = request.minDtg;
        t1 = request.maxDtg;
        plan.timeFound = true;
    }
    plan.step = StepOf(request.hoursStep);
    plan.t0 = t0;
    plan.t1 = t1;
    // Without the exact range the axis gets half a step extra at both ends: half a day for a daily
    // step.
    plan.margin = layout.ExactTimeRange() ? 0 : plan.step / 2;
    if (type == 7) {
        plan.pattern = QStringLiteral("dd/mm");
        plan.timeTitle = QStringLiteral("Datum");
    } else {
        plan.pattern = QStringLiteral("hh:nn'\r'dd/mm");
        plan.timeTitle = QStringLiteral("Tijd");
    }

    // The limits start crossed over, so the first element with a range replaces both. If they are
    // still unchanged after the loop, no numeric element had values and the plan returns without
    // data.
    double highest = -kNotSet;
    double lowest = kNotSet;
    double increment = kNotSet;
    // The increment is a tenth of the range rather than an element's steps.
    bool tenth = false;
    ElementInfo info;
    for (int i = 0; i < layout.EntryCount(); ++i) {
        const GraphSeriesEntry &entry = layout.Entry(i);
        const int e = entry.Element;
        if (!known(e, info) || (entry.SeriesKind != 0 && entry.SeriesKind != 3))
            continue;
        GraphSeriesPlan::Series series;
        series.name = QStringLiteral("frmGraphSeries_p%1_El%2").arg(request.pageIndex).arg(e);
        series.element = e;
        series.kind = entry.SeriesKind;
        series.texts = info.FlagB;
        series.colour = entry.Colour;
        series.shown = entry.Shown == 1;
        series.title = SeriesTitle(e);
        plan.series.push_back(series);
        // A text row is listed in the plan but has no say in the value axis. A layout with nothing
        // but text rows therefore ends without data.
        if (info.FlagB)
            continue;

        float greatest = 0;
        float smallest = 0;
        // An element without a minimum or maximum stays in the plan as a series, but leaves the
        // axis to the others.
        if (!WeatherQueries::GetStationValue(range.get(), "MAX (El" + QString::number(e) + ")",
                                             table, request.station, request.fileTime, greatest,
                                             !observations, t0, t1) ||
            !WeatherQueries::GetStationValue(range.get(), "MIN (El" + QString::number(e) + ")",
                                             table, request.station, request.fileTime, smallest,
                                             !observations, t0, t1))
            continue;
        // This must come before the margin and limits, which are applied to the converted values.
        convertRange(e, smallest, greatest);
        const double margin = isSet(info.Margin) ? written(info.Margin) : 0;
        double top = written(greatest) + margin;
        // With MaxOnAx the limit is the end of the axis; otherwise it only caps it. With MaxValue
        // 10 and margin 1, a greatest value of 9.5 gives 10 either way, while 4 gives 5, or 10
        // with MaxOnAx. The minimum mirrors this.
        if (isSet(info.MaxValue))
            top = info.MaxOnAx ? written(info.MaxValue) : std::min(top, written(info.MaxValue));
        double bottom = written(smallest) - margin;
        if (isSet(info.MinValue))
            bottom =
                info.MinOnAx ? written(info.MinValue) : std::max(bottom, written(info.MinValue));
        highest = std::max(highest, top);
        lowest = std::min(lowest, bottom);
        // The last element that sets an increment wins. One without steps takes a tenth of the
        // range gathered so far; one with both limits but no steps leaves the increment alone.
        if (isSet(info.Steps)) {
            increment = written(info.Steps);
            tenth = false;
        } else if (!isSet(info.MaxValue) || !isSet(info.MinValue)) {
            increment = (highest - lowest) * 0.1;
            tenth = true;
        }
    }
    // A tenth of the range is no step to label (20.9): the nearest round step is, and the axis
    // ends on its multiples, so that the bars start from a labelled value.
    if (tenth && increment > 0 && std::isfinite(increment)) {
        // For a range of 3.2 to 21.7 the tenth is 1.85, the round step 2, and the axis becomes 2
        // to 22. The 1e-9 keeps an end that already lies on a multiple from moving a whole step
        // through rounding error.
        increment = roundStep(increment);
        lowest = std::floor(lowest / increment + 1e-9) * increment;
        highest = std::ceil(highest / increment - 1e-9) * increment;
    }
    if (highest == -kNotSet || lowest == kNotSet)
        return plan;

    // If the rows cannot be opened, the plan still carries its time range and series, but hasData
    // stays false.
    if (!m_dataSet->Open().ok())
        return plan;
    plan.hasData = true;
    plan.lowest = lowest;
    plan.highest = highest;
    plan.increment = increment == kNotSet ? 0 : increment;
    DataSetField *dtg = m_dataSet->FindField(QStringLiteral("Dtg"));
    for (GraphSeriesPlan::Series &series : plan.series) {
        // The info still holds the last element of the loop above, so it is read again for each
        // series.
        known(series.element, info);
        // Elements with FlagA are read from the calculated field, which holds display units; the
        // others come straight from the data field. Texts exist only as calculated fields, so a
        // FlagB element without FlagA gets no labels.
        const QString name = info.FlagA && !info.FlagB ? cEl(series.element) : el(series.element);
        DataSetField *value = m_dataSet->FindField(series.texts ? cEl(series.element) : name);
        if (!value)
            continue;
        // Oldest first, as the chart draws them.
        for (int record = m_dataSet->RecordCount() - 1; record >= 0; --record) {
            const QVariant v = value->ValueAt(record);
            // Rows without a value are left out, not drawn as 0.
            if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                continue;
            const double t = dtg->ValueAt(record).toDouble();
            if (series.texts)
                series.labels << std::pair{t, v.toString()};
            else
                series.points << GraphSeriesPlan::Point{t, v.toDouble()};
        }
    }
    return plan;
}
