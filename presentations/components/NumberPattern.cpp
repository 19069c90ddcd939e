/*
 * Counts a pattern's required and optional decimals, formats the value with both together and then
 * strips optional zeros from the end.
 */
#include "presentations/components/NumberPattern.h"

#include "core/ScreenNumbers.h"

QString FormatNumberPattern(double value, const QString &pattern, QLocale locale)
{
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (pattern.isEmpty())
        return locale.toString(value, 'g', 15);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    int required = 0;
    int optional = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < pattern.size(); ++i) {
            if (pattern[i] == QLatin1Char('0'))
                ++required;
            else if (pattern[i] == QLatin1Char('#'))
                ++optional;
        }
    }
    QString text =
        locale.toString(UnsignedZero(value, required + optional), 'f', required + optional);
    if (optional > 0) {
        const QChar zero = locale.zeroDigit().at(0);
        int drop = 0;
        // At most the optional digits go: with "0.0#" the text "15.00" becomes "15.0" and stops
        // there.
        while (drop < optional && text.endsWith(zero)) {
            text.chop(1);
            ++drop;
        }
        // With no decimal left the sign goes too: "0.#" turns "15.0" into "15." and then "15".
        if (required == 0 && drop == optional)
            text.chop(locale.decimalPoint().size());
    }
    return text;
}
