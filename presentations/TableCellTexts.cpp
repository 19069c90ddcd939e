/*
 * Turns stored cell values into display text and into floats that rules can compare, and builds
 * the column titles. Each of the three jobs picks its conversion by element number, and the groups
 * of numbers differ from one switch to the next, so a new element has to be weighed in each of
 * them. Nothing is kept between calls: the user's units arrive as an argument.
 */
#include "presentations/TableCellTexts.h"

#include "core/ProgramSettings.h"
#include "core/ScreenNumbers.h"
#include "core/TElementsInfo.h"
#include "core/WeatherTexts.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

QString oneDecimal(double value)
{
    return ScreenNumberLocale().toString(value, 'f', 1);
}

} // namespace

QString TableCellTexts::WindSpeedText(int tenths, int unit)
{
    // Beaufort's scale starts at 1 even for a calm; a stored 0 is a calm in every unit.
    if (tenths == 0)
        return QStringLiteral("0");
    const double w = ConvertWindSpeed(tenths * 0.1, unit);
    if (w == 0)
        return QStringLiteral("0");
    // Significant digits that leave one decimal from 1 upwards: 5.4 gives log10 0.73, plus 2, cut
    // to 2 digits; 12.3 gives 3. Small values such as 0.05 would come to 0 digits and are held at
    // 1. A negative speed has no logarithm and also gets 1.
    const int digits = w > 0 ? std::max(1, int(std::trunc(std::log10(w) + 2))) : 1;
    return ScreenNumberLocale().toString(w, 'g', digits);
}

QString TableCellTexts::CalculatedText(int element, const QVariant &value,
                                       const ProgramSettings &units)
{
    // Checked before the switch, because toInt() makes 0 of an empty value and the cell would then
    // show a real reading.
    if (value.isNull() || value.toString().isEmpty())
        return QString();
    switch (element) {
    case 4:
        return CloudCoverText(value.toInt(), units.CloudUnit).text;
    case 5:
    case 146:
    case 164:
        return WindDirectionText(value.toInt(), units.WindDirectionUnit);
    case 16:
        return WeatherTypeText(value.toInt());
    case 150:
        return WeatherTypeTextExtended(value.toInt());
    case 56:
        // Fifteen digits hide the binary remainder of the product: 3 * 0.1 shows as 0.3, not
        // 0.30000000000000004.
        return ScreenNumberLocale().toString(value.toInt() * 0.1, 'g', 15);
    case 69:
    case 75:
    case 163:
        return WindSpeedText(value.toInt(), units.WindSpeedUnit);
    case 78:
    case 147:
    case 165:
        return WindSpeedText(value.toInt(), units.GustUnit);
    case 70:
    case 137:
    case 141:
    case 145:
    case 155:
        return DecodeRangeValue(value.toDouble()).text;
    case 159: {
        const float stored = value.toFloat();
        if (stored == 0)
            return oneDecimal(0);
        const float w = stored * 0.1f;
        // w must stay a float: 0.1f widened to double lies just above 0.1, so a stored 1 shows as
        // 0.1, while a stored 0.5 gives "< 0.1".
        return w > 0.1 ? oneDecimal(w) : QStringLiteral("< ") + oneDecimal(0.1);
    }
    default:
        return ScreenNumberLocale().toString(value.toDouble(), 'g', 15);
    }
}

std::optional<float> TableCellTexts::RuleValue(int element, const QVariant &value,
                                               const ProgramSettings &units)
{
    if (value.isNull() || value.toString().isEmpty())
        return std::nullopt;
    switch (element) {
    case 4:
        return float(CloudCoverText(value.toInt(), units.CloudUnit).value);
    case 56:
        return float(value.toInt() * 0.1);
    case 69:
    case 70:
    case 75:
    case 163:
        return float(ConvertWindSpeed(value.toInt() * 0.1, units.WindSpeedUnit));
    case 78:
    case 147:
    case 165:
        return float(ConvertWindSpeed(value.toInt() * 0.1, units.GustUnit));
    case 137:
    case 138:
    case 141:
        return float(DecodeRangeValue(value.toDouble()).mean);
    default:
        // Taken as stored, without scaling; a text that is no number compares as 0.
        return value.toFloat();
    }
}

QString TableCellTexts::ColumnTitle(const ElementInfo &info, const ProgramSettings &units)
{
    QString title = info.NameText();
    const QString stored = info.UnitText();
    if (stored.isEmpty())
        return title;
    QString unit;
    if (info.UnitFixed) {
        unit = stored;
    } else {
        switch (info.Element) {
        case 4:
            unit = units.CloudUnitText(false);
            break;
        case 69:
        case 75:
        case 163:
            unit = units.WindSpeedUnitText();
            break;
        case 78:
        case 147:
        case 165:
            unit = units.GustUnitText();
            break;
        default:
            // An element whose unit is neither fixed nor set by the user here keeps its bare name.
            break;
        }
    }
    if (!unit.isEmpty())
        title += QStringLiteral(" (") + unit + QLatin1Char(')');
    return title;
}
